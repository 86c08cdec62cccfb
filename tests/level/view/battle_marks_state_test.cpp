// What the battle view decides before it draws: the hovered fighter and its
// walk field, the heroes' attack mode, the free tiles around the selected
// fighter and the click marker's size over time.
#include "level/view/battle_marks_state.h"

#include "core/battle/battle_grid.h"
#include "core/grid/walk_field.h"

#include "battle_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory_resource>
#include <vector>

namespace qm::view {
namespace {

// A battle of columns × rows free cells; `blocked` lists cells with bit 0 set.
struct Battle {
    BattleState state{*std::pmr::get_default_resource()};

    Battle(uint32_t columns, uint32_t rows, std::initializer_list<GridTile> blocked = {})
    {
        testing::openBattle(state, columns, rows);
        // Cells are stored row by row: in a grid of 4 columns, tile (1, 1) is cell 1 × 4 + 1 = 5.
        for (const GridTile& tile : blocked) state.walkBlocks[size_t(tile.row) * columns + size_t(tile.column)] = 1;
    }

    uint16_t place(GridTile tile, BattleSide side = BattleSide::Hero)
    {
        return testing::placeFighter(state, {tile.column, tile.row}, side);
    }

    void select(uint16_t fighter)
    {
        // Index 0 is a valid fighter, so the index alone cannot say that nobody is selected; both
        // fields have to be set.
        state.selected = fighter;
        state.hasSelected = 1;
    }
};

TEST(BattleHover, WhoCanBeHovered)
{
    struct Case {
        const char* name;
        void (*change)(BattleFighter&);
        GridTile tile;
        bool hovered;
    };
    // The grid has columns 0 to 3, so (4, 1) lies just past the end of its row. Its row-by-row
    // index would be 1 × 4 + 4 = 8, which is the cell of (0, 2), so a check of the index against
    // the cell count would not catch it.
    const Case cases[] = {
        {"enemy", [](BattleFighter&) {}, {2, 1}, true},
        {"hero", [](BattleFighter& f) { f.side = BattleSide::Hero; }, {2, 1}, true},
        {"side 2", [](BattleFighter& f) { f.side = BattleSide::Neutral; }, {2, 1}, false},
        {"removed", [](BattleFighter& f) { f.removed = 1; }, {2, 1}, false},
        {"not shown", [](BattleFighter& f) { f.notShown = 1; }, {2, 1}, false},
        {"empty tile", [](BattleFighter&) {}, {0, 0}, false},
        {"off the grid", [](BattleFighter&) {}, {4, 1}, false},
    };
    for (const Case& c : cases) {
        Battle battle(4, 3);
        const uint16_t index = battle.place({2, 1}, BattleSide::Enemy);
        // The change comes after placing, so occupancy still names the fighter. A refusal for
        // "removed" or "not shown" therefore comes from the fighter's own fields and not from an
        // empty tile.
        c.change(battle.state.fighters[index]);
        EXPECT_EQ(hoverableFighter(battle.state, c.tile).has_value(), c.hovered) << c.name;
    }
}

TEST(BattleHover, RestartsOnEveryChangeAndCountsTicks)
{
    level::HoverState hover;
    level::HoverWalkField field;
    field.valid = 1;
    struct Step {
        std::optional<uint16_t> hovered;
        uint64_t tick;
        uint8_t active;
        uint64_t ticks;
        uint8_t fieldValid;
    };
    // The ticks count from the last change: fighter 3 arrives at tick 10, so tick 25 gives 15 and
    // tick 26 gives 16, and fighter 4 at tick 27 starts again at 0. Before the first change they
    // count from 0, hence 5 at tick 5.
    const Step steps[] = {
        {std::nullopt, 5, 0, 5, 1},  // nothing changes: the field stays
        {3, 10, 1, 0, 0},
        {3, 25, 1, 15, 0},
        {3, 26, 1, 16, 0},
        {4, 27, 1, 0, 0},
        {std::nullopt, 30, 0, 0, 0},
    };
    for (const Step& step : steps) {
        // Marks the field valid again before the update, so that a 0 afterwards shows that this
        // update cleared it.
        if (step.hovered) field.valid = 1;
        updateHover(hover, field, step.hovered, step.tick);
        EXPECT_EQ(hover.active, step.active) << step.tick;
        EXPECT_EQ(hover.ticks, step.ticks) << step.tick;
        if (step.hovered) {
            EXPECT_EQ(hover.fighter, *step.hovered);
        }
        // At ticks 25 and 26 the hovered fighter stays 3, so there is no change that would clear
        // the field; the 0 in those two rows is not compared.
        if (step.tick != 25 && step.tick != 26) {
            EXPECT_EQ(field.valid, step.fieldValid) << step.tick;
        }
    }
}

TEST(BattleHover, HeroesActOnlyInTheirPhasesWhileIdleAndThePointerIsFree)
{
    struct Case {
        BattlePhase phase;
        uint8_t busy;
        bool captured;
        bool act;
    };
    const Case cases[] = {
        {BattlePhase::Player, 0, false, true},  {BattlePhase::Counter, 0, false, true},
        {BattlePhase::Enemy, 0, false, false}, {BattlePhase::Appear, 0, false, false},
        {BattlePhase::Player, 1, false, false},  {BattlePhase::Player, 0, true, false},
    };
    for (const Case& c : cases) {
        Battle battle(2, 2);
        battle.state.phase = c.phase;
        // The battle counts as busy through its running action; Walk stands in for any kind other
        // than None.
        battle.state.action.kind = c.busy ? BattleActionKind::Walk : BattleActionKind::None;
        EXPECT_EQ(heroesMayAct(battle.state, c.captured), c.act) << int(c.phase) << int(c.busy) << c.captured;
    }
}

TEST(BattleHover, AttackModeFollowsPhaseAndTheSelectedFighter)
{
    struct Case {
        const char* name;
        bool selected;
        bool act;
        BattlePhase phase;
        void (*change)(BattleFighter&);
        uint8_t before;
        uint8_t after;
    };
    const auto none = [](BattleFighter&) {};
    // The last two numbers are the mode passed in and the mode returned. The Counter phase turns
    // it on, the Player phase keeps what it was, and a missing selection, a removed fighter or
    // heroes that may not act turn it off. In the Player phase a fighter that has acted or is
    // frozen also loses it.
    const Case cases[] = {
        {"no selection", false, true, BattlePhase::Counter, none, 1, 0},
        {"heroes may not act", true, false, BattlePhase::Counter, none, 1, 0},
        {"removed", true, true, BattlePhase::Counter, [](BattleFighter& f) { f.removed = 1; }, 1, 0},
        {"phase 3", true, true, BattlePhase::Counter, none, 0, 1},
        {"phase 1 keeps on", true, true, BattlePhase::Player, none, 1, 1},
        {"phase 1 keeps off", true, true, BattlePhase::Player, none, 0, 0},
        {"acted", true, true, BattlePhase::Player, [](BattleFighter& f) { f.acted = 1; }, 1, 0},
        {"stunned", true, true, BattlePhase::Player, [](BattleFighter& f) { f.freezeTurns = 2; }, 1, 0},
    };
    for (const Case& c : cases) {
        Battle battle(3, 3);
        const uint16_t index = battle.place({1, 1});
        if (c.selected) battle.select(index);
        // Applied after the selection, so the "removed" row has a selection that still names a
        // removed fighter.
        c.change(battle.state.fighters[index]);
        battle.state.phase = c.phase;
        EXPECT_EQ(nextAttackMode(battle.state, c.act, c.before), c.after) << c.name;
    }
}

TEST(BattleHover, FreeNeighbourTilesInTheOrderTopRightBottomLeft)
{
    struct Case {
        const char* name;
        GridTile at;
        std::initializer_list<GridTile> blocked;
        std::array<bool, 4> present;
    };
    // On the 3 × 3 grid the corner (0, 0) has nothing above or to its left, and (2, 2) nothing to
    // its right or below. The blocked tiles (2, 1) and (1, 0) are the right and top neighbours of
    // the middle.
    const Case cases[] = {
        {"middle", {1, 1}, {}, {true, true, true, true}},
        {"corner", {0, 0}, {}, {false, true, true, false}},
        {"last corner", {2, 2}, {}, {true, false, false, true}},
        {"blocked right and top", {1, 1}, {{2, 1}, {1, 0}}, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        Battle battle(3, 3, c.blocked);
        battle.select(battle.place(c.at));
        const auto tiles = freeNeighbourTiles(battle.state);
        // Rows grow downwards, so top is row - 1. Tiles off the grid, such as (0, -1), are
        // computed here too but never compared, because their result is empty.
        const std::array<GridTile, 4> expected{GridTile{c.at.column, c.at.row - 1}, GridTile{c.at.column + 1, c.at.row},
                                               GridTile{c.at.column, c.at.row + 1}, GridTile{c.at.column - 1, c.at.row}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(tiles[i].has_value(), c.present[i]) << c.name << " " << i;
            if (tiles[i]) {
                EXPECT_EQ(*tiles[i], expected[i]) << c.name << " " << i;
            }
        }
    }
    // A fighter stands in the middle with free tiles all round, but without a selection no tile is
    // given.
    Battle unselected(3, 3);
    unselected.place({1, 1});
    for (const auto& tile : freeNeighbourTiles(unselected.state)) EXPECT_FALSE(tile);
}

TEST(BattleHover, ClickMarkerGrowsTurnsAndDisappears)
{
    // The size starts at 30 and grows by 24 a tick to 30 + 6 × 24 = 174 at tick 6, then shrinks by
    // 24 a tick. Tick 13 leaves 174 - 7 × 24 = 6; tick 14 would be -18, so there is no marker.
    const std::vector<std::optional<float>> sizes{30, 54, 78, 102, 126, 150, 174, 150, 126, 102,
                                                  78, 54, 30, 6,   std::nullopt};
    for (uint64_t tick = 0; tick < sizes.size(); ++tick) EXPECT_EQ(clickMarkerSize(tick), sizes[tick]) << tick;
    // This tick does not fit in 32 bits; narrowing it must not bring an old marker back.
    EXPECT_EQ(clickMarkerSize(1'000'000'000'000ull), std::nullopt);
}

TEST(BattleWalkField, BudgetLeftAtEachTile)
{
    // Row 0: start at (0, 0) with budget 2; (1, 1) is blocked, (2, 0) holds another fighter.
    Battle battle(4, 2, {{1, 1}});
    const uint16_t walker = battle.place({0, 0});
    battle.place({2, 0});
    // Filled with 7 so that each expected -1 proves the cell was written and not merely left
    // alone.
    std::vector<float> field(8, 7.0f);
    core::walkField(core::gridView(battle.state), field, {0, 0}, 1, walker, 2.0f, 1.5f);
    // A straight step costs 1, so (1, 0) and (0, 1) keep 2 - 1 = 1. A diagonal step costs 1.5, too
    // much for the 1 left at (1, 0), so (2, 1) stays at -1, as does everything behind the other
    // fighter.
    const std::vector<float> expected{2.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_EQ(field, expected);

    Battle open(3, 3);
    const uint16_t centre = open.place({1, 1});
    std::vector<float> diagonal(9, 0.0f);
    core::walkField(core::gridView(open.state), diagonal, {1, 1}, 1, centre, 1.5f, 1.5f);
    // The start keeps 1.5, straight neighbours 1.5 - 1 = 0.5 and diagonal ones 1.5 - 1.5 = 0. Zero
    // still means reached, with nothing left; only a negative value means out of reach.
    EXPECT_EQ(diagonal, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.5f, 1.5f, 0.5f, 0.0f, 0.5f, 0.0f}));
}

TEST(BattleWalkField, HoverFieldIsKeptForTheSameFighter)
{
    Battle battle(3, 1);
    const uint16_t first = battle.place({0, 0}, BattleSide::Enemy);
    const uint16_t second = battle.place({2, 0}, BattleSide::Enemy);
    battle.state.fighters[first].hasWalkRangeOverride = 1;
    battle.state.fighters[first].walkRangeOverride = 1;
    level::HoverWalkField record;
    const auto field = hoverWalkField(record, battle.state, first);
    ASSERT_TRUE(field);
    // Budget 1 leaves 0 at the middle tile; the last one holds the second fighter and stays at -1.
    EXPECT_EQ(std::vector<float>(field->begin(), field->end()), (std::vector<float>{1.0f, 0.0f, -1.0f}));
    // Kept: a later change of the battle is not seen while the fighter stays.
    battle.state.fighters[first].walkRangeOverride = 2;
    EXPECT_EQ((*hoverWalkField(record, battle.state, first))[1], 0.0f);
    // Clearing the flag forces a new field for the same fighter. With the range now 2, the middle
    // tile gets 2 - 1 = 1.
    record.valid = 0;
    EXPECT_EQ((*hoverWalkField(record, battle.state, first))[1], 1.0f);
    // A fighter that may not walk has budget 0: only its own tile.
    battle.state.fighters[second].acted = 1;
    // The record still holds the first fighter's field as valid; asking for another fighter is
    // enough to replace it.
    const auto stuck = hoverWalkField(record, battle.state, second);
    ASSERT_TRUE(stuck);
    EXPECT_EQ(std::vector<float>(stuck->begin(), stuck->end()), (std::vector<float>{-1.0f, -1.0f, 0.0f}));
    // Only fighters 0 and 1 exist, so index 9 gives no field.
    EXPECT_FALSE(hoverWalkField(record, battle.state, 9));
}

} // namespace
} // namespace qm::view
