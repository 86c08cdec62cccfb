// Areas: named point lists with an optional control point.
#include "loaders/levels/areas_file.h"

#include "fixtures/level_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qm {
namespace {

// Feeds area texts to levelFiles::parseAreas and compares the records it returns: name, points,
// control point and outline. Well-formed text comes from fixtures::areasText or from inline
// strings, and broken text must give Error::BadSyntax. levelFiles::areaOutline is also called
// directly with chosen points, after which one parse shows that the parser fills the outline
// itself. The tests share no state and work on strings in memory.
TEST(AreasFile, WrittenAreasReadBack)
{
    const fixtures::AreaRows rows[] = {
        {"door", {{1, 2, 90}, {3, 4, 0}}, std::array<float, 2>{5, 6}},
        {"", {{-7.5f, 8, 1}}, std::nullopt},
    };
    const Result<std::vector<LevelArea>> areas = levelFiles::parseAreas(fixtures::areasText(rows));
    // A fatal check, because the lines after it dereference the result.
    ASSERT_TRUE(areas.ok()) << errorName(areas.error());
    ASSERT_EQ(areas->size(), 2u);
    EXPECT_EQ((*areas)[0].name, "door");
    EXPECT_EQ((*areas)[0].points, (std::vector<levelText::Vec3>{{1, 2, 90}, {3, 4, 0}}));
    EXPECT_EQ((*areas)[0].controlPoint, (std::array<float, 2>{5, 6}));
    EXPECT_EQ((*areas)[1].name, "");
    // Without a control point line the first point stands in, and the next
    // area's name line is still found.
    EXPECT_EQ((*areas)[1].controlPoint, (std::array<float, 2>{-7.5f, 8}));
}

TEST(AreasFile, OutlinesAreWholeNumbersWithTheirBox)
{
    const auto same = [](const WholePoint& a, const WholePoint& b) { return a.x == b.x && a.y == b.y; };
    // Fractions are cut toward zero, so 1.9, -2.9 gives (1, -2). The box takes its minimum and
    // maximum per axis, possibly from different points: (-7, 8), (3, -4), (0, 20) give low (-7,
    // -4) and high (3, 20). A point's third value plays no part, and an empty list gives a box of
    // zeros. -2^63 also becomes 0, although int64_t could hold it.
    const struct {
        std::vector<levelText::Vec3> points;
        std::vector<WholePoint> whole;
        WholePoint low, high;
    } cases[] = {
        {{}, {}, {0, 0}, {0, 0}},
        {{{1.9f, -2.9f, 7}}, {{1, -2}}, {1, -2}, {1, -2}},
        {{{-7.5f, 8, 0}, {3, -4, 0}, {0.5f, 20.2f, 0}}, {{-7, 8}, {3, -4}, {0, 20}}, {-7, -4}, {3, 20}},
        // Out of range (and NaN) becomes 0; just below 2^63 is kept.
        {{{9.3e18f, NAN, 0}, {-0x1p63f, 0x1p62f, 0}}, {{0, 0}, {0, int64_t{1} << 62}}, {0, 0}, {0, int64_t{1} << 62}},
    };
    for (const auto& c : cases) {
        const AreaOutline outline = levelFiles::areaOutline(c.points);
        // The sizes must match before the loop, which indexes both lists by the expected count.
        ASSERT_EQ(outline.points.size(), c.whole.size());
        for (size_t i = 0; i < c.whole.size(); ++i) EXPECT_TRUE(same(outline.points[i], c.whole[i])) << i;
        EXPECT_TRUE(same(outline.low, c.low));
        EXPECT_TRUE(same(outline.high, c.high));
    }
    // Reading an area fills its outline.
    const Result<std::vector<LevelArea>> areas = levelFiles::parseAreas("areaCnt=1\nareaName: a\npointCnt=2\n1.5,2,3\n-4,5.5,6\n");
    ASSERT_TRUE(areas.ok());
    ASSERT_EQ(areas->at(0).outline.points.size(), 2u);
    EXPECT_TRUE(same(areas->at(0).outline.points[1], {-4, 5}));
    // The corner mixes two points: x comes from (1, 2) and y from (-4, 5).
    EXPECT_TRUE(same(areas->at(0).outline.high, {1, 5}));
}

TEST(AreasFile, ControlPointForms)
{
    // Commas separate the numbers, blanks around them are dropped and empty fields are skipped, so
    // ",5,,6," still gives 5 and 6. A third number is accepted and ignored, while one or four
    // numbers are refused.
    const struct {
        const char* line;
        std::optional<std::array<float, 2>> point;
    } cases[] = {
        {"controlPoint: 5,6", std::array<float, 2>{5, 6}},
        {"controlPoint:5 , 6 ,7", std::array<float, 2>{5, 6}},
        {"controlPoint: ,5,,6,", std::array<float, 2>{5, 6}},
        {"controlPoint: 5,6,7,8", std::nullopt},
        {"controlPoint: 5", std::nullopt},
        {"controlPoint: 5,x", std::nullopt},
        {"controlPoint: 5 6", std::nullopt},
    };
    for (const auto& c : cases) {
        // The area has a valid first point, 1,2,3, so a bad control point line must fail the whole
        // file and not fall back to that point.
        const std::string text = "areaCnt=1\nareaName: a\npointCnt=1\n1,2,3\n" + std::string(c.line) + "\n";
        const Result<std::vector<LevelArea>> areas = levelFiles::parseAreas(text);
        ASSERT_EQ(areas.ok(), c.point.has_value()) << c.line;
        if (c.point) {
            EXPECT_EQ(areas->at(0).controlPoint, *c.point) << c.line;
        } else {
            EXPECT_EQ(areas.error(), Error::BadSyntax) << c.line;
        }
    }
}

TEST(AreasFile, ACountOfZeroReadsNothingMore)
{
    // The lines after the count would be BadSyntax if they were read, so success shows that the
    // parser stops at the zero.
    const Result<std::vector<LevelArea>> areas = levelFiles::parseAreas("areaCnt=0\nareaName: broken\npointCnt=x\n");
    ASSERT_TRUE(areas.ok());
    EXPECT_TRUE(areas->empty());
}

TEST(AreasFile, NamesAreTrimmed)
{
    // The last line has no line end and must still count as a point.
    const Result<std::vector<LevelArea>> areas = levelFiles::parseAreas("areaCnt=1\nareaName:\t Big Hall \npointCnt=1\n1,2,3");
    ASSERT_TRUE(areas.ok());
    EXPECT_EQ(areas->at(0).name, "Big Hall");
}

TEST(AreasFile, BrokenFilesAreBadSyntax)
{
    // Zero is a valid count for areas but not for points. Text that ends too early is reported as
    // BadSyntax too, not as Truncated.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"count larger than the file", "areaCnt=100\nareaName: a\npointCnt=1\n1,2,3\n"},
        {"missing area", "areaCnt=2\nareaName: a\npointCnt=1\n1,2,3\n"},
        {"name key missing", "areaCnt=1\nname: a\npointCnt=1\n1,2,3\n"},
        {"area without points", "areaCnt=1\nareaName: a\npointCnt=0\n"},
        {"point count larger than the file", "areaCnt=1\nareaName: a\npointCnt=9999\n1,2,3\n"},
        {"missing point", "areaCnt=1\nareaName: a\npointCnt=2\n1,2,3\n"},
        {"point separated by blanks", "areaCnt=1\nareaName: a\npointCnt=1\n1 2 3\n"},
        {"point with two numbers", "areaCnt=1\nareaName: a\npointCnt=1\n1,2\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(levelFiles::parseAreas(c.text).error(), Error::BadSyntax) << c.what;
}

} // namespace
} // namespace qm
