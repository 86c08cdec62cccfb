/*
 * Reads a font of 256 glyph records reached through an offset table, and writes a new one from two
 * such fonts. Parsing checks each record, makes views into the input and counts pixel values to
 * find the background. Merging parses both inputs first, then copies records into a fresh body
 * while noting their new offsets, so both inputs must stay alive until it returns.
 */
#include "loaders/graphics/bitmap_font.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

constexpr size_t kTableOffset = 8;
// The table's 256 four-byte offsets start at 8 and end here: 8 + 4 * 256 = 1032. Glyph offsets
// count from this point, not from the start of the file.
constexpr size_t kBodyOffset = 1032;
constexpr size_t kGlyphHead = 16;
constexpr uint32_t kNoGlyph = 0xFFFFFFFF;

} // namespace

Result<BitmapFont> BitmapFont::parse(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kBodyOffset) return Error::Truncated;
    if (std::memcmp(bytes.data(), "CZC1", 4) != 0) return Error::BadMagic;
    const std::span<const uint8_t> body = bytes.subspan(kBodyOffset);

    BitmapFont font;
    std::array<uint64_t, 256> counts{};
    for (size_t code = 0; code < 256; ++code) {
        const uint32_t offset = readU32(bytes.data() + kTableOffset + 4 * code);
        if (offset == kNoGlyph) continue;
        // The head must fit before its width and height can be read; the pixels are checked
        // separately once their count is known.
        if (!checked::fits<uint64_t>(offset, kGlyphHead, body.size())) return Error::Truncated;
        const uint8_t* head = body.data() + offset;
        BitmapGlyph& glyph = font.glyphs[code];
        glyph.width = readU32(head);
        glyph.height = readU32(head + 4);
        glyph.pixelCount = uint64_t{glyph.width} * glyph.height;
        if (!checked::fits<uint64_t>(uint64_t{offset} + kGlyphHead, glyph.pixelCount, body.size()))
            return Error::Truncated;
        // Set even when there are no pixels, since mergeVariant steps back from this pointer to
        // reach the glyph's head.
        glyph.pixels = body.subspan(offset + kGlyphHead, static_cast<size_t>(glyph.pixelCount));
        glyph.present = true;
        font.lineHeight = std::max(font.lineHeight, glyph.height);
        for (const uint8_t value : glyph.pixels) ++counts[value];
    }
    for (size_t value = 0; value < 256; ++value) {
        if (counts[value] == 0) continue;
        font.highestValue = std::max(font.highestValue, static_cast<uint8_t>(value));
        // Strictly greater, with values rising, keeps the smaller value on a tie: if 5 and 9 both
        // occur 10 times and nothing occurs more, 5 stays.
        if (counts[value] > counts[font.backgroundValue]) font.backgroundValue = static_cast<uint8_t>(value);
    }
    return font;
}

namespace fonts {

Result<std::vector<uint8_t>> mergeVariant(std::span<const uint8_t> base, std::span<const uint8_t> variant)
{
    QM_TRY_ASSIGN(const BitmapFont baseFont, BitmapFont::parse(base));
    QM_TRY_ASSIGN(const BitmapFont variantFont, BitmapFont::parse(variant));
    const uint8_t baseBackground = baseFont.backgroundValue;
    const uint8_t variantBackground = variantFont.backgroundValue;

    std::array<uint32_t, 256> offsets;
    offsets.fill(kNoGlyph);
    std::vector<uint8_t> body;
    for (size_t code = 0; code < 256; ++code) {
        const bool fromVariant = variantFont.glyphs[code].present;
        const BitmapGlyph& glyph = fromVariant ? variantFont.glyphs[code] : baseFont.glyphs[code];
        if (!glyph.present) continue;
        // Offsets are 32-bit, so a body grown past that range cannot be addressed.
        if (body.size() > UINT32_MAX) return Error::Overflow;
        offsets[code] = static_cast<uint32_t>(body.size());
        // The record's head is copied as the file has it, unread bytes included.
        const uint8_t* head = glyph.pixels.data() - kGlyphHead;
        body.insert(body.end(), head, head + kGlyphHead);
        const size_t start = body.size();
        body.insert(body.end(), glyph.pixels.begin(), glyph.pixels.end());
        // The two values are swapped rather than one overwritten, so pixels that differed still
        // differ. With variant background 7 and base background 0, each 7 becomes 0 and each 0
        // becomes 7.
        if (fromVariant && variantBackground != baseBackground) {
            for (size_t k = start; k < body.size(); ++k) {
                if (body[k] == variantBackground) body[k] = baseBackground;
                else if (body[k] == baseBackground) body[k] = variantBackground;
            }
        }
        // Pads with zeros so the next record starts at a multiple of four: a head of 16 and 5
        // pixels make 21 bytes, padded to 24.
        body.resize((body.size() + 3) & ~size_t{3}, 0);
    }
    if (body.size() > UINT32_MAX) return Error::Overflow;

    std::vector<uint8_t> out(kBodyOffset);
    std::memcpy(out.data(), "CZC1", 4);
    const uint32_t bodyLength = static_cast<uint32_t>(body.size());
    std::memcpy(out.data() + 4, &bodyLength, 4);
    std::memcpy(out.data() + kTableOffset, offsets.data(), sizeof offsets);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace fonts
} // namespace qm
