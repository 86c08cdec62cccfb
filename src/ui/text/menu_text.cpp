/*
 * Lays out a centred line of text by measuring it first, then walking its bytes with a pen and
 * copying each glyph's cell from a texture. One path draws from the pages of a texture font, the
 * other from image 1 of a texture set through the upscaled-texture cache. A missing page, image or
 * glyph is passed over as success. A failed copy is logged and ends the line there, so the glyphs
 * before it stay drawn.
 */
#include "ui/text/menu_text.h"

#include "level/view/upscale.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/state/menu.h"

namespace qm::ui {
namespace {

constexpr float kMenuGlyphOverlap = 6.0f;

Error menuDrawFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

uint8_t foldedMenuByte(char byte)
{
    // Made unsigned first, so that bytes from 128 up index the glyph table from its start and not
    // with a negative number.
    const uint8_t code = static_cast<uint8_t>(byte);
    return code >= 'A' && code <= 'Z' ? static_cast<uint8_t>(code + ('a' - 'A')) : code;
}

} // namespace

platform::FRect menuGlyphRect(float penX, float referenceY, float w, float h, float scale)
{
    // A 19 × 31 glyph at scale 2 with the pen at 100 and the reference at 200 starts at x = 100 −
    // 20 / 2 = 90 and y = 200 − 48 = 152, and is 40 × 64 large.
    return {penX - (w + 1.0f) * (scale - 1.0f) / 2.0f, referenceY - 0.75f * (h + 1.0f) * scale, (w + 1.0f) * scale,
            (h + 1.0f) * scale};
}

Result<float> drawMenuText(TextureFont& font, platform::Renderer& renderer, std::string_view text,
                           std::array<uint8_t, 3> colour, platform::BlendMode blend, float centreX,
                           float referenceY, float scale)
{
    for (std::optional<platform::Texture>& page : font.pages) {
        if (!page.has_value()) continue;
        static_cast<void>(page->setColourMod(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f));
        static_cast<void>(page->setBlendMode(blend));
    }
    // The width is taken without the scale and the pen below advances unscaled too, so a scaled
    // line keeps its glyph places and its centre.
    float pen = centreX - menuTextWidth(font.layout, text) / 2.0f;
    for (const char byte : text) {
        const TextureFontGlyph& glyph = font.layout.glyphs[foldedMenuByte(byte)];
        if (!glyph.present) {
            pen += font.layout.blankAdvance;
            continue;
        }
        // The mask keeps the page number at 0 or 1. A glyph whose page is missing is not drawn but
        // still moves the pen.
        if (const platform::Texture* page = font.page(glyph.page & 1)) {
            const platform::FRect from{glyph.x, glyph.y, glyph.width, glyph.height};
            const platform::FRect to = menuGlyphRect(pen, referenceY, glyph.width, glyph.height, scale);
            if (!renderer.copy(*page, &from, &to)) return menuDrawFailed();
        }
        pen += glyph.width - kMenuGlyphOverlap;
    }
    return pen;
}

Status drawSheetText(TextureSet& set, platform::Renderer& renderer, const GlyphMetrics& cells,
                     std::string_view text, float centreX, float y)
{
    if (text.empty() || set.frameCount() < 2) return success();
    int64_t width = 0;
    for (const char byte : text) {
        const GlyphMetric& cell = cells[static_cast<uint8_t>(byte)];
        if (cell.present) width += int64_t{cell.advance} + 1;
    }
    const upscale::Scaled sheet = upscale::texture(set, renderer, 1);
    if (sheet.texture == nullptr) return success();
    // The sum holds one pixel of spacing after the last glyph, taken off here: advances 7 and 5
    // add up to 14, the line is 13 wide and starts 6.5 left of the centre.
    float pen = centreX - static_cast<float>(width - 1) / 2.0f;
    for (const char byte : text) {
        const GlyphMetric& cell = cells[static_cast<uint8_t>(byte)];
        if (!cell.present) continue;
        // The cell is measured in the original image, so its source rectangle grows with the
        // upscaled sheet while the target below keeps the cell's own size.
        const platform::FRect from{static_cast<float>(cell.x) * sheet.scale, static_cast<float>(cell.y) * sheet.scale,
                                   static_cast<float>(cell.width) * sheet.scale,
                                   static_cast<float>(cell.height) * sheet.scale};
        // Widened to 64 bits before subtracting: a cell at y 40 whose row starts at 38 lands 2
        // below y.
        const float top = y + static_cast<float>(int64_t{cell.y} - cell.extra);
        const platform::FRect to{pen, top, static_cast<float>(cell.width),
                                 static_cast<float>(cell.height)};
        if (!renderer.copy(*sheet.texture, &from, &to)) return menuDrawFailed();
        pen += static_cast<float>(cell.advance) + 1.0f;
    }
    return success();
}

} // namespace qm::ui
