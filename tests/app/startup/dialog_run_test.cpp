// The dialog box over a running level: D01's opening line, captured two
// seconds in, shows the dark box, the speaker's label over its shadow and the
// line where the box puts them.
#include "sample_runs.h"

#include "fixtures/level_writer.h"
#include "platform/log.h"

#include <array>

namespace qm::app {
namespace {

using Colour = std::array<uint8_t, 3>;

bool shows(const qm::testing::Png& png, int x, int y, Colour colour)
{
    const uint8_t* pixel = png.at(x, y);
    return pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2];
}

// The top-left of the pixels of the colour in the rectangle, as the least
// x and the least y of any of them; (-1, -1) for none.
std::array<int, 2> inkCorner(const qm::testing::Png& png, Colour colour, int left, int top, int right, int bottom)
{
    std::array<int, 2> corner{-1, -1};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!shows(png, x, y, colour)) continue;
            if (corner[0] < 0 || x < corner[0]) corner[0] = x;
            if (corner[1] < 0 || y < corner[1]) corner[1] = y;
        }
    return corner;
}

TEST_F(SampleRuns, TheDialogBoxShowsTheOpeningLineOfD01)
{
    log::Capture capture;
    const std::string shot = out.file("dialog.png");
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:D01", "--input", "w 60; s " + shot + "; q"}).ok())
        << capture.text();
    const qm::testing::Png png = qm::testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);

    // The box darkens what lies under it to 75/255 of itself; just above it
    // the courtyard shows as it is.
    int brighterAbove = 0;
    for (int x = 56; x < 585; x += 16) {
        for (const int y : {349, 400, 410}) {
            const uint8_t* pixel = png.at(x, y);
            if (shows(png, x, y, {181, 181, 181}) || shows(png, x, y, {3, 167, 175})) continue;
            EXPECT_LE(std::max({pixel[0], pixel[1], pixel[2]}), 76) << x << ", " << y;
        }
        const uint8_t* above = png.at(x, 346);
        brighterAbove += std::max({above[0], above[1], above[2]}) > 76;
    }
    EXPECT_GT(brighterAbove, 0);

    const Colour speaker{3, 167, 175};
    const Colour line{181, 181, 181};
    const Colour shadow{10, 10, 10};
    const std::array<int, 2> label = inkCorner(png, speaker, 0, 0, 640, 480);
    ASSERT_GE(label[0], 125);
    EXPECT_LT(label[0], 135);
    EXPECT_GE(label[1], 354);
    EXPECT_LT(label[1], 364);
    const std::array<int, 2> text = inkCorner(png, line, 0, 0, 640, 480);
    ASSERT_GE(text[0], 165);
    EXPECT_LT(text[0], 175);
    EXPECT_GE(text[1], 372);
    EXPECT_LT(text[1], 382);
    // Every glyph pixel of the label has its shadow one pixel right and down,
    // unless the label itself covers it there.
    int shadowed = 0;
    int uncovered = 0;
    for (int y = 354; y < 372; ++y)
        for (int x = 125; x < 300; ++x) {
            if (!shows(png, x, y, speaker) || shows(png, x + 1, y + 1, speaker)) continue;
            ++uncovered;
            shadowed += shows(png, x + 1, y + 1, shadow);
        }
    EXPECT_GT(uncovered, 0);
    EXPECT_EQ(shadowed, uncovered);
}

} // namespace
} // namespace qm::app
