// A time bomb thrown at an occupied tile: no bomb is placed and nobody is
// struck, yet the weapon's recharge and its ammunition are spent as for any
// shot. Thrown at a free tile, the bomb stands there showing its timer, and a
// decoy stands there too; both are actors, which the level draws.
#include "combat/blast/blast_scene.h"

#include "combat/strike/attack.h"
#include "core/objects/host.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlastScene;

constexpr int32_t kBombKitClass = 9;
constexpr int32_t kDecoyKitClass = 18;

// A device of the weapon class (9 a time bomb, 18 a decoy) in the hero's
// hand. The rules keep a view of the published rows: they outlive every
// scene.
Object* deviceInHand(BlastScene& blast, uint16_t hero, int32_t weaponClass)
{
    static const std::vector<rows::WeaponClassRow> classes = [] {
        rows::WeaponClassRow bombClass;
        bombClass.classicId = kBombKitClass;
        bombClass.name = "time_bomb";
        bombClass.kind = 2;
        bombClass.recharge = 2;
        rows::WeaponClassRow decoyClass;
        decoyClass.classicId = kDecoyKitClass;
        decoyClass.name = "decoy";
        decoyClass.kind = 3;
        return std::vector<rows::WeaponClassRow>{bombClass, decoyClass};
    }();
    rows::RowTables tables;
    tables.set<rows::WeaponClassRow>(classes);
    EXPECT_TRUE(blast.scene.harness.rules.publishLookup(tables).ok());
    Object* device = blast.weapon("device", 400);
    blast.scene.setVar(*device, "class", Value::ofInt(weaponClass));
    blast.battle.fighters[hero].weapon = device;
    return device;
}

// A time bomb and a decoy thrown by a hero at (0, 0) at the free tile
// (1, 0) stand there as actors, which the level draws (and, for the bomb's
// timer, notes where they stand on screen).
TEST(DeviceStrikes, ADeviceOnAFreeTileStandsThereAsAnActor)
{
    struct Placed {
        Object* object = nullptr;
        std::array<int32_t, 2> tile{};
    };
    const struct {
        const char* what;
        std::string_view classFile;
        int32_t weaponClass;
        std::string_view logLine;
        Placed (*placed)(const BattleState&);
    } cases[] = {
        {"a time bomb", "ft_time_bomb.ss", kBombKitClass, "bomb at 1,0",
         [](const BattleState& battle) {
             return battle.timedObjects.size() == 1
                        ? Placed{battle.timedObjects.front().object, battle.timedObjects.front().tile}
                        : Placed{};
         }},
        {"a decoy", "ft_distractor.ss", kDecoyKitClass, "decoy at 1,0",
         [](const BattleState& battle) {
             return battle.decoys.size() == 1 ? Placed{battle.decoys.front().object, battle.decoys.front().tile}
                                              : Placed{};
         }},
    };
    for (const auto& c : cases) {
        BlastScene blast;
        blast.scene.harness.classFiles[std::string(c.classFile)] = blast.scene.harness.makeClass(c.classFile);
        blast.battle.walkBlocks.assign(size_t{blast.battle.columns} * blast.battle.rows, 0);
        const uint16_t hero = blast.hero("hero", 0, 0);
        Object* device = deviceInHand(blast, hero, c.weaponClass);
        const size_t fightersBefore = blast.battle.fighters.size();

        ASSERT_TRUE(battle::attack(blast.battle, blast.world, hero, device, {{1, 0}, 0, 100}, nullptr, false).ok())
            << c.what;

        const Placed placed = c.placed(blast.battle);
        ASSERT_NE(placed.object, nullptr) << c.what;
        EXPECT_EQ(placed.tile, (std::array<int32_t, 2>{1, 0})) << c.what;
        EXPECT_EQ(blast.battle.fighters.size(), fightersBefore + 1) << c.what << " stands on the grid";
        EXPECT_EQ(placed.object->host->kind, HostKind::Actor) << c.what;
        EXPECT_EQ(placed.object->host->actor.placed, 1) << c.what;
        EXPECT_NE(blast.log.find(c.logLine), std::string::npos) << c.what;
        const TimedState& timer = placed.object->host->timed;
        const bool bomb = c.weaponClass == kBombKitClass;
        EXPECT_EQ(timer.turnCounter, bomb ? 2 : 0) << c.what << ": the built-in time bomb's two turns";
        EXPECT_EQ(timer.countdown, bomb ? 2 : 0) << c.what;
        EXPECT_EQ(timer.showCountdown, bomb ? 1 : 0) << c.what;
    }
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
