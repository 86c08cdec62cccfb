// The attack that fires a weapon: ammunition, napalm fire, a decoy thrown
// at an enemy, an attack on an empty tile, the arming of the level's
// transformation and the variation of a stored roll for a second shot.
#include "core/world_harness.h"
#include "support/battle_map.h"

#include "combat/strike/attack.h"
#include "core/grid/grid_view.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "crt_rand/crt_rand.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

constexpr uint32_t kRifleClass = 1;
constexpr uint32_t kNapalmClass = 16;
constexpr uint32_t kDecoyClass = 18;
constexpr uint32_t kAsideClass = 20;  // its zone is the tile right of the aim

// Builds a world with one row of six tiles and four weapon classes; each test then adds fighters
// and a weapon and attacks. Members are initialised in the order they are declared, so harness
// must stay ahead of world, battle and the classes, and log ahead of writer, which writes into it.
class AttackRig : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    BattleState& battle = world.battle;
    std::string log;
    StringWriter writer{log};
    Class* fighterClass = harness.makeClass("fighter", {{"hp", TypeKind::Int}, {"max_hp", TypeKind::Int},
                                                        {"accuracy", TypeKind::Int}, {"footprint_tiles", TypeKind::Int},
                                                        {"x", TypeKind::Float}, {"y", TypeKind::Float},
                                                        {"angle", TypeKind::Float}});
    Class* weaponClass = harness.makeClass("gun", {{"class", TypeKind::Int}, {"max_damage", TypeKind::Int},
                                                   {"ammo", TypeKind::Int}, {"classic_id", TypeKind::Int},
                                                   {"owner", TypeKind::String}, {"place", TypeKind::Int}});
    Class* stackClass = harness.makeClass("stack", {{"classic_id", TypeKind::Int}, {"owner", TypeKind::String},
                                                    {"count", TypeKind::Float}, {"place", TypeKind::Int}});
    // The pattern rows hold spans over these three arrays, not copies, so the arrays have to live
    // as long as the rules are read. As members they do.
    std::array<rows::ZoneOffset, 1> single{{{0, 0}}};
    std::array<rows::ZoneOffset, 5> line{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}};
    std::array<rows::ZoneOffset, 1> aside{{{1, 0}}};
    std::vector<rows::PatternRow> patterns;
    std::vector<rows::WeaponClassRow> classes;

    void SetUp() override
    {
        // The second number is the weapon kind: napalm has 4 and the decoy 3, while the two plain
        // classes share 0 and differ by their zones.
        for (const auto& [number, kind] :
             {std::pair{kRifleClass, 0}, {kNapalmClass, 4}, {kDecoyClass, 3}, {kAsideClass, 0}}) {
            rows::PatternRow zone;
            zone.classicId = static_cast<int32_t>(number);
            zone.effects[0] = number == kNapalmClass  ? std::span<const rows::ZoneOffset>(line)
                              : number == kAsideClass ? std::span<const rows::ZoneOffset>(aside)
                                                      : std::span<const rows::ZoneOffset>(single);
            patterns.push_back(zone);
            rows::WeaponClassRow weapon;
            weapon.classicId = static_cast<int32_t>(number);
            weapon.kind = static_cast<uint8_t>(kind);
            classes.push_back(weapon);
        }
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        tables.set<rows::WeaponClassRow>(classes);
        ASSERT_EQ(harness.rules.publishLookup(tables).error(), Error::None);
        // One row of six tiles makes a tile's cell index equal to its column, which fighter()
        // relies on.
        testing::applyBattleMap(battle, testing::parseBattleMap({std::string_view("......")}));
        battle.battleLog = &writer;
        battle.turn = 3;
    }

    // Returns the index the fighter gets in battle.fighters, taken before it is appended, and
    // writes the same index into the map. The column has to be 0 to 5. With 30 hit points a
    // fighter survives one shot of 10 with 20 left.
    uint16_t fighter(std::string_view name, BattleSide side, int32_t column)
    {
        Object* object = harness.make(name, HostKind::Actor, fighterClass);
        (void)setVarInt<"hp">(*object, 30);
        (void)setVarInt<"max_hp">(*object, 30);
        BattleFighter entry;
        entry.object = object;
        entry.side = side;
        entry.tile = {column, 0};
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        battle.fighters.push_back(entry);
        battle.occupancy[static_cast<size_t>(column)] = index;
        return index;
    }

    // The owner is fixed as hero, the name the attacker has in each test here. An ammo of -1 marks
    // a weapon that is itself used up, 0 one that fires here without a stack, and 400 is the
    // classic id of the stack it draws from.
    Object* weapon(std::string_view name, uint32_t number, int32_t ammo, int32_t id, int32_t place)
    {
        Object* object = harness.make(name, HostKind::Weapon, weaponClass);
        (void)setVarInt<"class">(*object, static_cast<int32_t>(number));
        (void)setVarInt<"max_damage">(*object, 10);
        (void)setVarInt<"ammo">(*object, ammo);
        (void)setVarInt<"classic_id">(*object, id);
        (void)setVarInt<"place">(*object, place);
        objectVars::owner(*object)->value = Value::ofString("hero");
        return object;
    }

    // The 100 in the target is the percentage the log prints after the weapon's name. No support
    // object is passed, so a test that needs its own calls battle::attack itself.
    Status fire(uint16_t attacker, Object* gun, int32_t column, StrikeRoll* roll = nullptr)
    {
        return battle::attack(battle, world, attacker, gun, StrikeTarget{{column, 0}, 0, 100}, roll, false);
    }
};

TEST_F(AttackRig, AThrownGrenadeGoesAndTheNextOfItsIdComesToHand)
{
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    Object* first = weapon("grenade1", kRifleClass, -1, 300, inventory::kInHand);
    // The second grenade has the same id 300 but lies in the backpack. It must both move to the
    // hand and become the fighter's weapon, or the hero would keep pointing at the deleted first
    // one.
    Object* second = weapon("grenade2", kRifleClass, -1, 300, inventory::kBackpack);
    battle.fighters[hero].weapon = first;
    ASSERT_EQ(fire(hero, first, 3).error(), Error::None);
    EXPECT_EQ(first->host->deleted & 1, 1);
    EXPECT_EQ(first->enabled, 0);
    EXPECT_EQ(battle.fighters[hero].weapon, second);
    EXPECT_EQ(varInt<"place">(*second), inventory::kInHand);
}

TEST_F(AttackRig, TheLastRoundOfAStackLeavesItEmpty)
{
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    Object* rifle = weapon("rifle", kRifleClass, 400, 100, inventory::kInHand);
    Object* rounds = harness.make("rounds", HostKind::Item, stackClass);
    (void)setVarInt<"classic_id">(*rounds, 400);
    objectVars::owner(*rounds)->value = Value::ofString("hero");
    (void)setVarInt<"count">(*rounds, 1);
    // The first shot takes the count from 1 to 0. The second finds the stack empty, still fires
    // without an error and leaves 0 rather than -1. Both times the count must be a float, as its
    // class declares it.
    for (int shot = 0; shot < 2; ++shot) {
        ASSERT_EQ(fire(hero, rifle, 3).error(), Error::None);
        const VarSlot* count = getVar<"count">(*rounds);
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->value.isFloat()) << shot;
        EXPECT_EQ(count->value.toFloat(), 0.0f) << shot;
    }
}

TEST_F(AttackRig, NapalmSetsItsWholeZoneBurningEvenWithNobodyThere)
{
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    // Aimed at column 1, the offsets 0 to 4 cover columns 1 to 5, so the hero's own tile stays at
    // 0.
    ASSERT_EQ(fire(hero, weapon("napalm", kNapalmClass, 0, 500, inventory::kInHand), 1).error(), Error::None);
    EXPECT_EQ(std::vector<uint8_t>(battle.fireMap.begin(), battle.fireMap.end()),
              (std::vector<uint8_t>{0, 3, 3, 3, 3, 3}));
    EXPECT_EQ(log, "  fire on 5 tiles\n");
}

TEST_F(AttackRig, ADecoyThrownAtAnEnemyStrikesIt)
{
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    fighter("brute", BattleSide::Enemy, 2);
    // With an enemy on the aimed tile the decoy acts as a weapon: it takes 10 of 30 hit points, is
    // not placed among the decoys and stays enabled.
    Object* lure = weapon("lure", kDecoyClass, 0, 600, inventory::kInHand);
    crt_rand::global.seed(4);
    ASSERT_EQ(fire(hero, lure, 2).error(), Error::None);
    EXPECT_EQ(varInt<"hp">(*battle.fighters[1].object), 20);
    EXPECT_EQ(lure->enabled, 1);
    EXPECT_TRUE(battle.decoys.empty());
    // Nobody's accuracy and a one-tile target: chance 0, yet a class without a hit roll hits.
    EXPECT_EQ(log, "turn 3: hero hits brute with lure (100%, chance 0%): hit\n  brute: -10 (label 10), left 20\n"
                   "  hero: +17 exp\n");
}

TEST_F(AttackRig, AnEmptyTileStrikesNobodyYetGrantsTheExperience)
{
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    // A level in mode -1 can arm its transformation on a hit, so the countdown that stays unarmed
    // below proves that no hit was reported.
    world.currentLevel = harness.make("level", HostKind::Level, harness.makeClass("level", {{"mode", TypeKind::Int}}));
    (void)setVarInt<"mode">(*world.currentLevel, -1);
    battle.fighters[hero].strikeExperience = 12;
    crt_rand::global.seed(4);
    // A copy of the generator is moved on by one draw. Equal states afterwards mean the attack
    // drew once; an added or dropped draw would shift the random numbers that follow.
    crt_rand::Lcg expected = crt_rand::global;
    (void)expected.next();
    ASSERT_EQ(fire(hero, weapon("rifle", kRifleClass, 0, 100, inventory::kInHand), 4).error(), Error::None);
    EXPECT_EQ(battle.fighters[hero].strikeExperience, 0);
    EXPECT_EQ(battle.fighters[hero].battleExperience, 12);
    EXPECT_EQ(battle.transformCountdown, kCountdownUnarmed);  // no victim: the strike event never came
    EXPECT_EQ(crt_rand::global.state, expected.state);        // the final draw only
    EXPECT_EQ(log.find(" hits "), std::string::npos);
}

// The timeline's gas question comes between the victims and the roll; this
// one also turns the weapon into another class, as a script may during the
// attack's hooks.
class ClassSwitch final : public battle::AttackSupport {
public:
    explicit ClassSwitch(uint32_t number) : number_(number) {}
    Object* pickWeapon(World&, const BattleFighter&) override { return nullptr; }
    // The class is changed as a side effect of being asked, and false answers that there is no
    // gas. A null weapon is left alone.
    bool timelineGas(World&, Object&, Object* weapon) override
    {
        if (weapon) (void)setVarInt<"class">(*weapon, static_cast<int32_t>(number_));
        return false;
    }

private:
    uint32_t number_;
};

// The victims stand in the zone the weapon had when it fired; the roll looks
// at the zone it has when it rolls, here one tile aside where nobody stands.
TEST_F(AttackRig, TheRollLooksAtTheZoneTheWeaponHasWhenItRolls)
{
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    fighter("brute", BattleSide::Enemy, 2);
    Object* rifle = weapon("rifle", kRifleClass, 0, 100, inventory::kInHand);
    ClassSwitch switcher(kAsideClass);
    crt_rand::global.seed(4);
    // Aimed at column 2, the rifle's zone finds the brute. The class then becomes 20, whose offset
    // of 1 points the roll at the empty column 3. The brute is still struck, because the victims
    // are already chosen.
    ASSERT_EQ(battle::attack(battle, world, hero, rifle, StrikeTarget{{2, 0}, 0, 100}, nullptr, false, switcher).error(),
              Error::None);
    // No target for the roll: its chance stays 100 and its damage the weapon's 10.
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "turn 3: hero hits brute with rifle (100%, chance 100%): hit\n");
    EXPECT_EQ(varInt<"hp">(*battle.fighters[1].object), 20);
}

// A close-up the camera is moving to holds 40 ticks once the attack fires;
// one already holding keeps its count, and without one nothing is asked.
TEST_F(AttackRig, APendingCloseUpHoldsFortyTicks)
{
    const struct {
        const char* name;
        uint8_t pending;
        uint8_t hold;
        uint32_t holdTicks;
        uint8_t holdAfter;
        uint32_t ticksAfter;
    } cases[] = {
        {"pending", 1, 0, 0, 1, 40},
        {"already holding", 1, 1, 12, 1, 12},
        {"none asked", 0, 0, 0, 0, 0},
    };
    const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
    Object* rifle = weapon("rifle", kRifleClass, 0, 100, inventory::kInHand);
    for (const auto& c : cases) {
        CameraRequests::CloseUp& closeUp = world.play.camera.closeUp;
        // Clears what the former case left. closeUp refers to the world's own state, so the checks
        // after the shot read what the attack wrote.
        closeUp = {};
        closeUp.pending = c.pending;
        closeUp.hold = c.hold;
        closeUp.holdTicks = c.holdTicks;
        ASSERT_EQ(fire(hero, rifle, 4).error(), Error::None) << c.name;
        EXPECT_EQ(closeUp.hold, c.holdAfter) << c.name;
        EXPECT_EQ(closeUp.holdTicks, c.ticksAfter) << c.name;
    }
}

TEST_F(AttackRig, AHerosFirstHitArmsTheTransformationOnlyFromUnarmed)
{
    // The value 0 is a countdown too, not a sign of being unarmed, so neither it nor 5 may be
    // restarted by the hit.
    const struct {
        int32_t before;
        bool armed;
    } cases[] = {{kCountdownUnarmed, true}, {5, false}, {0, false}};
    int32_t delay = 0;
    // The expected delay is read from the rules in force. If no row has mode -1 it stays 0, and
    // the check below stops the test.
    for (const rows::TransformRow& row : world.rules.current().rows<rows::TransformRow>())
        if (row.mode == -1) delay = row.delay;
    ASSERT_GT(delay, 0);
    for (const auto& c : cases) {
        // The map holds indices into the fighter list, so both are emptied together; the hero is 0
        // and the brute 1 again in each case.
        battle.fighters.clear();
        battle.occupancy.assign(battle.occupancy.size(), kNoFighter);
        const uint16_t hero = fighter("hero", BattleSide::Hero, 0);
        fighter("brute", BattleSide::Enemy, 1);
        world.currentLevel = harness.make("level", HostKind::Level, harness.makeClass("level", {{"mode", TypeKind::Int}}));
        (void)setVarInt<"mode">(*world.currentLevel, -1);
        battle.transformCountdown = c.before;
        ASSERT_EQ(fire(hero, weapon("rifle", kRifleClass, 0, 100, inventory::kInHand), 1).error(), Error::None);
        EXPECT_EQ(battle.transformCountdown, c.armed ? delay : c.before) << c.before;
    }
}

TEST_F(AttackRig, TheSecondShotVariesTheStoredDamage)
{
    const uint16_t hero = fighter("hero", BattleSide::Enemy, 0);
    fighter("brute", BattleSide::Enemy, 1);
    Object* rifle = weapon("rifle", kRifleClass, 0, 100, inventory::kInHand);
    const int32_t factors[] = {10, -10, 17, -17};
    for (uint32_t seed = 1; seed < 9; ++seed) {
        crt_rand::global.seed(seed);
        // Draws from a copy to learn the next number without using it up. Its two lowest bits
        // choose the entry of factors, so a stored damage of 100 becomes 110, 90, 117 or 83. The
        // attack must use up that one draw and no more.
        crt_rand::Lcg peek = crt_rand::global;
        const int draw = peek.next();
        // The attack writes the varied damage back into the roll, so each seed gets a new one; a
        // reused roll would vary an already varied value.
        StrikeRoll roll;
        roll.damage = 100;
        roll.chance = 100;
        ASSERT_EQ(fire(hero, rifle, 1, &roll).error(), Error::None);
        EXPECT_EQ(roll.damage, 100 + factors[draw & 3]) << seed;
        EXPECT_EQ(crt_rand::global.state, peek.state) << seed;
    }
}

} // namespace
} // namespace qm
