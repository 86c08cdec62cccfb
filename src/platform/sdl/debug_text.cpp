/*
 * Draws debug strings from one texture that holds the whole font as a grid of cells. The first
 * call builds the texture and keeps it in the renderer's state; later calls tint it again and copy
 * one cell for each character along a single line.
 */
#include "platform/sdl/debug_font.h"
#include "platform/sdl/native.h"
#include "platform/utf8.h"

#include <cstdint>
#include <vector>

namespace qm::platform {

namespace {

// Glyphs sit in rows of this many on the font's texture.
constexpr uint32_t kGlyphsPerRow = 32;
constexpr uint32_t kGlyphSize = kDebugGlyphSize;

Result<Texture> makeFontTexture(Renderer& renderer, const PsfFont& font)
{
    // Every glyph of the font, white ink on clear: console fonts hold a few
    // hundred, so the whole set is smaller than sorting out the ones in use.
    const size_t rows = (size_t{font.glyphCount} + kGlyphsPerRow - 1) / kGlyphsPerRow;
    // The row count above rounds up: 256 glyphs fill 8 rows, 257 need 9. The width is 32 × 8 = 256
    // pixels.
    const size_t width = size_t{kGlyphsPerRow} * kGlyphSize;
    const size_t height = rows * kGlyphSize;
    // Keeps the buffer within INT32_MAX bytes, so height also fits the int passed to fromRgba.
    // Dividing the limit avoids an overflow in the product itself.
    if (height > static_cast<size_t>(INT32_MAX) / width / 4) return Error::UnsupportedFormat;
    std::vector<uint8_t> pixels(width * height * 4, 0);
    for (uint32_t glyph = 0; glyph < font.glyphCount; ++glyph) {
        const size_t left = size_t{glyph % kGlyphsPerRow} * kGlyphSize;
        const size_t top = size_t{glyph / kGlyphsPerRow} * kGlyphSize;
        for (uint32_t y = 0; y < kGlyphSize; ++y)
            for (uint32_t x = 0; x < kGlyphSize; ++x) {
                if (!font.ink(glyph, x, y)) continue;
                // Glyph 33 sits in column 1 of row 1, so its first pixel is at (8 × 256 + 8) × 4 =
                // 8,224.
                const size_t at = ((top + y) * width + left + x) * 4;
                pixels[at] = pixels[at + 1] = pixels[at + 2] = pixels[at + 3] = 255;
            }
    }
    QM_TRY_ASSIGN(Texture texture,
                  Texture::fromRgba(renderer, static_cast<int>(width), static_cast<int>(height), pixels));
    QM_TRY(texture.setBlendMode(BlendMode::Blend));
    QM_TRY(texture.setScaleMode(ScaleMode::Nearest));
    return texture;
}

} // namespace

Status Renderer::debugText(float x, float y, std::string_view text)
{
    const Result<PsfFont>& parsed = debugFont();
    if (!parsed) return parsed.error();
    const PsfFont& font = *parsed;
    // The texture is stored only once it is complete, so a failed build is tried again on the next
    // call.
    if (!state_->debugFont) {
        QM_TRY_ASSIGN(Texture texture, makeFontTexture(*this, font));
        state_->debugFont = std::make_unique<Texture>(std::move(texture));
    }
    Texture& texture = *state_->debugFont;
    const Colour c = state_->drawColour;
    // White ink multiplied by these factors takes on the draw colour. They are set on each call
    // because the texture is shared between calls.
    QM_TRY(texture.setColourMod(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f));
    QM_TRY(texture.setAlphaMod(c.a / 255.0f));
    float penX = x;
    for (size_t at = 0; at < text.size();) {
        const utf8::Decoded character = utf8::decode(text, at);
        at += character.length;
        const std::optional<uint32_t> glyph =
            character.valid ? debugGlyphFor(font, character.codePoint) : font.glyphFor(U'?');
        if (glyph) {
            const FRect src{static_cast<float>(*glyph % kGlyphsPerRow * kGlyphSize),
                            static_cast<float>(*glyph / kGlyphsPerRow * kGlyphSize), kDebugGlyphSize,
                            kDebugGlyphSize};
            const FRect dst{penX, y, kDebugGlyphSize, kDebugGlyphSize};
            QM_TRY(copy(texture, &src, &dst));
        }
        // The pen moves on even when nothing was drawn, which keeps the columns aligned. A newline
        // is a control character, so it takes a cell and does not start a new line.
        penX += kDebugGlyphSize;
    }
    return success();
}

} // namespace qm::platform
