// Fitting the level view, designed for a 640 × 480 frame, to the window at
// the start of every frame: how far the view reaches beyond 640 × 480 (the
// margins), how much the background is enlarged to fill the wider view, and
// at how many render pixels per frame pixel the frame is drawn. The App hands
// in what it reads through `PresentSettings` and the parts it changes through
// `PresentTarget`; the results are process-wide, read by everything that
// draws or hit-tests the view.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/scaling_mode.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qm::present {

inline constexpr uint32_t kMaxRenderScale = 4;

// The values of the frame being drawn: frame pixels added on each side of the
// 640-pixel-wide view (mx), half the number by which the view is taller than
// 480 (my), and the background's enlargement. The view is (640 + 2·mx) ×
// (480 + 2·my); the interface keeps a 640 × 480 viewport at (mx, 2·my).
float marginX();
float marginY();
float backgroundScale();

// The 640 × 480 interface viewport at (trunc(mx), trunc(2·my)); none when
// both margins are 0 (the frame is then the target's origin).
std::optional<platform::Rect> frameViewport(float marginX, float marginY);

// The interface screens that take the whole frame: while one is up the view
// has no margins, so it gets the plain 640 × 480 frame.
struct FullFrameScreens {
    bool video = false;      // a cutscene plays
    bool keypad = false;     // an area keypad is open
    bool menu = false;       // the game menu
    bool inventory = false;  // the inventory and character screen
    bool picture = false;    // the full-screen picture
};

// What the presentation reads of the App.
struct PresentSettings {
    platform::ScalingMode scaling = platform::ScalingMode::Integer;
    bool hires = true;      // models, shadows and effects at window resolution
    bool upscaleOff = false;  // the `upscale` setting is "off"
    uint32_t fixedScale = 0;  // 0: automatic
    uint32_t scaleCap = kMaxRenderScale;
    bool autoScale = true;
    bool inPlay = false;
    FullFrameScreens screens;
    TextureSize background;  // frame 0 of the play state's background; 0 × 0 without one
    int32_t viewWidth = 640;  // the rules' view size
    int32_t viewHeight = 480;
};

struct FrameLayout {
    float marginX = 0.0f;
    float marginY = 0.0f;
    float backgroundScale = 1.0f;
    uint32_t renderScale = 1;
    friend bool operator==(const FrameLayout&, const FrameLayout&) = default;
};

// The layout for the settings and the window's output size in pixels (none
// when it cannot be read). Plain arithmetic, the same whatever the renderer.
FrameLayout layoutFor(const PresentSettings& settings, std::optional<platform::Size> output);

// The App's parts that the presentation keeps: the presentation target (none
// until made, or after a failure), the textures whose size follows it, and
// the App's render scale (1 to 4).
struct PresentTarget {
    platform::Renderer& renderer;
    platform::Presenter& presenter;
    std::optional<platform::Texture>& target;
    std::span<std::optional<platform::Texture>* const> followers;
    uint32_t& renderScale;
};

// Before every frame: publishes the margins and the background scale, keeps
// the target at (640 + 2·mx) × (480 + 2·my) times the render scale (remade,
// with its followers dropped, when the scale or the margins change; the
// scaling's presentation applied through the presenter then), publishes the
// upscale factor, and binds the target at its render scale with the 640 × 480
// viewport when there are margins. A failed target leaves none and render
// scale 1; the frame then goes straight to the window, and the next frame
// tries again.
void prepare(const PresentSettings& settings, PresentTarget app);

} // namespace qm::present
