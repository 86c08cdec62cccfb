// Turning fighters, the weapon pairs of a double strike, and the weapons'
// recharge counters across the turns.
#include "battle/rules/turn_cycle.h"
#include "battle/rules/turn_steps.h"
#include "battle_rig.h"
#include "core/battle/battle_queries.h"
#include "core/battle/classic_marks.h"
#include "script/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qm {
namespace {

using testing::BattleRig;

constexpr int32_t kZoneClass = 7;
constexpr rows::ZoneOffset kCentre[] = {{0, 0}};

// A grid with a hero and an enemy, and weapons whose class has an attack zone.
class TurnSteps : public ::testing::Test {
protected:
    // The hero covers four tiles and the enemy one, so the middle of a footprint and its tile can
    // be told apart.
    BattleRig rig{{"AA..", "AA.E"}, {{'A', "hero", BattleSide::Hero}, {'E', "enemy", BattleSide::Enemy}}};
    // A member, so the rows given to the rule lookup outlive SetUp.
    std::vector<rows::PatternRow> patterns;

    void SetUp() override
    {
        rows::PatternRow zone;
        zone.classicId = kZoneClass;
        // The zone is a single tile, the centre itself. The weapons made below carry this class,
        // so they all have an attack zone.
        zone.effects[0] = kCentre;
        patterns.push_back(zone);
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        ASSERT_TRUE(rig.world.rules.publishLookup(tables).ok());
    }

    // The weapon belongs to a fighter by name: `owner` has to equal the name of the fighter's
    // object. The classic id is what the pairs refer to.
    Object* weapon(std::string_view name, std::string_view owner, int32_t classicId)
    {
        Object* object = rig.scene.harness.make(name, HostKind::Weapon);
        rig.scene.setVar(*object, "owner", Value::ofString(owner));
        rig.scene.setVar(*object, "class", Value::ofInt(kZoneClass));
        rig.scene.setVar(*object, "classic_id", Value::ofInt(classicId));
        return object;
    }

    // Gives the fighter the Pairs mark with this "pairs" value.
    void givePairs(BattleFighter& fighter, Value pairs)
    {
        // The component is made from the class of the mark and lives in the world arena, so
        // nothing has to be freed here. It goes onto the fighter's current object, so a test that
        // swaps the object must do so first.
        std::pmr::memory_resource& arena = rig.world.runtime.worldArena();
        Class* const cls = *core::markClass(rig.world, core::ClassicMark::Pairs);
        Object* const component = *Object::make(arena, cls->name, cls);
        ASSERT_TRUE(fighter.object->attach(arena, *component).ok());
        ASSERT_TRUE(component->putVar(arena, "pairs", VarSlot{pairs, TypeKind::Other}).ok());
    }

    Value list(std::vector<Value> items)
    {
        // The cells are placed in the world arena, since `items` ends with this call. An empty
        // vector gives a list of length 0, which the case without pairs uses.
        auto* cells = static_cast<Value*>(rig.world.runtime.worldArena().allocate(sizeof(Value) * items.size()));
        std::copy(items.begin(), items.end(), cells);
        return Value::ofList(cells, items.size());
    }
    Value pair(int32_t a, int32_t b) { return list({Value::ofInt(a), Value::ofInt(b)}); }

    ActorState& actor(std::string_view name) { return rig.fighter(name).object->host->actor; }
};

TEST_F(TurnSteps, TurningWritesSmallTurnsAndStepsThroughWideOnes)
{
    struct Case {
        const char* name;
        Value angle;  // the "angle" the actor starts with
        float to;
        bool turningAlready;
        bool hasStepping;
        bool turns;   // a turn toward `to` runs afterwards
        bool steps;   // "stepping" plays
        Value written;  // "angle" afterwards
    };
    // The cases cover three sizes of turn. A difference of 0.00005 is written into "angle" at once
    // and ends a running turn, 0.05 just sets a target, and 1.0 also plays the stepping. From 3.1
    // to -3.1 the short way is about 0.083, hence a small turn. An int angle stays an int, so
    // 3.00005 is stored as 3.
    const Case cases[] = {
        {"a small turn sets the target only", Value::ofFloat(0.0f), 0.05f, false, true, true, false,
         Value::ofFloat(0.0f)},
        {"a wide turn steps", Value::ofFloat(0.0f), 1.0f, false, true, true, true, Value::ofFloat(0.0f)},
        {"no stepping animation", Value::ofFloat(0.0f), 1.0f, false, false, true, false, Value::ofFloat(0.0f)},
        {"a running turn goes on without stepping", Value::ofFloat(0.0f), 1.0f, true, true, true, false,
         Value::ofFloat(0.0f)},
        {"across the half turn the short way", Value::ofFloat(3.1f), -3.1f, false, true, true, false,
         Value::ofFloat(3.1f)},
        {"a tiny turn is written as an int", Value::ofInt(3), 3.00005f, true, true, false, false, Value::ofInt(3)},
        {"a tiny turn keeps a float", Value::ofFloat(1.0f), 1.00005f, true, true, false, false,
         Value::ofFloat(1.00005f)},
    };
    for (const Case& c : cases) {
        // A new actor per case, so that no angle, turn or animation carries over.
        Object* object = rig.scene.actor(std::string("turner ") + c.name);
        rig.scene.setVar(*object, "angle", c.angle);
        ActorState& state = object->host->actor;
        if (c.hasStepping)
            ASSERT_TRUE(state.look.anims.push(rig.world.runtime.worldArena(), AnimEntry{"Stepping", "stepping", 0}).ok());
        state.turning = c.turningAlready ? 1 : 0;
        battle::turnTo(state, *object, c.to, false);
        EXPECT_EQ(state.turning, c.turns ? 1 : 0) << c.name;
        if (c.turns) EXPECT_EQ(state.turnTarget, c.to) << c.name;
        EXPECT_EQ(state.animationName == "stepping", c.steps) << c.name;
        // The stepping animation loops and would not end by itself, so idleAfterTurn is expected
        // exactly where it plays.
        EXPECT_EQ(state.idleAfterTurn, c.steps ? 1 : 0) << c.name;
        if (c.steps) EXPECT_EQ(state.animationLooping, 1) << c.name;
        const Value& written = getVar<"angle">(*object)->value;
        // The tag is compared separately, because as floats an int 3 and a float 3.0 would look
        // the same.
        EXPECT_EQ(written.tag, c.written.tag) << c.name;
        EXPECT_EQ(written.toFloat(), c.written.toFloat()) << c.name;
    }
}

TEST_F(TurnSteps, AFighterFacesATileFromTheMiddleOfItsFootprint)
{
    battle::faceTile(rig.world, rig.fighter("hero"), {3, 1});
    EXPECT_EQ(actor("hero").turning, 1);
    // The hero's footprint spans columns and rows 0 to 1, so its middle is (0.5, 0.5). To tile (3,
    // 1) that is 2.5 across and 0.5 down; measured from its corner tile the angle would be
    // another.
    EXPECT_FLOAT_EQ(actor("hero").turnTarget, std::atan2(0.5f, 2.5f));

    rig.world.geometry.grid.reset();
    // The enemy is used here because the hero is already turning, which would hide whether this
    // call started a turn.
    battle::faceTile(rig.world, rig.fighter("enemy"), {0, 0});
    EXPECT_EQ(actor("enemy").turning, 0) << "no placed grid: no turn";
}

TEST_F(TurnSteps, TheWeaponPairsOfADoubleStrike)
{
    struct Case {
        const char* name;
        std::vector<int32_t> weapons;  // classic ids of the enemy's weapons, in world order
        std::vector<std::vector<int32_t>> pairs;  // an item of one id is not a pair
        uint8_t used;
        int first;  // index into `weapons`, -1 for no pair
        int second;
    };
    // `used` picks the pair: 1 gives the second, and 2 of 2 gives none. With ids 1, 2, 1, 2 the
    // later weapons win, indices 2 and 3. A missing weapon spoils even a complete earlier pair,
    // but the item {3} ends the list, so the absent weapons of {3, 4} after it do no harm.
    const Case cases[] = {
        {"the first pair", {1, 2, 3, 4}, {{1, 2}, {3, 4}}, 0, 0, 1},
        {"the second pair", {1, 2, 3, 4}, {{1, 2}, {3, 4}}, 1, 2, 3},
        {"pairs used up", {1, 2, 3, 4}, {{1, 2}, {3, 4}}, 2, -1, -1},
        {"a missing weapon spoils every pair", {1, 2, 3}, {{1, 2}, {3, 4}}, 0, -1, -1},
        {"the last weapon of an id", {1, 2, 1, 2}, {{1, 2}}, 0, 2, 3},
        {"the list ends at an item that is no pair", {1, 2}, {{1, 2}, {3}, {3, 4}}, 0, 0, 1},
        {"no pairs", {1, 2}, {}, 0, -1, -1},
    };
    BattleFighter& enemy = rig.fighter("enemy");
    for (const Case& c : cases) {
        // A fresh object and weapons per case, each case's own by owner.
        enemy.object = rig.scene.actor(c.name);
        enemy.pairCount = c.used;
        std::vector<Object*> made;
        for (size_t index = 0; index < c.weapons.size(); ++index)
            made.push_back(weapon(std::string(c.name) + " w" + std::to_string(index), c.name, c.weapons[index]));
        std::vector<Value> items;
        // An item of one id becomes a plain int instead of a list, which is what ends the reading
        // of the pairs.
        for (const std::vector<int32_t>& ids : c.pairs)
            items.push_back(ids.size() == 2 ? pair(ids[0], ids[1]) : Value::ofInt(ids[0]));
        givePairs(enemy, list(items));
        const battle::WeaponPair found = battle::weaponPair(rig.world, enemy);
        EXPECT_EQ(found.found, c.first >= 0) << c.name;
        EXPECT_EQ(found.first, c.first >= 0 ? made[size_t(c.first)] : nullptr) << c.name;
        EXPECT_EQ(found.second, c.second >= 0 ? made[size_t(c.second)] : nullptr) << c.name;
    }
    // The enemy still has the object of the last case, which owns a weapon with id 1. The spare
    // supplies id 9, so both ids exist and its recharge is what keeps the pair from being found.
    Object* spare = weapon("spare", enemy.object->name, 9);
    spare->host->rechargeTurns = 1;
    givePairs(enemy, list({pair(1, 9)}));
    EXPECT_FALSE(battle::weaponPair(rig.world, enemy).found) << "a recharging weapon is not at hand";
}

TEST_F(TurnSteps, RechargingWeaponsCountDownAtTheHeroesTurnEndAndAreLogged)
{
    // The name ends in a control byte, to check that the log writes it as the visible text \x01.
    Object* gun = weapon("gun\x01", "hero", 1);
    Object* bow = weapon("bow", "hero", 2);
    Object* rock = weapon("rock", "hero", 3);
    gun->host->rechargeTurns = 2;
    bow->host->rechargeTurns = 1;
    EXPECT_EQ(core::weapons(rig.world, rig.fighter("hero")).count, 1u) << "only the charged rock";

    rig.battle.phase = BattlePhase::Player;
    ASSERT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
    // The end of the heroes' turn takes one off each running counter, 2 to 1 and 1 to 0, while the
    // rock's 0 stays 0 and does not go negative.
    EXPECT_EQ(gun->host->rechargeTurns, 1);
    EXPECT_EQ(bow->host->rechargeTurns, 0);
    EXPECT_EQ(rock->host->rechargeTurns, 0);

    // Cleared so that the comparison sees just what the end of the enemies' turn writes.
    rig.log.clear();
    battle::StandInParts parts;
    ASSERT_TRUE(battle::endEnemyTurn(rig.battle, rig.world, parts).ok());
    // The gun is still at 1, so the enemies' turn end reports the counters without lowering them.
    // The bow has reached 0 and is no longer listed.
    EXPECT_EQ(rig.log, "turn 1: gun\\x01 recharging 1\n");
    const core::FighterWeapons usable = core::weapons(rig.world, rig.fighter("hero"));
    ASSERT_EQ(usable.count, 2u);
    // The bow is usable again and comes before the rock, in the order they were made; the gun is
    // still left out.
    EXPECT_EQ(usable.items[0], bow);
    EXPECT_EQ(usable.items[1], rock);
}

} // namespace
} // namespace qm
