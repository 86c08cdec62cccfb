// A sprite's frames packed into one picture: each frame in its cell, a ring
// of its own edge pixels around it, rows wrapped at the side limit.
#include "level/textures/sprite_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

// A frame whose pixel (x, y) is (x + 1, y + 1, id, 255).
RgbaImage numberedFrame(uint32_t width, uint32_t height, uint8_t id)
{
    RgbaImage image = RgbaImage::blank(width, height).value();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Widening y to size_t first keeps the row offset from being computed in 32 bits.
            uint8_t* at = image.bytes().data() + (size_t{y} * width + x) * 4;
            // Counting from 1 keeps written pixels apart from the zeros of untouched atlas space.
            // The values fit a byte for sides up to 255.
            at[0] = static_cast<uint8_t>(x + 1);
            at[1] = static_cast<uint8_t>(y + 1);
            at[2] = id;
            at[3] = 255;
        }
    return image;
}

std::array<uint8_t, 4> atlasPixelAt(const RgbaImage& image, uint32_t x, uint32_t y)
{
    // Nothing checks the bounds, so x and y must lie inside the picture.
    const uint8_t* at = image.bytes().data() + (size_t{y} * image.width + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

std::array<uint8_t, 4> numberedFramePixel(uint32_t x, uint32_t y, uint8_t id)
{
    // Must follow the same formula as numberedFrame, since the atlas checks compare copied pixels
    // with this.
    return {static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), id, 255};
}

TEST(SpriteAtlas, FramesSitInCellsRingedByTheirEdges)
{
    std::vector<RgbaImage> frames;
    frames.push_back(numberedFrame(2, 2, 7));
    frames.push_back(numberedFrame(3, 1, 9));
    const std::optional<SpriteAtlas> atlas = packSpriteAtlas(frames, 64);
    ASSERT_TRUE(atlas.has_value());
    // The ring adds 2 to each side, so the cells are 4x4 and 5x3. Side by side they take 4 + 5 = 9
    // columns, and the taller one sets the height of 4.
    EXPECT_EQ(atlas->picture.width, 9u);
    EXPECT_EQ(atlas->picture.height, 4u);
    ASSERT_EQ(atlas->cells.size(), 2u);
    // Cell coordinates are fractions of the atlas and cover the frame without its ring, so the
    // first frame starts at pixel 1 of 9 and is 2 wide.
    EXPECT_FLOAT_EQ(atlas->cells[0].u0, 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(atlas->cells[0].v0, 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(atlas->cells[0].width, 2.0f / 9.0f);
    EXPECT_FLOAT_EQ(atlas->cells[0].height, 2.0f / 4.0f);
    // The second cell begins at column 4, and its ring moves the frame to column 5.
    EXPECT_FLOAT_EQ(atlas->cells[1].u0, 5.0f / 9.0f);
    EXPECT_FLOAT_EQ(atlas->cells[1].v0, 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(atlas->cells[1].width, 3.0f / 9.0f);
    EXPECT_FLOAT_EQ(atlas->cells[1].height, 1.0f / 4.0f);
    const struct {
        uint32_t x, y;
        std::array<uint8_t, 4> pixel;
    } cases[] = {
        // The first frame and its ring: corners repeat the frame's corners.
        {1, 1, numberedFramePixel(0, 0, 7)}, {2, 2, numberedFramePixel(1, 1, 7)}, {0, 0, numberedFramePixel(0, 0, 7)},
        {3, 0, numberedFramePixel(1, 0, 7)}, {0, 3, numberedFramePixel(0, 1, 7)}, {3, 3, numberedFramePixel(1, 1, 7)},
        {0, 2, numberedFramePixel(0, 1, 7)}, {2, 0, numberedFramePixel(1, 0, 7)},
        // The second frame, one row high: its ring above and below repeat it.
        {5, 1, numberedFramePixel(0, 0, 9)}, {7, 1, numberedFramePixel(2, 0, 9)}, {4, 0, numberedFramePixel(0, 0, 9)},
        {8, 2, numberedFramePixel(2, 0, 9)}, {6, 0, numberedFramePixel(1, 0, 9)}, {6, 2, numberedFramePixel(1, 0, 9)},
        // Below the shorter cell nothing is written.
        {6, 3, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(atlasPixelAt(atlas->picture, c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

TEST(SpriteAtlas, RowsWrapAtTheSideAndWhatDoesNotFitGivesNone)
{
    std::vector<RgbaImage> two;
    two.push_back(numberedFrame(2, 2, 1));
    two.push_back(numberedFrame(3, 1, 2));
    // The cells need 9 columns and the side allows 8, so the second starts a new row. The width
    // becomes the wider cell, 5, and the height 4 + 3 = 7.
    const std::optional<SpriteAtlas> wrapped = packSpriteAtlas(two, 8);
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_EQ(wrapped->picture.width, 5u);
    EXPECT_EQ(wrapped->picture.height, 7u);
    EXPECT_FLOAT_EQ(wrapped->cells[1].u0, 1.0f / 5.0f);
    // The first row is 4 high and the ring takes one more, which puts the second frame at row 5.
    EXPECT_FLOAT_EQ(wrapped->cells[1].v0, 5.0f / 7.0f);
    EXPECT_EQ(atlasPixelAt(wrapped->picture, 1, 5), numberedFramePixel(0, 0, 2));

    std::vector<RgbaImage> empty;
    empty.push_back(numberedFrame(2, 2, 1));
    // One frame without pixels makes the whole packing fail; it is not skipped while the good
    // frame is packed.
    empty.push_back(RgbaImage{});
    const struct {
        const char* what;
        const std::vector<RgbaImage>* frames;
        uint32_t side;
    } none[] = {
        {"a frame wider than the side with its ring", &two, 4},
        {"rows taller than the side", &two, 6},
        {"an empty frame", &empty, 64},
    };
    for (const auto& c : none) EXPECT_FALSE(packSpriteAtlas(*c.frames, c.side).has_value()) << c.what;
    // An empty list of frames gives no atlas, not an atlas without cells.
    EXPECT_FALSE(packSpriteAtlas({}, 64).has_value());
}

} // namespace
} // namespace qm
