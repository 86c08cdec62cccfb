#include "platform/sdl/debug_font.h"
#include "platform/sdl/native.h"

#include <vector>

namespace qm::platform {

namespace {

constexpr int kGlyphCount = '~' - ' ' + 1;

Result<Texture> makeFontTexture(Renderer& renderer)
{
    // One row of glyphs, white ink on clear.
    const int width = kGlyphCount * kDebugGlyphSize;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * kDebugGlyphSize * 4, 0);
    for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
        const auto& rows = debugGlyph(static_cast<unsigned char>(' ' + glyph));
        for (int y = 0; y < kDebugGlyphSize; ++y)
            for (int x = 0; x < kDebugGlyphSize; ++x) {
                if (!(rows[static_cast<size_t>(y)] & (0x80u >> x))) continue;
                const size_t at = (static_cast<size_t>(y) * width + glyph * kDebugGlyphSize + x) * 4;
                pixels[at] = pixels[at + 1] = pixels[at + 2] = pixels[at + 3] = 255;
            }
    }
    QM_TRY_ASSIGN(Texture texture, Texture::fromRgba(renderer, width, kDebugGlyphSize, pixels));
    QM_TRY(texture.setBlendMode(BlendMode::Blend));
    QM_TRY(texture.setScaleMode(ScaleMode::Nearest));
    return texture;
}

} // namespace

Status Renderer::debugText(float x, float y, std::string_view text)
{
    if (!state_->debugFont) {
        QM_TRY_ASSIGN(Texture font, makeFontTexture(*this));
        state_->debugFont = std::make_unique<Texture>(std::move(font));
    }
    Texture& font = *state_->debugFont;
    const Colour c = state_->drawColour;
    QM_TRY(font.setColourMod(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f));
    QM_TRY(font.setAlphaMod(c.a / 255.0f));
    float penX = x;
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xC0) continue; // the rest of a UTF-8 character
        const unsigned char shown = (b < ' ' || b > '~') ? '?' : b;
        const FRect src{static_cast<float>((shown - ' ') * kDebugGlyphSize), 0, kDebugGlyphSize, kDebugGlyphSize};
        const FRect dst{penX, y, kDebugGlyphSize, kDebugGlyphSize};
        QM_TRY(copy(font, &src, &dst));
        penX += kDebugGlyphSize;
    }
    return success();
}

} // namespace qm::platform
