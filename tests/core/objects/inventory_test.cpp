// The item in a holder's place: owner by name (case ignored), a place that
// is not the world's, hidden objects passed over, disabled ones not.
#include "core/world_harness.h"

#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace qm {
namespace {

using testing::WorldHarness;

// One object of the list: its kind, owner (none: no "owner" variable),
// place, and the hidden and disabled flags.
struct Thing {
    std::string_view name;
    HostKind kind = HostKind::Item;
    std::optional<Value> owner;
    int32_t place = inventory::kInHand;
    bool hidden = false;
    bool disabled = false;
};

TEST(Inventory, ItemInPlace)
{
    const Value hero = Value::ofString("Hero");
    struct Row {
        std::string_view name;
        std::vector<Thing> things;
        int32_t place;
        std::string_view holder;
        std::string_view found;  // empty: none
    };
    const std::vector<Row> rows = {
        {"an item in the hand", {{"knife", HostKind::Item, hero}}, inventory::kInHand, "Hero", "knife"},
        {"a weapon in the hand", {{"gun", HostKind::Weapon, hero}}, inventory::kInHand, "Hero", "gun"},
        {"the owner's case is ignored", {{"gun", HostKind::Weapon, Value::ofString("hERO")}}, inventory::kInHand,
         "Hero", "gun"},
        {"another owner", {{"gun", HostKind::Weapon, Value::ofString("Scout")}}, inventory::kInHand, "Hero", ""},
        {"the first match wins",
         {{"club", HostKind::Weapon, hero}, {"gun", HostKind::Weapon, hero}}, inventory::kInHand, "Hero", "club"},
        {"another place", {{"vest", HostKind::Item, hero, inventory::kWorn}}, inventory::kInHand, "Hero", ""},
        {"the worn place", {{"gun", HostKind::Weapon, hero}, {"vest", HostKind::Item, hero, inventory::kWorn}},
         inventory::kWorn, "Hero", "vest"},
        {"a hidden item is passed over",
         {{"club", HostKind::Weapon, hero, inventory::kInHand, true}, {"gun", HostKind::Weapon, hero}},
         inventory::kInHand, "Hero", "gun"},
        {"a disabled item still counts",
         {{"club", HostKind::Weapon, hero, inventory::kInHand, false, true}, {"gun", HostKind::Weapon, hero}},
         inventory::kInHand, "Hero", "club"},
        {"not an item or weapon", {{"lamp", HostKind::Anim, hero}, {"box", HostKind::Actor, hero}},
         inventory::kInHand, "Hero", ""},
        {"place 0 is the world's: never asked", {{"stone", HostKind::Item, hero, inventory::kInWorld}},
         inventory::kInWorld, "Hero", ""},
        {"no owner is not the holder's", {{"coin", HostKind::Item, std::nullopt}}, inventory::kBackpack, "Hero", ""},
        {"a non-text owner is not the holder's", {{"coin", HostKind::Item, Value::ofInt(7)}}, inventory::kBackpack,
         "Hero", ""},
        {"the backpack", {{"coin", HostKind::Item, hero, inventory::kBackpack}}, inventory::kBackpack, "Hero", "coin"},
        {"no objects", {}, inventory::kInHand, "Hero", ""},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        Object* holder = harness.make(row.holder, HostKind::Actor);
        for (const Thing& thing : row.things) {
            Class* cls = thing.owner ? harness.makeClass(thing.name, {{"owner", TypeKind::Other}, {"place", TypeKind::Int}})
                                     : harness.makeClass(thing.name, {{"place", TypeKind::Int}});
            Object* object = harness.make(thing.name, thing.kind, cls,
                                          [&](ClassRecord& record) { record.hidden = thing.hidden ? 1 : 0; });
            if (thing.owner) objectVars::owner(*object)->value = *thing.owner;
            objectVars::setPlace(*object, thing.place);
            object->enabled = thing.disabled ? 0 : 1;
        }
        const Object* found = inventory::itemInPlace(harness.world.runtime.objects, *holder, row.place);
        EXPECT_EQ(found ? found->name : std::string_view(), row.found) << row.name;
    }
}

} // namespace
} // namespace qm
