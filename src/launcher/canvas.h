// Where the launcher's drawing goes: the few operations the render walk
// needs, in logical units. The window's renderer is one canvas; a test can
// record the calls instead.
#pragma once

#include "launcher/layout/geometry.h"
#include "platform/sdl/draw_types.h"

#include <optional>
#include <span>

namespace qm::platform {
class Renderer;
class Texture;
} // namespace qm::platform

namespace qm::launcher {

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void clear(layout::Colour colour) = 0;
    virtual void fillRects(std::span<const layout::Box> boxes, layout::Colour colour) = 0;
    // Untextured triangles, three indices each.
    virtual void triangles(std::span<const platform::Vertex> vertices, std::span<const int> indices) = 0;
    // One glyph of the font atlas: `source` in atlas pixels.
    virtual void glyph(const layout::Box& source, const layout::Box& destination, layout::Colour colour) = 0;
    // A picture stretched over the destination, its colours multiplied by
    // the tint (channels ÷ 255) and its alpha by `alpha`.
    virtual void picture(const void* picture, const layout::Box& destination, layout::Colour tint, float alpha) = 0;
    // Its size in pixels; (0, 0) for none.
    virtual layout::Dimensions pictureSize(const void* picture) const = 0;
    // In logical units; none clips nothing.
    virtual void clip(const std::optional<platform::Rect>& rect) = 0;
};

// The window's renderer, with the font atlas's texture for glyphs; pictures
// are platform::Texture objects. Failed calls draw nothing.
class RendererCanvas final : public Canvas {
public:
    RendererCanvas(platform::Renderer& renderer, platform::Texture& atlas) : renderer_(renderer), atlas_(atlas) {}

    void clear(layout::Colour colour) override;
    void fillRects(std::span<const layout::Box> boxes, layout::Colour colour) override;
    void triangles(std::span<const platform::Vertex> vertices, std::span<const int> indices) override;
    void glyph(const layout::Box& source, const layout::Box& destination, layout::Colour colour) override;
    void picture(const void* picture, const layout::Box& destination, layout::Colour tint, float alpha) override;
    layout::Dimensions pictureSize(const void* picture) const override;
    void clip(const std::optional<platform::Rect>& rect) override;

private:
    platform::Renderer& renderer_;
    platform::Texture& atlas_;
    layout::Colour glyphColour_{255, 255, 255, 255};
};

} // namespace qm::launcher
