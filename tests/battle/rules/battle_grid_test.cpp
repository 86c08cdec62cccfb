/*
 * Checks the rules of a battle on its grid: footprints, facing, walking, turns, outcome and
 * teardown. Most tests draw a small map in text, where a letter stands for a fighter and a
 * repeated letter for its footprint, and let BattleRig build the battle from it. They then change
 * fighters or the phase directly, call a rule function with the rig's battle and world, and read
 * back the shared battle state. The last test goes another way: it creates a whole World and
 * watches what its teardown leaves.
 */
#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/walk_start.h"
#include "battle_rig.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qm {
namespace {

using testing::BattleRig;

TEST(BattleGrid, FootprintsStayOnTheGrid)
{
    struct Row {
        battle::Tile tile;
        uint32_t footprint;
        size_t marked;
    };
    // The tile is the corner with the lowest column and row, and parts off the 6 by 5 grid are
    // dropped. From {4, 3} a footprint of 3 covers columns 4 to 6 and rows 3 to 5, of which
    // columns 4 and 5 and rows 3 and 4 exist: 4 tiles. From {-1, -1} a footprint of 2 reaches only
    // {0, 0}.
    const Row rows[] = {{{0, 0}, 1, 1}, {{0, 0}, 2, 4}, {{4, 3}, 3, 4}, {{-1, -1}, 2, 1}, {{2, 2}, 0, 0},
                        {{6, 5}, 3, 0}};
    for (const Row& row : rows) {
        BattleState battle(*std::pmr::get_default_resource());
        battle.columns = 6;
        battle.rows = 5;
        // One cell for each tile, 6 x 5 = 30, all free, so each 7 counted afterwards was written
        // by the fill.
        battle.occupancy.assign(30, kNoFighter);
        battle::fillFootprint(battle, row.tile, row.footprint, 7);
        EXPECT_EQ(size_t(std::count(battle.occupancy.begin(), battle.occupancy.end(), 7)), row.marked)
            << row.tile[0] << "," << row.tile[1] << " n " << row.footprint;
    }
    // The side of the largest square that fits into the given number of tiles, tested on both
    // sides of each step: 8 tiles still give 2, and 9 give 3.
    EXPECT_EQ(battle::footprintOf(3), 1u);
    EXPECT_EQ(battle::footprintOf(4), 2u);
    EXPECT_EQ(battle::footprintOf(8), 2u);
    EXPECT_EQ(battle::footprintOf(9), 3u);
}

TEST(BattleGrid, FacesTheNearestFoeOnQuarterTurns)
{
    struct Row {
        std::string_view label;
        std::initializer_list<std::string_view> map;
        float angle;  // of hero "A", in quarter turns; NaN: unchanged
    };
    // NaN marks "must not turn". It is unequal even to itself, so the marker has to be tested with
    // isnan further down.
    const float kUnchanged = std::numeric_limits<float>::quiet_NaN();
    // Angles grow from right (0) to down (1), as rows count downwards. The up-left foe lies at 2.5
    // quarter turns and snaps down to 2. In the map with two foes, F is one tile below and E over
    // three tiles away; turning to E would give 2 instead of 1.
    const Row rows[] = {
        {"straight right", {"A..E", "...."}, 0.0f},
        {"straight down", {"A...", "....", "E..."}, 1.0f},
        {"a diagonal snaps to the lower quarter", {"A...", ".E.."}, 0.0f},
        {"up-left diagonal", {"....", ".E..", "..A."}, 2.0f},
        {"the nearer of two", {"E....", ".....", "...A.", "...F."}, 1.0f},
        {"only the neutral", {"A..N"}, kUnchanged},
    };
    for (const Row& row : rows) {
        BattleRig rig(row.map, {{'A', "hero", BattleSide::Hero},
                                {'E', "enemy", BattleSide::Enemy},
                                {'F', "enemy2", BattleSide::Enemy},
                                {'N', "barrel", BattleSide::Neutral}});
        // -7 is no whole number of quarter turns, so it can't be mistaken for a result of the
        // turning.
        rig.scene.setVar(*rig.fighter("hero").object, "angle", Value::ofFloat(-7.0f));
        battle::faceNearestFoe(rig.battle, rig.world, rig.indexOf("hero"), false);
        const float angle = getVar<"angle">(*rig.fighter("hero").object)->value.toFloat();
        const float expected = std::isnan(row.angle) ? -7.0f : row.angle * std::numbers::pi_v<float> / 2.0f;
        EXPECT_FLOAT_EQ(angle, expected) << row.label;
    }
}

TEST(BattleGrid, AFighterMarkedSpentKeepsNoWalk)
{
    // The 4 is the hero's walk, the amount that must count as spent once both locks are set.
    BattleRig rig({"A..", "..."}, {{'A', "hero", BattleSide::Hero, 4}});
    BattleFighter& hero = rig.fighter("hero");
    rig.scene.setVar(*hero.object, "attack_locked", Value::ofInt(1));
    rig.scene.setVar(*hero.object, "move_locked", Value::ofInt(1));
    // With both locks on, the reset marks the fighter as having acted and its whole walk of 4 as
    // spent, instead of clearing both.
    battle::resetForTurn(rig.battle, rig.world);
    EXPECT_EQ(hero.acted, 1);
    EXPECT_EQ(hero.walkSpent, 4.0f);
    EXPECT_EQ(battle::walkLeft(rig.world, hero), 0.0f);
    // With a bonus of 2 on top of the walk, 4 + 2 - 4 leaves 2. That is why the spent amount has
    // to cover the fighter's full walk, bonus included.
    EXPECT_EQ(hero.walkLeft(4, 2), 2.0f) << "a bonus not counted as spent would be walked";
    // Only the move lock is lifted. The attack lock stays on and is not enough by itself to mark
    // the fighter as done.
    rig.scene.setVar(*hero.object, "move_locked", Value::ofInt(0));
    battle::resetForTurn(rig.battle, rig.world);
    EXPECT_EQ(hero.acted, 0);
    EXPECT_EQ(hero.walkSpent, 0.0f);
}

TEST(BattleWalk, TheDestinationIsHeldFromTheStart)
{
    BattleRig rig({"AA..", "AA..", "...."}, {{'A', "ogre", BattleSide::Enemy}});
    const uint16_t ogre = rig.indexOf("ogre");
    // A path starts with the tile the fighter stands on, so a path of one tile goes nowhere. That
    // is a success, not an error, and no action is started.
    ASSERT_TRUE(battle::startWalk(rig.battle, rig.world, ogre, std::vector<battle::Tile>{{0, 0}}).ok());
    EXPECT_EQ(rig.battle.action.kind, BattleActionKind::None) << "one tile: no walk";
    ASSERT_TRUE(battle::startWalk(rig.battle, rig.world, ogre, std::vector<battle::Tile>{{0, 0}, {1, 0}}).ok());
    // The ogre covers 2 by 2 tiles. Right after the start its mark has already moved to columns 1
    // and 2 and column 0 is free, although the walk itself is still running.
    EXPECT_EQ(rig.occupancy(), ".AA.\n.AA.\n....\n");
    EXPECT_EQ(rig.battle.action.kind, BattleActionKind::Walk);
    EXPECT_FALSE(battle::atRest(rig.fighter("ogre")));
}

TEST(BattleTurn, EndingTheHeroesTurnWaitsForTheRunningAction)
{
    BattleRig rig({"A.E"}, {{'A', "hero", BattleSide::Hero}, {'E', "enemy", BattleSide::Enemy}});
    rig.battle.phase = BattlePhase::Player;
    // While an attack runs, the call succeeds but the phase stays with the player and the enemies'
    // sweep does not begin.
    rig.battle.action.kind = BattleActionKind::Attack;
    ASSERT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Player);
    EXPECT_FALSE(rig.battle.sweep.running);
    // Clears the action so that the second request is held back by the Appear phase alone.
    rig.battle.action = {};
    rig.battle.phase = BattlePhase::Appear;
    ASSERT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
    EXPECT_EQ(rig.battle.endTurnAtStart, 1) << "carried out once the heroes' turn starts";
    // Starting the heroes' turn uses up the stored request: the flag returns to 0 and the battle
    // goes straight on to the enemies, with a delay of 80 before their sweep.
    ASSERT_TRUE(battle::startHeroTurn(rig.battle, rig.world).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Enemy);
    EXPECT_EQ(rig.battle.endTurnAtStart, 0);
    EXPECT_TRUE(rig.battle.sweep.running);
    EXPECT_EQ(rig.battle.sweep.delay, 80);
}

TEST(BattleOutcome, TheEngineRuleCountsHeroesAndEnemiesOnly)
{
    struct Row {
        std::string_view label;
        // Runs on the finished rig just before the check, to bring about the situation named in
        // the label.
        std::function<void(BattleRig&)> arrange;
        BattlePhase phase;
    };
    // A win needs the enemy gone, and the barrel doesn't count. One fallen hero is enough to lose,
    // even with the other still standing. If both sides are gone the result is a loss, as that
    // test comes first.
    const Row rows[] = {
        {"both sides stand", [](BattleRig&) {}, BattlePhase::Player},
        {"a neutral barrel left standing", [](BattleRig& r) { r.fighter("enemy").removed = 1; }, BattlePhase::Won},
        {"a dead hero loses", [](BattleRig& r) { r.fighter("hero2").removed = 1; }, BattlePhase::Lost},
        {"lost is tested first",
         [](BattleRig& r) {
             r.fighter("enemy").removed = 1;
             r.fighter("hero1").removed = 1;
             r.fighter("hero2").removed = 1;
         },
         BattlePhase::Lost},
        {"a declared win",
         [](BattleRig& r) {
             // The enemy still stands here, so the win can only come from the declaration.
             r.battle.declaredOutcome.declared = 1;
             r.battle.declaredOutcome.won = 1;
         },
         BattlePhase::Won},
        {"outside the party counts as no party hero",
         [](BattleRig& r) {
             // Neither hero is removed; the variable alone takes them out of the count, and with
             // no party hero left the battle is lost.
             r.scene.setVar(*r.fighter("hero1").object, "outside_party", Value::ofInt(1));
             r.scene.setVar(*r.fighter("hero2").object, "outside_party", Value::ofInt(1));
         },
         BattlePhase::Lost},
    };
    for (const Row& row : rows) {
        BattleRig rig({"AB.E.N"}, {{'A', "hero1", BattleSide::Hero},
                                   {'B', "hero2", BattleSide::Hero},
                                   {'E', "enemy", BattleSide::Enemy},
                                   {'N', "barrel", BattleSide::Neutral}});
        // Starting from Player lets an unchanged phase stand for "not decided yet".
        rig.battle.phase = BattlePhase::Player;
        row.arrange(rig);
        const Result<bool> ended = battle::checkOutcome(rig.battle, rig.world);
        ASSERT_TRUE(ended.ok()) << row.label;
        // The returned flag and the phase must agree: true exactly when the phase has moved on to
        // Won or Lost.
        EXPECT_EQ(*ended, row.phase != BattlePhase::Player) << row.label;
        EXPECT_EQ(rig.battle.phase, row.phase) << row.label;
    }
}

TEST(BattleTurn, StatesCountDownForTheirSideOnly)
{
    BattleRig rig({"A.EC"}, {{'A', "hero", BattleSide::Hero},
                             {'E', "enemy", BattleSide::Enemy},
                             {'C', "farmer", BattleSide::Civilian}});
    // All three fighters get the same counters, so any difference afterwards comes from their
    // side. Sleep at 1 runs out in one step, burn at 2 does not, and soak at 0 must stay there
    // rather than go below.
    for (BattleFighter& fighter : rig.battle.fighters) {
        fighter.sleepTurns = 1;
        fighter.burnTurns = 2;
        fighter.soakTurns = 0;
    }
    battle::countDownStates(rig.battle, rig.world, 1);
    EXPECT_EQ(rig.fighter("hero").sleepTurns, 1);
    EXPECT_EQ(rig.fighter("enemy").sleepTurns, 0);
    EXPECT_EQ(rig.fighter("farmer").burnTurns, 1) << "civilians count with the enemies";
    EXPECT_EQ(rig.fighter("enemy").soakTurns, 0);
    // Only a counter that runs out is reported: burn going from 2 to 1 and soak staying at 0 leave
    // no line, and the hero is not mentioned.
    EXPECT_EQ(rig.log, "  enemy: woke up\n  farmer: woke up\n");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(BattleGrid, DeinitLeavesNothingBehind)
{
    testing::BattleRig rig({"A.#", "..E"}, {{'A', "hero", BattleSide::Hero}, {'E', "enemy", BattleSide::Enemy}});
    // Adds an effect, a strike and a running action first, since the checks for emptiness would
    // prove nothing on lists that were never filled.
    rig.battle.textEffects.push_back(TextEffect{});
    rig.battle.delayedStrikes.push_back({});
    rig.battle.action.kind = BattleActionKind::Walk;
    battle::deinit(rig.battle);
    EXPECT_EQ(rig.battle.active, 0);
    EXPECT_TRUE(rig.battle.fighters.empty());
    EXPECT_TRUE(rig.battle.occupancy.empty());
    EXPECT_TRUE(rig.battle.walkBlocks.empty());
    EXPECT_TRUE(rig.battle.textEffects.empty());
    EXPECT_TRUE(rig.battle.delayedStrikes.empty());
    EXPECT_EQ(rig.battle.action.kind, BattleActionKind::None);
}

} // namespace
} // namespace qm

#include "battle/rules/battle_steps.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "fixtures/memory_game_data.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"

namespace qm {
namespace {

// The battle's own teardown, watched: what the battle holds once it is done.
class WatchedTeardown final : public BattleTeardown {
public:
    battle::Teardown real;
    // One line for each teardown call, so its length also tells how often the teardown ran.
    std::vector<std::string> seen;

    void deinit(World& world) override
    {
        // The real teardown has to run first, because the line below records what is left after
        // it.
        real.deinit(world);
        const BattleState& battle = world.battle;
        // Capacity is recorded rather than size: a vector that was only cleared has size 0 but
        // still holds its memory.
        seen.push_back("fighters " + std::to_string(battle.fighters.capacity()) + ", occupancy " +
                       std::to_string(battle.occupancy.capacity()) + ", AI scores " +
                       std::to_string(world.ai.floatLayers.capacity()) + ", active " + std::to_string(battle.active));
    }
};

TEST(BattleGrid, AResetWorldLetsGoOfEveryFighter)
{
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    rules::RulesState rules;
    WatchedTeardown teardown;
    level::SharedLayerParts parts;
    // The World keeps a pointer to this local object, so it must stay alive until the World is
    // destroyed at the end of the test.
    parts.battleTeardown = &teardown;
    WorldMaker maker;
    maker.rules = &rules;
    maker.builder = &builder;
    maker.layers = level::worldLayers(&parts);
    // Collects the log during creation, so that a failure can show its text next to the error
    // name.
    log::Capture capture;
    const Result<World*> made = world::create(maker, "arena", {});
    ASSERT_TRUE(made.ok()) << errorName(made.error()) << capture.text();
    World& arena = **made;
    EXPECT_EQ(arena.battleTeardown, &teardown);
    // Fills the lists directly, without a real battle, so that the reset has memory to give back.
    arena.battle.fighters.resize(3);
    arena.battle.occupancy.assign(12, kNoFighter);
    arena.battle.active = 1;
    arena.ai.floatLayers.assign(12, 1.0f);
    world::reset(arena);
    // A single line means that creating the World did not call the teardown, and that the reset
    // called it once.
    EXPECT_EQ(teardown.seen, (std::vector<std::string>{"fighters 0, occupancy 0, AI scores 0, active 0"}));
    // The World was already emptied by the reset, so destroying it must not run the battle
    // teardown a second time.
    world::destroy(&arena);
    EXPECT_EQ(teardown.seen.size(), 1u) << "an emptied World has no battle to let go of";
}

} // namespace
} // namespace qm
