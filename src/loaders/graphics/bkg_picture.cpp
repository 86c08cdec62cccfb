#include "loaders/graphics/bkg_picture.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <cstring>

namespace qm::bkg1 {
namespace {

constexpr size_t kHeadSize = 20;
constexpr size_t kTileRecord = 20;

struct Tile {
    uint32_t x, y, width, height, offset;
};

Tile readTile(const uint8_t* record)
{
    return {readU32(record), readU32(record + 4), readU32(record + 8),
            readU32(record + 12), readU32(record + 16)};
}

} // namespace

Result<RgbaImage> decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeadSize) return Error::Truncated;
    if (std::memcmp(bytes.data(), "bkg1", 4) != 0) return Error::BadMagic;
    const uint64_t length = bytes.size();
    const uint64_t tileCount = readU32(bytes.data() + 8);
    if (length < kHeadSize + kTileRecord * tileCount) return Error::Truncated;
    const uint32_t width = readU32(bytes.data() + 12);
    const uint32_t height = readU32(bytes.data() + 16);
    if (width > kMaxSide || height > kMaxSide) return Error::BadTile;

    // Positions are added in 64 bits: a tile at x = 2^32 - 1 must not wrap back inside.
    for (uint64_t k = 0; k < tileCount; ++k) {
        const Tile tile = readTile(bytes.data() + kHeadSize + kTileRecord * k);
        if (uint64_t{tile.x} + tile.width > width || uint64_t{tile.y} + tile.height > height) return Error::BadTile;
        if (!checked::fits<uint64_t>(tile.offset, uint64_t{tile.width} * 2 * tile.height, length))
            return Error::Truncated;
    }

    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::blank(width, height));
    for (uint64_t k = 0; k < tileCount; ++k) {
        const Tile tile = readTile(bytes.data() + kHeadSize + kTileRecord * k);
        const uint8_t* in = bytes.data() + tile.offset;
        for (uint32_t row = 0; row < tile.height; ++row) {
            uint8_t* out = image.pixels.data() + (size_t{tile.y + row} * width + tile.x) * 4;
            rgba::fromRgb565Words(in + size_t{row} * tile.width * 2, out, tile.width);
        }
    }
    return image;
}

std::optional<PictureSize> sizeFromHead(std::span<const uint8_t> head)
{
    if (head.size() != kHeadSize) return std::nullopt;
    return PictureSize{readU32(head.data() + 12), readU32(head.data() + 16)};
}

} // namespace qm::bkg1
