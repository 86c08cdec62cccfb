#include "loaders/graphics/bkg_picture.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <array>
#include <cstring>

namespace qm::bkg1 {
namespace {

constexpr size_t kHeadSize = 20;
constexpr size_t kTileRecord = 20;
constexpr size_t kBandTiles = 64;  // tiles converted together, a picture row at a time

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
    // Tiles in a row of the grid (one after another in the file, on the same
    // rows) are converted a picture row at a time across all of them, so that
    // each page of the picture is written whole while it is fresh, not a tile's
    // width at a time as each tile comes. Within a picture row the tiles keep
    // their file order, so where tiles overlap the later one still wins.
    const uint8_t* records = bytes.data() + kHeadSize;
    std::array<Tile, kBandTiles> band;
    for (uint64_t k = 0; k < tileCount;) {
        size_t bandSize = 0;
        band[bandSize++] = readTile(records + kTileRecord * k++);
        while (k < tileCount && bandSize < kBandTiles) {
            const Tile next = readTile(records + kTileRecord * k);
            if (next.y != band[0].y || next.height != band[0].height) break;
            band[bandSize++] = next;
            ++k;
        }
        for (uint32_t row = 0; row < band[0].height; ++row) {
            uint8_t* out = image.pixels.data() + size_t{band[0].y + row} * width * 4;
            for (size_t t = 0; t < bandSize; ++t) {
                const Tile& tile = band[t];
                const uint8_t* in = bytes.data() + tile.offset + size_t{row} * tile.width * 2;
                rgba::fromRgb565Words(in, out + size_t{tile.x} * 4, tile.width);
            }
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
