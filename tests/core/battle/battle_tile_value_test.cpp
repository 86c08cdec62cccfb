// The tile values hooks receive: the kept value of a tile on the running
// battle's grid, fresh lists elsewhere, and a failed arena as OutOfMemory.
#include "core/battle/battle_queries.h"
#include "core/world/world.h"
#include "fixtures/refusing_resource.h"
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// A world with just the grid fields filled in, with no fighters or scripts. The rules and the
// memory resource come before the world because it is built from them and is destroyed first.
struct TileWorld {
    rules::RulesState rules;
    fixtures::RefusingResource memory;
    World world{rules, memory, memory};

    explicit TileWorld(bool active)
    {
        world.battle.columns = 4;
        world.battle.rows = 3;
        // Both lists have one entry per tile: 4 columns by 3 rows make 12.
        world.battle.walkBlocks.assign(12, 0);
        world.battle.occupancy.assign(12, 0xFFFF);
        world.battle.active = active ? 1 : 0;
    }
};

std::pair<int32_t, int32_t> pairOf(const Value& value)
{
    EXPECT_TRUE(value.isList());
    const std::span<Value> items = value.asList();
    EXPECT_EQ(items.size(), 2u);
    return {items[0].asInt(), items[1].asInt()};
}

TEST(TileValue, KeptOnTheGridFreshElsewhere)
{
    TileWorld tiles(true);
    // The last tile of the grid, with column 3 and row 2 both at their highest value.
    const Result<Value> first = core::tileValue(tiles.world, {3, 2});
    ASSERT_TRUE(first);
    EXPECT_EQ(pairOf(*first), std::make_pair(3, 2));
    // Asking for one tile fills in the values of all twelve.
    EXPECT_EQ(tiles.world.battle.tileValues.size(), 12u);
    const Result<Value> again = core::tileValue(tiles.world, {3, 2});
    ASSERT_TRUE(again);
    // Equal addresses, not just equal contents, show that scripts receive one shared list per
    // tile.
    EXPECT_EQ(again->asList().data(), first->asList().data());  // the same list

    // One column too far left, one too far right and one row too low, each just past an edge.
    const struct {
        core::Tile tile;
    } offGrid[] = {{{-1, 0}}, {{4, 0}}, {{0, 3}}};
    for (const auto& c : offGrid) {
        const Result<Value> value = core::tileValue(tiles.world, c.tile);
        ASSERT_TRUE(value);
        EXPECT_EQ(pairOf(*value), std::make_pair(c.tile[0], c.tile[1]));
        const Result<Value> other = core::tileValue(tiles.world, c.tile);
        // Both values are still held here, so different addresses mean two separate lists.
        EXPECT_NE(other->asList().data(), value->asList().data());
    }
    // Tile (0, 0) was never asked for, yet its value is there, and the requests off the grid did
    // not overwrite it.
    EXPECT_EQ(pairOf(tiles.world.battle.tileValues[0]), std::make_pair(0, 0));

    // Outside a battle nothing is kept.
    TileWorld idle(false);
    const Result<Value> outside = core::tileValue(idle.world, {1, 1});
    ASSERT_TRUE(outside);
    EXPECT_EQ(pairOf(*outside), std::make_pair(1, 1));
    EXPECT_TRUE(idle.world.battle.tileValues.empty());
}

TEST(TileValue, AnExhaustedArenaIsOutOfMemory)
{
    {
        TileWorld tiles(true);
        // Values for 40000 tiles are far more than the small grid needs, so the arena has to ask
        // for more memory.
        tiles.world.battle.columns = 200;
        tiles.world.battle.rows = 200;
        tiles.world.battle.walkBlocks.assign(40000, 0);
        tiles.world.battle.occupancy.assign(40000, 0xFFFF);
        // Refusal starts only after the world and its lists are set up, so it hits the tile values
        // alone.
        tiles.memory.refuse = true;
        EXPECT_EQ(core::tileValue(tiles.world, {1, 1}).error(), Error::OutOfMemory);
        // A failed fill leaves the list empty instead of partly filled.
        EXPECT_TRUE(tiles.world.battle.tileValues.empty());
        tiles.memory.refuse = false;
    }
}

} // namespace
} // namespace qm
