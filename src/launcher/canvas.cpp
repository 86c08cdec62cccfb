/*
 * Carries out the launcher's drawing on the window's renderer, converting layout boxes and colours
 * to platform types and ignoring the result of each drawing call. Tints are state of the textures
 * themselves: the atlas keeps its last glyph colour between calls, while a picture is set back to
 * white and opaque after each draw.
 */
#include "launcher/canvas.h"

#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>

namespace qm::launcher {
namespace {

platform::FRect rectOf(const layout::Box& box) { return {box.x, box.y, box.width, box.height}; }

platform::Colour colourOf(layout::Colour colour) { return {colour.r, colour.g, colour.b, colour.a}; }

} // namespace

void RendererCanvas::clear(layout::Colour colour)
{
    (void)renderer_.setDrawColour(colourOf(colour));
    (void)renderer_.clear();
}

void RendererCanvas::fillRects(std::span<const layout::Box> boxes, layout::Colour colour)
{
    // A fixed batch on the stack avoids an allocation: 20 boxes go out as 8, 8 and 4, and an empty
    // span draws nothing.
    std::array<platform::FRect, 8> rects;
    (void)renderer_.setDrawColour(colourOf(colour));
    for (size_t at = 0; at < boxes.size(); at += rects.size()) {
        const size_t count = std::min(rects.size(), boxes.size() - at);
        for (size_t i = 0; i < count; ++i) rects[i] = rectOf(boxes[at + i]);
        (void)renderer_.fillRects(std::span(rects).first(count));
    }
}

void RendererCanvas::triangles(std::span<const platform::Vertex> vertices, std::span<const int> indices)
{
    (void)renderer_.geometry(nullptr, vertices, indices);
}

void RendererCanvas::glyph(const layout::Box& source, const layout::Box& destination, layout::Colour colour)
{
    // The tint is sent only when the colour changes. This relies on glyphColour_ matching the
    // atlas, so nothing else may change the atlas's tint.
    if (!(colour == glyphColour_)) {
        (void)atlas_.setColourMod(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
        (void)atlas_.setAlphaMod(colour.a / 255.0f);
        glyphColour_ = colour;
    }
    const platform::FRect src = rectOf(source);
    const platform::FRect dst = rectOf(destination);
    (void)renderer_.copy(atlas_, &src, &dst);
}

void RendererCanvas::picture(const void* picture, const layout::Box& destination, layout::Colour tint, float alpha)
{
    if (picture == nullptr) return;
    // The pointer must come from a platform::Texture, as nothing here can check it. The const is
    // cast away because tinting changes the texture.
    auto& texture = *const_cast<platform::Texture*>(static_cast<const platform::Texture*>(picture));
    (void)texture.setColourMod(tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f);
    (void)texture.setAlphaMod(alpha);
    const platform::FRect dst = rectOf(destination);
    (void)renderer_.copy(texture, nullptr, &dst);
    (void)texture.setColourMod(1.0f, 1.0f, 1.0f);
    (void)texture.setAlphaMod(1.0f);
}

layout::Dimensions RendererCanvas::pictureSize(const void* picture) const
{
    if (picture == nullptr) return {};
    const auto* texture = static_cast<const platform::Texture*>(picture);
    return {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

void RendererCanvas::clip(const std::optional<platform::Rect>& rect)
{
    (void)renderer_.setClipRect(rect ? &*rect : nullptr);
}

} // namespace qm::launcher
