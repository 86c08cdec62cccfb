#include "ui/viewer/status.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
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


void drawDebugText(platform::Renderer& renderer, std::string_view text, float x, float y)
{
    constexpr size_t kLineCapacity = 159;
    if (text.size() > kLineCapacity) return;
    const float width = 8.0f * static_cast<float>(text.size()) + 6.0f;
    Status drawn = renderer.setDrawBlendMode(platform::BlendMode::Blend);
    if (drawn) drawn = renderer.setDrawColour({0, 0, 0, 170});
    if (drawn) drawn = renderer.fillRect({x - 3.0f, y - 2.0f, width, 12.0f});
    if (drawn) drawn = renderer.setDrawColour({255, 230, 160, 255});
    if (drawn) drawn = renderer.debugText(x, y, text);
    if (!drawn) log::sdlError(platform::lastError());
}

} // namespace qm::viewer
