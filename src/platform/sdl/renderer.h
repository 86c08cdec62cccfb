// The window's 2D renderer (always OpenGL, which the custom blend modes
// need): drawing state, rectangles, textures, triangles, render targets with
// their own scale, viewport and clip, read-back, logical presentation, present.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/presentation.h"
#include "platform/sdl/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::platform {

class Texture;

// Pixels read back from the renderer: rows of width × 4 bytes R, G, B, A.
struct PixelRead {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class Renderer {
public:
    struct State;

    // Fails with Sdl after writing "SDL: " + SDL's text to the log.
    static Result<Renderer> create(Window& window);

    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;
    ~Renderer();

    bool setVSync(bool on);
    // The longest side a texture may have (the smaller of width and height
    // limits; SDL's renderers that state none answer a large default).
    int maxTextureSide() const;
    // The textures made on this renderer that still exist (tests show with it
    // that a failed load leaves none behind).
    size_t liveTextures() const;

    // Drawing state. Every drawing call fails with Sdl; none logs.
    Status setDrawColour(Colour colour);
    Colour drawColour() const;
    Status setDrawBlendMode(BlendMode mode);
    BlendMode drawBlendMode() const;

    // Fills the whole target, whatever the viewport and clip.
    Status clear();
    Status fillRect(const FRect& rect);
    Status fillRects(std::span<const FRect> rects);
    Status drawRect(const FRect& rect);
    // Lines joining the points in turn; nothing for fewer than two.
    Status drawLines(std::span<const FPoint> points);
    // Copies the texture's src part (all of it without one; fractions allowed)
    // onto dst (the whole viewport without one).
    Status copy(const Texture& texture, const FRect* src, const FRect* dst);
    // The same, turned by angle degrees clockwise about centre (dst's centre
    // without one) and mirrored by flip.
    Status copyEx(const Texture& texture, const FRect* src, const FRect* dst, double angle, const FPoint* centre,
                  Flip flip);
    // Triangles: three vertices each, or three indices each when indices are given.
    Status geometry(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices = {});
    // UTF-8 text in the compiled-in 8 × 8 debug font (debug_font.h) and the
    // draw colour, from (x, y) on, 8 units a character. Control characters,
    // characters the font lacks and each broken UTF-8 piece draw as '?'.
    // Fails with the font's error should the compiled-in font not read.
    Status debugText(float x, float y, std::string_view text);

    // The window is the target when texture is null. Each target keeps its
    // own scale, viewport and clip, restored when it is the target again.
    Status setTarget(Texture* texture);
    Texture* target() const;
    Status setScale(float x, float y);
    FPoint scale() const;
    // In render coordinates of the target (before the scale); none is the whole target.
    Status setViewport(const Rect* rect);
    Rect viewport() const;
    Status setClipRect(const Rect* rect);
    std::optional<Rect> clipRect() const;

    // The window's drawable in pixels, and the current target's.
    Size outputSize() const;
    Size currentOutputSize() const;

    // While the window is the target and the presentation is not Disabled,
    // drawing on the window uses coordinates of a width × height picture
    // placed by the presentation mode (see presentation.h).
    Status setLogicalPresentation(int width, int height, LogicalPresentation mode);
    LogicalPresentation logicalPresentation() const;
    LogicalSize logicalSize() const;
    // The presentation in force for the window's size now.
    PresentationGeometry presentationGeometry() const;

    // Pixels of the rectangle, in pixels relative to the viewport (the whole
    // viewport without one). Fails with Sdl.
    Result<PixelRead> readPixels(const Rect* rect = nullptr);

    Status present();

    State& state() const { return *state_; }

private:
    explicit Renderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace qm::platform
