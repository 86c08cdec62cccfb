// The player's walk in battle: the search keeps the path that arrives with
// the most budget left, of equal ones the first in neighbour order, with or
// without the pruning by the exact cost left; walks on large grids start.
#include "ui/play/walk_search.h"

#include "battle/rules/battle_rig.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleRig;
using ui::play::WalkSearch;
using ui::play::WalkTile;

// The outcome of one search, copied out so that two runs can be compared.
struct Found {
    // Budget left on arrival. -1 means no path was found, which keeps that case apart from 0, a
    // path that used up the budget exactly.
    float remaining = -1.0f;
    std::vector<WalkTile> path;
};

// Builds a fresh WalkSearch per call, so no best path carries over between runs. The full and the
// pruned search differ in the prepareWalkSearch call alone. bestLength tells how much of bestPath
// is filled, and just that prefix is copied.
Found search(const BattleState& battle, WalkTile from, WalkTile to, float budget, bool pruned)
{
    WalkSearch walk = ui::play::makeWalkSearch(battle, to);
    if (pruned) ui::play::prepareWalkSearch(walk, from, budget);
    ui::play::walkSearch(walk, 0, from, budget);
    return {walk.bestRemaining, {walk.bestPath.begin(), walk.bestPath.begin() + walk.bestLength}};
}

TEST(WalkSearch, PruningKeepsTheFirstBestPathOfTheFullSearch)
{
    // The seed is fixed and the standard defines this generator's sequence, so the round number in
    // a failure message leads back to the same grid.
    std::mt19937 random(53);
    for (int round = 0; round < 300; ++round) {
        const uint32_t columns = 4 + random() % 3;
        const uint32_t rows = 4 + random() % 3;
        BattleState battle(*std::pmr::new_delete_resource());
        battle.columns = columns;
        battle.rows = rows;
        battle.walkBlocks.assign(size_t{columns} * rows, 0);
        battle.occupancy.assign(size_t{columns} * rows, kNoFighter);
        for (size_t cell = 0; cell < battle.walkBlocks.size(); ++cell) {
            // One roll decides both marks, so a cell is blocked or occupied but not both.
            const uint32_t roll = random() % 10;
            if (roll == 0) battle.walkBlocks[cell] = 1;
            if (roll == 1) battle.occupancy[cell] = 3;
        }
        const WalkTile from{int32_t(random() % columns), int32_t(random() % rows)};
        const WalkTile to{int32_t(random() % columns), int32_t(random() % rows)};
        const size_t fromCell = size_t(from[1]) * columns + size_t(from[0]);
        const size_t toCell = size_t(to[1]) * columns + size_t(to[0]);
        // The target is cleared before the start is marked. When both are the same tile, the
        // walker's own index 0 is written last and stays.
        battle.walkBlocks[toCell] = 0;
        battle.occupancy[toCell] = kNoFighter;
        battle.occupancy[fromCell] = 0;
        // Budgets run from 0.0 to 6.9 in tenths: a roll of 35 gives 3.5. Small ones leave targets
        // out of reach, and both searches must then agree on -1.
        const float budget = float(random() % 70) / 10.0f;
        const Found full = search(battle, from, to, budget, false);
        const Found pruned = search(battle, from, to, budget, true);
        // Compared exactly, not nearly: pruning may skip branches but must not change the sum
        // along the path that is kept.
        ASSERT_EQ(pruned.remaining, full.remaining) << "round " << round;
        ASSERT_EQ(pruned.path, full.path) << "round " << round;
    }
}

TEST(WalkSearch, OfTwoEqualPathsTheEarlierInNeighbourOrderWins)
{
    // The wall at {2, 2} stands between start {2, 3} and target {2, 1}. Going round by {1, 2} or
    // by {3, 2} takes two diagonal steps of 1.51 each, 3.02 in all, so the neighbour order alone
    // decides.
    BattleRig rig({".....",
                   ".....",
                   "..#..",
                   "..h..",
                   "....."},
                  {{'h', "hero", BattleSide::Hero, 5}});
    for (const bool pruned : {false, true}) {
        const Found found = search(rig.battle, {2, 3}, {2, 1}, 5.0f, pruned);
        EXPECT_FLOAT_EQ(found.remaining, 5.0f - 3.02f);
        EXPECT_EQ(found.path, (std::vector<WalkTile>{{2, 3}, {1, 2}, {2, 1}}));
    }
}

TEST(WalkSearch, AHugeBudgetOnALargeGridStillEndsAtTheCheapestPath)
{
    BattleState battle(*std::pmr::new_delete_resource());
    battle.columns = 45;
    battle.rows = 45;
    battle.walkBlocks.assign(45 * 45, 0);
    battle.occupancy.assign(45 * 45, kNoFighter);
    battle.occupancy[22 * 45 + 22] = 0;
    // Five columns and two rows away: two diagonal steps and three straight ones, 3.02 + 3 = 6.02.
    // The search runs pruned, since a budget of 150 on open floor allows an enormous number of
    // detours.
    const Found found = search(battle, {22, 22}, {27, 24}, 150.0f, true);
    EXPECT_NEAR(found.remaining, 150.0f - 3.0f - 2.0f * 1.51f, 1e-3f);
    EXPECT_EQ(found.path.front(), (WalkTile{22, 22}));
    EXPECT_EQ(found.path.back(), (WalkTile{27, 24}));
}

TEST(WalkSearch, ATargetBeyondTheBudgetIsNotFound)
{
    BattleRig rig({"h....", "....."}, {{'h', "hero", BattleSide::Hero, 3}});
    // Four straight steps cost 4, so 3.5 falls short, while 4.0 arrives with exactly nothing left
    // and still counts as found.
    EXPECT_FLOAT_EQ(search(rig.battle, {0, 0}, {4, 0}, 3.5f, true).remaining, -1.0f);
    EXPECT_FLOAT_EQ(search(rig.battle, {0, 0}, {4, 0}, 4.0f, true).remaining, 0.0f);
}

// The returned views point into `rows`, which the caller must keep alive and unchanged for as long
// as it uses them.
std::vector<std::string_view> openGrid(std::vector<std::string>& rows, uint32_t side)
{
    rows.assign(side, std::string(side, '.'));
    rows[0][0] = 'h';
    rows[0][side - 1] = 'e';
    return {rows.begin(), rows.end()};
}

TEST(WalkSearch, AWalkOnAFiftyByFiftyGridStarts)
{
    std::vector<std::string> rows;
    const auto lines = openGrid(rows, 50);
    BattleRig rig({lines[0], lines[1], lines[2]}, {{'h', "hero", BattleSide::Hero, 5}});
    // The rig's map has 3 rows; the battle itself is widened to 50 × 50.
    BattleState& battle = rig.battle;
    // Cells are stored row by row and the width stays 50, so growing the arrays appends rows and
    // leaves the indices of the first three as they were.
    battle.rows = 50;
    battle.walkBlocks.resize(50 * 50, 0);
    battle.occupancy.resize(50 * 50, kNoFighter);
    battle.walkField.resize(50 * 50, -1.0f);
    battle.phase = BattlePhase::Player;
    ASSERT_EQ(ui::play::battleWalkTo(battle, rig.world, rig.indexOf("hero"), {3, 2}).error(), Error::None);
    EXPECT_EQ(battle.action.kind, BattleActionKind::Walk);
    // From {0, 0} to {3, 2} the cheapest way is two diagonal steps and a straight one: 3.02 + 1 =
    // 4.02. The cost is booked and the target tile taken as soon as the walk starts.
    EXPECT_FLOAT_EQ(rig.fighter("hero").walkSpent, 4.02f);
    EXPECT_EQ(battle.occupancy[2 * 50 + 3], rig.indexOf("hero"));
}

TEST(WalkSearch, WalksThatCannotStartChangeNothing)
{
    BattleRig rig({"h.#.", "..e.", "...."}, {{'h', "hero", BattleSide::Hero, 2}, {'e', "enemy", BattleSide::Enemy}});
    struct Case {
        const char* why;
        WalkTile target;
    };
    // All cases share one rig, so a refused walk must also leave it fit for the next. {3, 2} is
    // free, but the cheapest way there costs 4.02.
    for (const Case& c : {Case{"blocked", {2, 0}}, Case{"occupied", {2, 1}}, Case{"off the grid", {-1, 0}},
                          Case{"beyond reach", {3, 2}}, Case{"its own tile", {0, 0}}}) {
        // A refused walk is not an error: the call succeeds, and the untouched action and
        // walkSpent show that nothing began.
        ASSERT_EQ(ui::play::battleWalkTo(rig.battle, rig.world, rig.indexOf("hero"), c.target).error(), Error::None);
        EXPECT_EQ(rig.battle.action.kind, BattleActionKind::None) << c.why;
        EXPECT_FLOAT_EQ(rig.fighter("hero").walkSpent, 0.0f) << c.why;
    }
}

} // namespace
} // namespace qm
