// The turn-start sweep: state damage with its pauses, who takes part, the
// end of a defence, time bombs counting down and going off, landed balls
// blasting after their turns.
#include "battle/rules/battle_rig.h"

#include "battle/rules/turn_cycle.h"
#include "battle/rules/turn_sweep.h"
#include "battle/rules/weapon_stance.h"
#include "combat/blast/ball_strikes.h"
#include "core/objects/host.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <optional>

namespace qm {
namespace {

using testing::BattleRig;

class RecordedBlasts final : public Blasts {
public:
    int shown = 0;
    void spawnExplosion(World&, float, float, float) override { ++shown; }
};

// Notes every strike of the sweep: the weapon, the tile, the attacker and
// whether it was a device's.
class StrikingParts final : public battle::StandInParts {
public:
    std::vector<std::string> strikes;
    std::vector<int32_t> rolled;  // the damage of each strike's carried roll, -1 without one
    Status attack(BattleState& battle, World&, uint16_t attacker, Object* weapon, const StrikeTarget& target,
                  StrikeRoll* roll, bool) override
    {
        rolled.push_back(roll ? roll->damage : -1);
        if (roll) roll->damage += 1;
        strikes.push_back(std::string(weapon ? weapon->name : "-") + " at " + std::to_string(target.tile[0]) + "," +
                          std::to_string(target.tile[1]) + " by " + std::to_string(attacker) +
                          (battle.deviceStrike ? " device" : ""));
        return success();
    }
};

class TurnSweep : public ::testing::Test {
protected:
    BattleRig rig{{
                      "..........",
                      ".A.B.C....",
                      "..........",
                      ".K.N...MM.",
                      ".......MM.",
                  },
                  {{'A', "hero1", BattleSide::Hero},
                   {'B', "hero2", BattleSide::Hero},
                   {'C', "hero3", BattleSide::Hero},
                   {'K', "barrel", BattleSide::Neutral},
                   {'N', "crate", BattleSide::Neutral},
                   {'M', "m1", BattleSide::Enemy}}};
    StrikingParts parts;
    RecordedBlasts blasts;

    void SetUp() override
    {
        rig.world.tickServices.blasts = &blasts;
        rig.fighter("barrel").explodable = 1;
        for (BattleFighter& fighter : rig.battle.fighters) rig.scene.setVar(*fighter.object, "hp", Value::ofInt(100));
    }

    int hp(std::string_view name) { return varInt<"hp">(*rig.fighter(name).object); }

    // Runs the sweep to its end; the ticks it took.
    int sweepToEnd(int limit = 2000)
    {
        int ticks = 0;
        while (rig.battle.sweep.running && ticks < limit) {
            EXPECT_TRUE(battle::sweepStep(rig.battle, rig.world, parts).ok());
            rig.walkActors();
            ++ticks;
        }
        EXPECT_FALSE(rig.battle.sweep.running) << "not over in " << limit << " ticks";
        return ticks;
    }

    // The log's lines of the sweep's own state damage.
    std::string sweepLines() const
    {
        std::string lines;
        size_t start = 0;
        while (start < rig.log.size()) {
            const size_t end = rig.log.find('\n', start);
            const std::string line = rig.log.substr(start, end - start + 1);
            if (line.find("burning/poisoned") != std::string::npos) lines += line;
            start = end == std::string::npos ? rig.log.size() : end + 1;
        }
        return lines;
    }

    void heroesSweep()
    {
        rig.battle.sweep = {.side = 0, .nextFighter = 0, .pause = 0, .delay = 0, .queuesPending = 0, .running = 1};
    }

    // The heroes' turn ends and the enemies' sweep runs to its end.
    void enemiesSweep()
    {
        rig.battle.phase = BattlePhase::Player;
        rig.battle.action = {};
        ASSERT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
        sweepToEnd();
    }
};

TEST_F(TurnSweep, BurningDeals15Then10Then5WithA60TickPauseAfterEachFighter)
{
    rig.fighter("hero1").burnTurns = 3;
    rig.fighter("hero2").burnTurns = 3;
    rig.fighter("barrel").burnTurns = 3;
    rig.fighter("crate").burnTurns = 3;
    rig.fighter("m1").burnTurns = 3;
    const int32_t expected[] = {15, 10, 5, 0};
    bool first = true;
    for (const int32_t amount : expected) {
        const int before = hp("hero1");
        heroesSweep();
        std::vector<int> hitTicks;  // the ticks on which a hero lost health or the barrel blew up
        int tick = 0;
        while (rig.battle.sweep.running && tick < 1000) {
            const int total = hp("hero1") + hp("hero2");
            const uint8_t barrelGone = rig.fighter("barrel").removed;
            ASSERT_TRUE(battle::sweepStep(rig.battle, rig.world, parts).ok());
            if (hp("hero1") + hp("hero2") != total || rig.fighter("barrel").removed != barrelGone)
                hitTicks.push_back(tick);
            ++tick;
        }
        EXPECT_EQ(before - hp("hero1"), amount);
        EXPECT_EQ(hp("crate"), 100) << "a neutral that does not explode sits the sweep out";
        EXPECT_EQ(hp("m1"), 100) << "the other side";
        if (amount == 0) {
            EXPECT_TRUE(hitTicks.empty());
        } else if (first) {
            EXPECT_EQ(hitTicks, (std::vector<int>{0, 61, 122})) << "hero1, hero2, the barrel: 60 ticks between";
            EXPECT_EQ(tick, 184) << "the last pause, then the end";
        } else {
            EXPECT_EQ(hitTicks, (std::vector<int>{0, 61})) << "the barrel blew up at the first fire";
            EXPECT_EQ(tick, 123);
        }
        first = false;
        battle::countDownStates(rig.battle, rig.world, 0);
    }
    EXPECT_NE(rig.log.find("  barrel explodes"), std::string::npos) << "a barrel that takes damage explodes";
    EXPECT_EQ(sweepLines().substr(0, 40), "turn 0: hero1 burning/poisoned: 15\nturn ");
    EXPECT_EQ(rig.battle.phase, BattlePhase::Player) << "the heroes' turn starts after their sweep";
}

TEST_F(TurnSweep, AFighterKilledByFireTakesNoGasAndADefenceEndsFirst)
{
    BattleFighter& hero3 = rig.fighter("hero3");
    rig.scene.setVar(*hero3.object, "hp", Value::ofInt(10));
    hero3.burnTurns = 3;
    hero3.gasTurns = 3;
    BattleFighter& hero1 = rig.fighter("hero1");
    hero1.gasTurns = 2;
    hero1.bitten = 1;
    hero1.defending = 1;
    hero1.object->host->actor.animationSet = 5;
    heroesSweep();
    sweepToEnd();
    EXPECT_EQ(sweepLines(), "turn 0: hero1 burning/poisoned: 10\n"
                            "turn 0: hero1 burning/poisoned: 20\n"
                            "turn 0: hero3 burning/poisoned: 15\n");
    EXPECT_EQ(hp("hero1"), 70);
    EXPECT_EQ(hero3.removed, 1);
    EXPECT_EQ(hp("hero3"), -5) << "no gas after the fire killed it";
    EXPECT_EQ(hero1.defending, 0);
    EXPECT_EQ(hero1.object->host->actor.animationSet, battle::kBattleStance);
    EXPECT_NE(std::find(rig.scene.recorder.lines.begin(), rig.scene.recorder.lines.end(), "hero1 picks an idle"),
              rig.scene.recorder.lines.end());
}

TEST_F(TurnSweep, ATimeBombWithCounter2GoesOffAtTheSecondEnemiesSweep)
{
    rig.scene.harness.classFiles["wp_timebomb_explode.s"] = rig.scene.harness.makeClass("wp_timebomb_explode.s");
    Object* bomb = rig.scene.actor("TimeBomb1");
    bomb->host->timed.turnCounter = 2;
    bomb->host->timed.countdown = 2;
    BattleFighter bombFighter;
    bombFighter.object = bomb;
    bombFighter.side = BattleSide::Neutral;
    bombFighter.tile = {4, 2};
    const auto bombIndex = static_cast<uint16_t>(rig.battle.fighters.size());
    rig.battle.fighters.push_back(bombFighter);
    battle::fillFootprint(rig.battle, {4, 2}, 1, bombIndex);
    rig.battle.timedObjects.push_back(
        {.object = bomb, .tile = {4, 2}, .orderKey = 1, .fighter = bombIndex, .hasFighter = 1});

    enemiesSweep();
    EXPECT_TRUE(parts.strikes.empty());
    EXPECT_EQ(bomb->host->timed.turnCounter, 1);
    EXPECT_EQ(bomb->host->timed.countdown, 1) << "the timer shown over it follows";
    EXPECT_EQ(bomb->host->timed.ticked, 1);
    EXPECT_EQ(rig.battle.timedObjects.size(), 1u);

    enemiesSweep();
    EXPECT_EQ(parts.rolled, std::vector<int32_t>{-1}) << "a bomb rolls its own";
    EXPECT_EQ(parts.strikes, std::vector<std::string>{"TimeBombExplode1 at 4,2 by " + std::to_string(bombIndex) +
                                                      " device"});
    EXPECT_EQ(rig.battle.deviceStrike, 0);
    EXPECT_TRUE(rig.battle.timedObjects.empty());
    EXPECT_EQ(rig.battle.fighters[bombIndex].removed, 1);
    EXPECT_EQ(rig.battle.occupancy[2 * 10 + 4], kNoFighter);
    EXPECT_EQ(bomb->host->deleted & 1, 1);
    EXPECT_EQ(bomb->enabled, 0);
    Object* explosion = rig.world.runtime.findObject("TimeBombExplode1");
    EXPECT_TRUE(explosion == nullptr || explosion->enabled == 0) << "the explosion object is gone again";
    EXPECT_EQ(blasts.shown, 1);
    EXPECT_NE(rig.log.find("  TimeBomb1: blast\n"), std::string::npos);
}

TEST_F(TurnSweep, TimedObjectsThatFinishedLeaveAndOneWithoutAFighterFailsTheTick)
{
    Object* finished = rig.scene.actor("done");
    finished->host->timed.finished = 1;
    finished->host->timed.turnCounter = 1;
    Object* orphan = rig.scene.actor("orphan");
    orphan->host->timed.turnCounter = 1;
    rig.battle.timedObjects.push_back({.object = finished, .orderKey = 2});
    rig.battle.timedObjects.push_back({.object = orphan, .orderKey = 1});
    rig.battle.sweep = {.side = 1, .queuesPending = 1, .running = 1};
    EXPECT_EQ(battle::sweepStep(rig.battle, rig.world, parts).error(), Error::BombWithoutFighter);
    EXPECT_EQ(finished->host->timed.turnCounter, 1) << "dropped, never counted";
    EXPECT_TRUE(rig.battle.timedObjects.empty());
}

TEST_F(TurnSweep, ALandedBallBlastsAfter3TurnsOr2WithItsOwnWaitOfMinus5)
{
    for (const bool ownWait : {false, true}) {
        BattleRig fresh{{".A.M"}, {{'A', "hero1", BattleSide::Hero}, {'M', "m1", BattleSide::Enemy}}};
        Object* orb = fresh.scene.harness.make("orb", HostKind::Weapon);
        fresh.scene.setVar(*orb, "classic_id", Value::ofInt(77));
        rows::SettingRow wait;
        wait.name = "attack_ball_exp";
        wait.weapon = {"", 77};
        wait.intValue = -5;
        std::vector<rows::SettingRow> settings;
        if (ownWait) settings.push_back(wait);
        rows::RowTables tables;
        tables.set<rows::SettingRow>(settings);
        ASSERT_TRUE(fresh.scene.harness.rules.publishLookup(tables).ok());
        ASSERT_TRUE(battle::queueBallStrike(fresh.battle, fresh.world,
                                            {.weapon = orb, .effectId = 1, .aim = {3, 0, 0, 100}, .carried = {.damage = 4}, .attacker = 0})
                        .ok());
        StrikingParts striking;
        int sweeps = 0;
        while (striking.strikes.empty() && sweeps < 5) {
            fresh.battle.phase = BattlePhase::Player;
            fresh.battle.action = {};
            ASSERT_TRUE(battle::endHeroTurn(fresh.battle, fresh.world).ok());
            for (int tick = 0; tick < 1000 && fresh.battle.sweep.running; ++tick)
                ASSERT_TRUE(battle::sweepStep(fresh.battle, fresh.world, striking).ok());
            ++sweeps;
        }
        EXPECT_EQ(sweeps, ownWait ? 1 : 2) << "enemies' sweeps until it blasts";
        EXPECT_EQ(striking.strikes, std::vector<std::string>{"orb at 3,0 by 0"});
        EXPECT_EQ(striking.rolled, std::vector<int32_t>{4}) << "the landing's roll strikes";
        EXPECT_TRUE(fresh.battle.queuedStrikes.empty());
        EXPECT_NE(fresh.log.find("turn 0: ball of hero1 blasts at 3,0\n"), std::string::npos) << fresh.log;
    }
}

TEST_F(TurnSweep, TwoBallsOfEqualKeysBlastInListOrder90TicksApartTheSecondWithTheReturnedRoll)
{
    Object* orb = rig.scene.harness.make("orb", HostKind::Weapon);
    for (const int32_t column : {6, 8}) {
        QueuedStrike ball;
        ball.weapon = orb;
        ball.aim = {column, 0, 0, 100};
        ball.turns = 2;
        ball.orderKey = 3;
        ball.carried.damage = 7;
        rig.battle.queuedStrikes.push_back(ball);
    }
    rig.battle.phase = BattlePhase::Player;
    ASSERT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
    std::vector<int> strikeTicks;
    for (int tick = 0; tick < 1000 && rig.battle.sweep.running; ++tick) {
        const size_t before = parts.strikes.size();
        ASSERT_TRUE(battle::sweepStep(rig.battle, rig.world, parts).ok());
        if (parts.strikes.size() != before) strikeTicks.push_back(tick);
    }
    EXPECT_EQ(parts.strikes, (std::vector<std::string>{"orb at 6,0 by 0", "orb at 8,0 by 0"}));
    ASSERT_EQ(strikeTicks.size(), 2u);
    EXPECT_EQ(strikeTicks[1] - strikeTicks[0], 91) << "the 90-tick delay, then the next";
    EXPECT_EQ(parts.rolled, (std::vector<int32_t>{7, 8})) << "the second takes the roll the first attack returned";
}

} // namespace
} // namespace qm
