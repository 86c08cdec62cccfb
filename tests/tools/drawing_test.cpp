// The fixture writer's drawing: each shape's pixels at known places, the grain
// that textures them, and the words and tiles the pictures are written as.
#include "fixtures/drawing.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::fixtures::drawing {
namespace {

// Each channel is at least 8 away from 0 and 255, so a grain step of 8 never clamps: 200 reaches
// at most 208 and 40 at least 32. The offset test relies on this.
constexpr Rgb kPaint{200, 100, 40};

// The pixels of a canvas as "#" (opaque) and "." rows, for shapes drawn without grain.
std::vector<std::string> mask(const Canvas& canvas)
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < canvas.height(); ++y) {
        std::string row;
        for (uint32_t x = 0; x < canvas.width(); ++x)
            row += canvas.opaque(static_cast<int32_t>(x), static_cast<int32_t>(y)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Drawing, RectangleCoversItsHalfOpenBoxWithGrainedColour)
{
    Canvas canvas(8, 6, 5, 3);
    canvas.rect({2, 1, 6, 4}, kPaint);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // The right and bottom edges are outside: {2, 1, 6, 4} covers columns 2 to 5 and rows
            // 1 to 3, 12 pixels in all.
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(canvas.opaque(x, y), inside) << x << "," << y;
            if (inside) {
                // Works because grained gives the same answer whenever it is asked about the same
                // paint and place, so the drawn pixel can be compared with a fresh call.
                EXPECT_EQ(canvas.at(x, y), canvas.grained(kPaint, x, y)) << x << "," << y;
            }
        }
}

TEST(Drawing, GrainMovesEveryChannelByTheSameStepsOfEight)
{
    const Canvas canvas(64, 64, 9, 3);
    std::set<int32_t> offsets;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const Rgb got = canvas.grained(kPaint, x, y);
            // Red sets the offset that green and blue must share; grain may change brightness but
            // not tint.
            const int32_t offset = got.r - kPaint.r;
            EXPECT_EQ(got.g - kPaint.g, offset);
            EXPECT_EQ(got.b - kPaint.b, offset);
            offsets.insert(offset);
        }
    // Three levels give exactly these three steps, and 4096 pixels leave ample room for each to
    // turn up.
    EXPECT_EQ(offsets, (std::set<int32_t>{-8, 0, 8}));
    // One level is no grain; the ends clamp.
    EXPECT_EQ(Canvas(4, 4, 9, 1).grained(kPaint, 2, 3), kPaint);
    // Red at 255 may drop to 247 but must not pass 255, where a wrapped byte would read 7. Blue at
    // 0 may rise to 8 but must not go below 0.
    for (int32_t x = 0; x < 64; ++x) {
        const Rgb bright = canvas.grained({255, 255, 0}, x, 0);
        EXPECT_GE(bright.r, 247);
        EXPECT_LE(bright.b, 8);
    }
}

TEST(Drawing, GrainShowsAPictureReadOnePixelOff)
{
    Canvas canvas(64, 32, 2, 3);
    canvas.fill(kPaint);
    size_t differing = 0;
    // Stopping at x + 1 < 64 leaves 63 neighbouring pairs a row, 2016 in all, and more than 1008
    // of them must differ. A reader that is off by one column then fails on many pixels even in a
    // flat area.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x + 1 < 64; ++x) differing += !(canvas.at(x, y) == canvas.at(x + 1, y));
    EXPECT_GT(differing, 63u * 32u / 2);
    // Another seed, another grain.
    const Canvas other(64, 32, 3, 3);
    size_t otherwise = 0;
    // The canvases differ in seed alone; more than 21 of the row's 64 places must change.
    for (int32_t x = 0; x < 64; ++x) otherwise += !(other.grained(kPaint, x, 0) == canvas.grained(kPaint, x, 0));
    EXPECT_GT(otherwise, 64u / 3);
}

TEST(Drawing, PolygonTakesThePixelsWhoseCentresAreInside)
{
    Canvas canvas(8, 8, 1, 1);
    // The slanted edge is x + y = 8. Pixel (6, 0) has its centre at (6.5, 0.5), sum 7, and is
    // taken; (7, 0) sums to exactly 8, lies on the edge and is left out. Row 7 is empty for the
    // same reason.
    const Point triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    canvas.polygon(triangle, kPaint);
    const std::vector<std::string> want = {
        "#######.", "######..", "#####...", "####....", "###.....", "##......", "#.......", "........",
    };
    EXPECT_EQ(mask(canvas), want);
    EXPECT_EQ(canvas.at(3, 2), kPaint);
}

TEST(Drawing, CircleTakesThePixelsWithinItsRadius)
{
    Canvas canvas(7, 7, 1, 1);
    // Distances run between whole pixel positions and the radius itself counts: dx² + dy² <= 9. In
    // row 1 dy is -2, so dx may reach 2, which gives columns 1 to 5.
    canvas.circle({3, 3}, 3, kPaint);
    const std::vector<std::string> want = {
        "...#...", ".#####.", ".#####.", "#######", ".#####.", ".#####.", "...#...",
    };
    EXPECT_EQ(mask(canvas), want);
}

TEST(Drawing, LineStepsFromEndToEnd)
{
    Canvas canvas(6, 3, 1, 1);
    // Both ends are drawn. The row climbs 2/5 for each column, 0, 0.4, 0.8, 1.2, 1.6, 2, and
    // rounds to 0, 0, 1, 1, 2, 2.
    canvas.line({0, 0}, {5, 2}, kPaint);
    const std::vector<std::string> want = {"##....", "..##..", "....##"};
    EXPECT_EQ(mask(canvas), want);
    Canvas back(6, 3, 1, 1);
    back.line({5, 2}, {0, 0}, kPaint);
    EXPECT_EQ(mask(back).size(), 3u);
    EXPECT_TRUE(back.opaque(0, 0) && back.opaque(5, 2));
}

TEST(Drawing, GradientRunsFromTheTopRowToTheBottomRow)
{
    Canvas canvas(3, 5, 1, 1);
    // The share of the bottom colour is row / (height - 1), so row 4 reaches it in full and row 2
    // takes half: red 200 * 2 / 4 = 100.
    canvas.verticalGradient({0, 0, 3, 5}, {0, 40, 200}, {200, 40, 0});
    EXPECT_EQ(canvas.at(1, 0), (Rgb{0, 40, 200}));
    EXPECT_EQ(canvas.at(1, 2), (Rgb{100, 40, 100}));
    EXPECT_EQ(canvas.at(2, 4), (Rgb{200, 40, 0}));
    EXPECT_EQ(mix({0, 0, 0}, {255, 255, 255}, 1, 3), (Rgb{85, 85, 85}));
}

TEST(Drawing, BricksLayJointsAlongCoursesAndShiftEverySecondCourse)
{
    Canvas canvas(32, 16, 1, 1);
    constexpr Rgb kMortarPaint{50, 50, 50};
    // Bricks are 16 by 8 with joints 2 wide on their top and left sides. The first course has
    // mortar in rows 0 and 1 and columns 0, 1, 16 and 17; the second, from row 8, is shifted by 8,
    // so its upright joints start at columns 8 and 24 and column 0 is paint.
    canvas.bricks({0, 0, 32, 16}, {16, 8}, 2, 8, kPaint, kMortarPaint);
    const std::pair<Point, Rgb> cases[] = {
        {{5, 0}, kMortarPaint}, {{5, 1}, kMortarPaint}, {{5, 2}, kPaint},       {{0, 4}, kMortarPaint},
        {{1, 4}, kMortarPaint}, {{2, 4}, kPaint},       {{16, 4}, kMortarPaint}, {{15, 4}, kPaint},
        {{8, 12}, kMortarPaint}, {{9, 12}, kMortarPaint}, {{0, 12}, kPaint},     {{10, 12}, kPaint},
        {{24, 12}, kMortarPaint}, {{5, 8}, kMortarPaint},
    };
    for (const auto& [at, colour] : cases) EXPECT_EQ(canvas.at(at.x, at.y), colour) << at.x << "," << at.y;
}

TEST(Drawing, CheckerAlternatesCells)
{
    Canvas canvas(8, 4, 1, 1);
    // A cell takes the first colour when its column and row numbers add up to an even number: (7,
    // 3) is in cell (1, 1), sum 2.
    canvas.checker({0, 0, 8, 4}, {4, 2}, kPaint, {1, 2, 3});
    EXPECT_EQ(canvas.at(0, 0), kPaint);
    EXPECT_EQ(canvas.at(4, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(canvas.at(0, 2), (Rgb{1, 2, 3}));
    EXPECT_EQ(canvas.at(7, 3), kPaint);
}

TEST(Drawing, GlowLightensOpaquePixelsTowardsItsCentre)
{
    Canvas canvas(9, 9, 1, 1);
    canvas.rect({0, 0, 9, 4}, {10, 10, 10});
    // The added light fades evenly to nothing at the radius: at distance 2 of 4, half of {40, 80,
    // 0} is added to 10, giving {30, 50, 10}. Pixel (4, 4) is just as near but was never painted.
    canvas.glow({4, 2}, 4, {40, 80, 0});
    EXPECT_EQ(canvas.at(4, 2), (Rgb{50, 90, 10}));  // full
    EXPECT_EQ(canvas.at(6, 2), (Rgb{30, 50, 10}));  // half way
    EXPECT_EQ(canvas.at(8, 2), (Rgb{10, 10, 10}));  // at the radius
    EXPECT_FALSE(canvas.opaque(4, 4));              // transparent stays so
}

TEST(Drawing, HalvedAveragesTheOpaquePixelsOfEachBlock)
{
    Canvas canvas(5, 2, 1, 1);
    canvas.rect({0, 0, 2, 2}, {100, 0, 40});
    // Makes the first block uneven: red is (3 * 100 + 200) / 4 = 125, green 100 / 4 = 25, blue 3 *
    // 40 / 4 = 30.
    canvas.setPlain(1, 1, {200, 100, 0});
    canvas.rect({2, 0, 3, 1}, {90, 90, 90});  // one of four: stays transparent
    canvas.rect({4, 0, 5, 2}, {10, 20, 30});  // the odd column's block has two
    const Canvas half = canvas.halved();
    // An odd width rounds up, so 5 columns give 3 blocks. The last block averages just the two
    // pixels it has, without darkening.
    ASSERT_EQ(half.width(), 3u);
    ASSERT_EQ(half.height(), 1u);
    EXPECT_EQ(half.at(0, 0), (Rgb{125, 25, 30}));
    EXPECT_FALSE(half.opaque(1, 0));
    EXPECT_EQ(half.at(2, 0), (Rgb{10, 20, 30}));
}

TEST(Drawing, WordsSpritePixelsAndTilesCarryTheColours)
{
    Canvas canvas(5, 3, 1, 1);
    canvas.rect({1, 0, 5, 3}, {255, 128, 8});
    // Five, six and five bits: 255 gives 31, 128 gives 32 and 8 gives 1, so 0xF800 + 0x0400 +
    // 0x0001.
    EXPECT_EQ(rgb565({255, 128, 8}), 0xFC01);
    // Column 0 was left unpainted, and the word passed in stands for such pixels.
    const std::vector<uint16_t> words = canvas.words(0x1234);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0xFC01);
    // Index is y * 5 + x: 5 is the unpainted (0, 1), 14 the painted (4, 2).
    const std::vector<SpritePixel> pixels = canvas.spritePixels();
    EXPECT_EQ(pixels[5], kTransparent);
    EXPECT_EQ(pixels[14], 0xFC01);
    canvas.clear({4, 2, 5, 3});
    EXPECT_FALSE(canvas.opaque(4, 2));

    // Tiles of 4: (0,0) 4 × 3 and (4,0) 1 × 3, each with its own rows.
    const std::vector<uint16_t> all = canvas.words();
    // The picture is 5 words wide, so the first tile skips every fifth word and the second
    // collects those: 4, 9 and 14, the last of them cleared above.
    const BkgTile tiles[] = {
        {0, 0, 4, 3, {all[0], all[1], all[2], all[3], all[5], all[6], all[7], all[8], all[10], all[11], all[12], all[13]}},
        {4, 0, 1, 3, {all[4], all[9], all[14]}},
    };
    EXPECT_EQ(canvas.bkg(4), bkgFile(5, 3, tiles));
}

} // namespace
} // namespace qm::fixtures::drawing
