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
    // Names both the object and the class made for it. The expected result of a row is one of
    // these names, so the things within a row are named differently.
    std::string_view name;
    HostKind kind = HostKind::Item;
    // Held as a Value, not as text, so that a row can give an owner of the wrong type, such as the
    // int 7. With nullopt the class does not declare the variable at all.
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
    // Order matters in the rows with two things, since they are created, and so searched, from
    // left to right. Club and gun both belong to the hero and are both in hand: as they stand the
    // answer is club, a hidden club lets the search go on to gun, and a disabled club is still the
    // answer.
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
        // A new world for each row, so that no object of an earlier row is in the list being
        // searched.
        WorldHarness harness;
        // The holder joins the searched list as well, so even the row without things does not
        // search an empty list. As an Actor it can't be the answer, which the row with the box
        // checks for an Actor that does have an owner and a place.
        Object* holder = harness.make(row.holder, HostKind::Actor);
        for (const Thing& thing : row.things) {
            // The class has to be complete before the object is made from it, because the
            // variables written below come from its declarations. The owner is declared as Other
            // since the rows put both text and an int in it.
            Class* cls = thing.owner ? harness.makeClass(thing.name, {{"owner", TypeKind::Other}, {"place", TypeKind::Int}})
                                     : harness.makeClass(thing.name, {{"place", TypeKind::Int}});
            // The hidden flag belongs to the record that the callback fills during creation,
            // whereas enabled is a field of the object and is set afterwards.
            Object* object = harness.make(thing.name, thing.kind, cls,
                                          [&](ClassRecord& record) { record.hidden = thing.hidden ? 1 : 0; });
            // The pointer to the owner slot is used without a check, so this condition must stay
            // the same as the one that chose the class.
            if (thing.owner) objectVars::owner(*object)->value = *thing.owner;
            objectVars::setPlace(*object, thing.place);
            object->enabled = thing.disabled ? 0 : 1;
        }
        const Object* found = inventory::itemInPlace(harness.world.runtime.objects, *holder, row.place);
        // A null result becomes an empty view, which equals the empty name of the rows that expect
        // nothing.
        EXPECT_EQ(found ? found->name : std::string_view(), row.found) << row.name;
    }
}

// Unlike the search by place, this one takes no holder. A weapon is found when it lies in the
// loose place, is not deleted and has no owner text, and the first such weapon in the list is
// returned.
TEST(Inventory, LooseWeapon)
{
    const Value hero = Value::ofString("Hero");
    const std::optional<Value> none;
    const int32_t loose = inventory::kLooseInBattle;
    struct Loose {
        std::string_view name;
        HostKind kind = HostKind::Weapon;
        std::optional<Value> owner;
        // Repeats the value of the local constant above, which the rows pass explicitly because
        // the deleted flag comes after it.
        int32_t place = inventory::kLooseInBattle;
        bool deleted = false;
    };
    struct Row {
        std::string_view name;
        std::vector<Loose> things;
        std::string_view found;  // empty: none
    };
    // The first three rows are the ways to have no owner: no variable, an empty text, and a value
    // that is not text, here the int 3. All three count as nobody's, so the gun is found; the text
    // Hero makes the same gun somebody's and the result empty.
    const std::vector<Row> rows = {
        {"no owner variable", {{"gun", HostKind::Weapon, none, loose, false}}, "gun"},
        {"an empty owner", {{"gun", HostKind::Weapon, Value::ofString(""), loose, false}}, "gun"},
        {"a non-text owner", {{"gun", HostKind::Weapon, Value::ofInt(3), loose, false}}, "gun"},
        {"an owner's weapon is not loose", {{"gun", HostKind::Weapon, hero, loose, false}}, ""},
        {"another place", {{"gun", HostKind::Weapon, none, inventory::kInHand, false}}, ""},
        {"an item is no weapon", {{"coin", HostKind::Item, none, loose, false}}, ""},
        {"a deleted weapon is passed over",
         {{"club", HostKind::Weapon, none, loose, true}, {"gun", HostKind::Weapon, none, loose, false}}, "gun"},
        {"the first in list order",
         {{"club", HostKind::Weapon, none, loose, false}, {"gun", HostKind::Weapon, none, loose, false}}, "club"},
        {"no objects", {}, ""},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        for (const Loose& thing : row.things) {
            // Leaving the owner out of the class is a case of its own here, different from
            // declaring it and storing an empty text.
            Class* cls = thing.owner ? harness.makeClass(thing.name, {{"owner", TypeKind::Other}, {"place", TypeKind::Int}})
                                     : harness.makeClass(thing.name, {{"place", TypeKind::Int}});
            Object* object = harness.make(thing.name, thing.kind, cls);
            if (thing.owner) objectVars::owner(*object)->value = *thing.owner;
            objectVars::setPlace(*object, thing.place);
            // Deletion is marked on the host, not on the object, so the object stays in the list
            // and the search itself must pass over it.
            object->host->deleted = thing.deleted ? 1 : 0;
        }
        const Object* found = inventory::looseWeapon(harness.world.runtime.objects);
        EXPECT_EQ(found ? found->name : std::string_view(), row.found) << row.name;
    }
}

} // namespace
} // namespace qm
