// Turns a finished launcher layout into drawing: rectangles and borders
// (smoothed when rounded), text from the font atlas, tinted icons, nested
// clips with each scroll container's bars drawn when its clip ends, and the
// two screens' background panels.
#pragma once

#include "launcher/canvas.h"
#include "launcher/layout/render_command.h"
#include "launcher/scrolling.h"
#include "launcher/text/font_atlas.h"

#include <cstdint>
#include <span>

namespace qm::launcher {

// The palette both screens draw with.
namespace palette {
inline constexpr layout::Colour kWindowClear{17, 19, 16, 255};
inline constexpr layout::Colour kPanelBase{17, 20, 17, 255};
inline constexpr layout::Colour kAccent{242, 139, 25, 255};
inline constexpr layout::Colour kAccentHover{255, 165, 43, 255};
inline constexpr layout::Colour kAccentBorder{255, 174, 68, 255};
inline constexpr layout::Colour kOnAccent{21, 16, 10, 255};
inline constexpr layout::Colour kTextBright{233, 231, 222, 255};
inline constexpr layout::Colour kTextDisabled{111, 112, 104, 255};
inline constexpr layout::Colour kScrollTrack{255, 255, 255, 14};
inline constexpr layout::Colour kScrollThumb{255, 255, 255, 70};
inline constexpr layout::Colour kScrollThumbDragged{255, 255, 255, 150};
} // namespace palette

// The custom data of a screen's root: which background panel it draws.
enum class Panel : uint8_t { Home = 1, Settings = 2 };
inline constexpr Panel kHomePanel = Panel::Home;
inline constexpr Panel kSettingsPanel = Panel::Settings;

// The user data of an icon's image element: drawn tinted by its background.
inline constexpr uint8_t kTintMarker = 0;

inline constexpr int kMaxClipDepth = 8;

// Clears the canvas and draws the commands; `background` is the key art (a
// canvas picture, or null).
void drawCommands(Canvas& canvas, const text::FontAtlas& fonts, std::span<const layout::RenderCommand> commands,
                  std::span<const ScrollBar> bars, const void* background);

// The clip for a box inside the current one: (floor x, floor y, ceil w,
// ceil h) cut to the outer clip; an empty cut is 0 × 0.
platform::Rect clipWithin(const layout::Box& box, const std::optional<platform::Rect>& outer);

} // namespace qm::launcher
