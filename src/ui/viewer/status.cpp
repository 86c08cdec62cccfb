/*
 * Builds the status texts and shortens names for them; a finished line past the capacity is an
 * error, not cut.
 */
#include "ui/viewer/status.h"

#include "platform/text.h"

namespace qm::viewer {
namespace {

Result<std::string> fitting(std::string text)
{
    if (text.size() > kStatusCapacity) return Error::NoSpaceLeft;
    return text;
}

} // namespace

Result<std::string> statusLine(const StatusFacts& facts)
{
    return fitting(text::cat("(", facts.entry, "/", facts.entries, ") ", facts.name, "  frame ", facts.frame, "/",
                             facts.frames, "  ", facts.width, "x", facts.height, facts.playing ? "  >" : ""));
}

Result<std::string> errorLine(uint64_t entry, uint64_t entries, std::string_view name, Error error)
{
    return fitting(text::cat("(", entry, "/", entries, ") ", name, ": error ", qm::errorName(error)));
}

std::string_view noImagesText() { return "no images"; }

std::string nameFitting(std::string_view name, size_t otherBytes, size_t capacity)
{
    constexpr std::string_view kCut = "...";
    // Unsigned, so a plain subtraction would wrap when the rest alone passes the capacity.
    const size_t room = otherBytes < capacity ? capacity - otherBytes : 0;
    if (name.size() <= room) return std::string(name);
    // No room for any of the name: only as many dots as fit.
    if (room <= kCut.size()) return std::string(kCut.substr(0, room));
    // With 20 other bytes of 26, room is 6 and "sprite.dat" becomes "...dat".
    return text::cat(kCut, name.substr(name.size() - (room - kCut.size())));
}


} // namespace qm::viewer
