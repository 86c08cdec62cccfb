// Aim tiles and zone tiles: where a weapon can be fired from a tile, and
// which tiles one zone of its pattern covers around the aimed tile.
#include "core/grid/aim_tiles.h"
#include "core/grid/attack_zone.h"
#include "rules/lookups/classic_tables.h"

#include "grid_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::core {
namespace {

using qm::testing::GridMap;
using Op = rows::PatternStep::Op;

std::vector<AimTile> aimed(const GridMap& map, const rows::PatternRow& row, AimQuery query, size_t capacity = 512)
{
    std::vector<AimTile> out(capacity);
    out.resize(aimTiles(map.view(), row, query, out));
    return out;
}

// A ray to the right from the fighter: a start step, then continue steps.
const rows::PatternStep kRightRay[] = {
    {1, 0, Op::Start, 0, 100}, {2, 0, Op::Continue, 0, 90}, {3, 0, Op::Continue, 0, 80}, {4, 0, Op::Continue, 0, 70}};

TEST(AimTiles, RayStopsAtAndIncludesTheFirstOccupant)
{
    rows::PatternRow row;
    row.rays = kRightRay;
    const GridMap map({"0.1.."});
    EXPECT_EQ(aimed(map, row, {.from = {0, 0}, .mover = 0}),
              (std::vector<AimTile>{{1, 0, 0, 100}, {2, 0, 0, 90}}));
    EXPECT_EQ(aimed(map, row, {.from = {0, 0}, .mover = 0, .stopAtOccupants = false}).size(), 4u);
    // A blocked tile ends the ray before it; the mover's own cells do not.
    const GridMap blocked({"0.#.."});
    EXPECT_EQ(aimed(blocked, row, {.from = {0, 0}, .mover = 0}), (std::vector<AimTile>{{1, 0, 0, 100}}));
    const GridMap own({"00..."});
    EXPECT_EQ(aimed(own, row, {.from = {0, 0}, .mover = 0}).size(), 4u);
    // Off the grid: the ray ends there.
    const GridMap narrow({"0.."});
    EXPECT_EQ(aimed(narrow, row, {.from = {0, 0}, .mover = 0}).size(), 2u);
}

TEST(AimTiles, StartStepsBeginNewRays)
{
    const rows::PatternStep steps[] = {{1, 0, Op::Start, 0, 100}, {2, 0, Op::Continue, 0, 100},
                                       {-1, 0, Op::Start, 1, 50},  {-2, 0, Op::Continue, 1, 50},
                                       {0, 1, Op::Start, 2, 25}};
    rows::PatternRow row;
    row.rays = steps;
    const GridMap map({"#1.0..", "......"});
    EXPECT_EQ(aimed(map, row, {.from = {3, 0}, .mover = 0}),
              (std::vector<AimTile>{{4, 0, 0, 100}, {5, 0, 0, 100}, {2, 0, 1, 50}, {1, 0, 1, 50}, {3, 1, 2, 25}}));
    // The capacity ends writing.
    EXPECT_EQ(aimed(map, row, {.from = {3, 0}, .mover = 0}, 2).size(), 2u);
}

TEST(AimTiles, TwoTileRows)
{
    const rows::PatternStep steps[] = {{0, -1, Op::WideRight, 0, 0}, {0, -1, Op::Start, 0, 100},
                                       {0, -2, Op::Continue, 0, 100}, {1, 0, Op::WideDown, 0, 0},
                                       {2, 0, Op::Start, 1, 60}};
    rows::PatternRow row;
    row.rays = steps;
    row.wide = true;
    const GridMap map({".1.", "...", "0..", "...", "..."});
    // (1, 0) is held by fighter 1: the ray counts it held and stops after it.
    EXPECT_EQ(aimed(map, row, {.from = {0, 2}, .mover = 0}),
              (std::vector<AimTile>{{0, 1, 0, 100}, {0, 0, 0, 100}, {2, 2, 1, 60}}));
    EXPECT_EQ(aimed(map, row, {.from = {0, 2}, .mover = 0, .secondTile = true}),
              (std::vector<AimTile>{{0, 1, 0, 100}, {1, 1, 0, 100}, {0, 0, 0, 100}, {1, 0, 0, 100}, {2, 2, 1, 60},
                                    {2, 3, 1, 60}}));
    // The second tile off the grid ends the step.
    EXPECT_EQ(aimed(map, row, {.from = {2, 2}, .mover = 0}).size(), 0u);
}

TEST(AimTiles, SatelliteAndTimeBomb)
{
    rows::PatternRow row;
    row.rays = kRightRay;
    const GridMap map({".#.", "102", "..."});
    const std::vector<AimTile> satellite = aimed(map, row, {.from = {1, 1}, .mover = 0, .weaponKind = kSatelliteKind});
    EXPECT_EQ(satellite.size(), 8u);
    EXPECT_EQ(satellite[2], (AimTile{0, 1, 0, 100}));  // occupied tiles too
    EXPECT_EQ(aimed(map, row, {.from = {1, 1}, .mover = 0, .weaponKind = kSatelliteKind}, 3).size(), 3u);
    EXPECT_EQ(aimed(map, row, {.from = {1, 1}, .mover = 0, .weaponKind = kTimeBombKind}),
              (std::vector<AimTile>{{1, 2, 0, 100}}));
    EXPECT_EQ(aimed(map, row, {.from = {0, 0}, .mover = 0, .weaponKind = kTimeBombKind}), (std::vector<AimTile>{}));
}

// The classic rules' own zones: guns fire along the axes up to their reach
// with a falling chance, close weapons reach the next tile, a two-by-two
// monster bites from both of its rows and columns, blasts cover the tiles
// around where they land.
TEST(AimTiles, TheClassicZonesAimAlongTheAxes)
{
    const auto zone = [](int32_t number) -> const rows::PatternRow& {
        for (const rows::PatternRow& row : rules::builtInClassicTables().rows<rows::PatternRow>())
            if (row.classicId == number) return row;
        ADD_FAILURE() << number;
        static const rows::PatternRow none;
        return none;
    };
    const GridMap open({"............", "............", "..0.........", "............", "............"});
    const std::vector<AimTile> pistol = aimed(open, zone(1), {.from = {2, 2}, .mover = 0});
    ASSERT_EQ(pistol.size(), 11u);  // 5 east; 2 south, west and north, where the grid ends
    EXPECT_EQ(pistol[0], (AimTile{3, 2, 0, 90}));
    EXPECT_EQ(pistol[4], (AimTile{7, 2, 0, 58}));
    EXPECT_EQ(aimed(open, zone(10), {.from = {2, 2}, .mover = 0}),
              (std::vector<AimTile>{{3, 2, 0, 100}, {2, 3, 1, 100}, {1, 2, 2, 100}, {2, 1, 3, 100}}));
    const GridMap wall({"..0#.1"});
    EXPECT_EQ(aimed(wall, zone(2), {.from = {2, 0}, .mover = 0}).size(), 2u) << "the wall stops the east ray";

    // A two-by-two fighter on (1, 1)-(2, 2) bites the tiles along its sides.
    const GridMap square({".....", ".00..", ".00..", "....."});
    EXPECT_EQ(aimed(square, zone(106), {.from = {1, 1}, .mover = 0, .secondTile = true}),
              (std::vector<AimTile>{{3, 1, 0, 100}, {3, 2, 0, 100}, {0, 1, 2, 100}, {0, 2, 2, 100}, {1, 3, 1, 100},
                                    {2, 3, 1, 100}, {1, 0, 3, 100}, {2, 0, 3, 100}}));
    // A long bite reaches a second tile where the grid goes on.
    EXPECT_EQ(aimed(square, zone(102), {.from = {1, 1}, .mover = 0}).size(), 5u);

    // A barrel's blast is aimed at its own tile and hits the nine around it.
    EXPECT_EQ(aimed(open, zone(17), {.from = {2, 2}, .mover = 0}), (std::vector<AimTile>{{2, 2, 0, 100}}));
    EXPECT_EQ(zoneTiles(open.view(), zone(17), 0, {2, 2}).count, 9u);
    // A shotgun spreads across its ray; a flame reaches the tile behind.
    EXPECT_EQ(zoneTiles(open.view(), zone(14), 0, {4, 2}).tiles[1], (Tile{4, 3}));
    EXPECT_EQ(zoneTiles(open.view(), zone(4), 2, {4, 2}).tiles[1], (Tile{3, 2}));
}

TEST(ZoneTiles, OnTheGridAndOpenInStepOrder)
{
    const rows::ZoneOffset zone[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -5}, {2, 0}};
    rows::PatternRow row;
    row.effects[2] = zone;
    const GridMap map({"..#", "...", "1.."});
    const ZoneTiles tiles = zoneTiles(map.view(), row, 2, {1, 0});
    ASSERT_EQ(tiles.count, 3u);
    EXPECT_EQ(tiles.tiles[0], (Tile{1, 0}));
    EXPECT_EQ(tiles.tiles[1], (Tile{0, 0}));
    EXPECT_EQ(tiles.tiles[2], (Tile{1, 1}));
    EXPECT_EQ(zoneTiles(map.view(), row, 0, {1, 0}).count, 0u);
    EXPECT_EQ(zoneTiles(map.view(), row, 4, {1, 0}).count, 0u);
}

TEST(ZoneTiles, AtMost128)
{
    std::vector<rows::ZoneOffset> zone;
    for (int8_t dy = 0; dy < 12; ++dy)
        for (int8_t dx = 0; dx < 12; ++dx) zone.push_back({dx, dy});
    rows::PatternRow row;
    row.effects[0] = zone;
    GridMap map;
    map.columns = 12;
    map.rows = 12;
    map.walkBlocks.assign(144, 0);
    map.occupancy.assign(144, kFreeCell);
    const ZoneTiles tiles = zoneTiles(map.view(), row, 0, {0, 0});
    EXPECT_EQ(tiles.count, kZoneTileCapacity);
    EXPECT_EQ(tiles.tiles[127], (Tile{7, 10}));
}

} // namespace
} // namespace qm::core
