// The grid lines' strips: where the six points of a side lie and how a
// side's level shades it, on a grid seen straight from above.
#include "level/view/grid_lines.h"

#include "top_down_camera.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <vector>

namespace qm::view {
namespace {

TEST(GridLines, SixPointStripsAlongEachSide)
{
    LevelGrid grid;
    grid.xSize = 20.0f;  // t = 20 × 0.25 / 10 = 0.5 grid rows
    grid.ySize = 10.0f;
    grid.centerX = 100.0f;
    const GridLineStyle style{0.25f, {32, 48, 200}};
    struct Case {
        const char* name;
        level::GridEdge edge;
        std::array<platform::FPoint, 6> points;  // grid units
        platform::Colour colour;                 // bytes before the division by 255
    };
    // The colour is the style's times level / 16, rounded down: level 1 turns 200 into 12 and
    // level 3 turns it into 37, while alpha stays 255. The inner points lie 5 units in from each
    // end, which is 0.25 of a column or 0.5 of a row. On a vertical side both therefore meet in
    // the middle, and the points coincide in pairs.
    const Case cases[] = {
        {"top at full level", {16, 2, 3, 1}, {{{2, 3}, {2.25f, 2.5f}, {2.75f, 2.5f}, {3, 3}, {2.75f, 3.5f}, {2.25f, 3.5f}}},
         {32, 48, 200, 255}},
        {"bottom at half", {8, 2, 3, 3}, {{{2, 4}, {2.25f, 3.5f}, {2.75f, 3.5f}, {3, 4}, {2.75f, 4.5f}, {2.25f, 4.5f}}},
         {16, 24, 100, 255}},
        {"left at level 1", {1, 2, 3, 4}, {{{2, 3}, {2.25f, 3.5f}, {2.25f, 3.5f}, {2, 4}, {1.75f, 3.5f}, {1.75f, 3.5f}}},
         {2, 3, 12, 255}},
        {"right at level 3", {3, 2, 3, 2}, {{{3, 3}, {3.25f, 3.5f}, {3.25f, 3.5f}, {3, 4}, {2.75f, 3.5f}, {2.75f, 3.5f}}},
         {6, 9, 37, 255}},
    };
    const platform::FPoint scroll{50.0f, 5.0f};
    for (const Case& c : cases) {
        std::pmr::vector<platform::Vertex> vertices;
        std::pmr::vector<int> indices;
        // The second side has level 0 and must add nothing, so the output stays at six vertices.
        const level::GridEdge edges[] = {c.edge, {0, 0, 0, 1}};
        appendGridLines(edges, grid, testing::topDownCamera(), scroll, style, vertices, indices);
        ASSERT_EQ(vertices.size(), 6u) << c.name;
        // Four triangles fill the hexagon, two on each side of the line from point 0 to point 3,
        // the two ends of the side.
        EXPECT_EQ(std::vector<int>(indices.begin(), indices.end()),
                  (std::vector<int>{0, 1, 3, 1, 2, 3, 3, 4, 5, 0, 3, 5}))
            << c.name;
        const std::array<platform::FPoint, 6> texture{{{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0}}};
        for (size_t i = 0; i < 6; ++i) {
            // Columns count from centerX while rows have no offset. Point (2, 3) lands at x = 100
            // + 40 - 50 = 90 and y = 30 - 5 = 25.
            EXPECT_NEAR(vertices[i].position.x, 100.0f + c.points[i].x * 20.0f - scroll.x, 1e-3f) << c.name << i;
            EXPECT_NEAR(vertices[i].position.y, c.points[i].y * 10.0f - scroll.y, 1e-3f) << c.name << i;
            EXPECT_EQ(vertices[i].texCoord, texture[i]) << c.name << i;
            EXPECT_EQ(vertices[i].colour, (platform::FColour{c.colour.r / 255.0f, c.colour.g / 255.0f,
                                                             c.colour.b / 255.0f, 1.0f}))
                << c.name;
        }
    }
}

} // namespace
} // namespace qm::view
