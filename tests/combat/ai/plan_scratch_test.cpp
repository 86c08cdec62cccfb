// The AI's scratch arrays: kept from plan to plan while the grid keeps its
// size, made anew for another size, and all seven given back when any of
// them cannot be had.
#include "combat/ai/ai_rig.h"

#include "combat/ai/scratch.h"
#include "fixtures/counting_resource.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::AiRig;

// Two rows, with the enemy and the hero at the ends of the lower one: 5 columns give "a...h" and
// 10 cells. At least 2 columns are needed, or columns - 2 wraps round to a huge count.
fixtures::AsciiBattleSpec smallBattle(uint32_t columns)
{
    fixtures::AsciiBattleSpec spec;
    spec.grid = {std::string(columns, '.'), "a" + std::string(columns - 2, '.') + "h"};
    spec.fighters = {{'a', "f_a", 1, ""}, {'h', "h_h", 0, ""}};
    return spec;
}

// Checks capacity rather than size, because a vector that was only cleared has size 0 and still
// holds its memory.
bool allEmpty(const AiScratch& scratch)
{
    return scratch.cells == 0 && scratch.threatSum.capacity() == 0 && scratch.floatLayers.capacity() == 0 &&
           scratch.visited.capacity() == 0 && scratch.reachQueue.capacity() == 0 &&
           scratch.opponentThreat.capacity() == 0 && scratch.opponentWalk.capacity() == 0 &&
           scratch.tileAttacks.capacity() == 0;
}

TEST(AiScratchArrays, ASecondPlanOnTheSameGridKeepsThemAndAnotherSizeRemakesThem)
{
    AiRig rig(smallBattle(5));
    ASSERT_TRUE(rig.plan(0).ok());
    const AiScratch& scratch = rig.world.ai;
    EXPECT_EQ(scratch.cells, 10u);
    EXPECT_EQ(scratch.floatLayers.size(), 38u * 10);
    // Eight entries per cell and one more: 8 × 10 + 1 = 81 here, 8 × 12 + 1 = 97 below.
    EXPECT_EQ(scratch.reachQueue.size(), 81u);
    // An unchanged address after the second plan shows that the array was not remade.
    const float* layers = scratch.floatLayers.data();
    const TileAttack* attacks = scratch.tileAttacks.data();
    ASSERT_TRUE(rig.plan(1).ok());
    EXPECT_EQ(scratch.floatLayers.data(), layers);
    EXPECT_EQ(scratch.tileAttacks.data(), attacks);

    // Tiles and occupancy must agree on the new 4 by 3 grid: tile 3,2 is cell 2 × 4 + 3 = 11.
    rig.battle.columns = 4;
    rig.battle.rows = 3;
    rig.battle.walkBlocks.assign(12, 0);
    rig.battle.occupancy.assign(12, kNoFighter);
    rig.battle.fighters[0].tile = {0, 0};
    rig.battle.fighters[1].tile = {3, 2};
    rig.battle.occupancy[0] = 0;
    rig.battle.occupancy[11] = 1;
    ASSERT_TRUE(rig.plan(0).ok());
    EXPECT_EQ(scratch.cells, 12u);
    EXPECT_EQ(scratch.threatSum.size(), 12u);
    EXPECT_EQ(scratch.floatLayers.size(), 38u * 12);
    EXPECT_EQ(scratch.reachQueue.size(), 97u);
    EXPECT_EQ(scratch.tileAttacks.size(), 12u);

    ai::freeScratch(rig.world.ai);
    EXPECT_TRUE(allEmpty(rig.world.ai));
}

TEST(AiScratchArrays, AFailureOnAnyArrayFreesAllSeven)
{
    // Each round fails a different allocation, so the arrays obtained before it must be given back
    // too.
    for (size_t failing = 1; failing <= 7; ++failing) {
        fixtures::CountingResource memory;
        AiScratch scratch(memory);
        memory.failAt = failing;
        EXPECT_EQ(ai::prepareScratch(scratch, 20).error(), Error::OutOfMemory) << failing;
        EXPECT_TRUE(allEmpty(scratch)) << failing;
        EXPECT_EQ(memory.outstanding, 0u) << failing;
    }
    fixtures::CountingResource memory;
    AiScratch scratch(memory);
    ASSERT_TRUE(ai::prepareScratch(scratch, 20).ok());
    // Ties the loop's bound to the code: an eighth allocation would fail here and call for a
    // longer loop.
    EXPECT_EQ(memory.allocations, 7u);
    ai::freeScratch(scratch);
    EXPECT_EQ(memory.outstanding, 0u);
}

} // namespace
} // namespace qm
