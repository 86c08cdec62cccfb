// The strike table: one row a case through the hit roll or the strike on
// one target, each with the shared generator seeded, asserting the chance,
// the draws taken, the damage, the health after, the floating texts and the
// battle-log lines.
#include "core/block_world.h"
#include "support/battle_map.h"

#include "combat/strike/hit_roll.h"
#include "combat/strike/strike_damage.h"
#include "core/battle/battle_grid.h"
#include "core/grid/grid_view.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/object_vars.h"
#include "crt_rand/crt_rand.h"
#include "fx/services/weapon_effects.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BlockWorld;

// The rows in the fixture find these blocks by number and name: classic_id 7 gets the hit and
// damage bonus, 21 resists fire, and a weapon's class must match a class row's name. The targets
// differ in armor and angle, and their angle against the attacker's 0.0 decides the back and side
// bonus. Dodgy answers a fixed 50, while Steady hands back the chance it was given.
constexpr std::string_view kStrikeProject = R"(
component FullResist for battle { fn OnResist(target, kind, amount) { return amount; } }
component Hardened for fighter { fn Armor(attacker, weapon, armor) { return armor; } }
component Dodgy for fighter { fn ChanceToBeHit(attacker, weapon, chance) { return 50; } }
component Steady for fighter { fn ChanceToBeHit(attacker, weapon, chance) { return chance; } }
battle b_plain { mode = 0; }
battle b_resist { mode = 0; attach FullResist(); }
fighter hero { classic_id = 7; accuracy = 60; luck = 0; hp = 50; footprint_tiles = 1; angle = 0.0; x = 0.0; y = 0.0; }
fighter raged { classic_id = 8; accuracy = 60; hp = 50; footprint_tiles = 1; angle = 0.0; x = 0.0; y = 0.0; }
fighter brute { classic_id = 9; accuracy = 100; hp = 50; footprint_tiles = 1; angle = 0.0; x = 0.0; y = 0.0; }
fighter foe { classic_id = 20; hp = 40; armor = 1; footprint_tiles = 1; angle = 0.0; x = -1.0; y = 0.0; }
fighter salamander { classic_id = 21; hp = 40; armor = 3; footprint_tiles = 1; angle = 0.0; x = -1.0; y = 0.0; }
fighter turned { classic_id = 22; hp = 40; armor = 3; footprint_tiles = 1; angle = 3.1415927; x = -1.0; y = 0.0; }
fighter sideways { classic_id = 23; hp = 40; armor = 3; footprint_tiles = 1; angle = 1.5707964; x = -1.0; y = 0.0; }
fighter slippery { classic_id = 24; hp = 40; footprint_tiles = 1; x = -1.0; attach Dodgy(); }
fighter steady { classic_id = 25; hp = 40; footprint_tiles = 1; x = -1.0; attach Steady(); }
weapon rifle { classic_id = 100; class = pistol; max_damage = 20; medium_armor_pct = 25; damage_kind = 6; }
weapon lure { classic_id = 101; class = dartgun; max_damage = 21; }
weapon torch { classic_id = 102; class = pistol; max_damage = 10; damage_kind = 1; }
)";

// Floating texts as "<kind>:<text>".
class RecordedTexts final : public CombatTexts {
public:
    // Kept in the order shown, because the tests compare the whole list: a resisted strike let
    // through must show the protection text before the damage.
    std::vector<std::string> shown;
    // Stands in for the world's text service and reports success, so the strike carries on as if
    // the text had been drawn.
    Status show(World&, Object&, std::string_view text, uint8_t kind) override
    {
        // std::to_string widens the uint8_t to a number; written to a stream it would come out as
        // a character.
        shown.push_back(std::to_string(kind) + ":" + std::string(text));
        return success();
    }
};

// How many draws the generator moved on since `before`.
int drawsSince(crt_rand::Lcg before)
{
    // Steps a copy forward until it meets the shared generator's state, so the caller's snapshot
    // is left alone. It can tell 0 to 63 draws apart, enough for the 46 of a blood burst.
    for (int count = 0; count < 64; ++count) {
        if (before.state == crt_rand::global.state) return count;
        (void)before.next();
    }
    // No row expects -1, so too many draws, or a reseed in between, fails the comparison.
    return -1;
}

// gtest builds a new fixture for each test, but the cases inside one test share it. State that a
// case changes must therefore be reset in that test's loop.
class StrikeTable : public ::testing::Test {
protected:
    BlockWorld blocks{{{"s.qms", std::string(kStrikeProject)}}};
    // This reference and the next one point into blocks, which has to be declared before them.
    World& world = blocks.world;
    BattleState& battle = world.battle;
    std::string log;
    // Writes into log, so log must be declared first; tests clear the string between cases and
    // leave the writer as it is.
    StringWriter writer{log};
    RecordedTexts texts;
    // The effects a strike shows, as the run has them: a hit's blood burst
    // takes its draws from the shared generator.
    fx::WeaponEffects spawners;

    std::array<rows::ZoneOffset, 1> here{{{0, 0}}};
    std::vector<rows::PatternRow> patterns;
    std::vector<rows::WeaponClassRow> classes;
    std::vector<rows::HealBonusRow> bonuses;
    std::vector<rows::ResistRow> resists;

    void SetUp() override
    {
        rows::PatternRow zone;
        zone.classicId = 1;
        zone.name = "pistol";
        zone.effects[0] = here;
        // The copy keeps the one-tile zone, and just the number and name change to suit the second
        // weapon class.
        rows::PatternRow decoyZone = zone;
        decoyZone.classicId = 3;
        decoyZone.name = "dartgun";
        patterns = {zone, decoyZone};
        rows::WeaponClassRow rolled;
        rolled.classicId = 1;
        rolled.name = "pistol";
        rolled.rollsToHit = true;
        rows::WeaponClassRow decoy;
        decoy.classicId = 3;
        decoy.name = "dartgun";
        decoy.kind = 3;
        // The lure has to roll as well, or the hero's hit bonus would have no chance to show up
        // in.
        decoy.rollsToHit = true;
        classes = {rolled, decoy};
        rows::ResistRow fire;
        // Number 21 is the salamander. Resist slot 0 answers to the torch's damage_kind 1, while
        // the rifle's kind 6 still hurts it in full.
        fire.fighter = {{}, 21};
        fire.resist[0] = 1;
        resists = {fire};
        publish();
        world.services.combatTexts = &texts;
        world.services.strikeEffects = &spawners;
        // Two dots make a map of one row and two tiles, the size that fighters() assumes for the
        // occupancy.
        testing::applyBattleMap(battle, testing::parseBattleMap({std::string_view("..")}));
        battle.battleLog = &writer;
    }

    // Builds the whole set of tables again from the vectors, so a test that changes one of them
    // must call this before the change counts. A failed ASSERT leaves this helper alone and the
    // caller runs on.
    void publish()
    {
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        tables.set<rows::WeaponClassRow>(classes);
        tables.set<rows::HealBonusRow>(bonuses);
        tables.set<rows::ResistRow>(resists);
        ASSERT_EQ(blocks.rules.publishLookup(tables).error(), Error::None);
    }

    Object* made(std::string_view key)
    {
        Object* object = blocks.made(key);
        if (object) {
            // The function returns a value, which rules out ASSERT here. A failed init is recorded
            // and the object is still returned; an unknown key gives null.
            EXPECT_EQ(world::initObject(world, *object), Error::None) << key;
        }
        return object;
    }

    // The attacker on tile 0, the target on tile 1.
    void fighters(std::string_view attacker, BattleSide attackerSide, std::string_view target, BattleSide targetSide)
    {
        // Earlier cases leave their fighters behind, so the list and the tiles are emptied
        // together; otherwise a tile could name a fighter that is gone.
        battle.fighters.clear();
        battle.occupancy.assign(2, kNoFighter);
        // The order matters: the attacker goes in first and gets index 0 and tile 0, the target
        // index 1 and tile 1, and the tests use those numbers directly.
        for (const auto& [key, side] : {std::pair{attacker, attackerSide}, std::pair{target, targetSide}}) {
            BattleFighter fighter;
            fighter.object = made(key);
            fighter.side = side;
            fighter.tile = {int32_t(battle.fighters.size()), 0};
            battle.fighters.push_back(fighter);
            // The fighter is already in the list here, so its index is size - 1. The footprint of
            // 1 agrees with footprint_tiles in the project.
            core::fillFootprint(battle.occupancy, battle.columns, battle.rows, fighter.tile, 1, uint16_t(battle.fighters.size() - 1));
        }
    }
};

// One seed serves all three rows: it hits at 64 and 74 and misses at the halved 32. A miss costs
// one draw, while a rifle hit takes two more. The hero's bonus adds 10 to 64, and his 50 per cent
// turns the lure's 21 into 31.5, cut to 31.
TEST_F(StrikeTable, TheRollBuildsTheChanceAndTheDamage)
{
    rows::HealBonusRow bonus;
    // Matches the hero's classic_id 7, so the other attackers get nothing from it.
    bonus.healer = {{}, 7};
    bonus.hit = 10;
    bonus.damage = 50;
    const struct {
        std::string_view name;
        std::string_view attacker;
        BattleSide side;
        std::string_view weapon;
        int32_t rage;
        bool heroBonus;
        uint32_t seed;
        int32_t chance;
        int draws;
        int32_t damage;
        uint8_t missed;
    } cases[] = {
        // accuracy 60 against a footprint of 1 tile: 60 + 1 x 40 x 0.1
        {"monster 64", "fighter raged", BattleSide::Enemy, "weapon rifle", 0, false, 1, 64, 3, 20, 0},
        {"enraged halves it", "fighter raged", BattleSide::Enemy, "weapon rifle", 1, false, 1, 32, 1, 20, 1},
        {"the hero's hit bonus", "fighter hero", BattleSide::Hero, "weapon lure", 0, true, 1, 74, 1, 31, 0},
    };
    for (const auto& c : cases) {
        // Cleared and published again for each row, so that a bonus from one row can't reach the
        // next.
        bonuses.clear();
        if (c.heroBonus) bonuses.push_back(bonus);
        publish();
        fighters(c.attacker, c.side, "fighter foe", BattleSide::Enemy);
        // Has to follow fighters(), which builds the attacker anew with no rage set.
        battle.fighters[0].rageTurns = c.rage;
        crt_rand::global.seed(c.seed);
        // Draws are counted from this snapshot on, so making the weapon falls within the count
        // too.
        const crt_rand::Lcg before = crt_rand::global;
        Object* weapon = made(c.weapon);
        const Result<StrikeRoll> roll = battle::rollStrike(battle, world, 0, weapon, {1, 0, 0, 100});
        ASSERT_TRUE(roll.ok()) << c.name;
        EXPECT_EQ(roll->chance, c.chance) << c.name;
        EXPECT_EQ(drawsSince(before), c.draws) << c.name;
        EXPECT_EQ(roll->missed, c.missed) << c.name;
        // The damage column means nothing for a miss, so the enraged row's 20 isn't compared.
        if (!roll->missed) {
            EXPECT_EQ(roll->damage, c.damage) << c.name;
        }
        EXPECT_EQ(roll->enraged, c.rage > 0 ? 1 : 0) << c.name;
    }
}

// An answer equal to the chance handed in leaves no line, so Steady's 64 gives an empty log while
// Dodgy's 50 is written down.
TEST_F(StrikeTable, AChanceHookThatChangesTheChanceIsLogged)
{
    const struct {
        std::string_view target;
        int32_t chance;
        std::string log;
    } cases[] = {
        {"fighter slippery", 50, "  ChanceToBeHit slippery: 64 -> 50\n"},
        {"fighter steady", 64, ""},
    };
    for (const auto& c : cases) {
        fighters("fighter raged", BattleSide::Enemy, c.target, BattleSide::Enemy);
        // Emptied after the fighters are made, so lines written during set-up can't spoil the
        // exact comparison.
        log.clear();
        crt_rand::global.seed(1);
        const Result<StrikeRoll> roll = battle::rollStrike(battle, world, 0, made("weapon rifle"), {1, 0, 0, 100});
        ASSERT_TRUE(roll.ok()) << c.target;
        EXPECT_EQ(roll->chance, c.chance) << c.target;
        EXPECT_EQ(log, c.log) << c.target;
    }
}

// The hit or miss is handed in and nothing is rolled for it. Medium armour takes 25 % of 20, so 15
// is lost and 25 left. From behind, 10 becomes 10+4 and leaves 26; from the side, 10+2 leaves 28.
// A monitor gets neither the bonus nor the flinch. Resisted fire does no harm unless the battle's
// hook returns an amount.
TEST_F(StrikeTable, OneStrikeOnOneTarget)
{
    const struct {
        std::string_view name;
        std::string_view level;
        std::string_view target;
        std::string_view weapon;
        int32_t damage;
        bool missed;
        bool monitored;
        uint8_t defending;
        int32_t frozen;
        int32_t hpAfter;
        // The row's draws without the blood burst, which the loop adds when bleeds is set.
        int draws;
        uint8_t flinched;
        std::vector<std::string> texts;
        std::string log;
        bool silentMisses;  // an empty list of "miss" sounds
        bool bleeds;        // the hit throws a blood burst
    } cases[] = {
        {"medium armour at 25 %", "battle b_plain", "fighter foe", "weapon rifle", 20, false, false, 0, 0, 25, 0, 1,
         {"0:15"}, "  foe: -15 (label 15), left 25\n", false, true},
        {"class 3 takes it whole", "battle b_plain", "fighter salamander", "weapon rifle", 20, false, false, 0, 0, 20, 0, 1,
         {"0:20"}, "  salamander: -20 (label 20), left 20\n", false, true},
        {"defending and frozen", "battle b_plain", "fighter salamander", "weapon rifle", 5, false, false, 1, 2, 37, 0, 1,
         {"0:3"}, "  salamander: -3 (label 3), left 37\n", false, true},
        {"from behind", "battle b_plain", "fighter turned", "weapon rifle", 10, false, false, 0, 0, 26, 0, 1,
         {"0:10+4"}, "  turned: -14 (label 10+4), left 26\n", false, true},
        {"from the side", "battle b_plain", "fighter sideways", "weapon rifle", 10, false, false, 0, 0, 28, 0, 1,
         {"0:10+2"}, "  sideways: -12 (label 10+2), left 28\n", false, true},
        {"no bonus on a monitor", "battle b_plain", "fighter turned", "weapon rifle", 10, false, true, 0, 0, 30, 0, 0,
         {"0:10"}, "  turned: -10 (label 10), left 30\n", false, false},
        {"resisted fire, no hook", "battle b_plain", "fighter salamander", "weapon torch", 10, false, false, 0, 0, 40, 0, 0,
         {"5:Fire protection"}, "  salamander: Fire protection\n", false, false},
        {"a hook lets it through", "battle b_resist", "fighter salamander", "weapon torch", 10, false, false, 0, 0, 30, 0, 1,
         {"5:Fire protection", "0:10"},
         "  salamander: Fire protection\n  OnResist salamander: 10 -> 10\n  salamander: -10 (label 10), left 30\n", false, false},
        {"a miss", "battle b_plain", "fighter foe", "weapon rifle", 20, true, false, 0, 0, 40, 1, 0, {"2:Miss"}, "", false, false},
        {"a miss without miss sounds", "battle b_plain", "fighter foe", "weapon rifle", 20, true, false, 0, 0, 40, 0, 0,
         {"2:Miss"}, "", true, false},
    };
    // Kept as the starting point for each case, so the emptied miss sounds of one row don't stay
    // for the next.
    const rows::RulesRecord record = blocks.rules.current();
    const rows::UiSoundsRow sounds = blocks.rules.style().interfaceSounds;
    // With no miss sounds in the project, the two miss rows would behave alike and prove nothing.
    ASSERT_FALSE(sounds.miss.empty());
    for (const auto& c : cases) {
        rows::RulesRecord published = record;
        std::array<rows::UiSoundsRow, 1> soundRow{sounds};
        if (c.silentMisses) soundRow[0].miss = {};
        published.set<rows::UiSoundsRow>(soundRow);
        blocks.rules.publish(published);
        // The sound check counts entries, so those queued by earlier cases have to go.
        world.sound.delayed.clear();
        world.sharedBattleBlock->rowFlags = {};
        // The level decides whether a resist hook is there at all: b_resist attaches FullResist
        // and b_plain has none.
        world.currentLevel = made(c.level);
        fighters("fighter raged", BattleSide::Enemy, c.target, BattleSide::Enemy);
        // The defending, monitor and freeze settings go on after fighters(), because that call
        // replaces the target.
        battle.fighters[1].defending = c.defending;
        if (c.monitored) battle.fighters[1].object->traitMask.set(*traits::bitOf("Monitor"));
        battle.fighters[1].freezeTurns = c.frozen;
        texts.shown.clear();
        log.clear();
        crt_rand::global.seed(5);
        const crt_rand::Lcg before = crt_rand::global;
        ASSERT_EQ(battle::strikeDamage(battle, world, 0, made(c.weapon), 1, c.damage, c.missed).error(), Error::None) << c.name;
        // The row's own draws, then 3 per blood particle (15 of them) and one for the sound.
        const int burstDraws = c.bleeds ? 3 * 15 + 1 : 0;
        EXPECT_EQ(drawsSince(before), c.draws + burstDraws) << c.name;
        EXPECT_EQ(varInt<"hp">(*battle.fighters[1].object), c.hpAfter) << c.name;
        EXPECT_EQ(texts.shown, c.texts) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
        ASSERT_NE(battle.fighters[1].object->host, nullptr) << c.name;
        EXPECT_EQ(battle.fighters[1].object->host->hitMark, c.flinched) << c.name;
        if (c.missed) {
            // A miss queues one sound, picked at the cost of one draw; with an empty list there is
            // neither a sound nor a draw.
            EXPECT_EQ(world.sound.delayed.size(), c.silentMisses ? 0u : 1u) << c.name;
        }
    }
}

// The side bonus of 2 starts between 42.7 and 42.76 degrees, the back bonus of 4 between 128.2 and
// 128.26. The sign doesn't matter, so -170 counts as the back, and full turns drop out: 410 is
// treated as 50. An angle that is not a number earns no bonus.
TEST_F(StrikeTable, TheBackAndSideBonusByAngle)
{
    // The table is written in degrees for reading, while flankBonus takes radians.
    const double degree = std::numbers::pi / 180.0;
    const struct {
        double angle;
        int32_t bonus;
    } cases[] = {
        {0.0, 0}, {42.7, 0}, {42.76, 2}, {128.2, 2}, {128.26, 4}, {180.0, 4}, {-170.0, 4}, {360.0 + 50.0, 2},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(battle::flankBonus(0.0, c.angle * degree, 4, 2), c.bonus) << c.angle;
    // An angle exactly on a limit already earns the higher bonus, here and for the side below.
    EXPECT_EQ(battle::flankBonus(0.0, battle::kBackAngle, 4, 2), 4);
    EXPECT_EQ(battle::flankBonus(0.0, battle::kSideAngle, 4, 2), 2);
}

} // namespace
} // namespace qm
