// Points inside the level's area polygons, and areas found by name.
#include "core/camera/area_polygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qm {
namespace {

AreaOutline polygon(std::initializer_list<std::array<float, 2>> points)
{
    std::vector<levelText::Vec3> out;
    for (const auto& [x, y] : points) out.push_back({x, y, 0});
    return levelFiles::areaOutline(out);
}

TEST(AreaPolygons, PointInPolygon)
{
    const auto square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A diamond whose left and right corners touch the rays through y = 5.
    const auto diamond = polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    // A square with a notch cut into its top, down to the vertex (5, 5).
    const auto notch = polygon({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
    // Its slanted edge meets y = 5 at x = 1.5, which counts as 1.
    const auto wedge = polygon({{0, 0}, {3, 0}, {0, 10}});
    struct Row {
        const AreaOutline* shape;
        float x, y;
        bool inside;
    };
    const Row rows[] = {
        {&square, 5, 5, true},       {&square, 11, 5, false},     {&square, -1, 5, false},
        {&square, 0, 5, true},       // on the box's left edge: the right edge is crossed once
        {&square, 10, 5, false},     // on the right edge: nothing to the right
        {&square, 5, 0, false},      // on the bottom edge: a horizontal edge never counts
        {&square, 9.9f, 9.9f, true}, // fractions dropped: (9, 9)
        {&square, 10.9f, 5.2f, false},
        {&diamond, 5, 5, true},      {&diamond, 1, 1, false},     {&diamond, 0, 5, true},
        {&notch, 5, 7, false},       {&notch, 2, 7, true},        {&notch, 5, 5, true},
        {&notch, 1, 5, true},        // the ray passes the notch's vertex (5, 5), where the outline turns back
        {&wedge, 0.9f, 5, true},     {&wedge, 1, 5, false},       {&wedge, 2, 5, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(geom::pointInPolygon(row.x, row.y, *row.shape), row.inside) << row.x << "," << row.y;

    EXPECT_FALSE(geom::pointInPolygon(0, 0, {}));
    EXPECT_FALSE(geom::pointInPolygon(3, 3, polygon({{3, 3}})));  // one point: only a horizontal edge
    const auto huge = polygon({{-1e30f, -1e30f}, {1e30f, -1e30f}, {1e30f, 1e30f}});
    EXPECT_FALSE(geom::pointInPolygon(NAN, 0, huge));  // every coordinate becomes 0
}

TEST(AreaPolygons, FindNamedIgnoresCaseAndTakesTheFirst)
{
    std::vector<LevelArea> areas(4);
    areas[0].name = "Door";
    areas[1].name = "";
    areas[2].name = "DOOR";
    areas[3].name = "exit";
    EXPECT_EQ(list::findNamed40(areas, "door"), &areas[0]);
    EXPECT_EQ(list::findNamed40(areas, "EXIT"), &areas[3]);
    EXPECT_EQ(list::findNamed40(areas, ""), &areas[1]);
    EXPECT_EQ(list::findNamed40(areas, "doors"), nullptr);
    EXPECT_EQ(list::findNamed40({}, "door"), nullptr);
}

} // namespace
} // namespace qm
