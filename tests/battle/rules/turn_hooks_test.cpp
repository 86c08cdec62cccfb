// The turn cycle's questions to the scripts: the outcome word, the walk
// veto and the walk range of a turn, each as the battle log records it.
#include "core/block_world.h"
#include "support/battle_map.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "core/hooks/creation_hooks.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlockWorld;

// Five components answer Outcome, three WalkRange and two CanWalk. A battle or fighter attaches at
// most one, so an answer is tested by itself, and f_bare attaches none to show the plain case.
constexpr std::string_view kTurnProject = R"(
component SaysWonUpper for battle { fn Outcome() { return "WON"; } }
component SaysWon for battle { fn Outcome() { return "won"; } }
component SaysLost for battle { fn Outcome() { return "lost"; } }
component SaysOne for battle { fn Outcome() { return 1; } }
component SaysNil for battle { fn Outcome() { return nil; } }
component Longer for fighter { fn WalkRange(range) { return range + 2; } }
component Same for fighter { fn WalkRange(range) { return " 5 "; } }
component Silent for fighter { fn WalkRange(range) { return nil; } }
component Rooted for fighter { fn CanWalk() { return 0; } }
component Free for fighter { fn CanWalk() { return [1]; } }
battle b_won_upper { attach SaysWonUpper(); }
battle b_won { attach SaysWon(); }
battle b_lost { attach SaysLost(); }
battle b_one { attach SaysOne(); }
battle b_nil { attach SaysNil(); }
fighter f_long { walk_range = 5; attach Longer(); }
fighter f_same { walk_range = 5; attach Same(); }
fighter f_rooted { walk_range = 5; attach Rooted(); }
fighter f_free { walk_range = 5; attach Free(); }
fighter f_bare { walk_range = 4; }
fighter f_silent { walk_range = 6; attach Silent(); }
)";

class TurnHooks : public ::testing::Test {
protected:
    // Members are built in this order: `world` and `battle` refer into `blocks`, and `writer`
    // writes into `log`, so the owners have to come first.
    BlockWorld blocks{{{"t.qms", std::string(kTurnProject)}}};
    World& world = blocks.world;
    BattleState& battle = world.battle;
    std::string log;
    StringWriter writer{log};

    // Makes and initialises the script object of this key. A key that cannot be made is reported
    // with the script check's log and comes back as null, so a caller that needs the object must
    // test it.
    Object* made(std::string_view key)
    {
        Object* object = blocks.made(key);
        EXPECT_NE(object, nullptr) << key << blocks.checkLog;
        if (object) {
            EXPECT_EQ(world::initObject(world, *object), Error::None) << key;
        }
        return object;
    }

    // Each key's object a fighter of the side, one per column of a 1-row grid.
    void fighters(std::initializer_list<std::pair<std::string_view, BattleSide>> list)
    {
        // The map is applied before fighters join, because their footprints are written into its
        // grid. Its single row has eight columns, so the list may hold at most eight fighters.
        testing::applyBattleMap(battle, testing::parseBattleMap({std::string_view("........")}));
        battle.battleLog = &writer;
        for (const auto& [key, side] : list) {
            BattleFighter fighter;
            fighter.object = made(key);
            fighter.side = side;
            // The size before the push is both the column and the later index: the third fighter
            // gets column 2 and index 2. After the push the same index is size - 1.
            fighter.tile = {int32_t(battle.fighters.size()), 0};
            battle.fighters.push_back(fighter);
            battle::fillFootprint(battle, fighter.tile, 1, uint16_t(battle.fighters.size() - 1));
        }
    }
};

TEST_F(TurnHooks, OnlyTheExactWordsEndTheBattle)
{
    const struct {
        std::string_view level;
        BattlePhase phase;
        std::string_view log;
    } cases[] = {
        {"battle b_won_upper", BattlePhase::Player, ""},
        {"battle b_won", BattlePhase::Won, "  Outcome: won\n"},
        {"battle b_lost", BattlePhase::Lost, "  Outcome: lost\n"},
        {"battle b_one", BattlePhase::Player, ""},
        {"battle b_nil", BattlePhase::Lost, ""},  // the engine's rule: a dead hero
    };
    fighters({{"fighter f_bare", BattleSide::Hero}, {"fighter f_long", BattleSide::Hero},
              {"fighter f_same", BattleSide::Enemy}});
    // The dead hero stands in all the cases. The engine's own rule would make it a defeat, yet
    // "WON" and 1 leave the battle running, so an answer other than nil replaces that rule even
    // when it ends nothing.
    battle.fighters[1].removed = 1;
    for (const auto& c : cases) {
        log.clear();
        // The previous case may have ended the battle, so the phase is put back before the next
        // question.
        battle.phase = BattlePhase::Player;
        world.currentLevel = made(c.level);
        ASSERT_NE(world.currentLevel, nullptr);
        const Result<bool> ended = battle::checkOutcome(battle, world);
        ASSERT_TRUE(ended.ok()) << c.level;
        EXPECT_EQ(battle.phase, c.phase) << c.level;
        // The returned flag has to agree with the phase: true exactly when the battle has left the
        // Player phase.
        EXPECT_EQ(*ended, c.phase != BattlePhase::Player) << c.level;
        EXPECT_EQ(log, c.log) << c.level;
    }
}

TEST_F(TurnHooks, TheTurnStartAsksForTheWalk)
{
    fighters({{"fighter f_long", BattleSide::Hero},
              {"fighter f_same", BattleSide::Hero},
              {"fighter f_rooted", BattleSide::Enemy},
              {"fighter f_free", BattleSide::Enemy},
              {"fighter f_bare", BattleSide::Enemy},
              {"fighter f_silent", BattleSide::Enemy}});
    ASSERT_TRUE(battle::startSideTurn(battle, world, 1).ok());
    // Fighters of both sides are asked. The veto of the third fighter is logged before the range
    // of the first, so here the vetoes come ahead of the ranges. Answers that change nothing leave
    // no line.
    EXPECT_EQ(log, "  f_rooted: CanWalk false\n  WalkRange f_long: 5 -> 7\n");
    // One row per fighter in list order. f_long gets 5 + 2 = 7; " 5 " reads as the 5 that f_same
    // already has, so it is no override; f_rooted is vetoed but keeps its range; the list [1] from
    // f_free is no veto; f_bare and f_silent keep their own 4 and 6.
    const struct {
        uint8_t vetoed, overridden;
        int32_t range;
    } expected[] = {{0, 1, 7}, {0, 0, 5}, {1, 0, 5}, {0, 0, 5}, {0, 0, 4}, {0, 0, 6}};  // nil: no answer
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(battle.fighters[i].walkVetoed, expected[i].vetoed) << i;
        EXPECT_EQ(battle.fighters[i].hasWalkRangeOverride, expected[i].overridden) << i;
        EXPECT_EQ(battle::walkRange(battle.fighters[i]), expected[i].range) << i;
    }
}

} // namespace
} // namespace qm
