/*
 * Sets up an object's Host record from its file extension and tells when an actor has nothing left
 * to do. The extension gives the kind through a table, and initForExtension then adds the finer
 * flags that the kind alone cannot tell apart.
 */
#include "core/host.h"

#include "platform/text.h"

namespace qm {
namespace {

struct ExtensionKind {
    std::string_view extension;
    uint8_t kind;
};

// Several extensions share kind 5, so obstacle, hero and fighter are told apart by flags set
// later.
constexpr ExtensionKind extensionKinds[] = {
    {".lev", 0}, {".ba", 1},  {".aba", 2}, {".are", 3}, {".itm", 4}, {".obs", 5},
    {".obs_i", 5}, {".act", 5}, {".ftr", 5}, {".hro", 5}, {".wpn", 6},
};

bool isOneOf(std::string_view extension, std::initializer_list<std::string_view> candidates)
{
    for (const std::string_view candidate : candidates)
        if (text::equalsIgnoreCase(extension, candidate)) return true;
    return false;
}

} // namespace

namespace classRecord {

uint8_t kindOfExtension(std::string_view extension)
{
    for (const ExtensionKind& row : extensionKinds)
        if (text::equalsIgnoreCase(row.extension, extension)) return row.kind;
    return kUnknownClassicKind;
}

} // namespace classRecord

void Host::initForExtension(std::string_view extension)
{
    // Copied from one made once: every object made starts here, and building
    // the record field by field each time costs more than the copy.
    static const Host kDefault{};
    *this = kDefault;
    kind = static_cast<HostKind>(classRecord::kindOfExtension(extension) & 0x0F);
    drawn = 1;
    obstacle = isOneOf(extension, {".obs", ".obs_i"}) ? 1 : 0;
    hero = isOneOf(extension, {".hro"}) ? 1 : 0;
    // A hero is a fighter too: ".hro" sets both flags, ".ftr" just this one.
    fighter = isOneOf(extension, {".hro", ".ftr"}) ? 1 : 0;
    setOnInit = {1, 1};
}

} // namespace qm

namespace qm {

bool isIdle(const ActorState& actor)
{
    // An animation holds the actor only while it is neither interrupted, asynchronous nor paused.
    const bool waitsForAnimation =
        actor.waitForAnimation == 1 && !actor.interrupted && !actor.asynchronous && !actor.paused;
    return !waitsForAnimation && actor.pathIndex >= actor.pathLength && actor.queuedActions == 0 &&
           actor.waitTicks == 0 && !actor.turning;
}

} // namespace qm
