// One developer line: light text in the renderer's 8 × 8 debug font over a
// dark box. The viewer's status, the timed message and the perf overlay use it.
#pragma once

#include "platform/sdl/renderer.h"
#include "ui/state/timed_message.h"

#include <string_view>

namespace qm::ui {

// Longest text drawn; a longer one draws nothing.
inline constexpr size_t kDebugTextCapacity = 159;

// One line at (x, y) over its box; a renderer failure is logged, not returned.
void drawDebugText(platform::Renderer& renderer, std::string_view text, float x, float y);

// While it shows: the message centred on x 320 (4 pixels a byte) at y 380.
void drawTimedMessage(platform::Renderer& renderer, const TimedMessage& message, uint64_t nowMs);

} // namespace qm::ui
