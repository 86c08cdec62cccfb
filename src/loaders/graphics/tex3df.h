// The 3df texture files of the classic game (the 3Dfx Glide texture format):
// a four-line text head, an optional palette or colour table, then big-endian
// texels of a mip chain, largest level first. Pure decoding over bytes.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

enum class Tex3dfFormat : uint8_t {
    P8 = 0,
    Argb4444 = 1,
    Yiq = 2,
    Rgb565 = 3,
    Argb1555 = 4,
    I8 = 5,
    A8 = 6,
    Ai88 = 7,
    Argb8888 = 8,
};

struct Tex3dfHeader {
    uint64_t bodyOffset = 0;  // the byte after the fourth line feed
    uint32_t width = 0;       // of the largest level
    uint32_t height = 0;
    uint32_t mipCount = 1;
    Tex3dfFormat format = Tex3dfFormat::P8;
};

// What lies between the head and the texels.
struct Tex3dfTables {
    std::span<const uint8_t> palette;  // "p8": 256 entries of A, R, G, B; otherwise empty
    std::array<uint32_t, 16> y{};      // "yiq" colour table
    std::array<std::array<int32_t, 3>, 4> i{};
    std::array<std::array<int32_t, 3>, 4> q{};
    bool yiqPresent = false;
};

struct Tex3dfLocated {
    Tex3dfTables tables;
    uint64_t texelOffset = 0;
};

namespace tex3df {

uint32_t bytesPerTexel(Tex3dfFormat format);

// BadHeader for a bad head, UnsupportedFormat for an unknown format word.
Result<Tex3dfHeader> parseHeader(std::span<const uint8_t> bytes);

// Truncated when the palette or colour table passes the end of the data.
Result<Tex3dfLocated> locatePixels(Tex3dfFormat format, std::span<const uint8_t> bytes, uint64_t bodyOffset);

// One mip level of width × height texels at the offset. The texels are checked
// against the data (Truncated) before the picture is allocated.
Result<RgbaImage> decodeLevel(Tex3dfFormat format, const Tex3dfTables& tables, std::span<const uint8_t> bytes,
                              uint64_t texelOffset, uint32_t width, uint32_t height);

// The largest level of a whole file: head, tables, first level.
Result<RgbaImage> decodeLargest(std::span<const uint8_t> bytes);

// The mip chain, largest first. A file cut short keeps the levels that fit;
// Truncated when not even the first fits.
Result<std::vector<RgbaImage>> decodeMips(std::span<const uint8_t> bytes);

} // namespace tex3df
} // namespace qm
