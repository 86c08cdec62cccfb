/*
 * Wraps one SDL window behind a heap-held State, which create fills only once SDL has made the
 * window. The other methods hand that handle straight to SDL, so they need a Window that has not
 * been moved from; only the destructor checks for an empty state_. Sizes come in points and in
 * drawable pixels, and pixelDensity is the ratio of the two widths.
 */
#include "platform/sdl/window.h"

#include "platform/sdl/native.h"

#include <climits>
#include <string>

namespace qm::platform {

Window::Window(std::unique_ptr<State> state) : state_(std::move(state)) {}
Window::Window(Window&&) noexcept = default;
Window& Window::operator=(Window&&) noexcept = default;

Window::~Window()
{
    // A moved-from Window has a null state_, so it leaves the handle to its new owner.
    if (state_ && state_->window) SDL_DestroyWindow(state_->window);
}

Result<Window> Window::create(const WindowOptions& options)
{
    // The renderer is always OpenGL; asking for a GL window up front spares
    // SDL from recreating it when the renderer is made.
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highPixelDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // The view need not end in a zero byte and SDL takes a C string, so the title is copied.
    const std::string title(options.title);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          options.width, options.height, flags);
    if (!window) return Error::SdlWindow;
    auto state = std::make_unique<State>();
    state->window = window;
    return Window(std::move(state));
}

uint32_t Window::id() const { return SDL_GetWindowID(state_->window); }

uint32_t Window::flags() const
{
    const Uint32 sdl = SDL_GetWindowFlags(state_->window);
    uint32_t flags = 0;
    // Either of SDL's full-screen modes sets the one bit.
    if (sdl & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) flags |= window_flag::kFullscreen;
    if (sdl & SDL_WINDOW_HIDDEN) flags |= window_flag::kHidden;
    if (sdl & SDL_WINDOW_MINIMIZED) flags |= window_flag::kMinimized;
    if (sdl & SDL_WINDOW_MAXIMIZED) flags |= window_flag::kMaximized;
    if (sdl & SDL_WINDOW_INPUT_FOCUS) flags |= window_flag::kInputFocus;
    if (sdl & SDL_WINDOW_MOUSE_FOCUS) flags |= window_flag::kMouseFocus;
    if (sdl & SDL_WINDOW_RESIZABLE) flags |= window_flag::kResizable;
    return flags;
}

Size Window::size() const
{
    Size size;
    SDL_GetWindowSize(state_->window, &size.width, &size.height);
    return size;
}

Size Window::sizeInPixels() const
{
    Size size;
    SDL_GetWindowSizeInPixels(state_->window, &size.width, &size.height);
    return size;
}

float Window::pixelDensity() const
{
    const Size points = size();
    const Size pixels = sizeInPixels();
    // A width of 0 points would divide by zero. Otherwise 800 points and 1600 pixels, say, give
    // 2.0.
    if (points.width <= 0 || pixels.width <= 0) return 1.0f;
    return static_cast<float>(pixels.width) / static_cast<float>(points.width);
}

void Window::show() { SDL_ShowWindow(state_->window); }
void Window::hide() { SDL_HideWindow(state_->window); }

bool Window::setFullscreen(bool on)
{
    // SDL returns 0 on success, hence the comparison.
    return SDL_SetWindowFullscreen(state_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void Window::setMinimumSize(int width, int height) { SDL_SetWindowMinimumSize(state_->window, width, height); }

void Window::setIcon(int width, int height, std::span<const uint8_t> rgba)
{
    // The limit keeps the row pitch, width × 4, within an int.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4) return;
    // Multiplied in 64 bits, where it cannot overflow; a 32 × 32 icon must bring exactly 4,096
    // bytes.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 != rgba.size()) return;
    // SDL only reads the pixels while it copies them into the icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return;
    SDL_SetWindowIcon(state_->window, surface);
    // Frees the surface alone; the pixels still belong to the caller.
    SDL_FreeSurface(surface);
}

} // namespace qm::platform
