/*
 * Draws the keypad in layers: the picture, then the held key, then the typed digits. The digits
 * run from a fixed right edge, so their widths are summed first to find where the pen starts. That
 * sum and the drawing loop must skip the same digits, or the last one misses the edge.
 */
#include "ui/screens/keypad_screen.h"

#include "level/view/upscale.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/text/picture_drawing.h"

namespace qm::ui {
namespace {

constexpr size_t kKeypadPicture = 0;
constexpr size_t kDigitStrip = 2;
constexpr float kDigitsRight = 410.0f;
constexpr float kDigitsBaseline = 365.0f;
constexpr float kStripBaseline = 39.0f;

const GlyphMetric& digitGlyph(const GlyphMetrics& digits, uint8_t digit)
{
    // The remainder keeps the character between '0' and '9', so a stored 12 shows as 2.
    return digits[static_cast<uint8_t>('0' + digit % 10)];
}

Status drawTypedDigits(platform::Renderer& renderer, TextureSet& set, const GlyphMetrics& digits,
                       const KeypadState& keypad)
{
    const upscale::Scaled strip = upscale::texture(set, renderer, kDigitStrip);
    // Without the strip's texture the digits are left out and the keypad still counts as drawn.
    if (strip.texture == nullptr) return success();
    float pen = keypadDigitsLeft(keypad, digits);
    for (uint8_t at = 0; at < keypad.typedCount && at < keypad.digits.size(); ++at) {
        const GlyphMetric& glyph = digitGlyph(digits, keypad.digits[at]);
        // A glyph that is not present takes no width here or in keypadDigitsLeft.
        if (!glyph.present) continue;
        // The strip may be upscaled, so the source is scaled while the target keeps frame units:
        // at scale 2 a glyph 12 wide is read 24 wide and drawn 12 wide.
        const platform::FRect from{static_cast<float>(glyph.x) * strip.scale, static_cast<float>(glyph.y) * strip.scale,
                                   static_cast<float>(glyph.width) * strip.scale,
                                   static_cast<float>(glyph.height) * strip.scale};
        // Puts the strip's row 39 on y 365: a glyph at strip y 10 goes to 365 - 29 = 336.
        const platform::FRect to{pen, kDigitsBaseline - (kStripBaseline - static_cast<float>(glyph.y)),
                                 static_cast<float>(glyph.width), static_cast<float>(glyph.height)};
        if (!renderer.copy(*strip.texture, &from, &to)) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
        pen += static_cast<float>(glyph.advance);
    }
    return success();
}

} // namespace

float keypadDigitsLeft(const KeypadState& keypad, const GlyphMetrics& digits)
{
    // Three digits with an advance of 20 start at 410 - 60 = 350.
    int64_t width = 0;
    for (uint8_t at = 0; at < keypad.typedCount && at < keypad.digits.size(); ++at) {
        const GlyphMetric& glyph = digitGlyph(digits, keypad.digits[at]);
        if (glyph.present) width += glyph.advance;
    }
    return kDigitsRight - static_cast<float>(width);
}

Status drawKeypad(platform::Renderer& renderer, const KeypadLook& look, const KeypadState& keypad,
                  std::optional<uint8_t> keyUnderPointer)
{
    if (look.set == nullptr) return success();
    TextureSet& set = *look.set;
    QM_TRY(drawFrame(set, renderer, kKeypadPicture, kKeypadOrigin.x, kKeypadOrigin.y));
    const int8_t pressed = keypad.pressedKey;
    // The sign and range checks come before the cast and the table lookup, since a negative key
    // would become a huge index.
    if (pressed >= 0 && static_cast<size_t>(pressed) < kKeypadKeyOffsets.size() && keyUnderPointer &&
        *keyUnderPointer == static_cast<uint8_t>(pressed)) {
        const platform::FPoint offset = kKeypadKeyOffsets[static_cast<size_t>(pressed)];
        QM_TRY(drawFrame(set, renderer, static_cast<size_t>(pressed) + 1, kKeypadOrigin.x + offset.x,
                         kKeypadOrigin.y + offset.y));
    }
    if (look.digits == nullptr || set.frameCount() <= kDigitStrip || keypad.typedCount == 0) return success();
    return drawTypedDigits(renderer, set, *look.digits, keypad);
}

} // namespace qm::ui
