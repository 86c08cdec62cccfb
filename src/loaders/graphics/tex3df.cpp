/*
 * Decodes 3df textures, which are a four-line text header, a palette or colour table for two of
 * the formats, and then the texels of each level, largest first. parseHeader gives the format,
 * size and body offset, locatePixels reads the table and finds the first texel, and the level
 * decoders check the byte range before they allocate and convert. decodeLargest stops after the
 * first level, while decodeMips walks on through the levels that follow it.
 */
#include "loaders/graphics/tex3df.h"

#include "loaders/graphics/tex3df_rows.h"
#include "platform/checked.h"
#include "platform/text.h"

#include <algorithm>
#include <string_view>

namespace qm::tex3df {
namespace {

// The order matters: parseHeader casts a word's index here straight to Tex3dfFormat, so the two
// lists must change together.
constexpr std::array<std::string_view, 9> kFormatWords = {
    "p8", "argb4444", "yiq", "rgb565", "argb1555", "i8", "a8", "ai88", "argb8888",
};

constexpr size_t kPaletteBytes = 1024;
constexpr size_t kColourTableBytes = 80;

std::optional<uint32_t> parseDecimal(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit value never gets near overflow however long the
        // digits run: 4294967295 passes and 4294967296 is refused.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string_view skipSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string_view takeWord(std::string_view& s)
{
    // Without a space find gives npos, which min turns into the rest of the text. The space itself
    // stays in s, so callers skip spaces before the next word.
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

// The high byte comes first and the sign is kept: FF FE reads as -2.
int16_t readBe16Signed(const uint8_t* at) { return static_cast<int16_t>(at[0] << 8 | at[1]); }

uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A lookup per texel byte for the palette and colour-table formats: a
// 256-entry table of finished pixels, made once per file.
ByteTable byteTable(Tex3dfFormat format, const Tex3dfTables& tables)
{
    ByteTable table{};
    // The other formats get an all-zero table, as only these two look their texels up by byte.
    if (format != Tex3dfFormat::P8 && format != Tex3dfFormat::Yiq) return table;
    for (uint32_t t = 0; t < 256; ++t) {
        switch (format) {
        case Tex3dfFormat::P8: {
            // Palette entries are four bytes, of which the first is ignored; the other three are
            // red, green and blue, and the pixel is always opaque.
            const uint8_t* entry = tables.palette.data() + 4 * t;
            table[t] = rgba::pack(entry[1], entry[2], entry[3], 255);
            break;
        }
        case Tex3dfFormat::Yiq: {
            // The texel's high four bits pick y, the next two the i row and the low two the q row:
            // 0xB6 takes y[11], i[1] and q[2]. The i and q values are signed, so a channel's sum
            // can leave 0 to 255 and is clamped.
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

} // namespace

uint32_t bytesPerTexel(Tex3dfFormat format)
{
    switch (format) {
    case Tex3dfFormat::P8:
    case Tex3dfFormat::Yiq:
    case Tex3dfFormat::I8:
    case Tex3dfFormat::A8: return 1;
    case Tex3dfFormat::Argb8888: return 4;
    default: return 2;
    }
}

Result<Tex3dfHeader> parseHeader(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::array<std::string_view, 4> lines;
    size_t position = 0;
    for (std::string_view& line : lines) {
        const size_t feed = text.find('\n', position);
        if (feed == std::string_view::npos) return Error::BadHeader;
        line = text::trim(text.substr(position, feed - position), " \r");
        // After the fourth line this is the offset just past its line feed, where the body begins.
        position = feed + 1;
    }

    if (!lines[0].starts_with("3df")) return Error::BadHeader;

    const auto word = std::find(kFormatWords.begin(), kFormatWords.end(), lines[1]);
    if (lines[1].size() < 2 || lines[1].size() > 8 || word == kFormatWords.end()) return Error::UnsupportedFormat;

    QM_TRY_ASSIGN(const auto lod, parsePair(lines[2], "lod range:"));
    QM_TRY_ASSIGN(const auto aspect, parsePair(lines[3], "aspect ratio:"));
    // Widened to 64 bits so that the products of two 32-bit numbers below cannot overflow.
    const uint64_t smallest = lod[0], largest = lod[1], x = aspect[0], y = aspect[1];
    if (x == 0 || y == 0 || largest == 0) return Error::BadHeader;

    Tex3dfHeader header;
    header.bodyOffset = position;
    header.format = static_cast<Tex3dfFormat>(word - kFormatWords.begin());
    // The largest level size goes to the longer side and the other is scaled down by the aspect:
    // 256 with aspect 4 1 gives 256 by 64. The division rounds down.
    header.width = static_cast<uint32_t>(x < y ? largest * x / y : largest);
    header.height = static_cast<uint32_t>(y < x ? largest * y / x : largest);
    // A smallest size of 0 counts as 1. The loop adds one level per halving, so a range from 256
    // down to 1 adds eight.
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
        // The palette stays a view into the file's bytes, so those must outlive the tables.
        out.tables.palette = bytes.subspan(static_cast<size_t>(bodyOffset), kPaletteBytes);
        out.texelOffset += kPaletteBytes;
    } else if (format == Tex3dfFormat::Yiq) {
        if (!checked::fits<uint64_t>(bodyOffset, kColourTableBytes, size)) return Error::Truncated;
        const uint8_t* table = bytes.data() + bodyOffset;
        // The table's 80 bytes are 16 two-byte y entries, of which only the second byte is used,
        // then from byte 32 four i rows and from byte 56 four q rows, each of three signed 16-bit
        // values. i[1][2], for example, lies at 32 + 2 × 5 = 42.
        for (size_t k = 0; k < 16; ++k) out.tables.y[k] = table[2 * k + 1];
        for (size_t row = 0; row < 4; ++row) {
            for (size_t channel = 0; channel < 3; ++channel) {
                out.tables.i[row][channel] = readBe16Signed(table + 32 + 2 * (3 * row + channel));
                out.tables.q[row][channel] = readBe16Signed(table + 56 + 2 * (3 * row + channel));
            }
        }
        out.tables.yiqPresent = true;
        out.texelOffset += kColourTableBytes;
    }
    return out;
}

namespace {

// Takes a finished lookup table, so that decodeMips can share one across its levels. The texel
// range is proved to lie inside the bytes before the picture is allocated, so a size the file
// cannot back costs no memory.
Result<RgbaImage> decodeLevelWith(Tex3dfFormat format, const Tex3dfTables& tables, const ByteTable& table,
                                  std::span<const uint8_t> bytes, uint64_t texelOffset, uint32_t width, uint32_t height)
{
    const uint64_t count = uint64_t{width} * height;  // two u32 factors: fits
    // The count fits 64 bits, but times up to 4 bytes per texel it may not, hence the checked
    // product.
    const auto texelBytes = checked::mul<uint64_t>(count, bytesPerTexel(format));
    if (!texelBytes || !checked::fits<uint64_t>(texelOffset, *texelBytes, bytes.size())) return Error::Truncated;
    if (format == Tex3dfFormat::P8 && tables.palette.size() != kPaletteBytes) return Error::BadData;
    if (format == Tex3dfFormat::Yiq && !tables.yiqPresent) return Error::BadData;

    // Every texel becomes a pixel, so the picture needs no zero fill first.
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(width, height));
    convertTexels(format, table, bytes.data() + texelOffset, image.pixels.data(), static_cast<size_t>(count));
    return image;
}

} // namespace

Result<RgbaImage> decodeLevel(Tex3dfFormat format, const Tex3dfTables& tables, std::span<const uint8_t> bytes,
                              uint64_t texelOffset, uint32_t width, uint32_t height)
{
    // This has to come before the call below: byteTable reads all 1024 palette bytes while the
    // arguments are evaluated, ahead of the same check in decodeLevelWith.
    if (format == Tex3dfFormat::P8 && tables.palette.size() != kPaletteBytes) return Error::BadData;
    return decodeLevelWith(format, tables, byteTable(format, tables), bytes, texelOffset, width, height);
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
    const ByteTable table = byteTable(header.format, located.tables);
    std::vector<RgbaImage> levels;
    levels.reserve(header.mipCount);
    uint64_t offset = located.texelOffset;
    uint32_t width = header.width, height = header.height;
    for (uint32_t remaining = header.mipCount; remaining > 0; --remaining) {
        const auto levelBytes = checked::mul<uint64_t>(uint64_t{width} * height, perTexel);
        // A file that ends early still gives the levels that fit whole; it is Truncated only when
        // not even the first one does.
        if (!levelBytes || !checked::fits<uint64_t>(offset, *levelBytes, bytes.size())) break;
        QM_TRY_ASSIGN(RgbaImage level,
                      decodeLevelWith(header.format, located.tables, table, bytes, offset, width, height));
        levels.push_back(std::move(level));
        // Nothing is left to halve at 1 by 1, even if the header counts more levels.
        if (width == 1 && height == 1) break;
        // Each side halves on its own and stops at 1, so 8 by 2 goes on to 4 by 1, 2 by 1 and 1 by
        // 1.
        width = std::max<uint32_t>(1, width / 2);
        height = std::max<uint32_t>(1, height / 2);
        // Levels lie back to back, so the next one starts where this one's texels end; levelBytes
        // still holds the size from before the halving.
        offset += *levelBytes;
    }
    if (levels.empty()) return Error::Truncated;
    return levels;
}

} // namespace qm::tex3df
