// The battle grid's line list and its reveal: which sides are listed, how
// many levels a tick raises or lowers, and the start-up mode.
#include "level/view/grid_reveal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::view {
namespace {

using level::GridEdge;

// Rows of '.' (free) and 'O' (blocked).
struct Map {
    // Row by row, 1 for a blocked cell and 0 for a free one.
    std::vector<uint8_t> cells;
    uint32_t columns = 0;
    uint32_t rows = 0;
};

Map mapOf(std::initializer_list<std::string_view> lines)
{
    Map map;
    for (std::string_view line : lines) {
        // Each line overwrites the column count, so all lines must have the same length or the
        // cells no longer match it.
        map.columns = static_cast<uint32_t>(line.size());
        ++map.rows;
        for (char c : line) map.cells.push_back(c == 'O' ? 1 : 0);
    }
    return map;
}

Map openMap(uint32_t columns, uint32_t rows) { return {std::vector<uint8_t>(size_t{columns} * rows, 0), columns, rows}; }

size_t countAtLeast(const std::vector<GridEdge>& edges, int32_t level)
{
    return static_cast<size_t>(std::ranges::count_if(edges, [&](const GridEdge& e) { return e.level >= level; }));
}

struct EdgeCase {
    const char* name;
    Map map;
    // In listing order, each as level, column, row, side; sides 1 to 4 are top, right, bottom and
    // left.
    std::vector<GridEdge> expected;
};

TEST(GridEdges, ListEachSideOfTheReachedFreeCellsOnce)
{
    const EdgeCase cases[] = {
        {"no free cell", mapOf({"OO", "OO"}), {}},
        {"one cell", mapOf({"O.", "OO"}), {{0, 1, 0, 1}, {0, 1, 0, 2}, {0, 1, 0, 3}, {0, 1, 0, 4}}},
        // The shared side is listed by the first processed cell only.
        {"two cells in a row",
         mapOf({".."}),
         {{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}, {0, 0, 0, 4}, {0, 1, 0, 1}, {0, 1, 0, 2}, {0, 1, 0, 3}}},
        // A free cell cut off from the start is not reached.
        {"island left out", mapOf({".O."}), {{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}, {0, 0, 0, 4}}},
    };
    for (const EdgeCase& c : cases) {
        const std::vector<GridEdge> edges = gridReveal::buildEdges(c.map.cells, c.map.columns, c.map.rows);
        ASSERT_EQ(edges.size(), c.expected.size()) << c.name;
        // Compared index by index, since the reveal works along this list and its order is part of
        // the result.
        for (size_t i = 0; i < edges.size(); ++i) {
            EXPECT_EQ(edges[i].column, c.expected[i].column) << c.name << " " << i;
            EXPECT_EQ(edges[i].row, c.expected[i].row) << c.name << " " << i;
            EXPECT_EQ(edges[i].side, c.expected[i].side) << c.name << " " << i;
            EXPECT_EQ(edges[i].level, 0) << c.name;
        }
    }
}

TEST(GridEdges, StartOnlyFromAFreeCellNearTheCorner)
{
    // (100, 100) lies 141.42... from (0, 0): too far; (99, 100) is near enough.
    Map map{std::vector<uint8_t>(size_t{120} * 120, 1), 120, 120};
    map.cells[size_t{100} * 120 + 100] = 0;
    EXPECT_TRUE(gridReveal::buildEdges(map.cells, map.columns, map.rows).empty());
    // (99, 100) lies about 140.72 from the corner. The cell freed before is its right neighbour
    // and is now reached through it, although it is too far away to start from. Two cells sharing
    // a side give 4 + 3 = 7.
    map.cells[size_t{100} * 120 + 99] = 0;
    EXPECT_EQ(gridReveal::buildEdges(map.cells, map.columns, map.rows).size(), 7u);
}

TEST(GridEdges, OpenGridListsEveryOuterAndInnerSideOnce)
{
    const Map map = openMap(30, 20);
    // columns × rows cells: (columns + 1) × rows vertical and columns × (rows + 1) horizontal sides.
    EXPECT_EQ(gridReveal::buildEdges(map.cells, map.columns, map.rows).size(), size_t{31 * 20 + 30 * 21});
}

TEST(GridReveal, ShowsAndHidesByItsSpeed)
{
    const Map map = openMap(30, 20);
    struct Case {
        const char* name;
        gridReveal::Mode mode;
        int32_t speed;
        int32_t startLevel;
        uint64_t steps;
        size_t changed;  // edges raised (showing) or lowered (hiding) by the steps
    };
    // The counts fit 4 × speed - 1, with the speed raised by 4 before it is used: 4 gives 15, 8
    // gives 31. At 80 the count is 319, so the speed grows no further. All of them are well below
    // the 1250 sides of this grid, so the end of the list does not limit them.
    const Case cases[] = {
        {"first tick from rest", gridReveal::Mode::Showing, 0, 0, 1, 15},
        {"full speed", gridReveal::Mode::Showing, 80, 0, 1, 319},
        {"speed grows by 4 a tick", gridReveal::Mode::Showing, 0, 0, 2, 31},
        {"hiding from the last", gridReveal::Mode::Hiding, 80, 16, 1, 319},
    };
    for (const Case& c : cases) {
        std::vector<GridEdge> edges = gridReveal::buildEdges(map.cells, map.columns, map.rows);
        for (GridEdge& edge : edges) edge.level = c.startLevel;
        gridReveal::Reveal reveal{c.mode, c.speed};
        gridReveal::advance(reveal, edges, c.steps);
        // Showing starts from level 0, so raised edges are those at 1 or more. Hiding starts from
        // 16, so lowered edges are those no longer at 16.
        const size_t changed = c.mode == gridReveal::Mode::Showing ? countAtLeast(edges, 1)
                                                                    : edges.size() - countAtLeast(edges, 16);
        EXPECT_EQ(changed, c.changed) << c.name;
        if (c.mode == gridReveal::Mode::Hiding) {
            // Hiding works from the end of the list, so one step of 319 edges does not get to the
            // first.
            EXPECT_EQ(edges.front().level, 16) << c.name;
        }
    }
}

TEST(GridReveal, HidingStopsOnceEveryLevelIsZero)
{
    std::vector<GridEdge> edges(3, GridEdge{2, 0, 0, 1});
    gridReveal::Reveal reveal{gridReveal::Mode::Hiding, 80};
    // Levels of 2 need two steps to come down. The mode still reads Hiding after them and turns to
    // Hidden only with the third.
    gridReveal::advance(reveal, edges, 2);
    EXPECT_EQ(reveal.mode, gridReveal::Mode::Hiding);
    gridReveal::advance(reveal, edges, 1);
    EXPECT_EQ(reveal.mode, gridReveal::Mode::Hidden);
    EXPECT_EQ(countAtLeast(edges, 1), 0u);
}

TEST(GridReveal, UpdateAdvancesByTheTicksSinceTheLastAtMost200)
{
    const Map map = openMap(100, 100);
    // The reference: a fresh list advanced directly by the given steps, without the limit that
    // update applies.
    auto levelsAfter = [&](uint64_t steps) {
        std::vector<GridEdge> edges = gridReveal::buildEdges(map.cells, map.columns, map.rows);
        gridReveal::Reveal reveal{gridReveal::Mode::Showing, 0};
        gridReveal::advance(reveal, edges, steps);
        std::vector<int32_t> levels;
        for (const GridEdge& edge : edges) levels.push_back(edge.level);
        return levels;
    };
    struct Case {
        uint64_t ticks;
        uint64_t steps;
    };
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{200, 200}, Case{201, 200}, Case{5000, 200}}) {
        level::GridEdges edges;
        gridReveal::Reveal reveal{gridReveal::Mode::Showing, 0};
        // The first update only builds the list and stores tick 1000. It must not count the 1000
        // ticks before it, as the row with 0 ticks expects every level at 0.
        ASSERT_TRUE(gridReveal::update(reveal, edges, map.cells, map.columns, map.rows, 1000).ok());
        ASSERT_TRUE(gridReveal::update(reveal, edges, map.cells, map.columns, map.rows, 1000 + c.ticks).ok());
        std::vector<int32_t> levels;
        for (const GridEdge& edge : edges.edges) levels.push_back(edge.level);
        EXPECT_EQ(levels, levelsAfter(c.steps)) << c.ticks;
        // The stored tick moves on in full even when the steps were cut to 200, so the ticks left
        // out are dropped and not caught up later.
        EXPECT_EQ(edges.tick, 1000 + c.ticks);
    }
    // Guards the rows above: were this grid fully shown by step 200, they would pass with no limit
    // at all.
    EXPECT_NE(levelsAfter(200), levelsAfter(201));
}

TEST(GridReveal, RebuildsOnlyForAnotherCellMap)
{
    Map map = openMap(4, 4);
    level::GridEdges edges;
    // Hidden, so that no update changes a level by itself and the 9 set below can vanish only
    // through a rebuild.
    gridReveal::Reveal reveal{gridReveal::Mode::Hidden, 0};
    ASSERT_TRUE(gridReveal::update(reveal, edges, map.cells, 4, 4, 0).ok());
    edges.edges.front().level = 9;
    ASSERT_TRUE(gridReveal::update(reveal, edges, map.cells, 4, 4, 1).ok());
    EXPECT_EQ(edges.edges.front().level, 9);
    // Same size and same storage, only one cell differs, so the change has to be noticed by
    // content.
    map.cells[5] = 1;
    ASSERT_TRUE(gridReveal::update(reveal, edges, map.cells, 4, 4, 2).ok());
    EXPECT_EQ(edges.edges.front().level, 0);
    EXPECT_EQ(edges.edges.size(), gridReveal::buildEdges(map.cells, 4, 4).size());
}

TEST(GridReveal, ModeSetByTheApplication)
{
    struct Case {
        uint8_t mode;
        gridReveal::Mode expected;
    };
    // Any value other than 0 and 1 is expected to hide, hence the 9.
    for (const Case c : {Case{0, gridReveal::Mode::Hidden}, Case{1, gridReveal::Mode::Showing},
                         Case{2, gridReveal::Mode::Hiding}, Case{9, gridReveal::Mode::Hiding}}) {
        // The current reveal is shared by the whole program, so each case sets it first and the
        // test puts the default back at the end. Speed 40 shows that setMode changes the mode
        // alone.
        gridReveal::current() = {gridReveal::Mode::Showing, 40};
        gridReveal::setMode(c.mode);
        EXPECT_EQ(gridReveal::current().mode, c.expected) << int(c.mode);
        EXPECT_EQ(gridReveal::current().speed, 40);
    }
    gridReveal::current() = {};
}

TEST(GridReveal, KeyTogglesShowingAndHidingFromRest)
{
    gridReveal::current() = {gridReveal::Mode::Showing, 80};
    gridReveal::toggle();
    EXPECT_EQ(gridReveal::current().mode, gridReveal::Mode::Hiding);
    // Turning round starts again from speed 0, so the old 80 is not carried into the hiding.
    EXPECT_EQ(gridReveal::current().speed, 0);
    gridReveal::toggle();
    EXPECT_EQ(gridReveal::current().mode, gridReveal::Mode::Showing);
    // From Hidden the key shows the grid, just as it does from Hiding.
    gridReveal::current() = {gridReveal::Mode::Hidden, 0};
    gridReveal::toggle();
    EXPECT_EQ(gridReveal::current().mode, gridReveal::Mode::Showing);
    gridReveal::current() = {};
}

} // namespace
} // namespace qm::view
