// Opening and closing areas for walking: only the cells whose centres lie
// inside change, cells opened for the first time take their neighbours'
// height, each area and map keeps one change entry, and the heroes inside a
// named path change floor.
#include "core/world_harness.h"
#include "level/sim/walk_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Runs area walkability and floor changes against 3 × 3 maps small enough to write out as text. A
// test builds a map with map3, lays a square area over some of its cells, calls setAreaWalkable
// and compares both the map and the list of recorded changes as strings. The last test instead
// draws a path around the projected actors and reads their floor flag. The coordinates rest on
// cells 8 units wide, whose centres lie at 4, 12 and 20 on both axes.
struct Cell {
    int16_t height;
    bool walkable;
};

// A 3 × 3 walk map, row by row.
WalkMap map3(const std::array<Cell, 9>& cells)
{
    WalkMap map;
    map.width = 3;
    map.height = 3;
    // Bit 0 of the flags is the walkable bit, the same one cells() reads back.
    for (const Cell& cell : cells) map.cells.push_back({cell.height, static_cast<uint8_t>(cell.walkable ? 1 : 0)});
    return map;
}

LevelArea square(std::string_view name, float low, float high)
{
    LevelArea area;
    area.name = name;
    area.points = {{low, low, 0.0f}, {high, low, 0.0f}, {high, high, 0.0f}, {low, high, 0.0f}};
    // The outline is computed from the points, so the points have to be set first.
    area.outline = levelFiles::areaOutline(area.points);
    return area;
}

std::string cells(const WalkMap& map)
{
    // Each cell gives its height, then w or -, then a space, so an expected string ends in a space
    // too.
    std::string out;
    for (const WalkCell& cell : map.cells) out += std::to_string(cell.height) + (cell.flags & 1 ? "w " : "- ");
    return out;
}

std::string changes(const World& world)
{
    // Entries are written in stored order, so a duplicate or a reordered entry shows up as a
    // different string.
    std::string out;
    for (const AreaWalkChange& change : world.walk.areaChanges)
        out += std::string(change.area) + "/" + std::to_string(change.grid) + "=" + std::to_string(change.walkable) + ";";
    return out;
}

// Not walkable and at height 0. Opening such a cell can give it a neighbour's height, while a
// closed cell at another height, such as 7, keeps its own.
constexpr Cell kOpen{0, false};

TEST(AreaWalkability, OpeningAndClosingCellsAsATable)
{
    struct Case {
        std::string_view name;
        std::array<Cell, 9> before;
        bool allowed;
        std::string_view after;
    };
    // The strings run row by row, so the fifth entry is the centre cell. The other eight must read
    // the same before and after the call.
    const Case cases[] = {
        // The centre cell's neighbours of 10, 10 and 12 give it 10.
        {"most frequent", {{{10, true}, {10, true}, {12, true}, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen}}, true,
         "10w 10w 12w 0- 10w 0- 0- 0- 0- "},
        // 12 above and 10 below: the earlier in gathering order.
        {"tie", {{kOpen, {12, true}, kOpen, kOpen, kOpen, kOpen, kOpen, {10, true}, kOpen}}, true,
         "0- 12w 0- 0- 12w 0- 0- 10w 0- "},
        // A walkable neighbour at height 0 keeps the cell at 0.
        {"ground", {{{10, true}, kOpen, kOpen, {0, true}, kOpen, kOpen, kOpen, kOpen, kOpen}}, true,
         "10w 0- 0- 0w 0w 0- 0- 0- 0- "},
        // A closed cell that kept its height only gets its bit back.
        {"closed", {{{10, true}, kOpen, kOpen, kOpen, {7, false}, kOpen, kOpen, kOpen, kOpen}}, true,
         "10w 0- 0- 0- 7w 0- 0- 0- 0- "},
        // Closing leaves heights and the cells around alone.
        {"forbid", {{{10, true}, {10, true}, kOpen, kOpen, {5, true}, {6, true}, kOpen, kOpen, kOpen}}, false,
         "10w 10w 0- 0- 5- 6w 0- 0- 0- "},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that change entries of an earlier case cannot appear in
        // the list.
        testing::WorldHarness harness;
        World& world = harness.world;
        world.geometry.walk = map3(c.before);
        // Around the centre cell's centre (12, 12) only.
        world.geometry.areas = {square("door", 9.0f, 15.0f)};
        // The area is stored as door but asked for as DOOR: the lookup ignores case, and the entry
        // checked below carries the area's own spelling.
        ASSERT_TRUE(level::setAreaWalkable(world, "DOOR", c.allowed, 0).ok()) << c.name;
        EXPECT_EQ(cells(*world.geometry.walk), c.after) << c.name;
        EXPECT_EQ(changes(world), std::string("door/0=") + (c.allowed ? "1;" : "0;")) << c.name;
    }
}

TEST(AreaWalkability, OnlyCellsWhoseCentresAreInsideChange)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    world.geometry.walk = map3({{{1, true}, {1, true}, {1, true}, {1, true}, {1, true}, {1, true}, {1, true},
                                 {1, true}, {1, true}}});
    // Covers cell (0, 0) and part of its right and lower neighbours, whose centres lie outside.
    world.geometry.areas = {square("", 0.0f, 10.0f)};
    // The square reaches from 0 to 10, so it holds the centre at 4 but not the next one at 12, and
    // one cell of the nine loses its bit.
    ASSERT_TRUE(level::setAreaWalkable(world, "", false, 0).ok());
    EXPECT_EQ(cells(*world.geometry.walk), "1- 1w 1w 1w 1w 1w 1w 1w 1w ");
}

TEST(AreaWalkability, NewCellsAmongNewCellsKeepNoHeight)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    world.geometry.walk = map3({{kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen}});
    // From 0 to 24 the square holds all nine centres. No cell was walkable before the call, so
    // there is no height to take over and they open at 0.
    world.geometry.areas = {square("all", 0.0f, 24.0f)};
    ASSERT_TRUE(level::setAreaWalkable(world, "all", true, 0).ok());
    EXPECT_EQ(cells(*world.geometry.walk), "0w 0w 0w 0w 0w 0w 0w 0w 0w ");
}

TEST(AreaWalkability, ChangeEntriesPerAreaAndMap)
{
    struct Step {
        std::string_view area;
        bool allowed;
        int32_t grid;
    };
    struct Case {
        std::string_view name;
        std::vector<Step> steps;
        std::string_view changes;
        std::string_view level;   // the level map's cells afterwards
        std::string_view battle;  // the battle map's
    };
    const std::string_view closedLevel = "1w 1w 1w 1w 1- 1w 1w 1w 1w ";
    const std::string_view untouched = "1w 1w 1w 1w 1w 1w 1w 1w 1w ";
    // Grid 0 and selector 2 both change the level map and grid 1 the battle map, yet each selector
    // is recorded under its own number. A second call for the same area and selector overwrites
    // the entry, which is why closing and reopening leaves door/0=1 alone. An unknown area
    // succeeds without a trace.
    const Case cases[] = {
        {"twice", {{"door", false, 0}, {"Door", true, 0}}, "door/0=1;", untouched, untouched},
        {"battle map", {{"door", false, 0}, {"door", false, 1}}, "door/0=0;door/1=0;", closedLevel, closedLevel},
        {"selector 2", {{"door", false, 2}}, "door/2=0;", closedLevel, untouched},
        {"no such area", {{"gate", false, 0}}, "", untouched, untouched},
    };
    for (const Case& c : cases) {
        testing::WorldHarness harness;
        World& world = harness.world;
        const WalkMap open = map3({{{1, true}, {1, true}, {1, true}, {1, true}, {1, true}, {1, true}, {1, true},
                                    {1, true}, {1, true}}});
        // Both maps start equal, so a call that reached the wrong one would show in the
        // comparison.
        world.geometry.walk = open;
        world.geometry.walk2 = open;
        world.geometry.areas = {square("door", 9.0f, 15.0f)};
        for (const Step& step : c.steps)
            ASSERT_TRUE(level::setAreaWalkable(world, step.area, step.allowed, step.grid).ok()) << c.name;
        EXPECT_EQ(changes(world), c.changes) << c.name;
        EXPECT_EQ(cells(*world.geometry.walk), c.level) << c.name;
        EXPECT_EQ(cells(*world.geometry.walk2), c.battle) << c.name;
    }
}

TEST(AreaWalkability, WithoutAMapOrPolygonsNothingIsRecorded)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    world.geometry.areas = {square("door", 9.0f, 15.0f)};
    ASSERT_TRUE(level::setAreaWalkable(world, "door", false, 1).ok());  // no battle map
    // Now the map exists but the area list is empty, the other way for the call to have nothing to
    // work on.
    world.geometry.walk = map3({{kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kOpen}});
    world.geometry.areas.clear();
    ASSERT_TRUE(level::setAreaWalkable(world, "door", false, 0).ok());
    EXPECT_EQ(changes(world), "");
}

TEST(AreaWalkability, HeroesInsideAPathChangeFloor)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    struct Actor {
        std::string_view name;
        bool hero;
        bool placed;
        uint8_t floorAfter;
    };
    // Each of the two others misses one condition: guard is no hero and bert is not placed. Anna
    // alone meets both and changes floor.
    const Actor actors[] = {{"anna", true, true, 1}, {"guard", false, true, 0}, {"bert", true, false, 0}};
    for (const Actor& a : actors) {
        Object* const made = harness.make(a.name, HostKind::Actor);
        made->host->heroFlags = a.hero ? 1 : 0;
        made->host->actor.placed = a.placed ? 1 : 0;
    }
    // A path drawn around where the actors show on the picture.
    const PicturePoint at = projection::projectObject(world, *world.runtime.findObject("anna"));
    // A square of 10 by 10 picture units with anna's projected point in its middle. No position is
    // set for any actor, so the flags are what tells them apart.
    LevelPath path;
    path.name = "stairs";
    path.points = {{at.x - 5, at.y - 5, 0, 0}, {at.x + 5, at.y - 5, 0, 0}, {at.x + 5, at.y + 5, 0, 0},
                   {at.x - 5, at.y + 5, 0, 0}};
    world.geometry.paths = {path};

    // An unknown path name is no error and moves nobody.
    ASSERT_TRUE(level::testFloorChange(world, "nowhere", 1).ok());
    EXPECT_EQ(world.runtime.findObject("anna")->host->actor.onBattleFloor, 0);
    ASSERT_TRUE(level::testFloorChange(world, "STAIRS", 1).ok());
    for (const Actor& a : actors)
        EXPECT_EQ(world.runtime.findObject(a.name)->host->actor.onBattleFloor, a.floorAfter) << a.name;
    // Floor 1 sets onBattleFloor and floor 2 clears it again.
    ASSERT_TRUE(level::testFloorChange(world, "stairs", 2).ok());
    EXPECT_EQ(world.runtime.findObject("anna")->host->actor.onBattleFloor, 0);
}

} // namespace
} // namespace qm
