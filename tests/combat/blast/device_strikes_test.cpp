// A time bomb thrown at an occupied tile: no bomb is placed and nobody is
// struck, yet the weapon's recharge and its ammunition are spent as for any
// shot. Thrown at a free tile, the bomb stands there showing its timer.
#include "combat/blast/blast_scene.h"

#include "combat/strike/attack.h"
#include "core/objects/host.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlastScene;

// A bomb kit of weapon class 9 (a time bomb) in the hero's hand. The rules
// keep a view of the published rows: they outlive every scene.
Object* bombKitInHand(BlastScene& blast, uint16_t hero)
{
    static const std::vector<rows::WeaponClassRow> classes = [] {
        rows::WeaponClassRow bombClass;
        bombClass.classicId = 9;
        bombClass.name = "time_bomb";
        bombClass.kind = 2;
        bombClass.recharge = 2;
        return std::vector<rows::WeaponClassRow>{bombClass};
    }();
    rows::RowTables tables;
    tables.set<rows::WeaponClassRow>(classes);
    EXPECT_TRUE(blast.scene.harness.rules.publishLookup(tables).ok());
    Object* bomb = blast.weapon("bomb_kit", 400);
    blast.scene.setVar(*bomb, "class", Value::ofInt(9));
    blast.battle.fighters[hero].weapon = bomb;
    return bomb;
}

TEST(DeviceStrikes, ATimeBombOnAFreeTileStandsThereShowingItsTimer)
{
    BlastScene blast;
    blast.scene.harness.classFiles["ft_time_bomb.ss"] = blast.scene.harness.makeClass("ft_time_bomb.ss");
    blast.battle.walkBlocks.assign(size_t{blast.battle.columns} * blast.battle.rows, 0);
    const uint16_t hero = blast.hero("hero", 0, 0);
    Object* kit = bombKitInHand(blast, hero);
    const size_t fightersBefore = blast.battle.fighters.size();

    ASSERT_TRUE(battle::attack(blast.battle, blast.world, hero, kit, {{1, 0}, 0, 100}, nullptr, false).ok());

    ASSERT_EQ(blast.battle.timedObjects.size(), 1u);
    const TimedObject& placed = blast.battle.timedObjects.front();
    ASSERT_NE(placed.object, nullptr);
    EXPECT_EQ(placed.tile, (std::array<int32_t, 2>{1, 0}));
    EXPECT_EQ(blast.battle.fighters.size(), fightersBefore + 1) << "the bomb stands on the grid";
    const TimedState& timer = placed.object->host->timed;
    EXPECT_EQ(timer.turnCounter, 2) << "the built-in time bomb's two turns";
    EXPECT_EQ(timer.countdown, 2);
    EXPECT_EQ(timer.showCountdown, 1);
    EXPECT_EQ(placed.object->host->kind, HostKind::Actor) << "drawn by the level, which notes where it stands on screen";
    EXPECT_NE(blast.log.find("bomb at 1,0"), std::string::npos);
}

TEST(DeviceStrikes, ATimeBombOnAnOccupiedTilePlacesNothingYetSpendsRechargeAndAmmunition)
{
    BlastScene blast;
    rows::WeaponClassRow bombClass;
    bombClass.classicId = 9;
    bombClass.name = "time_bomb";
    bombClass.kind = 2;
    bombClass.recharge = 2;
    const std::vector<rows::WeaponClassRow> classes{bombClass};
    rows::RowTables tables;
    tables.set<rows::WeaponClassRow>(classes);
    ASSERT_TRUE(blast.scene.harness.rules.publishLookup(tables).ok());

    const uint16_t hero = blast.hero("hero", 0, 0);
    blast.scene.fighter(*blast.scene.actor("m1", {{"hp", Value::ofInt(30)}}), BattleSide::Enemy, 2, 0);
    Object* bomb = blast.weapon("bomb_kit", 400);
    blast.scene.setVar(*bomb, "class", Value::ofInt(9));
    blast.scene.setVar(*bomb, "ammo", Value::ofInt(401));
    blast.battle.fighters[hero].weapon = bomb;
    Object* charges = blast.scene.harness.make("charges", HostKind::Item);
    blast.scene.setVar(*charges, "classic_id", Value::ofInt(401));
    blast.scene.setVar(*charges, "owner", Value::ofString("hero"));
    blast.scene.setVar(*charges, "count", Value::ofFloat(3.0f));
    const size_t fightersBefore = blast.battle.fighters.size();

    ASSERT_TRUE(battle::attack(blast.battle, blast.world, hero, bomb, {{2, 0}, 0, 100}, nullptr, false).ok());

    EXPECT_EQ(bomb->host->rechargeTurns, 2);
    EXPECT_EQ(varInt<"count">(*charges), 2) << "one charge spent";
    EXPECT_EQ(getVar<"count">(*charges)->value.tag, ValueTag::Float) << "its kind kept";
    EXPECT_TRUE(blast.battle.timedObjects.empty());
    EXPECT_EQ(blast.battle.fighters.size(), fightersBefore) << "no bomb stands on the grid";
    EXPECT_EQ(blast.battle.occupancy[2], 1) << "the enemy keeps its tile";
    EXPECT_EQ(varInt<"hp">(*blast.battle.fighters[1].object), 30) << "nobody is struck";
    EXPECT_EQ(blast.log.find("bomb at"), std::string::npos);
    EXPECT_EQ(blast.log.find(" hits "), std::string::npos);
    EXPECT_EQ(blast.battle.timedObjectKey, 0u);
}

} // namespace
} // namespace qm
