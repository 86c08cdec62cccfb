#include "core/objects/host.h"

#include "platform/text.h"

#include <span>

namespace qm {
namespace {

struct ExtensionKind {
    std::string_view extension;
    uint8_t kind;
};

constexpr ExtensionKind extensionKinds[] = {
    {".lev", 0}, {".ba", 1},  {".aba", 2}, {".are", 3}, {".itm", 4}, {".obs", 5},
    {".obs_i", 5}, {".act", 5}, {".ftr", 5}, {".hro", 5}, {".wpn", 6},
};

constexpr size_t kLongestExtension = 6;

// The extension in lower case, in the buffer; empty when it is longer than
// every known one (it then names no kind).
std::string_view lowerExtension(std::string_view extension, std::span<char, kLongestExtension> buffer)
{
    if (extension.size() > buffer.size()) return {};
    for (size_t i = 0; i < extension.size(); ++i) buffer[i] = text::asciiLower(extension[i]);
    return {buffer.data(), extension.size()};
}

uint8_t kindOfLowered(std::string_view lowered)
{
    for (const ExtensionKind& row : extensionKinds)
        if (row.extension == lowered) return row.kind;
    return classRecord::kUnknownClassicKind;
}

} // namespace

namespace classRecord {

uint8_t kindOfExtension(std::string_view extension)
{
    char buffer[kLongestExtension];
    const std::string_view lowered = lowerExtension(extension, buffer);
    return lowered.empty() ? kUnknownClassicKind : kindOfLowered(lowered);
}

} // namespace classRecord

const Host& Host::blank()
{
    // Copied from one made once: every object made starts here, and building
    // the record field by field each time costs more than the copy.
    static const Host kDefault{};
    return kDefault;
}

void Host::initForExtension(std::string_view extension)
{
    *this = blank();
    setExtension(extension);
}

void Host::setExtension(std::string_view extension)
{
    // Lowered once: every object made from a block or a class file passes here.
    char buffer[kLongestExtension];
    const std::string_view lowered = lowerExtension(extension, buffer);
    kind = static_cast<HostKind>(kindOfLowered(lowered) & 0x0F);
    drawn = 1;
    obstacle = lowered == ".obs" || lowered == ".obs_i" ? 1 : 0;
    hero = lowered == ".hro" ? 1 : 0;
    fighter = lowered == ".hro" || lowered == ".ftr" ? 1 : 0;
    setOnInit = {1, 1};
}

} // namespace qm

namespace qm {

bool isIdle(const ActorState& actor)
{
    const bool waitsForAnimation =
        actor.waitForAnimation == 1 && !actor.interrupted && !actor.asynchronous && !actor.paused;
    return !waitsForAnimation && actor.pathIndex >= actor.pathLength && actor.queuedActions() == 0 &&
           actor.waitTicks == 0 && !actor.turning;
}

} // namespace qm
