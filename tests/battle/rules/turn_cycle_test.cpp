/*
 * Drives a small drawn battle tick by tick and checks how the turn passes between heroes and
 * enemies, how lifted fighters come down, when the transformation fires and what a counter strike
 * picks. The enemies are scripted: the tick asks them for their turn, they start one walk per
 * call, and they end their turn once nobody is left to walk. Tests start hero actions directly and
 * let later ticks finish them. A helper ticks until a condition holds and notes phase changes and
 * the grid after each walk, which are then compared with the expected sequences and a golden log.
 */
#include "core/battle/battle_log.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/walk_start.h"
#include "rules/rows/row_types.h"
#include "battle_rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

using testing::BattleRig;

// The path is built from a compile-time macro, so finding the golden file does not hang on the
// directory the tests are started from.
const std::filesystem::path goldenFolder = std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden";

// The enemies' AI as the turn-cycle tests play it: every enemy walks three
// tiles left, one enemy a call, then the turn ends. A strike kills whatever
// stands on its tile.
class WalkingEnemies final : public battle::StandInParts {
public:
    // Indices of the enemies that have already walked in the current enemy turn. It has to outlive
    // a single call, because enemyTurn starts one walk and returns, and the next call goes on with
    // the first enemy not listed here.
    std::vector<uint16_t> walked;

    Status enemyTurn(BattleState& battle, World& world, uint8_t side) override
    {
        if (side != 1) return StandInParts::enemyTurn(battle, world, side);
        for (uint16_t index = 0; index < battle.fighters.size(); ++index) {
            const BattleFighter& enemy = battle.fighters[index];
            if (enemy.side != BattleSide::Enemy || enemy.removed) continue;
            if (std::find(walked.begin(), walked.end(), index) != walked.end()) continue;
            walked.push_back(index);
            std::vector<battle::Tile> path;
            // The path begins with the tile the enemy stands on, so three steps need four points:
            // from column 9 it runs 9, 8, 7, 6.
            for (int32_t step = 0; step <= 3; ++step) path.push_back({enemy.tile[0] - step, enemy.tile[1]});
            battleLog::writeLine(battle.battleLog,
                                 {battleLog::plain("  AI "), battleLog::name(battle::nameOf(enemy)),
                                  battleLog::plain(" at " + std::to_string(enemy.tile[0]) + "," +
                                                   std::to_string(enemy.tile[1]) + ": path 4\n")});
            // Returning here keeps it to one walker at a time. The rest of the list waits until
            // this method is called again.
            return battle::startWalk(battle, world, index, path);
        }
        // Emptied before the turn ends, or the same enemies would be skipped as already walked in
        // the next enemy turn.
        walked.clear();
        return battle::endEnemyTurn(battle, world, *this);
    }

    Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
                  StrikeRoll* roll, bool secondShot) override
    {
        QM_TRY(StandInParts::attack(battle, world, attacker, weapon, target, roll, secondShot));
        // The grid is stored row by row: on the 12-column map of these tests, tile (4, 1) is cell
        // 1 * 12 + 4 = 16.
        const size_t cell = size_t(target.tile[1]) * battle.columns + size_t(target.tile[0]);
        const uint16_t struck = battle.occupancy[cell];
        // A cell without a fighter holds a number that is no valid index, so a strike on empty
        // ground succeeds and removes nobody.
        if (struck >= battle.fighters.size()) return success();
        BattleFighter& victim = battle.fighters[struck];
        victim.removed = 1;
        // The tiles are released together with the removal; otherwise the grid would go on naming
        // a fighter that is out of the battle.
        battle::fillFootprint(battle, victim.tile, victim.footprint, kNoFighter);
        return success();
    }
};

class TurnCycle : public ::testing::Test {
protected:
    BattleRig rig{{
                      "............",
                      "..A.........",
                      "............",
                      "....##......",
                      "....##...MM.",
                      "..B......MM.",
                      "............",
                      ".......K....",
                      "............",
                      "............",
                  },
                  {{'A', "hero1", BattleSide::Hero},
                   {'B', "hero2", BattleSide::Hero},
                   {'M', "m1", BattleSide::Enemy},
                   {'K', "barrel", BattleSide::Neutral}}};
    WalkingEnemies parts;
    std::vector<std::string> calls;
    std::vector<BattlePhase> phases;
    std::vector<std::string> walks;  // the occupancy after every walk, with the turn counter

    // `parts` is declared before `calls`, so the pointer is set here, when both exist. The names
    // recorded through it are what the tests count.
    void SetUp() override { parts.calls = &calls; }

    // Ticks until `done` holds (at most `limit` ticks); notes every phase
    // change and the grid after every walk.
    void tickUntil(const std::function<bool()>& done, int limit = 400)
    {
        // The condition is asked before each tick, so one that already holds costs no tick, and
        // none runs after it is met.
        for (int count = 0; count < limit && !done(); ++count) {
            // Read before the tick, because the tick that finishes a walk also changes the action.
            // Comparing before and after catches exactly that tick.
            const bool walking = rig.battle.action.kind == BattleActionKind::Walk;
            ASSERT_TRUE(rig.tick(parts).ok());
            if (phases.empty() || phases.back() != rig.battle.phase) phases.push_back(rig.battle.phase);
            if (walking && rig.battle.action.kind != BattleActionKind::Walk)
                walks.push_back("turn " + std::to_string(rig.battle.turn) + "\n" + rig.occupancy());
        }
        // A failed ASSERT leaves just this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(done()) << "not reached within " << limit << " ticks";
    }
};

TEST_F(TurnCycle, HandsTheTurnOverAndWinsAfterTheSettleOfTheLastKill)
{
    // Set before the first tick, so that the start of the heroes' turn already finds hero2 asleep.
    rig.fighter("hero2").sleepTurns = 1;
    const uint16_t hero1 = rig.indexOf("hero1");
    tickUntil([&] { return rig.battle.phase == BattlePhase::Player; });
    EXPECT_EQ(rig.battle.selected, hero1);
    EXPECT_EQ(rig.battle.hasSelected, 1);
    EXPECT_EQ(rig.fighter("hero2").acted, 1) << "asleep: marked spent";

    // The first point is the tile hero1 stands on, so this is a walk of two tiles.
    const std::vector<battle::Tile> path{{2, 1}, {3, 1}, {4, 1}};
    ASSERT_TRUE(battle::startWalk(rig.battle, rig.world, hero1, path).ok());
    EXPECT_EQ(rig.battle.occupancy[1 * 12 + 4], hero1) << "the destination is held from the start";
    tickUntil([&] { return rig.battle.action.kind == BattleActionKind::None; });
    EXPECT_EQ(rig.battle.phase, BattlePhase::Player);

    ASSERT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Enemy);
    tickUntil([&] { return rig.battle.phase == BattlePhase::Player; });
    EXPECT_EQ(rig.battle.turn, 1);

    const uint16_t m1 = rig.indexOf("m1");
    // Read after the enemies' turn, since m1 has walked three tiles by then and an earlier aim
    // would point at ground it has left.
    const AttackTile aim{rig.fighter("m1").tile[0], rig.fighter("m1").tile[1], 0, 100};
    ASSERT_TRUE(battle::beginAttack(rig.battle, rig.world, parts, hero1, nullptr, aim).ok());
    EXPECT_EQ(rig.fighter("hero1").acted, 1);
    // This tick delivers the strike and leaves the settle action behind. The victory is decided
    // one tick later, although m1, the one enemy, is already removed; the neutral barrel left
    // standing does not hold it back.
    ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(rig.battle.fighters[m1].removed, 1);
    EXPECT_EQ(rig.battle.phase, BattlePhase::Player) << "not during the attack";
    EXPECT_EQ(rig.battle.action.kind, BattleActionKind::Settle);
    ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Won) << "at the hand-over after the settle";

    // Counting from 1 runs one tick fewer than kEndMusicTicks, so the music must still be silent.
    // The next tick starts it, and the one after that must not start it again.
    for (uint32_t count = 1; count < battle::kEndMusicTicks; ++count) ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_TRUE(rig.world.sound.music.empty());
    ASSERT_TRUE(rig.tick(parts).ok());
    ASSERT_EQ(rig.world.sound.music.size(), 1u);
    EXPECT_EQ(rig.world.sound.music[0].name, "victory");
    EXPECT_EQ(rig.world.sound.music[0].playOnce, 1);
    ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(rig.world.sound.music.size(), 1u) << "once";

    // Won is missing here because the ticks from the attack on call the rig directly, and phases
    // are noted by tickUntil alone.
    const std::vector<BattlePhase> expected{BattlePhase::Appear, BattlePhase::Player, BattlePhase::Enemy,
                                            BattlePhase::Player};
    EXPECT_EQ(phases, expected);
    const std::vector<std::string> grids{
        "turn 0\n"
        "............\n"
        "....A.......\n"
        "............\n"
        "....##......\n"
        "....##...MM.\n"
        "..B......MM.\n"
        "............\n"
        ".......K....\n"
        "............\n"
        "............\n",
        // The enemies' turn ends in the tick its last walk does.
        "turn 1\n"
        "............\n"
        "....A.......\n"
        "............\n"
        "....##......\n"
        "....##MM....\n"
        "..B...MM....\n"
        "............\n"
        ".......K....\n"
        "............\n"
        "............\n",
    };
    EXPECT_EQ(walks, grids);

    // Binary mode keeps line endings untranslated, so the log is compared byte for byte. A golden
    // file that cannot be opened leaves the wanted text empty.
    std::ifstream golden(goldenFolder / "turn_cycle.log", std::ios::binary);
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(rig.log, want.str());
}

TEST_F(TurnCycle, LiftedFightersAreSetDownOneByOne)
{
    // This order differs on purpose from the expected one: the fighters come down in the order of
    // the battle's list, where m1 stands before hero2.
    const char* names[] = {"hero1", "hero2", "m1"};
    const battle::Tile downs[] = {{0, 0}, {11, 9}, {0, 8}};
    for (size_t i = 0; i < 3; ++i) {
        BattleFighter& fighter = rig.fighter(names[i]);
        // A lifted fighter holds no tiles, so its old footprint is cleared before it is marked;
        // its new tiles are taken when it is set down.
        battle::fillFootprint(rig.battle, fighter.tile, fighter.footprint, kNoFighter);
        fighter.lifted = 1;
        fighter.setDownTile = downs[i];
    }
    ActorState& hero2 = rig.fighter("hero2").object->host->actor;
    // hero2 alone gets this animation, so it queues an action on landing while m1, which lacks it,
    // must end with an empty queue.
    ASSERT_TRUE(hero2.look.anims.push(rig.world.runtime.worldArena(), AnimEntry{"APPEAREND", "ae", 0}).ok());
    std::vector<std::string> seen;
    for (int count = 0; count < 40 && !rig.battle.sweep.running; ++count) {
        // Three ticks have run by now and set down hero1, m1 and hero2 in turn, so hero2's queue
        // is checked right after its landing. It is emptied by hand before the fourth tick, the
        // one that starts the sweep.
        if (count == 3) {
            ASSERT_EQ(hero2.actions.size(), 1u) << "queued as it is set down";
            EXPECT_EQ(hero2.actions.span()[0].text, "appearEnd");
            hero2.actions = {};  // played at once
        }
        ASSERT_TRUE(rig.tick(parts).ok());
        if (rig.battle.walkingRecorded)
            seen.push_back(std::string(battle::nameOf(rig.battle.fighters[rig.battle.walkingFighter])));
        else seen.push_back("-");
    }
    // In list order; each slide is one path point, so each stands the tick
    // after it was set down.
    const std::vector<std::string> expected{"hero1", "m1", "hero2", "-"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(rig.battle.sweep.running) << "the heroes' sweep follows the last";
    EXPECT_EQ(rig.battle.sweep.side, 0);
    EXPECT_EQ(rig.fighter("hero2").tile, (battle::Tile{11, 9}));
    // Row 9, column 11 is cell 119, the last of the 120 cells, so the set-down is also checked at
    // the very corner of the map.
    EXPECT_EQ(rig.battle.occupancy[9 * 12 + 11], rig.indexOf("hero2"));
    EXPECT_EQ(rig.fighter("m1").lifted, 0);
    EXPECT_EQ(rig.fighter("m1").object->host->actor.actions.size(), 0u) << "no appearEnd animation";
}

TEST_F(TurnCycle, TheTransformationMorphsWhenItsCountdownRunsOut)
{
    Object* level = rig.scene.actor("b1", {{"mode", Value::ofInt(-1)}});
    rig.world.currentLevel = level;
    rig.scene.actor("placeholder_transform_who");
    rig.battle.phase = BattlePhase::Won;  // nothing else moves
    rig.battle.transformCountdown = 3;
    // Two ticks more than the countdown of 3, to show that the morph happens once and the counter
    // then rests at 0.
    for (int count = 0; count < 5; ++count) ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "morphObject"), 1);
    EXPECT_EQ(rig.battle.transformCountdown, 0);
    EXPECT_EQ(rig.battle.dialogCountdown, 0) << "the row names no dialogue delay";

    calls.clear();
    // The unarmed value is distinct from a countdown that has run out, and ticking must not turn
    // it into a morph.
    rig.battle.transformCountdown = kCountdownUnarmed;
    for (int count = 0; count < 5; ++count) ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "morphObject"), 0) << "unarmed at set-up";
}

TEST_F(TurnCycle, ACounterStrikeWithoutATargetHandsBackToTheEnemies)
{
    rig.battle.phase = BattlePhase::Counter;
    // With autoHeroes set the tick makes the counter strike itself. No weapon or aim tiles are
    // given here, so nothing can be struck and the phase goes straight back to the enemies.
    rig.battle.autoHeroes = 1;
    rig.battle.selected = rig.indexOf("hero1");
    rig.battle.hasSelected = 1;
    ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Enemy);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "counterStrike"), 1);
    // The first half has left the Counter phase, so it is entered again. Without autoHeroes the
    // ticks call no part and wait.
    rig.battle.phase = BattlePhase::Counter;
    rig.battle.autoHeroes = 0;
    calls.clear();
    for (int count = 0; count < 3; ++count) ASSERT_TRUE(rig.tick(parts).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Counter) << "the player chooses";
    EXPECT_TRUE(calls.empty());
}

TEST_F(TurnCycle, ACounterStrikeTakesTheBestTargetOfAChargedWeapon)
{
    Object* gun = rig.scene.harness.make("gun", HostKind::Weapon);
    rig.scene.setVar(*gun, "max_damage", Value::ofInt(10));
    BattleFighter& hero = rig.fighter("hero1");
    hero.weapon = gun;
    const AttackTile m1{rig.fighter("m1").tile[0], rig.fighter("m1").tile[1], 0, 40};
    const AttackTile m1Better{rig.fighter("m1").tile[0] + 1, rig.fighter("m1").tile[1], 0, 60};
    const AttackTile barrel{rig.fighter("barrel").tile[0], rig.fighter("barrel").tile[1], 0, 100};
    // The first pass has a charged weapon, the second one that needs another turn. Phase, action,
    // selection and aim tiles are set anew in both, as the first pass leaves an attack running.
    for (const int32_t recharge : {0, 1}) {
        gun->host->rechargeTurns = recharge;
        rig.battle.phase = BattlePhase::Counter;
        rig.battle.action = {};
        rig.battle.selected = rig.indexOf("hero1");
        rig.battle.hasSelected = 1;
        // The barrel has the highest last number, 100, but is neutral, and the entry at column -1
        // lies off the map. Of the two tiles on m1, 60 beats 40.
        rig.battle.aimTiles.assign({barrel, m1, m1Better, {-1, 0, 0, 100}});
        // Called directly instead of through a tick, so the action and phase are seen just as it
        // leaves them.
        ASSERT_TRUE(battle::counterStrike(rig.battle, rig.world, parts).ok());
        if (recharge == 0) {
            EXPECT_EQ(rig.battle.action.kind, BattleActionKind::Attack);
            EXPECT_EQ(rig.battle.action.aim, m1Better) << "the neutral barrel is passed over";
            EXPECT_EQ(rig.battle.phase, BattlePhase::Counter);
        } else {
            EXPECT_EQ(rig.battle.action.kind, BattleActionKind::None) << "still recharging";
            EXPECT_EQ(rig.battle.phase, BattlePhase::Enemy);
        }
    }
}

} // namespace
} // namespace qm
