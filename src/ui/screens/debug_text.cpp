/*
 * Draws one line of debug text over a translucent dark box, and a timed message through the same
 * path for as long as it shows.
 */
#include "ui/screens/debug_text.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"

namespace qm::ui {

void drawDebugText(platform::Renderer& renderer, std::string_view text, float x, float y)
{
    if (text.size() > kDebugTextCapacity) return;
    // Eight pixels a byte plus three of padding on either side: 10 bytes give 86.
    const float width = 8.0f * static_cast<float>(text.size()) + 6.0f;
    // Each step waits for the one before, so a failure is logged once.
    Status drawn = renderer.setDrawBlendMode(platform::BlendMode::Blend);
    if (drawn) drawn = renderer.setDrawColour({0, 0, 0, 170});
    if (drawn) drawn = renderer.fillRect({x - 3.0f, y - 2.0f, width, 12.0f});
    if (drawn) drawn = renderer.setDrawColour({255, 230, 160, 255});
    if (drawn) drawn = renderer.debugText(x, y, text);
    if (!drawn) log::sdlError(platform::lastError());
}

void drawTimedMessage(platform::Renderer& renderer, const TimedMessage& message, uint64_t nowMs)
{
    if (!message.shown(nowMs)) return;
    drawDebugText(renderer, message.text, 320.0f - 4.0f * static_cast<float>(message.text.size()), 380.0f);
}

} // namespace qm::ui
