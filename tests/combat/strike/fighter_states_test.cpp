// Fighter states: what each does to the counters, the extra turn of the
// enemies' turn, resistances announced once, worn armour, tile hazards and
// the freeing of a footprint.
#include "fighter_rig.h"

#include "combat/strike/fighter_states.h"
#include "rules/rows/row_tables.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::FighterRig;

// The gas mask belongs to h_guard by its owner variable and counts as worn by its place, 13. No
// test hands it to a fighter; the battle has to find it through these two values.
constexpr std::string_view kStatesProject = R"(
hero h_guard { walk_range = 4; }
fighter f_orc { walk_range = 3; }
obstacle o_crate { }
weapon w_gasmask { owner = "h_guard"; place = 13; resist_gas = 1; }
)";

// The numbers are the states as applyState takes them and as the log prints them. 7 is left out
// here and serves below as the state that is not known.
constexpr uint8_t kBurn = 1, kFreeze = 2, kGas = 3, kSoak = 4, kDefend = 5, kSleep = 6, kBite = 8;

// Holds a fighter's state counters together, so that one comparison also catches a counter that
// should not have moved. The tables fill it by position, so a change in the order of the members
// changes the meaning of every row below.
struct Counters {
    int32_t burn, freeze, gas, soak, sleep;
    uint8_t defending, bitten;
    friend bool operator==(const Counters&, const Counters&) = default;
};

// The order here must match the members of Counters. Brace initialisation refuses narrowing, so a
// wider field in BattleFighter would stop the build instead of being cut short.
Counters countersOf(const BattleFighter& f)
{
    return {f.burnTurns, f.freezeTurns, f.gasTurns, f.soakTurns, f.sleepTurns, f.defending, f.bitten};
}

// GoogleTest prints values through this operator when a comparison fails. The two byte fields are
// cast to int because a stream would write them as characters.
std::ostream& operator<<(std::ostream& out, const Counters& c)
{
    return out << "burn " << c.burn << " freeze " << c.freeze << " gas " << c.gas << " soak " << c.soak << " sleep "
               << c.sleep << " defend " << int(c.defending) << " bite " << int(c.bitten);
}

// In the enemies' turn a state lasts one turn longer: burn goes from 3 to 4 and sleep from 2 to 3.
// States also displace each other: freezing clears burn and soak, and burning clears the freeze.
// An unknown state changes no counter but is still logged.
TEST(FighterStates, EachStateSetsItsCountersByTheRowsAndTheSide)
{
    const struct {
        std::string_view name;
        std::vector<uint8_t> earlier;  // applied first, in the heroes' turn
        uint8_t state;
        bool enemyTurn;
        Counters after;
    } cases[] = {
        {"burn", {}, kBurn, false, {3, 0, 0, 0, 0, 0, 0}},
        {"burn in the enemies' turn", {}, kBurn, true, {4, 0, 0, 0, 0, 0, 0}},
        {"sleep", {}, kSleep, false, {0, 0, 0, 0, 2, 0, 0}},
        {"sleep in the enemies' turn", {}, kSleep, true, {0, 0, 0, 0, 3, 0, 0}},
        {"gas", {}, kGas, false, {0, 0, 3, 0, 0, 0, 0}},
        {"soak", {}, kSoak, true, {0, 0, 0, 4, 0, 0, 0}},
        {"defend", {}, kDefend, false, {0, 0, 0, 0, 0, 1, 0}},
        {"bite", {}, kBite, true, {0, 0, 0, 0, 0, 0, 1}},
        {"burning then frozen", {kBurn, kSoak}, kFreeze, false, {0, 2, 0, 0, 0, 0, 0}},
        {"frozen then burning", {kFreeze}, kBurn, false, {3, 0, 0, 0, 0, 0, 0}},
        // Water on a fire restarts the burn at the row's plain turns, no soak.
        {"soak on burning", {kBurn}, kSoak, true, {3, 0, 0, 0, 0, 0, 0}},
        {"soaked, then frozen", {kSoak}, kFreeze, false, {0, 2, 0, 0, 0, 0, 0}},
        {"an unknown state", {}, 7, false, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A new rig for each case, since counters left from one case would change how the next
        // state is taken.
        FighterRig rig{kStatesProject};
        const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {0, 0});
        for (const uint8_t state : c.earlier) ASSERT_TRUE(battle::applyState(rig.battle, rig.world, orc, state).ok());
        // A burn half burnt down, to see it restart.
        if (rig.battle.fighters[orc].burnTurns > 0) rig.battle.fighters[orc].burnTurns = 1;
        // Set after the earlier states, so the extra turn can come only from the state under test.
        // For soak on burning this separates three outcomes: 1 would mean the burn was left alone,
        // 4 that it got the extra turn, and 3 is the plain restart.
        rig.battle.enemySideActive = c.enemyTurn;
        const Result<bool> resisted = battle::applyState(rig.battle, rig.world, orc, c.state);
        ASSERT_TRUE(resisted.ok()) << c.name;
        EXPECT_FALSE(*resisted) << c.name;
        EXPECT_EQ(countersOf(rig.battle.fighters[orc]), c.after) << c.name;
        // Only the end of the log is compared, because each earlier state has written its own
        // line. The number is the state asked for, even where the effect is another: soak on a
        // burning fighter logs 4.
        EXPECT_TRUE(rig.log.ends_with("  f_orc: state " + std::to_string(c.state) + "\n")) << c.name << rig.log;
    }
}

TEST(FighterStates, SleepSpendsTheWalkWithItsBonusAndTheAction)
{
    FighterRig rig{kStatesProject};
    const uint16_t guard = rig.add("hero h_guard", BattleSide::Hero, {0, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    rig.battle.fighters[orc].defending = 1;
    // Any number other than 6 would do here; it shows that the sleeping pose was not put over the
    // stance of a defending fighter.
    rig.objectOf(orc).host->actor.animationSet = 7;
    ASSERT_TRUE(battle::applyState(rig.battle, rig.world, guard, kSleep).ok());
    ASSERT_TRUE(battle::applyState(rig.battle, rig.world, orc, kSleep).ok());
    // Sleep marks the whole walk_range of the block as spent, 4 for the guard and 3 for the orc,
    // so nothing is left to walk with.
    EXPECT_EQ(rig.battle.fighters[guard].walkSpent, 4.0f);
    EXPECT_EQ(rig.battle.fighters[guard].acted, 1);
    EXPECT_EQ(rig.objectOf(guard).host->actor.animationSet, 6);
    // A defending sleeper keeps its stance but still loses its move and action.
    EXPECT_EQ(rig.battle.fighters[orc].walkSpent, 3.0f);
    EXPECT_EQ(rig.battle.fighters[orc].acted, 1);
    EXPECT_EQ(rig.objectOf(orc).host->actor.animationSet, 7);
}

TEST(FighterStates, WornArmourResistsSilently)
{
    FighterRig rig{kStatesProject};
    rig.object("weapon w_gasmask");
    const uint16_t guard = rig.add("hero h_guard", BattleSide::Hero, {0, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    // Two rounds, because a resistance from a row speaks the first time; worn armour has to stay
    // silent even then.
    for (int round = 0; round < 2; ++round) {
        const Result<bool> resisted = battle::applyState(rig.battle, rig.world, guard, kGas);
        ASSERT_TRUE(resisted.ok());
        EXPECT_TRUE(*resisted);
    }
    EXPECT_EQ(rig.battle.fighters[guard].gasTurns, 0);
    EXPECT_EQ(rig.log, "");
    EXPECT_TRUE(rig.takeLines().empty());
    // Armour the enemy does not wear protects nobody else; other states pass.
    EXPECT_FALSE(*battle::applyState(rig.battle, rig.world, orc, kGas));
    EXPECT_FALSE(*battle::applyState(rig.battle, rig.world, guard, kBurn));
    EXPECT_EQ(rig.battle.fighters[guard].burnTurns, 3);
}

TEST(FighterStates, AResistRowIsAnnouncedOnceAKey)
{
    FighterRig rig{kStatesProject};
    rows::ResistRow row;
    row.fighter = {"f_orc", 0};
    row.resist[0] = 1;  // fire
    const std::array<rows::ResistRow, 1> resistRows{row};
    rows::RowTables tables;
    // The table entry is a raw pointer with a count of rows, not of bytes. The slot number alone
    // tells the reader which row type lies behind the pointer, so the slot and the array must
    // belong to the same type.
    tables.lists[static_cast<size_t>(rows::ResistRow::kSlot)] = {
        reinterpret_cast<const std::byte*>(resistRows.data()), static_cast<uint32_t>(resistRows.size())};
    ASSERT_TRUE(rig.blocks.rules.publishLookup(tables).ok());
    const uint16_t first = rig.add("fighter f_orc", BattleSide::Enemy, {0, 0});
    const uint16_t second = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    EXPECT_TRUE(*battle::applyState(rig.battle, rig.world, first, kBurn));
    EXPECT_EQ(rig.takeLog(), "  f_orc: Fire protection\n");
    EXPECT_EQ(rig.takeLines(), (std::vector<std::string>{"f_orc shows Fire protection as 5"}));
    // The second orc is another fighter but comes from the same block, and it resists without a
    // word: the announcement is remembered for the key f_orc, not for the fighter. The log was
    // emptied by takeLog above, so anything found in it now would be new.
    EXPECT_TRUE(*battle::applyState(rig.battle, rig.world, second, kBurn));
    EXPECT_TRUE(*battle::applyState(rig.battle, rig.world, first, kBurn));
    EXPECT_EQ(rig.log, "");
    EXPECT_TRUE(rig.takeLines().empty());
    EXPECT_EQ(rig.battle.fighters[first].burnTurns, 0);
    // Freezing is another resistance: it takes.
    EXPECT_FALSE(*battle::applyState(rig.battle, rig.world, first, kFreeze));
}

TEST(FighterStates, ObstaclesBurnOnlyWhenExplodable)
{
    FighterRig rig{kStatesProject};
    const uint16_t crate = rig.add("obstacle o_crate", BattleSide::Neutral, {0, 0});
    // A false answer says only that nothing resisted, not that the state took hold, so the
    // counters have to be checked as well.
    for (const uint8_t state : {kBurn, kFreeze, kGas, kSoak, kDefend, kSleep, kBite})
        EXPECT_FALSE(*battle::applyState(rig.battle, rig.world, crate, state)) << int(state);
    EXPECT_EQ(countersOf(rig.battle.fighters[crate]), (Counters{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.log, "");
    // Being explodable opens the obstacle to fire but not to sleep, so the later count shows 3
    // turns of burn and nothing else.
    rig.battle.fighters[crate].explodable = 1;
    EXPECT_FALSE(*battle::applyState(rig.battle, rig.world, crate, kSleep));
    EXPECT_FALSE(*battle::applyState(rig.battle, rig.world, crate, kBurn));
    EXPECT_EQ(countersOf(rig.battle.fighters[crate]), (Counters{3, 0, 0, 0, 0, 0, 0}));
}

TEST(FighterStates, TileHazardsUnderAnyCellGiveThePlainTurns)
{
    FighterRig rig{kStatesProject};
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {2, 0}, 2);
    // The footprint covers columns 2 and 3 of rows 0 and 1. The fire lies in its far corner, entry
    // 1 * 8 + 3 = 11, and the gas under its own tile, so a check of the tile alone would miss the
    // fire.
    rig.battle.fireMap[1 * rig.battle.columns + 3] = 1;
    rig.battle.gasMap[0 * rig.battle.columns + 2] = 1;
    rig.battle.enemySideActive = 1;
    ASSERT_TRUE(battle::applyTileHazards(rig.battle, rig.world, orc).ok());
    // The enemies' turn is on, yet the burn is 3 and not 4: hazards give no extra turn. The flag
    // must read 1 again afterwards, or later states in the same turn would come out one turn
    // short.
    EXPECT_EQ(rig.battle.fighters[orc].burnTurns, 3);
    EXPECT_EQ(rig.battle.fighters[orc].gasTurns, 3);
    EXPECT_EQ(rig.battle.enemySideActive, 1);
    EXPECT_EQ(rig.log, "  f_orc: state 1\n  f_orc: state 3\n");
    // Beside the hazards, lifted or removed: nothing.
    const uint16_t lifted = rig.add("fighter f_orc", BattleSide::Enemy, {2, 0});
    // This one stands on the gas cell itself, so only being lifted keeps it clear of the gas.
    rig.battle.fighters[lifted].lifted = 1;
    const uint16_t clear = rig.add("fighter f_orc", BattleSide::Enemy, {5, 0});
    ASSERT_TRUE(battle::applyTileHazards(rig.battle, rig.world, lifted).ok());
    ASSERT_TRUE(battle::applyTileHazards(rig.battle, rig.world, clear).ok());
    EXPECT_EQ(countersOf(rig.battle.fighters[lifted]), (Counters{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(countersOf(rig.battle.fighters[clear]), (Counters{0, 0, 0, 0, 0, 0, 0}));
}

TEST(FighterStates, ClearFootprintSkipsCellsOffTheGrid)
{
    FighterRig rig{kStatesProject, 3, 3};
    std::fill(rig.battle.occupancy.begin(), rig.battle.occupancy.end(), uint16_t{4});
    // Half of this footprint lies in column -1. Without the column check, {-1, 1} would become
    // entry 1 * 3 - 1 = 2 and free the last cell of the row above; only entries 0 and 3 may
    // change.
    battle::clearFootprint(rig.battle, {-1, 0}, 2);
    const std::vector<uint16_t> expected = {kNoFighter, 4, 4, kNoFighter, 4, 4, 4, 4, 4};
    EXPECT_EQ(std::vector<uint16_t>(rig.battle.occupancy.begin(), rig.battle.occupancy.end()), expected);
    // A footprint of 0 covers no cell, so the grid stays as the call before left it.
    battle::clearFootprint(rig.battle, {1, 1}, 0);
    EXPECT_EQ(std::vector<uint16_t>(rig.battle.occupancy.begin(), rig.battle.occupancy.end()), expected);
}

} // namespace
} // namespace qm
