/*
 * Parses both PSF forms into one PsfFont and answers lookups on it. parsePsf chooses the form by
 * its magic; the form's parser then checks the header, copies the bitmaps, and reads the character
 * table that follows them, if there is one. The table readers append pairs in glyph order, and
 * finishCharacters must run afterwards, because glyphFor searches by halves and relies on sorted,
 * unique code points. The font owns its data, so the input bytes may go away after parsing.
 */
#include "platform/psf_font.h"

#include "platform/checked.h"
#include "platform/utf8.h"

#include <algorithm>

namespace qm {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};

constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint8_t kPsf1HasSequences = 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint32_t kPsf2HeaderSize = 32;

constexpr uint16_t kPsf1SequenceStart = 0xFFFE;
constexpr uint16_t kPsf1GlyphEnd = 0xFFFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;
constexpr uint8_t kPsf2GlyphEnd = 0xFF;

// Little-endian; the caller has already checked that both bytes exist.
uint16_t u16At(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t u32At(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

bool startsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> magic)
{
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Whether the bytes are a beginning of the magic that ended too soon.
bool cutMagic(std::span<const uint8_t> bytes, std::span<const uint8_t> magic)
{
    // An empty input counts as a cut magic, so parsePsf reports it as Truncated rather than
    // BadMagic.
    return bytes.size() < magic.size() && std::equal(bytes.begin(), bytes.end(), magic.begin());
}

// Copies the glyph bitmaps that start at `offset`, after checking they are all there.
Status takeBitmaps(PsfFont& font, std::span<const uint8_t> bytes, size_t offset, size_t bytesPerGlyph)
{
    // In PSF2 both factors come from the file, so the product is checked before use. 256 glyphs of
    // 16 bytes at offset 4 need a file of at least 4100 bytes. Success also guarantees that the
    // offset just past the bitmaps lies within the input, which the table readers depend on.
    const auto total = checked::mul<size_t>(font.glyphCount, bytesPerGlyph);
    if (!total || !checked::fits<size_t>(offset, *total, bytes.size())) return Error::Truncated;
    font.bitmaps.assign(bytes.begin() + static_cast<ptrdiff_t>(offset),
                        bytes.begin() + static_cast<ptrdiff_t>(offset + *total));
    return success();
}

// Sorted by code point; a code point listed by several glyphs keeps the first.
void finishCharacters(std::vector<PsfCharacter>& characters)
{
    // The sort must be stable: entries arrive in glyph order and std::unique keeps the first of
    // each equal run. If glyphs 5 and 9 both list U+0041, glyph 5 stays.
    std::stable_sort(characters.begin(), characters.end(),
                     [](const PsfCharacter& a, const PsfCharacter& b) { return a.codePoint < b.codePoint; });
    const auto end = std::unique(characters.begin(), characters.end(), [](const PsfCharacter& a, const PsfCharacter& b) {
        return a.codePoint == b.codePoint;
    });
    characters.erase(end, characters.end());
}

bool isScalarValue(char32_t codePoint)
{
    // Leaves out the surrogates, 0xD800 to 0xDFFF, which a 16-bit table entry could otherwise put
    // in the list.
    return codePoint < 0xD800 || (codePoint > 0xDFFF && codePoint <= 0x10FFFF);
}

// Each glyph's entry: u16 code points, then sequences each led by 0xFFFE
// (they name a glyph for a combination, which single characters never use),
// ended by 0xFFFF.
Status readPsf1Table(PsfFont& font, std::span<const uint8_t> bytes, size_t at)
{
    for (uint32_t glyph = 0; glyph < font.glyphCount; ++glyph) {
        bool inSequences = false;
        for (;;) {
            // `at` starts within the input and moves only past bytes known to exist, so the
            // subtraction cannot wrap. A glyph without its end mark therefore ends in Truncated.
            if (bytes.size() - at < 2) return Error::Truncated;
            const uint16_t entry = u16At(bytes, at);
            at += 2;
            if (entry == kPsf1GlyphEnd) break;
            // The flag holds until the glyph's end mark. The entries 0x0041, 0xFFFE, 0x0065,
            // 0x0301, 0xFFFF add only U+0041.
            if (entry == kPsf1SequenceStart) inSequences = true;
            else if (!inSequences && isScalarValue(entry)) font.characters.push_back({entry, glyph});
        }
    }
    return success();
}

// As the PSF1 table, in UTF-8, with 0xFE leading sequences and 0xFF ending
// each glyph (neither byte occurs in UTF-8).
Status readPsf2Table(PsfFont& font, std::span<const uint8_t> bytes, size_t at)
{
    for (uint32_t glyph = 0; glyph < font.glyphCount; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (at >= bytes.size()) return Error::Truncated;
            // Both marks are tested before decoding, since neither is valid UTF-8 and the
            // decoder's failure would become BadData.
            if (bytes[at] == kPsf2GlyphEnd) {
                ++at;
                break;
            }
            if (bytes[at] == kPsf2SequenceStart) {
                inSequences = true;
                ++at;
                continue;
            }
            const utf8::Decoded character = utf8::decode(bytes, at);
            if (!character.valid) return Error::BadData;
            at += character.length;
            // Characters inside sequences are still decoded, to step over them and to reject
            // malformed bytes, but are not recorded.
            if (!inSequences) font.characters.push_back({character.codePoint, glyph});
        }
    }
    return success();
}

Result<PsfFont> parsePsf1(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4) return Error::Truncated;
    const uint8_t mode = bytes[2];
    const uint8_t charSize = bytes[3];
    // Unknown mode bits are refused. charSize serves as both the height and the bytes per glyph,
    // because each row is one byte wide.
    if ((mode & ~(kPsf1Has512 | kPsf1HasTable | kPsf1HasSequences)) != 0 || charSize == 0) return Error::BadHeader;
    PsfFont font;
    font.width = 8;
    font.height = charSize;
    font.bytesPerRow = 1;
    font.glyphCount = (mode & kPsf1Has512) ? 512 : 256;
    QM_TRY(takeBitmaps(font, bytes, 4, charSize));
    // Either bit means a table is present, and one reader handles both cases. With 512 glyphs of
    // 16 bytes it starts at offset 8196.
    if (mode & (kPsf1HasTable | kPsf1HasSequences)) QM_TRY(readPsf1Table(font, bytes, 4 + font.bitmaps.size()));
    finishCharacters(font.characters);
    return font;
}

Result<PsfFont> parsePsf2(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kPsf2HeaderSize) return Error::Truncated;
    const uint32_t version = u32At(bytes, 4);
    const uint32_t headerSize = u32At(bytes, 8);
    const uint32_t flags = u32At(bytes, 12);
    const uint32_t glyphCount = u32At(bytes, 16);
    const uint32_t bytesPerGlyph = u32At(bytes, 20);
    const uint32_t height = u32At(bytes, 24);
    const uint32_t width = u32At(bytes, 28);
    if (version != 0 || headerSize < kPsf2HeaderSize || glyphCount == 0 || width == 0 || height == 0)
        return Error::BadHeader;
    // Rounds up to whole bytes: a width of 12 gives 1 + 1 = 2. Adding 7 before dividing would wrap
    // for widths near the top of uint32_t.
    const uint32_t bytesPerRow = width / 8 + (width % 8 != 0);
    const auto expectedGlyphSize = checked::mul(bytesPerRow, height);
    // The stored glyph size must agree with the dimensions, since ink computes its offsets from
    // height and bytesPerRow. A 12 × 24 glyph must be 48 bytes.
    if (!expectedGlyphSize || *expectedGlyphSize != bytesPerGlyph) return Error::BadHeader;
    if (headerSize > bytes.size()) return Error::Truncated;

    PsfFont font;
    font.width = width;
    font.height = height;
    font.glyphCount = glyphCount;
    font.bytesPerRow = bytesPerRow;
    // The bitmaps start at the header's stated size, not at 32, so a longer header is stepped
    // over.
    QM_TRY(takeBitmaps(font, bytes, headerSize, bytesPerGlyph));
    if (flags & kPsf2HasTable) QM_TRY(readPsf2Table(font, bytes, headerSize + font.bitmaps.size()));
    finishCharacters(font.characters);
    return font;
}

} // namespace

std::optional<uint32_t> PsfFont::glyphFor(char32_t codePoint) const
{
    // Tests the list rather than a table flag, so a table that yielded no single characters also
    // maps code points directly to glyph numbers.
    if (characters.empty()) {
        if (codePoint < glyphCount) return static_cast<uint32_t>(codePoint);
        return std::nullopt;
    }
    // Finds the first entry not below codePoint, which may be a larger one, so equality is checked
    // next.
    const auto found = std::lower_bound(characters.begin(), characters.end(), codePoint,
                                        [](const PsfCharacter& c, char32_t cp) { return c.codePoint < cp; });
    if (found == characters.end() || found->codePoint != codePoint) return std::nullopt;
    return found->glyph;
}

bool PsfFont::ink(uint32_t glyph, uint32_t x, uint32_t y) const
{
    if (glyph >= glyphCount || x >= width || y >= height) return false;
    // Rows of all glyphs lie end to end. For glyph 2, y 5, height 16 and one byte per row, the row
    // starts at byte 37; at x 3 the mask is 0x10. The widening comes first so the product is
    // formed in size_t.
    const size_t row = (static_cast<size_t>(glyph) * height + y) * bytesPerRow;
    return (bitmaps[row + x / 8] & (0x80u >> (x % 8))) != 0;
}

Result<PsfFont> parsePsf(std::span<const uint8_t> bytes)
{
    if (startsWith(bytes, kPsf1Magic)) return parsePsf1(bytes);
    if (startsWith(bytes, kPsf2Magic)) return parsePsf2(bytes);
    // Reached only when neither whole magic matched, so a match here means the input stopped
    // inside one.
    if (cutMagic(bytes, kPsf1Magic) || cutMagic(bytes, kPsf2Magic)) return Error::Truncated;
    return Error::BadMagic;
}

} // namespace qm
