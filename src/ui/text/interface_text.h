// Text lines drawn glyph by glyph with the renderer: the interface font on
// its one or two page textures (banners, battle labels, floating combat
// texts), centred on a point with a colour, brightness, blend and scale.
#pragma once

#include "loaders/graphics/font_metrics.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::ui {

struct UiTextures;

// The interface font as the interface record holds it, borrowed: 256 glyph
// cells, the page of each byte (0 the base font, 1 the language variant)
// and the two page textures, either of which may be missing.
struct UiFont {
    const GlyphMetrics* cells = nullptr;
    const std::array<uint8_t, 256>* pageOf = nullptr;
    std::array<platform::Texture*, 2> pages{};
};

// The message font of the interface record.
UiFont uiFontOf(UiTextures& textures);

// Channels 0 to 1; a value outside is clamped when it becomes a byte.
struct TextTint {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

struct TextLine {
    float centreX = 0.0f;
    float centreY = 0.0f;
    float scale = 1.0f;
};

// The cell a byte draws with: its own when present, else for A-Z the
// lower-case one when present; null for none.
const GlyphMetric* interfaceGlyph(const GlyphMetrics& cells, uint8_t byte);

// The line's unscaled width (each glyph's advance, 14 for a byte without
// one) and height (the tallest glyph, 0 for none).
struct TextExtent {
    float width = 0.0f;
    float height = 0.0f;
};
TextExtent interfaceTextExtent(const GlyphMetrics& cells, std::string_view text);

// Nothing and success without page 0. The pages are tinted by colour ×
// brightness while the line draws and given the blend mode when setBlend is
// on; afterwards they are white again with page 0's former blend mode on
// both, also after a failed draw (Sdl, logged).
Status drawText(const UiFont& font, platform::Renderer& renderer, std::string_view text, TextTint colour,
                platform::BlendMode blend, TextLine line, float brightness, bool setBlend);

// drawText blended at brightness 1 with the pages' alpha at `alpha` clamped
// to 0..1 (not a number counts 1), and back at 1 afterwards.
Status drawTextAlpha(const UiFont& font, platform::Renderer& renderer, std::string_view text, TextTint colour,
                     TextLine line, float alpha);

} // namespace qm::ui
