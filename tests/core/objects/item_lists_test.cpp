// The item queries the screens, the battle and the AI share: kinds and tabs,
// ammunition counts, the backpack and tab lists with their order, and the
// ammunition rule of each site that asks whether a weapon may fire.
#include "core/world_harness.h"

#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

using testing::WorldHarness;

// One object of the list. Unset numbers leave the variable out.
struct Item {
    std::string_view name;
    HostKind host = HostKind::Item;
    // An empty owner means that the declared variable is left unwritten, not that an empty text is
    // stored in it.
    std::string_view owner = "Hero";
    int32_t place = inventory::kBackpack;
    int32_t classicId = 0;
    // For this and the next three numbers, unset and 0 are different cases: a kind of 0 is a
    // variable holding 0, while an unset kind makes the query look at the damage kind.
    std::optional<int32_t> kind;
    std::optional<int32_t> count;
    std::optional<int32_t> ammo;
    std::optional<int32_t> damageKind;
    bool hidden = false;
};

// Does nothing when the object lacks the variable, so a name misspelt here or left out of the
// class shows up only as a wrong query result.
void setInt(Object& object, std::string_view name, int32_t value)
{
    if (VarSlot* slot = object.varById(*names::intern(name))) slot->value = Value::ofInt(value);
}

// Builds a class of its own for each item, with just the variables the item sets, then the object,
// then the values. Declarations must be pushed before the object is made, because its slots come
// from them. Two items are of one kind to the queries through their classic_id, not through this
// class.
Object* makeItem(WorldHarness& harness, const Item& item)
{
    // These three are declared for every item, whatever it sets; the optional ones follow, each
    // under the same condition that later writes its value.
    std::vector<testing::Declared> declared = {{"owner", TypeKind::Other}, {"place", TypeKind::Int},
                                               {"classic_id", TypeKind::Int}};
    if (item.kind) declared.push_back({"kind", TypeKind::Int});
    if (item.count) declared.push_back({"count", TypeKind::Int});
    if (item.ammo) declared.push_back({"ammo", TypeKind::Int});
    if (item.damageKind) declared.push_back({"damage_kind", TypeKind::Int});
    Class* cls = *harness.world.runtime.makeClass(item.name, nullptr);
    for (const testing::Declared& one : declared)
        (void)cls->declarations.push(harness.world.runtime.worldArena(), ClassDeclaration{one.name, one.kind});
    Object* object = harness.make(item.name, item.host, cls,
                                  [&](ClassRecord& record) { record.hidden = item.hidden ? 1 : 0; });
    // The slot exists even for an unowned item, so what the queries meet is a variable nobody has
    // set.
    if (!item.owner.empty()) objectVars::owner(*object)->value = Value::ofString(item.owner);
    objectVars::setPlace(*object, item.place);
    setInt(*object, "classic_id", item.classicId);
    if (item.kind) setInt(*object, "kind", *item.kind);
    if (item.count) setInt(*object, "count", *item.count);
    if (item.ammo) setInt(*object, "ammo", *item.ammo);
    if (item.damageKind) setInt(*object, "damage_kind", *item.damageKind);
    return object;
}

// Prints the entries as name and amount, such as "clip_a:17 gun:1", so that order, merging and
// counts are checked in one comparison. Just the first count entries belong to the result; the
// list itself does not tell its length here.
std::string describe(const inventory::ItemList& list, uint32_t count)
{
    std::string out;
    for (uint32_t index = 0; index < count; ++index) {
        if (!out.empty()) out += ' ';
        out += std::string(list[index].object->name) + ":" + std::to_string(list[index].amount);
    }
    return out;
}

// Ammunition is an ordinary Item host; its kind makes it ammunition, and its classicId is the
// number a weapon's ammo refers to.
Item stack(std::string_view name, int32_t classicId, int32_t count, std::string_view owner = "Hero")
{
    return {.name = name, .owner = owner, .classicId = classicId, .kind = inventory::kAmmunitionKind, .count = count};
}

// Sets neither kind nor count, so it is the Weapon host that puts it in the weapons tab, and each
// object adds 1 to the amount.
Item weapon(std::string_view name, int32_t classicId, std::optional<int32_t> ammo = std::nullopt,
            std::string_view owner = "Hero")
{
    return {.name = name, .host = HostKind::Weapon, .owner = owner, .classicId = classicId, .ammo = ammo};
}

// Has no count, so two things with the same classicId are listed with the amount 2.
Item thing(std::string_view name, int32_t classicId, int32_t kind, std::string_view owner = "Hero")
{
    return {.name = name, .owner = owner, .classicId = classicId, .kind = kind};
}

// Takes the item by value and returns it, so that it can be wrapped round the builders above
// inside a table row.
Item placed(Item item, int32_t place)
{
    item.place = place;
    return item;
}

Item hidden(Item item)
{
    item.hidden = true;
    return item;
}

enum class Query { Backpack, Weapons, Items, Keys };

TEST(ItemLists, EdgeTable)
{
    struct Row {
        std::string_view name;
        std::vector<Item> items;
        Query query;
        std::string_view listed;
    };
    // Entries are merged by classicId and keep the first object: 12 in clip_a and 5 in clip_b,
    // both of class 7, give clip_a:17. A pistol with ammo 7 draws the stack of class 7 up behind
    // it, while shells of class 8, which no carried weapon uses, come after. Stacks with a count
    // of 0 or -2 are dropped. Armour is kind 30, so 31 is already a key, as is 0. Medkit and pills
    // share class 9 and become medkit:2.
    const std::vector<Row> rows = {
        {"two stacks of one class are one entry with the summed count",
         {stack("clip_a", 7, 12), stack("clip_b", 7, 5, "hero")},
         Query::Backpack, "clip_a:17"},
        {"a key owned by another hero is still in the keys tab",
         {thing("key", 40, 0, "Scout"), thing("card", 41, 55, "")}, Query::Keys,
         "key:1 card:1"},
        {"a weapon whose ammunition is carried comes directly before that stack",
         {stack("clip", 7, 3), stack("shells", 8, 4), weapon("knife", 3), weapon("pistol", 5, 7),
          thing("medkit", 9, 20)},
         Query::Weapons, "knife:1 pistol:1 clip:3 shells:4"},
        {"the backpack orders weapons, their stacks, other stacks, then the rest",
         {thing("medkit", 9, 20), stack("clip", 7, 3), stack("shells", 8, 4), weapon("pistol", 5, 7)},
         Query::Backpack, "pistol:1 clip:3 shells:4 medkit:1"},
        {"the backpack leaves out empty stacks, armour, keys and other places",
         {stack("clip", 7, 0), thing("vest", 6, 30), thing("key", 40, 0), placed(weapon("held", 5), 11),
          stack("shells", 8, -2), weapon("gun", 4)},
         Query::Backpack, "gun:1"},
        {"hidden objects and other owners are passed over",
         {hidden(weapon("gun", 4)), weapon("rifle", 5, std::nullopt, "Scout"), weapon("club", 6)},
         Query::Weapons, "club:1"},
        {"the items tab holds medicine and armour, in object order",
         {thing("vest", 6, 30), weapon("gun", 4), thing("medkit", 9, 20), thing("pills", 9, 20)},
         Query::Items, "vest:1 medkit:2"},
        {"a weapon without a kind reports its damage kind: armour goes to the items tab",
         {{.name = "plated", .classicId = 6, .damageKind = 30}, {.name = "stone", .classicId = 2, .damageKind = 10}},
         Query::Items, "plated:1"},
        {"kinds above armour are keys",
         {thing("relic", 60, 31), thing("vest", 6, 30)}, Query::Keys,
         "relic:1"},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // The hero is made before the items and is in the same object list, but as an Actor it
        // must not turn up in any result.
        Object* hero = harness.make("Hero", HostKind::Actor);
        for (const Item& item : row.items) makeItem(harness, item);
        inventory::ItemList list;
        uint32_t count = 0;
        const auto& objects = harness.world.runtime.objects;
        // There is no default case, so a new Query value without a case here would leave the count
        // at 0 and the printed list empty.
        switch (row.query) {
        case Query::Backpack: count = inventory::backpackList(objects, *hero, list); break;
        case Query::Weapons: count = inventory::tabList(inventory::Tab::Weapons, objects, *hero, list); break;
        case Query::Items: count = inventory::tabList(inventory::Tab::Items, objects, *hero, list); break;
        case Query::Keys: count = inventory::tabList(inventory::Tab::Keys, objects, *hero, list); break;
        }
        EXPECT_EQ(describe(list, count), row.listed) << row.name;
    }
}

// A rocket with only damage_kind 4 is of kind 4, a flask with kind 20 and damage_kind 4 is of kind
// 20, and a rod with neither is of kind 0.
TEST(ItemLists, KindFallsBackToTheDamageKind)
{
    WorldHarness harness;
    const Object* bare = makeItem(harness, {.name = "rocket", .host = HostKind::Weapon, .classicId = 3, .damageKind = 4});
    const Object* kinded = makeItem(harness, {.name = "flask", .host = HostKind::Weapon, .classicId = 3, .kind = 20, .damageKind = 4});
    const Object* neither = makeItem(harness, {.name = "rod", .classicId = 3});
    EXPECT_EQ(inventory::itemKind(*bare), 4);
    EXPECT_EQ(inventory::itemKind(*kinded), 20);
    EXPECT_EQ(inventory::itemKind(*neither), 0);
    // Kind 20 on an ordinary item belongs to the items tab, so this shows that the host kind is
    // looked at before the item's kind.
    EXPECT_EQ(inventory::tabOf(*kinded), inventory::Tab::Weapons);  // a weapon is always in the weapons tab
    EXPECT_EQ(inventory::tabOf(*neither), inventory::Tab::Keys);
}

// The sum for the hero is 12 from clip_a, whose owner differs only in case, and 5 from clip_b in
// place 11. Unlike the backpack list, this count does not care where a stack is. The 9 of Scout
// and the hidden 100 stay out.
TEST(ItemLists, CountOfClassSumsTheHoldersStacks)
{
    WorldHarness harness;
    makeItem(harness, stack("clip_a", 7, 12, "HERO"));
    makeItem(harness, placed(stack("clip_b", 7, 5), 11));
    makeItem(harness, stack("clip_c", 7, 9, "Scout"));
    makeItem(harness, placed(stack("clip_d", 7, 2, ""), 0));
    makeItem(harness, placed(stack("clip_e", 7, 1, ""), 0));
    makeItem(harness, hidden(stack("clip_f", 7, 100)));
    makeItem(harness, stack("shells", 8, 4));
    const auto& objects = harness.world.runtime.objects;
    EXPECT_EQ(inventory::countOfClass(objects, "Hero", 7), 17);  // every place but the hidden one
    // An empty owner name asks for the unowned stacks: 2 from clip_d and 1 from clip_e.
    EXPECT_EQ(inventory::countOfClass(objects, "", 7), 3);       // nobody's
    // Scout has a stack of class 7 and the hero has one of class 8, so neither the owner nor the
    // class alone is enough to match.
    EXPECT_EQ(inventory::countOfClass(objects, "Scout", 8), 0);
}

TEST(ItemLists, TheListHoldsAtMost512ClassesAndMergesTheRest)
{
    WorldHarness harness;
    Object* hero = harness.make("Hero", HostKind::Actor);
    // The items hold views of these strings. A deque does not move its elements when it grows at
    // the end, as a vector would, so the earlier views stay valid.
    std::deque<std::string> names;
    // 513 different classes are one more than the list can hold, so gun513 finds no room. The
    // object made after it has class 512, which is listed already, and must still be added to that
    // entry although the list is full.
    for (int32_t id = 1; id <= 513; ++id)
        makeItem(harness, weapon(names.emplace_back("gun" + std::to_string(id)), id));
    makeItem(harness, weapon("again", 512));
    inventory::ItemList list;
    const uint32_t count = inventory::backpackList(harness.world.runtime.objects, *hero, list);
    // Stops the test when the list is shorter, because the checks below read entry 511.
    ASSERT_EQ(count, 512u);
    // Weapons keep object order, so index 511 is class 512, with gun512 and the later object
    // counted together.
    EXPECT_EQ(objectVars::classicIdInt(*list[511].object), 512);
    EXPECT_EQ(list[511].amount, 2);
}

// The three rules differ in two ways: whose stacks they count, and what they do with an ammo of 0
// or -1. Without an ammo variable each of them says yes.
TEST(ItemLists, AmmunitionRuleOfEachSite)
{
    using inventory::AmmunitionRule;
    struct Row {
        std::string_view name;
        std::optional<int32_t> ammo;  // none: no "ammo" variable
        std::string_view weaponOwner;
        // A 0 here makes no stack at all, not a stack with a count of 0.
        int32_t heroClip;   // the count of the hero's stack of class 7 (and of class 0 and -1)
        int32_t looseClip;  // the count of the unowned stack of class 7
        bool counterStrike;
        bool aimFields;
        bool weaponList;
    };
    // CounterStrike and AimFields count the stacks of the gun's own owner, WeaponList those of the
    // fighter passed in. So with a loose gun and 3 clips on the hero only WeaponList says yes, and
    // with 2 unowned clips only the other two do. For ammo 0 or -1, CounterStrike still looks for
    // a stack of that class number, while AimFields and WeaponList need none.
    const std::vector<Row> rows = {
        {"no ammo variable needs none anywhere", std::nullopt, "Hero", 0, 0, true, true, true},
        {"ammo 0: the counter-strike asks for a stack of class 0", 0, "Hero", 0, 0, false, true, true},
        {"ammo -1 (thrown): the counter-strike asks for a stack of class -1", -1, "Hero", 0, 0, false, true, true},
        {"ammo -1 with such a stack", -1, "Hero", 2, 0, true, true, true},
        {"a class the hero carries", 7, "Hero", 3, 0, true, true, true},
        {"a class the hero has run out of", 7, "Hero", 0, 0, false, false, false},
        {"a loose weapon: its owner is nobody, the list asks the fighter", 7, "", 3, 0, false, false, true},
        {"a loose weapon with loose ammunition", 7, "", 0, 2, true, true, false},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // The gun's own class is 5, which no row uses as ammo, so the gun itself can never be
        // counted as its ammunition.
        Object* gun = makeItem(harness, placed(weapon("gun", 5, row.ammo, row.weaponOwner), 11));
        // The stacks of class 0 and -1 come with the hero's clip, which is what turns the
        // CounterStrike answer for ammo -1 from no to yes.
        if (row.heroClip) {
            makeItem(harness, stack("clip", 7, row.heroClip));
            makeItem(harness, stack("clip_zero", 0, row.heroClip));
            makeItem(harness, stack("clip_thrown", -1, row.heroClip));
        }
        if (row.looseClip) makeItem(harness, placed(stack("spare", 7, row.looseClip, ""), 0));
        const auto& objects = harness.world.runtime.objects;
        // The same world is asked under each rule with the same fighter, so a difference between
        // the answers comes from the rule alone.
        EXPECT_EQ(inventory::hasAmmunition(AmmunitionRule::CounterStrike, objects, *gun, "Hero"), row.counterStrike)
            << row.name;
        EXPECT_EQ(inventory::hasAmmunition(AmmunitionRule::AimFields, objects, *gun, "Hero"), row.aimFields)
            << row.name;
        EXPECT_EQ(inventory::hasAmmunition(AmmunitionRule::WeaponList, objects, *gun, "Hero"), row.weaponList)
            << row.name;
    }
}

} // namespace
} // namespace qm
