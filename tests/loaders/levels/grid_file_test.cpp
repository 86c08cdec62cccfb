// The battle grid: placement, cell size, the map of blocked cells and the
// optional height entries.
#include "loaders/levels/grid_file.h"

#include "fixtures/level_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Checks levelFiles::parseGrid on texts built in memory, comparing either the whole grid or just
// whether it is accepted. head() supplies the eight key lines in the order the parser requires,
// ending with width and height, so a case appends only its cell rows and any height entries.
// Refused texts must all give Error::BadSyntax.
std::string head(uint32_t width, uint32_t height)
{
    return "centerX=1\ncenterY=2\ncenterZ=3\nrotation=0.5\nxSize=32\nySize=16\nwidth=" + std::to_string(width) +
           "\nheight=" + std::to_string(height) + "\n";
}

TEST(GridFile, WrittenGridReadsBack)
{
    fixtures::GridRows rows{.centerX = 160, .centerY = -20.5f, .centerZ = 4, .rotation = 1.25f, .xSize = 32,
                            .ySize = 24, .width = 3, .height = 2, .cells = {0, 1, 0, 1, 1, 0},
                            .heights = {{3, 4, -2}, {0, 0, 100}}};
    const Result<LevelGrid> grid = levelFiles::parseGrid(fixtures::gridText(rows));
    ASSERT_TRUE(grid.ok()) << errorName(grid.error());
    EXPECT_EQ(grid->centerX, 160.0f);
    EXPECT_EQ(grid->centerY, -20.5f);
    EXPECT_EQ(grid->centerZ, 4.0f);
    EXPECT_EQ(grid->rotation, 1.25f);
    EXPECT_EQ(grid->xSize, 32.0f);
    EXPECT_EQ(grid->ySize, 24.0f);
    EXPECT_EQ(grid->width, 3u);
    EXPECT_EQ(grid->height, 2u);
    EXPECT_EQ(grid->cells, rows.cells);
    // The height entries keep their file order: {3, 4, -2} stays ahead of {0, 0, 100}.
    EXPECT_EQ(grid->heights, rows.heights);
}

TEST(GridFile, RowsAndHeights)
{
    // A row loses the blanks, tabs and carriage return around it and must then fill the width, so
    // ".O" is refused for width 3. Width stops at 255 even when the row matches. A 0 by 0 grid is
    // valid, but width 0 with height 2 is not. Height entries are split by blanks, not commas.
    // -2147483648 is refused although int32_t could hold it. Text after the last expected line is
    // ignored.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"width 255", head(255, 1) + std::string(255, '.') + "\n", true},
        {"width 256", head(256, 1) + std::string(256, '.') + "\n", false},
        {"height 256", head(1, 256) + std::string(256 * 2, '.') + "\n", false},
        {"padded row", head(3, 1) + " \t.O. \r\n", true},
        {"lower-case o", head(3, 1) + ".o.\n", false},
        {"short row", head(3, 1) + ".O\n", false},
        {"missing row", head(3, 2) + "...\n", false},
        {"width 0 with rows", head(0, 2) + "\n", false},
        {"no rows at all", head(0, 0), true},
        {"height count larger than the file", head(1, 1) + ".\nheightCnt=999\n1 2 3\n", false},
        {"missing height line", head(1, 1) + ".\nheightCnt=2\n1 2 3\n", false},
        {"height with commas", head(1, 1) + ".\nheightCnt=1\n1,2,3\n", false},
        {"height of 2^31", head(1, 1) + ".\nheightCnt=1\n2147483648 0 0\n", false},
        {"height of -2^31", head(1, 1) + ".\nheightCnt=1\n0 -2147483648 0\n", false},
        {"lines after the heights", head(1, 1) + ".\nheightCnt=1\n1 2 3\nanything\n", true},
        {"lines after the rows", head(1, 1) + ".\nanything\n", true},
        {"fields out of order", "centerY=2\ncenterX=1\n", false},
        {"missing ySize", "centerX=1\ncenterY=2\ncenterZ=3\nrotation=0.5\nxSize=32\nwidth=1\nheight=1\n.\n", false},
    };
    for (const auto& c : cases) {
        const Result<LevelGrid> grid = levelFiles::parseGrid(c.text);
        EXPECT_EQ(grid.ok(), c.ok) << c.what;
        if (!grid) {
            EXPECT_EQ(grid.error(), Error::BadSyntax) << c.what;
        }
    }
}

TEST(GridFile, HeightValuesTruncateTowardZero)
{
    // 2147483520 is 2^31 - 128, the largest float below 2^31, so it is exact even as a float and
    // must come back unchanged. Toward zero means that -2.9 becomes -2, not -3, and 0.5 becomes 0.
    const Result<LevelGrid> grid =
        levelFiles::parseGrid(head(1, 1) + "O\nheightCnt=2\n3 4\t-2.9\n 2147483520 -2147483520 0.5 \n");
    ASSERT_TRUE(grid.ok());
    EXPECT_EQ(grid->cells, std::vector<uint8_t>{1});
    EXPECT_EQ(grid->heights,
              (std::vector<std::array<int32_t, 3>>{{3, 4, -2}, {2147483520, -2147483520, 0}}));
}

} // namespace
} // namespace qm
