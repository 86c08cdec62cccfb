/*
 * Draws a line of text as one renderer copy per glyph, centred on a point. The line is first
 * measured and then drawn with the same glyph lookup, so both passes agree on its width. Tint,
 * blend and alpha are set on the page textures themselves, which other drawing may share, so they
 * are changed just for the length of a call and put back on success and failure alike.
 */
#include "ui/text/interface_text.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/assets/interface_assets.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

constexpr float kUiFontBlankAdvance = 14.0f;

// Infinite brightness times a zero channel is not a number; such a channel counts as 0.
float tintChannel(float value) { return std::isnan(value) ? 0.0f : value; }

// Tints the pages and sets their blend; undoes both when it goes.
class GlyphPageState {
public:
    // Page 0 must not be null, as its blend mode is read here; drawText checks that before it
    // builds the guard.
    GlyphPageState(const UiFont& font, platform::BlendMode blend, bool setBlend, TextTint tint)
        : font_(font), restored_(font.pages[0]->blendMode())
    {
        for (platform::Texture* page : font_.pages) {
            if (page == nullptr) continue;
            if (setBlend) static_cast<void>(page->setBlendMode(blend));
            static_cast<void>(
                page->setColourMod(tintChannel(tint.red), tintChannel(tint.green), tintChannel(tint.blue)));
        }
    }
    ~GlyphPageState()
    {
        for (platform::Texture* page : font_.pages) {
            if (page == nullptr) continue;
            static_cast<void>(page->setColourMod(1.0f, 1.0f, 1.0f));
            static_cast<void>(page->setBlendMode(restored_));
        }
    }
    GlyphPageState(const GlyphPageState&) = delete;
    GlyphPageState& operator=(const GlyphPageState&) = delete;

private:
    const UiFont& font_;
    platform::BlendMode restored_;
};

} // namespace

UiFont uiFontOf(UiTextures& textures)
{
    UiFont font{&textures.msgMetrics, &textures.msgPageOf, {}};
    // A page that is not loaded stays null; the others point into the record, so the font must not
    // outlive it.
    for (size_t page = 0; page < font.pages.size(); ++page)
        if (textures.msgPages[page].has_value()) font.pages[page] = &*textures.msgPages[page];
    return font;
}

const GlyphMetric* interfaceGlyph(const GlyphMetrics& cells, uint8_t byte)
{
    if (cells[byte].present) return &cells[byte];
    // 'A' (65) without a cell of its own takes the one of 'a' (97). Lower-case bytes get no such
    // fallback to capitals.
    if (byte >= 'A' && byte <= 'Z' && cells[byte + ('a' - 'A')].present) return &cells[byte + ('a' - 'A')];
    return nullptr;
}

TextExtent interfaceTextExtent(const GlyphMetrics& cells, std::string_view text)
{
    TextExtent extent;
    for (const char byte : text) {
        const GlyphMetric* glyph = interfaceGlyph(cells, static_cast<uint8_t>(byte));
        extent.width += glyph != nullptr ? static_cast<float>(glyph->advance) : kUiFontBlankAdvance;
        if (glyph != nullptr) extent.height = std::max(extent.height, static_cast<float>(glyph->height));
    }
    return extent;
}

Status drawText(const UiFont& font, platform::Renderer& renderer, std::string_view text, TextTint colour,
                platform::BlendMode blend, TextLine line, float brightness, bool setBlend)
{
    if (font.pages[0] == nullptr || font.cells == nullptr) return success();
    const GlyphPageState state(font, blend, setBlend,
                          {colour.red * brightness, colour.green * brightness, colour.blue * brightness});
    const TextExtent extent = interfaceTextExtent(*font.cells, text);
    float pen = line.centreX - extent.width * line.scale / 2.0f;
    const float top = line.centreY - extent.height * line.scale / 2.0f;
    for (const char byte : text) {
        const uint8_t code = static_cast<uint8_t>(byte);
        const GlyphMetric* glyph = interfaceGlyph(*font.cells, code);
        if (glyph == nullptr) {
            pen += kUiFontBlankAdvance * line.scale;
            continue;
        }
        // The cell is taken from the glyph found, not from the byte: a capital drawn with its
        // lower-case cell must also use that cell's page.
        const uint8_t cell = static_cast<uint8_t>(glyph - font.cells->data());
        const uint8_t pageIndex = font.pageOf != nullptr && (*font.pageOf)[cell] == 1 ? 1 : 0;
        // Without page 1 the cell's rectangle is read from page 0, which was checked on entry.
        const platform::Texture* page = font.pages[pageIndex] != nullptr ? font.pages[pageIndex] : font.pages[0];
        const platform::FRect from{static_cast<float>(glyph->x), static_cast<float>(glyph->y),
                                   static_cast<float>(glyph->width), static_cast<float>(glyph->height)};
        const platform::FRect to{pen, top, from.w * line.scale, from.h * line.scale};
        // A failed copy ends the line at once. Glyphs already copied stay, and the guard's
        // destructor still resets the pages.
        if (!renderer.copy(*page, &from, &to)) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
        pen += static_cast<float>(glyph->advance) * line.scale;
    }
    return success();
}

Status drawTextAlpha(const UiFont& font, platform::Renderer& renderer, std::string_view text, TextTint colour,
                     TextLine line, float alpha)
{
    // Not a number is tested first, since clamp would pass it through; 1.5 becomes 1 and -0.2
    // becomes 0.
    const float opacity = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
    for (platform::Texture* page : font.pages)
        if (page != nullptr) static_cast<void>(page->setAlphaMod(opacity));
    // The status is held rather than returned here, so that the alpha is reset after a failed draw
    // too.
    const Status drawn = drawText(font, renderer, text, colour, platform::BlendMode::Blend, line, 1.0f, true);
    for (platform::Texture* page : font.pages)
        if (page != nullptr) static_cast<void>(page->setAlphaMod(1.0f));
    return drawn;
}

} // namespace qm::ui
