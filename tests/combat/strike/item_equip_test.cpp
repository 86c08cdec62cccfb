// Equipping: a weapon to the hand, armour on, the previous one back in the
// backpack; only a weapon sets the hand stance.
#include "core/world_harness.h"

#include "combat/strike/item_equip.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace qm {
namespace {

// Stands in for the stance service and notes each call as actor:weapon, so a test can check both
// that a call came and that none did. A null weapon is noted as none.
class StanceCalls final : public WeaponStance {
public:
    void updateWeaponStance(World&, Object& actor, Object* weapon) override
    {
        calls.push_back(std::string(actor.name) + ":" + (weapon ? std::string(weapon->name) : "none"));
    }
    std::vector<std::string> calls;
};

// The defaults describe a plain item in the backpack with a whole-number place, so a row names
// only what differs from that.
struct Gear {
    std::string_view name;
    HostKind kind = HostKind::Item;
    int32_t itemKind = 0;
    int32_t place = inventory::kBackpack;
    TypeKind placeKind = TypeKind::Int;
};

TEST(ItemEquip, PutsWeaponsInHandAndArmourOn)
{
    struct Row {
        std::string_view what;
        std::vector<Gear> gear;  // the first is equipped
        std::vector<float> places;  // each object's "place" afterwards
        std::vector<std::string> stance;
    };
    // In the expected places 1 is the backpack, 11 the hand and 13 worn. Armour replaces armour
    // only: when the plate goes on, the vest moves to 1 while the pistol stays at 11.
    const std::vector<Row> rows = {
        {"a weapon to the hand, the held one to the backpack",
         {{"rifle", HostKind::Weapon}, {"pistol", HostKind::Weapon, 0, inventory::kInHand}},
         {11, 1},
         {"Hero:rifle"}},
        {"armour on, the worn one to the backpack, no stance",
         {{"plate", HostKind::Item, 30}, {"vest", HostKind::Item, 30, inventory::kWorn},
          {"pistol", HostKind::Weapon, 0, inventory::kInHand}},
         {13, 1, 11},
         {}},
        {"a plain item stays where it is", {{"key", HostKind::Item, 0}, {"pistol", HostKind::Weapon, 0, 11}}, {1, 11}, {}},
        {"medicine stays where it is", {{"medkit", HostKind::Item, 20}}, {1}, {}},
        {"a float place stays a float", {{"rifle", HostKind::Weapon, 0, 1, TypeKind::Float}}, {11}, {"Hero:rifle"}},
    };
    for (const Row& row : rows) {
        // The world and the recorder are new for each row, so neither gear nor stance calls carry
        // over to the next.
        testing::WorldHarness harness;
        StanceCalls stance;
        harness.world.services.stance = &stance;
        Object* hero = harness.make("Hero", HostKind::Actor);
        std::vector<Object*> objects;
        for (const Gear& gear : row.gear) {
            Class* cls = harness.makeClass(
                gear.name, {{"owner", TypeKind::String}, {"place", gear.placeKind}, {"kind", TypeKind::Int}});
            Object* object = harness.make(gear.name, gear.kind, cls);
            // The owner is in lower case while the actor is called Hero, and the held pistol must
            // still be found and put back.
            objectVars::owner(*object)->value = Value::ofString("hero");
            objectVars::setPlace(*object, gear.place);
            (void)setVarInt<"kind">(*object, gear.itemKind);
            objects.push_back(object);
        }
        items::equip(harness.world, *hero, *objects.front());
        for (size_t index = 0; index < objects.size(); ++index) {
            const VarSlot* place = objectVars::place(*objects[index]);
            ASSERT_NE(place, nullptr);
            // Scripts may declare place as a float, and equipping must keep that type: the rifle
            // ends as 11.0, not as the integer 11. Comparing through toFloat alone would not
            // notice the change.
            EXPECT_EQ(place->value.isFloat(), row.gear[index].placeKind == TypeKind::Float) << row.what;
            EXPECT_EQ(place->value.toFloat(), row.places[index]) << row.what << " " << objects[index]->name;
        }
        EXPECT_EQ(stance.calls, row.stance) << row.what;
    }
}

} // namespace
} // namespace qm
