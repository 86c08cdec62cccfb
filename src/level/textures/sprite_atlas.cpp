/*
 * Packs frames left to right in rows, in the order given, and reports where each one landed as a
 * fraction of the atlas size. packSpriteAtlas works in two passes: the first checks the frames and
 * fixes the placements, which gives the final size; the second allocates the picture, copies each
 * frame with copyWithRing and records its cell.
 */
#include "level/textures/sprite_atlas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qm {
namespace {

struct Placement {
    uint32_t x = 0;  // the frame's first pixel, inside its ring
    uint32_t y = 0;
};

// Copies the frame to (x, y) and repeats its edge pixels once around it.
void copyWithRing(const RgbaImage& frame, RgbaImage& atlas, const Placement& at)
{
    const uint32_t w = frame.width;
    const uint32_t h = frame.height;
    const std::span<const uint8_t> from = frame.bytes();
    const std::span<uint8_t> to = atlas.bytes();
    const size_t stride = size_t{atlas.width} * 4;
    for (uint32_t row = 0; row < h + 2; ++row) {
        // The first and last rows repeat the frame's edge: a frame 2 high reads source rows 0, 0,
        // 1, 1.
        const uint32_t source = std::min(row == 0 ? 0u : row - 1, h - 1);
        const uint8_t* line = from.data() + size_t{source} * w * 4;
        // Placements start at 1, so stepping back one pixel for the ring cannot go below 0.
        uint8_t* out = to.data() + size_t{at.y + row - 1} * stride + size_t{at.x - 1} * 4;
        std::memcpy(out, line, 4);
        std::memcpy(out + 4, line, size_t{w} * 4);
        std::memcpy(out + 4 + size_t{w} * 4, line + size_t{w - 1} * 4, 4);
    }
}

} // namespace

std::optional<SpriteAtlas> packSpriteAtlas(std::span<const RgbaImage> frames, uint32_t maxSide)
{
    if (frames.empty()) return std::nullopt;
    std::vector<Placement> placements;
    try {
        placements.reserve(frames.size());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    uint64_t x = 0, y = 0, rowHeight = 0, width = 0;
    for (const RgbaImage& frame : frames) {
        // The copy trusts width and height, so the pixel count has to match them here or it would
        // read past the buffer.
        if (frame.width == 0 || frame.height == 0 ||
            frame.pixels.size() != uint64_t{frame.width} * frame.height * 4)
            return std::nullopt;
        const uint64_t cellWidth = uint64_t{frame.width} + 2;
        const uint64_t cellHeight = uint64_t{frame.height} + 2;
        if (cellWidth > maxSide) return std::nullopt;
        // Starts a new row. With maxSide 64, frames of 30×20 and 40×10 take cells 32 and 42 wide;
        // 32 + 42 is over 64, so the second goes to (1, 23) and the atlas becomes 42×34.
        if (x + cellWidth > maxSide) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        placements.push_back({static_cast<uint32_t>(x + 1), static_cast<uint32_t>(y + 1)});
        x += cellWidth;
        rowHeight = std::max(rowHeight, cellHeight);
        width = std::max(width, x);
        if (y + rowHeight > maxSide) return std::nullopt;
    }
    const uint64_t height = y + rowHeight;
    Result<RgbaImage> blank = RgbaImage::blank(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (!blank) return std::nullopt;
    try {
        SpriteAtlas atlas{std::move(blank).value(), {}};
        atlas.cells.reserve(frames.size());
        const float atlasWidth = static_cast<float>(atlas.picture.width);
        const float atlasHeight = static_cast<float>(atlas.picture.height);
        for (size_t i = 0; i < frames.size(); ++i) {
            copyWithRing(frames[i], atlas.picture, placements[i]);
            atlas.cells.push_back({static_cast<float>(placements[i].x) / atlasWidth,
                                   static_cast<float>(placements[i].y) / atlasHeight,
                                   static_cast<float>(frames[i].width) / atlasWidth,
                                   static_cast<float>(frames[i].height) / atlasHeight});
        }
        return atlas;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace qm
