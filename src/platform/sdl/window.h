// A top-level window: creation with the game's flags, visibility, full
// screen, its size in points and in pixels, its icon and its state flags.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace qm::platform {

struct WindowOptions {
    std::string_view title;
    int width = 0; // points
    int height = 0;
    bool resizable = false;
    bool highPixelDensity = false; // the drawable may have more pixels than points
    bool hidden = false;           // never shown unless show() is called
};

// State bits of a window.
namespace window_flag {
constexpr uint32_t kFullscreen = 1u << 0;
constexpr uint32_t kHidden = 1u << 1;
constexpr uint32_t kMinimized = 1u << 2;
constexpr uint32_t kMaximized = 1u << 3;
constexpr uint32_t kInputFocus = 1u << 4;
constexpr uint32_t kMouseFocus = 1u << 5;
constexpr uint32_t kOccluded = 1u << 6; // not reported by every video driver
constexpr uint32_t kResizable = 1u << 7;
} // namespace window_flag

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

class Window {
public:
    struct State;

    // Needs the video part running. Fails with SdlWindow; logs nothing.
    static Result<Window> create(const WindowOptions& options);

    Window(Window&&) noexcept;
    Window& operator=(Window&&) noexcept;
    ~Window();

    uint32_t id() const;
    uint32_t flags() const;
    Size size() const;         // points
    Size sizeInPixels() const; // the drawable
    float pixelDensity() const; // pixels per point, 1 when unknown

    void show();
    void hide();
    // Borderless full screen on the window's display, or back.
    bool setFullscreen(bool on);
    void setMinimumSize(int width, int height);
    // Rows of width × 4 bytes R, G, B, A. A pixel count that does not match
    // the size is ignored, as is any failure.
    void setIcon(int width, int height, std::span<const uint8_t> rgba);

    State& state() const { return *state_; }

private:
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace qm::platform
