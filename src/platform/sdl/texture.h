// Textures of the renderer: static pictures uploaded from RGBA bytes,
// streaming textures for video frames, and render targets; with their blend
// mode, scale mode and colour and alpha modulation.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qm::platform {

class Renderer;

enum class TextureFormat : uint8_t {
    Rgba,   // four bytes a pixel in memory order R, G, B, A
    Yuv420, // planar Y, then U, then V at half resolution (I420)
};

enum class TextureAccess : uint8_t {
    Static,    // uploaded now and then
    Streaming, // locked or uploaded every frame
    Target,    // drawn into with Renderer::setTarget
};

// A region of a locked streaming texture, writable until unlock().
struct LockedPixels {
    uint8_t* pixels = nullptr;
    int pitch = 0;
};

class Texture {
public:
    struct State;

    // Fails with Sdl (lastError() has SDL's text); logs nothing. A new
    // texture blends when its format has alpha and samples linearly.
    static Result<Texture> create(Renderer& renderer, TextureFormat format, TextureAccess access, int width,
                                  int height);
    // A static RGBA texture holding the pixels (rows of pitch bytes; pitch 0
    // means width × 4).
    static Result<Texture> fromRgba(Renderer& renderer, int width, int height, std::span<const uint8_t> pixels,
                                    int pitch = 0);
    // A static RGBA texture of white pixels whose alpha is the coverage
    // (rows of width bytes, height rows), uploaded a band of rows at a time
    // so that no whole RGBA copy is ever held.
    static Result<Texture> fromCoverage(Renderer& renderer, int width, int height,
                                        std::span<const uint8_t> coverage);

    Texture(Texture&&) noexcept;
    Texture& operator=(Texture&&) noexcept;
    // Must run before the renderer is destroyed; after it, it does nothing.
    ~Texture();

    int width() const;
    int height() const;
    TextureFormat format() const;
    TextureAccess access() const;

    // Uploads pixels into the rectangle (the whole texture without one).
    Status update(const Rect* rect, const void* pixels, int pitch);
    Status updateYuv(const Rect* rect, const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                     int vPitch);
    Result<LockedPixels> lock(const Rect* rect);
    void unlock();

    Status setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    Status setScaleMode(ScaleMode mode);
    ScaleMode scaleMode() const;
    // Channels 0.0 to 1.0 that multiply the texture's colours when drawn.
    Status setColourMod(float r, float g, float b);
    Status setAlphaMod(float a);
    FColour colourMod() const; // alpha is the alpha modulation

    State& state() const { return *state_; }

private:
    explicit Texture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace qm::platform
