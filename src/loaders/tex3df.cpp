/*
 * Decodes 3DF textures, in which four text lines are followed by a table for two of the formats
 * and then by the texels. parseHeader reads the lines and finds where the body begins,
 * locatePixels picks up the table and moves the offset past it, and decodeLevel turns one level
 * into RGBA pixels. decodeLargest runs that chain once, while decodeMips repeats the last step
 * with a growing offset and shrinking sides. The palette is a view into the input, so the input
 * must outlive the located tables.
 */
#include "loaders/tex3df.h"

#include "loaders/read_le.h"
#include "platform/checked.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::tex3df {
namespace {

// The order must match the enumerators of Tex3dfFormat, because parseHeader casts the position of
// the matching word straight to that type.
constexpr std::array<std::string_view, 9> kFormatWords = {
    "p8", "argb4444", "yiq", "rgb565", "argb1555", "i8", "a8", "ai88", "argb8888",
};

constexpr size_t kPaletteBytes = 1024;
// Sixteen two-byte y values take 32 bytes, and the i and q tables take 24 each (four rows of three
// two-byte numbers), which makes 80.
constexpr size_t kColourTableBytes = 80;

// The limit is tested after each digit, so the 64-bit value cannot wrap however long the text is:
// "4294967296" is refused at its last digit. An empty word or a sign is refused too.
std::optional<uint32_t> parseDecimal(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string_view skipSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// The space that ends the word stays in `s` for the caller to skip. With no space left, find gives
// npos and the minimum turns that into the whole rest.
std::string_view takeWord(std::string_view& s)
{
    const size_t end = std::min(s.find(' '), s.size());
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

// "prefix A B": two numbers after the prefix; anything after the second is ignored.
Result<std::array<uint32_t, 2>> parsePair(std::string_view line, std::string_view prefix)
{
    if (!line.starts_with(prefix)) return Error::BadHeader;
    std::string_view rest = skipSpaces(line.substr(prefix.size()));
    const auto first = parseDecimal(takeWord(rest));
    rest = skipSpaces(rest);
    const auto second = parseDecimal(takeWord(rest));
    if (!first || !second) return Error::BadHeader;
    return std::array<uint32_t, 2>{*first, *second};
}

// The cast makes the upper half of the range negative: bytes FF F0 give -16.
int16_t readBe16Signed(const uint8_t* at) { return static_cast<int16_t>(at[0] << 8 | at[1]); }

uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A lookup per texel byte for the palette and colour-table formats: a
// 256-entry table of finished pixels.
std::array<uint32_t, 256> byteTable(Tex3dfFormat format, const Tex3dfTables& tables)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t t = 0; t < 256; ++t) {
        switch (format) {
        case Tex3dfFormat::P8: {
            // The first byte of each four-byte entry is skipped and the pixel is made opaque. The
            // palette is indexed without a bounds test, so decodeLevel checks its size beforehand.
            const uint8_t* entry = tables.palette.data() + 4 * t;
            table[t] = rgba::pack(entry[1], entry[2], entry[3], 255);
            break;
        }
        case Tex3dfFormat::Yiq: {
            // The byte splits into four bits for y and two each for i and q: 0xB6 picks y[11],
            // i[1] and q[2]. The i and q numbers are signed, so a sum can leave 0 to 255 and is
            // clamped.
            const int32_t y = static_cast<int32_t>(tables.y[t >> 4]);
            const auto& i = tables.i[(t >> 2) & 3];
            const auto& q = tables.q[t & 3];
            table[t] = rgba::pack(clampByte(y + i[0] + q[0]), clampByte(y + i[1] + q[1]),
                                  clampByte(y + i[2] + q[2]), 255);
            break;
        }
        default: break;
        }
    }
    return table;
}

uint32_t fromArgb4444(uint32_t w)
{
    // Multiplying by 17 repeats the four bits in both halves of the byte, so 10 becomes 0xAA and
    // 15 becomes exactly 255.
    return rgba::pack(((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17, (w >> 12) * 17);
}

uint32_t fromArgb1555(uint32_t w)
{
    // The top three bits of each channel are repeated below it so that the full range is reached:
    // 31 gives 255 and 16 gives 132. The remaining top bit is the alpha, either 0 or 255.
    const uint32_t r5 = (w >> 10) & 31, g5 = (w >> 5) & 31, b5 = w & 31;
    return rgba::pack(r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2, (w & 0x8000) ? 255 : 0);
}

#if defined(__SSE2__)
// Eight big-endian texel words in 16-bit lanes, byte order fixed.
__m128i loadWords(const uint8_t* in)
{
    // The load accepts any alignment, which matters because texels follow a text header of
    // arbitrary length. The lanes come in little-endian, so swapping the two bytes of each
    // restores the stored word.
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    return _mm_or_si128(_mm_slli_epi16(raw, 8), _mm_srli_epi16(raw, 8));
}

// Eight pixels from their channels, one byte value in each 16-bit lane.
void storePixels(__m128i r, __m128i g, __m128i b, __m128i a, uint8_t* out)
{
    // Pairing r with g and b with a, then interleaving the pairs, lays the bytes out as R, G, B,
    // A. A lane above 255 would spill into the neighbouring channel, so callers pass byte values
    // only.
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
    const __m128i ba = _mm_or_si128(b, _mm_slli_epi16(a, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
}

// The same bit repetition as in the one-by-one converters. Both must agree, since one picture can
// contain pixels from either path.
__m128i widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
__m128i widen4(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 4), v); }

void argb4444Block(const uint8_t* in, uint8_t* out)
{
    const __m128i w = loadWords(in);
    const __m128i nibble = _mm_set1_epi16(15);
    storePixels(widen4(_mm_and_si128(_mm_srli_epi16(w, 8), nibble)),
                widen4(_mm_and_si128(_mm_srli_epi16(w, 4), nibble)), widen4(_mm_and_si128(w, nibble)),
                widen4(_mm_srli_epi16(w, 12)), out);
}

void argb1555Block(const uint8_t* in, uint8_t* out)
{
    const __m128i w = loadWords(in);
    const __m128i five = _mm_set1_epi16(31);
    // The arithmetic shift spreads the top bit over the whole lane, giving 0xFFFF or 0, and the
    // logical shift then leaves 0xFF or 0 as the alpha.
    storePixels(widen5(_mm_and_si128(_mm_srli_epi16(w, 10), five)), widen5(_mm_and_si128(_mm_srli_epi16(w, 5), five)),
                widen5(_mm_and_si128(w, five)), _mm_srli_epi16(_mm_srai_epi16(w, 15), 8), out);
}

void ai88Block(const uint8_t* in, uint8_t* out)
{
    const __m128i w = loadWords(in);
    const __m128i i = _mm_and_si128(w, _mm_set1_epi16(0xFF));
    storePixels(i, i, i, _mm_srli_epi16(w, 8), out);
}
#else
// Without SSE2 these only give decodeLevel names to pass; convertWords leaves out the loop that
// would call them.
void argb4444Block(const uint8_t*, uint8_t*) {}
void argb1555Block(const uint8_t*, uint8_t*) {}
void ai88Block(const uint8_t*, uint8_t*) {}
#endif

// Two-byte texels: eight at a time where the block kernel exists, the rest one by one.
template <class Block, class Convert>
void convertWords(const uint8_t* in, uint8_t* out, size_t count, Block block, Convert convert)
{
    // Both loops share `k`: 19 texels go through as two blocks and three single words. A block
    // reads 16 bytes and writes 32, so it runs only while eight whole texels remain.
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= count; k += 8) block(in + 2 * k, out + 4 * k);
#endif
    for (; k < count; ++k) {
        const uint32_t word = static_cast<uint32_t>(in[2 * k] << 8 | in[2 * k + 1]);
        rgba::store(out + 4 * k, convert(word));
    }
}

} // namespace

uint32_t bytesPerTexel(Tex3dfFormat format)
{
    switch (format) {
    case Tex3dfFormat::P8:
    case Tex3dfFormat::Yiq:
    case Tex3dfFormat::I8:
    case Tex3dfFormat::A8: return 1;
    case Tex3dfFormat::Argb8888: return 4;
    // Covers the 16-bit formats. A new format of another width needs its own case, because
    // decodeLevel's bounds check and decodeMips's offsets both rest on this number.
    default: return 2;
    }
}

Result<Tex3dfHeader> parseHeader(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::array<std::string_view, 4> lines;
    size_t position = 0;
    for (std::string_view& line : lines) {
        // All four lines must end in a line feed, even the last, since the body starts right after
        // it.
        const size_t feed = text.find('\n', position);
        if (feed == std::string_view::npos) return Error::BadHeader;
        line = text::trim(text.substr(position, feed - position), " \r");
        position = feed + 1;
    }

    if (!lines[0].starts_with("3df")) return Error::BadHeader;

    // The match is exact and case-sensitive. An unknown word is reported as an unsupported format,
    // while faults in the other lines give BadHeader.
    const auto word = std::find(kFormatWords.begin(), kFormatWords.end(), lines[1]);
    if (lines[1].size() < 2 || lines[1].size() > 8 || word == kFormatWords.end()) return Error::UnsupportedFormat;

    QM_TRY_ASSIGN(const auto lod, parsePair(lines[2], "lod range:"));
    QM_TRY_ASSIGN(const auto aspect, parsePair(lines[3], "aspect ratio:"));
    const uint64_t smallest = lod[0], largest = lod[1], x = aspect[0], y = aspect[1];
    if (x == 0 || y == 0 || largest == 0) return Error::BadHeader;

    Tex3dfHeader header;
    header.bodyOffset = position;
    header.format = static_cast<Tex3dfFormat>(word - kFormatWords.begin());
    // The largest size belongs to the longer side and the aspect shrinks the other: 256 with
    // aspect 1 to 4 gives 64 by 256. The operands are 64-bit, so the product of two 32-bit numbers
    // fits.
    header.width = static_cast<uint32_t>(x < y ? largest * x / y : largest);
    header.height = static_cast<uint32_t>(y < x ? largest * y / x : largest);
    // Each halving adds one level, so going from 256 down to 32 adds three. A smallest size of 0
    // is treated as 1, otherwise the step from 1 to 0 would count as a level.
    const uint64_t floor = std::max<uint64_t>(smallest, 1);
    for (uint64_t size = largest; size > floor; size /= 2) ++header.mipCount;
    return header;
}

Result<Tex3dfLocated> locatePixels(Tex3dfFormat format, std::span<const uint8_t> bytes, uint64_t bodyOffset)
{
    const uint64_t size = bytes.size();
    if (bodyOffset > size) return Error::Truncated;
    Tex3dfLocated out;
    out.texelOffset = bodyOffset;
    if (format == Tex3dfFormat::P8) {
        if (!checked::fits<uint64_t>(bodyOffset, kPaletteBytes, size)) return Error::Truncated;
        out.tables.palette = bytes.subspan(static_cast<size_t>(bodyOffset), kPaletteBytes);
        out.texelOffset += kPaletteBytes;
    } else if (format == Tex3dfFormat::Yiq) {
        if (!checked::fits<uint64_t>(bodyOffset, kColourTableBytes, size)) return Error::Truncated;
        const uint8_t* table = bytes.data() + bodyOffset;
        // Each y value occupies two bytes, of which only the second is kept.
        for (size_t k = 0; k < 16; ++k) out.tables.y[k] = table[2 * k + 1];
        for (size_t row = 0; row < 4; ++row) {
            for (size_t channel = 0; channel < 3; ++channel) {
                // The i rows start at byte 32 and the q rows at 56, so row 2, channel 1 of i is
                // read at 46.
                out.tables.i[row][channel] = readBe16Signed(table + 32 + 2 * (3 * row + channel));
                out.tables.q[row][channel] = readBe16Signed(table + 56 + 2 * (3 * row + channel));
            }
        }
        out.tables.yiqPresent = true;
        out.texelOffset += kColourTableBytes;
    }
    // Only the table has been checked against the input; whether the texels fit is left to
    // decodeLevel.
    return out;
}

Result<RgbaImage> decodeLevel(Tex3dfFormat format, const Tex3dfTables& tables, std::span<const uint8_t> bytes,
                              uint64_t texelOffset, uint32_t width, uint32_t height)
{
    const uint64_t count = uint64_t{width} * height;  // two u32 factors: fits
    // At four bytes per texel the product can exceed 64 bits for extreme sizes, so an overflow is
    // answered as truncated data.
    const auto texelBytes = checked::mul<uint64_t>(count, bytesPerTexel(format));
    if (!texelBytes || !checked::fits<uint64_t>(texelOffset, *texelBytes, bytes.size())) return Error::Truncated;
    if (format == Tex3dfFormat::P8 && tables.palette.size() != kPaletteBytes) return Error::BadData;
    if (format == Tex3dfFormat::Yiq && !tables.yiqPresent) return Error::BadData;

    // Every texel becomes a pixel, so the picture needs no zero fill first.
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(width, height));
    const uint8_t* in = bytes.data() + texelOffset;
    uint8_t* out = image.pixels.data();
    const size_t n = static_cast<size_t>(count);
    switch (format) {
    case Tex3dfFormat::P8:
    case Tex3dfFormat::Yiq: {
        const auto table = byteTable(format, tables);
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, table[in[k]]);
        break;
    }
    case Tex3dfFormat::I8:
        // The multiplication copies the byte into all three colours: 0x40 becomes 0xFF404040.
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, in[k] * 0x010101u | 0xFF000000u);
        break;
    case Tex3dfFormat::A8:
        // The byte becomes the alpha of a white pixel: 0x40 gives 0x40FFFFFF.
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, uint32_t{in[k]} << 24 | 0x00FFFFFFu);
        break;
    case Tex3dfFormat::Argb4444: convertWords(in, out, n, argb4444Block, fromArgb4444); break;
    case Tex3dfFormat::Rgb565: rgba::fromRgb565WordsBigEndian(in, out, n); break;
    case Tex3dfFormat::Argb1555: convertWords(in, out, n, argb1555Block, fromArgb1555); break;
    case Tex3dfFormat::Ai88:
        convertWords(in, out, n, ai88Block, [](uint32_t w) {
            const uint32_t i = w & 0xFF;
            return rgba::pack(i, i, i, w >> 8);
        });
        break;
    case Tex3dfFormat::Argb8888:
        // Bytes A, R, G, B read as one little-endian word: a rotation puts A last.
        for (size_t k = 0; k < n; ++k) rgba::store(out + 4 * k, std::rotr(readU32(in + 4 * k), 8));
        break;
    }
    return image;
}

Result<RgbaImage> decodeLargest(std::span<const uint8_t> bytes)
{
    QM_TRY_ASSIGN(const Tex3dfHeader header, parseHeader(bytes));
    QM_TRY_ASSIGN(const Tex3dfLocated located, locatePixels(header.format, bytes, header.bodyOffset));
    return decodeLevel(header.format, located.tables, bytes, located.texelOffset, header.width, header.height);
}

Result<std::vector<RgbaImage>> decodeMips(std::span<const uint8_t> bytes)
{
    QM_TRY_ASSIGN(const Tex3dfHeader header, parseHeader(bytes));
    QM_TRY_ASSIGN(const Tex3dfLocated located, locatePixels(header.format, bytes, header.bodyOffset));
    const uint64_t perTexel = bytesPerTexel(header.format);
    std::vector<RgbaImage> levels;
    uint64_t offset = located.texelOffset;
    uint32_t width = header.width, height = header.height;
    for (uint32_t remaining = header.mipCount; remaining > 0; --remaining) {
        const auto levelBytes = checked::mul<uint64_t>(uint64_t{width} * height, perTexel);
        // A file that ends early keeps the levels already decoded, whereas an error from
        // decodeLevel discards them all.
        if (!levelBytes || !checked::fits<uint64_t>(offset, *levelBytes, bytes.size())) break;
        QM_TRY_ASSIGN(RgbaImage level, decodeLevel(header.format, located.tables, bytes, offset, width, height));
        levels.push_back(std::move(level));
        // Halving stops changing anything at 1 by 1, so a longer count would only add more levels
        // of that size.
        if (width == 1 && height == 1) break;
        // Each side stops at 1 on its own: 8 by 2 is followed by 4 by 1, 2 by 1 and 1 by 1.
        width = std::max<uint32_t>(1, width / 2);
        height = std::max<uint32_t>(1, height / 2);
        // Levels lie back to back, so the step is the byte size of the level just decoded,
        // computed before its sides were halved.
        offset += *levelBytes;
    }
    // Reached with no levels when even the largest one does not fit in the input.
    if (levels.empty()) return Error::Truncated;
    return levels;
}

} // namespace qm::tex3df
