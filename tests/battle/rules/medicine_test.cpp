// Medicine in a battle and outside it: the heal with the healer's bonus,
// never lowering health and stopping at its maximum, the range refusal, the
// kinds that heal nothing, stacks spent one at a time, a script that takes
// the use over, and who may give an item to whom.
#include "battle/rules/medicine.h"
#include "battle/rules/weapon_stance.h"

#include "combat/strike/fighter_rig.h"
#include "core/hooks/item_hooks.h"
#include "core/objects/host.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::FighterRig;

// Checks medicine use from the tile the player picks down to the stack that is spent. The script
// below supplies fighters and items whose health, maximum, gender and count each bring out one
// case, and the Medicine fixture publishes the rule rows that refer to them by classic_id. Most
// tests place a healer and a target with healerBeside and go through useOn; others call the heal,
// the text, the giving or the adjacency check directly. The healer is fighter 0 and the target
// fighter 1, which the tests count on when they read results back.
constexpr std::string_view kMedicineProject = R"(
component Taker for item { fn OnUse(user, target) { return true; } }
fighter healer { classic_id = 7; hp = 50; max_hp = 100; footprint_tiles = 1; }
fighter patient { classic_id = 8; hp = 90; max_hp = 100; gender = female; footprint_tiles = 1; }
fighter unbounded { classic_id = 9; hp = 90; footprint_tiles = 1; }
fighter strong { classic_id = 10; hp = 150; max_hp = 100; footprint_tiles = 1; }
item potion { classic_id = 30; kind = medicine; hp = 30; count = 1; }
item flask { classic_id = 31; kind = medicine; hp = 30; count = 3; }
item smelling_salts { classic_id = 32; kind = medicine; hp = 30; count = 1; }
item trick { classic_id = 33; kind = medicine; hp = 30; count = 1; attach Taker(); }
item rope { classic_id = 34; kind = other; count = 1; }
)";

class Medicine : public ::testing::Test {
protected:
    FighterRig rig{kMedicineProject};
    std::vector<rows::HealBonusRow> bonuses;
    std::vector<rows::MedicineRow> medicines;

    // Healer 7 gets a 50 percent bonus, so a medicine of 30 heals 30 + 15. Item 32, the smelling
    // salts, becomes a wake medicine; the potion, flask and trick have no Medicine row here and
    // are used as plain heals.
    void SetUp() override
    {
        rows::HealBonusRow bonus;
        bonus.healer = {{}, 7};
        bonus.pct = 50;
        bonuses = {bonus};
        rows::MedicineRow wake;
        wake.item = {{}, 32};
        wake.kind = static_cast<uint8_t>(battle::MedicineKind::Wake);
        medicines = {wake};
        rows::RowTables tables;
        tables.set<rows::HealBonusRow>(bonuses);
        tables.set<rows::MedicineRow>(medicines);
        ASSERT_EQ(rig.blocks.rules.publishLookup(tables).error(), Error::None);
    }

    // The healer on (0,0), selected, and the target on the tile.
    uint16_t healerBeside(std::string_view target, std::array<int32_t, 2> tile)
    {
        // The healer has to be added before the target to become fighter 0. Both the selected
        // index and the hasSelected flag are set, since a use with the flag cleared is not
        // applicable.
        const uint16_t healer = rig.add("fighter healer", BattleSide::Hero, {0, 0});
        rig.battle.selected = healer;
        rig.battle.hasSelected = 1;
        // An empty name leaves the healer alone on the grid, for the test where it heals itself.
        if (!target.empty()) rig.add(target, BattleSide::Hero, tile);
        return healer;
    }

    battle::TileUse useOn(Object* item, std::array<int32_t, 2> tile)
    {
        const Result<battle::TileUse> used = battle::useMedicineOnTile(rig.battle, rig.world, *item, tile[0], tile[1]);
        // A failed call is reported here, and the helper then returns NotApplicable so that the
        // test can go on without reading a missing value.
        EXPECT_TRUE(used.ok());
        return used ? *used : battle::TileUse::NotApplicable;
    }
};

TEST_F(Medicine, AHealersBonusAddsToTheHealUpToTheMaximum)
{
    const uint16_t healer = healerBeside("fighter patient", {1, 0});
    Object* const potion = rig.object("item potion");
    EXPECT_EQ(useOn(potion, {1, 0}), battle::TileUse::Used);
    // 90 + 30 + 15 would be 135, and the maximum of 100 cuts it. The floating text and the log
    // still show the full 30+15, not the 10 points gained.
    EXPECT_EQ(rig.var(1, "hp"), "100");
    EXPECT_EQ(rig.takeLines(), (std::vector<std::string>{"patient shows 30+15 as 1", "healer plays use_medicine"}));
    EXPECT_EQ(rig.takeLog(), "turn 0: healer gives patient potion: heal +30+15\n");
    EXPECT_EQ(rig.battle.fighters[healer].acted, 1);
    // Only the lowest bit of the deleted field is looked at, so other bits may be set without
    // failing the test.
    EXPECT_EQ(potion->host->deleted & 1, 1) << "a stack of one is gone";
    EXPECT_EQ(potion->enabled, 0);
    // The heal sound is for male targets only.
    EXPECT_TRUE(rig.world.sound.sounds.empty());
}

TEST_F(Medicine, AHeroMayHealItself)
{
    const uint16_t healer = healerBeside("", {});
    Object* const potion = rig.object("item potion");
    EXPECT_EQ(useOn(potion, {0, 0}), battle::TileUse::Used);
    // 50 + 30 + 15 = 95 stays under the maximum of 100, so this shows the whole heal without the
    // cut.
    EXPECT_EQ(rig.var(healer, "hp"), "95");
    // The healer's script sets no gender and the sound plays, while the patient, set to female,
    // gets none in the test above.
    ASSERT_EQ(rig.world.sound.sounds.size(), 1u);
    EXPECT_EQ(rig.world.sound.sounds.front().name, "health2");
}

TEST_F(Medicine, ADiagonalNeighbourIsOutOfRangeAndTheUserKeepsItsTurn)
{
    const uint16_t healer = healerBeside("fighter patient", {1, 1});
    Object* const potion = rig.object("item potion");
    // Refused differs from NotApplicable: the player is told why, while the turn and the potion
    // are both kept. NotApplicable shows no text at all, as the next test checks.
    EXPECT_EQ(useOn(potion, {1, 1}), battle::TileUse::Refused);
    EXPECT_EQ(rig.takeLines(), std::vector<std::string>{"healer shows Out of range as 7"});
    EXPECT_EQ(rig.var(1, "hp"), "90");
    EXPECT_EQ(rig.battle.fighters[healer].acted, 0);
    EXPECT_EQ(potion->enabled, 1);
}

TEST_F(Medicine, WhatIsNotApplicableChangesNothing)
{
    struct Row {
        std::string_view label;
        std::string_view item;
        std::array<int32_t, 2> tile;
        // Applied after both fighters are placed, so index 0 is the healer and index 1 the
        // patient. The lambdas capture nothing, which lets them convert to this plain function
        // pointer.
        void (*arrange)(BattleState&);
    };
    const Row rows[] = {
        {"not a medicine", "item rope", {1, 0}, [](BattleState&) {}},
        {"an empty tile", "item potion", {3, 0}, [](BattleState&) {}},
        {"off the grid", "item potion", {-1, 0}, [](BattleState&) {}},
        {"the user has acted", "item potion", {1, 0}, [](BattleState& b) { b.fighters[0].acted = 1; }},
        {"the user sleeps", "item potion", {1, 0}, [](BattleState& b) { b.fighters[0].sleepTurns = 1; }},
        {"the enemies' turn", "item potion", {1, 0}, [](BattleState& b) { b.phase = BattlePhase::Enemy; }},
        {"nobody selected", "item potion", {1, 0}, [](BattleState& b) { b.hasSelected = 0; }},
        {"an enemy on the tile", "item potion", {1, 0}, [](BattleState& b) { b.fighters[1].side = BattleSide::Enemy; }},
    };
    for (const Row& row : rows) {
        // Each row gets its own rig, so a change such as a sleeping healer or the enemies' phase
        // cannot carry over into the next row.
        FighterRig fresh{kMedicineProject};
        const uint16_t healer = fresh.add("fighter healer", BattleSide::Hero, {0, 0});
        fresh.add("fighter patient", BattleSide::Hero, {1, 0});
        fresh.battle.selected = healer;
        fresh.battle.hasSelected = 1;
        row.arrange(fresh.battle);
        const Result<battle::TileUse> used =
            battle::useMedicineOnTile(fresh.battle, fresh.world, *fresh.object(row.item), row.tile[0], row.tile[1]);
        ASSERT_TRUE(used.ok()) << row.label;
        EXPECT_EQ(*used, battle::TileUse::NotApplicable) << row.label;
        // The patient's health is read in every row, including those that aim at an empty tile or
        // off the grid.
        EXPECT_EQ(fresh.var(1, "hp"), "90") << row.label;
        EXPECT_TRUE(fresh.takeLines().empty()) << row.label;
    }
}

TEST_F(Medicine, AWakeMedicineWakesAndHealsNothing)
{
    healerBeside("fighter patient", {0, 1});
    BattleFighter& patient = rig.battle.fighters[1];
    // Asleep, already acted and partly walked: the wake has to clear all three, so that the
    // patient can still use its turn.
    patient.sleepTurns = 3;
    patient.acted = 1;
    patient.walkSpent = 2.0f;
    Object* const salts = rig.object("item smelling_salts");
    EXPECT_EQ(useOn(salts, {0, 1}), battle::TileUse::Used);
    EXPECT_EQ(rig.var(1, "hp"), "90");
    EXPECT_EQ(patient.sleepTurns, 0);
    EXPECT_EQ(patient.acted, 0);
    EXPECT_EQ(patient.walkSpent, 0.0f);
    // Both amounts are zero although the salts have hp 30 and the healer has a bonus: the row's
    // kind decides, not the item's hp.
    EXPECT_EQ(rig.takeLog(), "turn 0: healer gives patient smelling_salts: wake +0+0\n");
}

TEST_F(Medicine, AStackLosesOneUnitAtATime)
{
    healerBeside("fighter patient", {1, 0});
    Object* const flask = rig.object("item flask");
    EXPECT_EQ(useOn(flask, {1, 0}), battle::TileUse::Used);
    EXPECT_EQ(testing::BattleScene::printed(getVar<"count">(*flask)->value), "2");
    EXPECT_EQ(flask->enabled, 1);
    // The last two units are spent directly because the healer has now acted, and another useOn
    // would be not applicable. The count goes 3, 2, 1, 0, and only at 0 is the flask disabled and
    // marked deleted.
    battle::spendOne(*flask);
    battle::spendOne(*flask);
    EXPECT_EQ(flask->enabled, 0);
    EXPECT_EQ(flask->host->deleted & 1, 1);
}

TEST_F(Medicine, AScriptThatTakesTheUseOverSpendsNothingButTheUserHasActed)
{
    const uint16_t healer = healerBeside("fighter patient", {1, 0});
    Object* const trick = rig.object("item trick");
    // The trick's OnUse returns true, which counts as a use but skips the built-in heal, its texts
    // and the spending. Health stays at 90 and the count at 1, yet the healer's turn is gone.
    EXPECT_EQ(useOn(trick, {1, 0}), battle::TileUse::Used);
    EXPECT_EQ(trick->enabled, 1);
    EXPECT_EQ(testing::BattleScene::printed(getVar<"count">(*trick)->value), "1");
    EXPECT_EQ(rig.var(1, "hp"), "90");
    EXPECT_EQ(rig.battle.fighters[healer].acted, 1);
    EXPECT_TRUE(rig.takeLines().empty());
}

TEST_F(Medicine, HealingNeverLowersHealthAndNeedsNoMaximum)
{
    struct Row {
        std::string_view target;
        std::string_view hp;
    };
    // With 45 points of healing, the unbounded fighter goes from 90 to 135 because it has no
    // max_hp. The strong one starts at 150, above its maximum of 100, and must not be pulled down
    // to it. The patient would reach 135 and stops at 100.
    const Row rows[] = {{"fighter unbounded", "135"}, {"fighter strong", "150"}, {"fighter patient", "100"}};
    for (const Row& row : rows) {
        FighterRig fresh{kMedicineProject};
        rows::RowTables tables;
        // The fresh rig did not go through SetUp, so the bonus row has to be published again;
        // without it the unbounded fighter would end at 120.
        tables.set<rows::HealBonusRow>(bonuses);
        ASSERT_EQ(fresh.blocks.rules.publishLookup(tables).error(), Error::None);
        // These fighters are created but not added to the battle, and useMedicine is called with
        // the objects themselves, past the checks on tile and turn.
        Object* const healer = fresh.object("fighter healer");
        Object* const target = fresh.object(row.target);
        const Result<bool> used = battle::useMedicine(fresh.world, *healer, *target, *fresh.object("item potion"));
        ASSERT_TRUE(used.ok() && *used) << row.target;
        EXPECT_EQ(testing::BattleScene::printed(getVar<"hp">(*target)->value), row.hp) << row.target;
    }
}

TEST_F(Medicine, HealTextsShowTheBonusOnlyWhenThereIsOne)
{
    EXPECT_EQ(battle::healText(30, 15), "30+15");
    EXPECT_EQ(battle::healText(30, 0), "30");
    // A negative bonus is left out just like a zero one. The lowest int is written as a
    // subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(battle::healText(-2147483647 - 1, -1), "-2147483648");
    // The longest text there can be: 11 characters for the lowest int, the plus sign, and 10
    // digits for the highest bonus.
    EXPECT_EQ(battle::healText(-2147483647 - 1, 2147483647).size(), 22u);
}

TEST_F(Medicine, GivingNeedsTwoHandsAndInABattleANeighbour)
{
    healerBeside("fighter patient", {1, 0});
    rig.add("fighter unbounded", BattleSide::Hero, {1, 1});
    Object& potion = *rig.object("item potion");
    Object& healer = rig.objectOf(0);
    // Created but never added, so during the battle it is no fighter and cannot receive the item.
    Object& strong = *rig.object("fighter strong");
    EXPECT_FALSE(natives::itemCanGive(rig.world, potion, healer, healer)) << "never to oneself";
    EXPECT_TRUE(natives::itemCanGive(rig.world, potion, healer, rig.objectOf(1)));
    EXPECT_FALSE(natives::itemCanGive(rig.world, potion, healer, rig.objectOf(2))) << "diagonal";
    EXPECT_FALSE(natives::itemCanGive(rig.world, potion, healer, strong)) << "no fighter";
    // Outside a battle the neighbour rule falls away and the same receiver becomes valid, but
    // giving to oneself stays forbidden.
    rig.battle.active = 0;
    EXPECT_TRUE(natives::itemCanGive(rig.world, potion, healer, strong));
    EXPECT_FALSE(natives::itemCanGive(rig.world, potion, healer, healer));
}

// A Medicine row with alternatives works as the row of the one picked.
TEST_F(Medicine, ARowWithAlternativesWorksAsTheAlternativesRow)
{
    // Both alternatives are the same item, so the outcome does not depend on which one is picked.
    static constexpr std::array<int32_t, 2> kWakeIds{32, 32};
    rows::MedicineRow wake;
    wake.item = {{}, 32};
    wake.kind = static_cast<uint8_t>(battle::MedicineKind::Wake);
    rows::MedicineRow lucky;
    // Id 30 is the potion, which now points to the salts' row and takes its wake kind from there.
    lucky.item = {{}, 30};
    lucky.randomIds = kWakeIds;
    medicines = {wake, lucky};
    rows::RowTables tables;
    tables.set<rows::MedicineRow>(medicines);
    ASSERT_EQ(rig.blocks.rules.publishLookup(tables).error(), Error::None);
    healerBeside("fighter patient", {1, 0});
    rig.battle.fighters[1].sleepTurns = 2;
    EXPECT_EQ(useOn(rig.object("item potion"), {1, 0}), battle::TileUse::Used);
    EXPECT_EQ(rig.var(1, "hp"), "90") << "the potion wakes instead of healing";
    EXPECT_EQ(rig.battle.fighters[1].sleepTurns, 0);
}

// Giving an item in hand empties the giver's hands (the battle stance in a
// battle) and hands the item to the receiver's backpack under its name.
TEST_F(Medicine, AGivenItemLeavesTheGiversHandForTheReceiversBackpack)
{
    healerBeside("fighter patient", {1, 0});
    Object& healer = rig.objectOf(0);
    Object& patient = rig.objectOf(1);
    Object& potion = *rig.object("item potion");
    setVarInt<"place">(potion, 11);  // in hand
    // Starts from a stance other than the expected one, so the check below proves that giving
    // changed it.
    healer.host->actor.animationSet = battle::kBattleTwoHandStance;
    battle::giveTo(rig.world, healer, patient, potion);
    EXPECT_EQ(objectVars::placeInt(potion), 1) << "in the backpack";
    EXPECT_EQ(healer.host->actor.animationSet, battle::kBattleStance) << "empty hands in a battle";
    // The owner is stored as the receiver's name; the quotes come from printing a string value.
    EXPECT_EQ(testing::BattleScene::printed(objectVars::owner(potion)->value), "\"patient\"");
}

TEST_F(Medicine, FightersAreAdjacentSideBySideOrOnOneTile)
{
    healerBeside("fighter patient", {1, 0});
    rig.add("fighter unbounded", BattleSide::Hero, {1, 1});
    const Object* const healer = rig.battle.fighters[0].object;
    const Object* const patient = rig.battle.fighters[1].object;
    const Object* const diagonal = rig.battle.fighters[2].object;
    EXPECT_TRUE(battle::fightersAdjacent(rig.battle.fighters, healer, patient));
    // A fighter counts as adjacent to itself, since it shares its own tile. A null object is
    // adjacent to nobody.
    EXPECT_TRUE(battle::fightersAdjacent(rig.battle.fighters, healer, healer));
    EXPECT_FALSE(battle::fightersAdjacent(rig.battle.fighters, healer, diagonal));
    EXPECT_FALSE(battle::fightersAdjacent(rig.battle.fighters, healer, nullptr));
}

} // namespace
} // namespace qm
