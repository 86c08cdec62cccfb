// What the HUD, the inventory screen, the battle and the AI ask about a
// hero's items: an item's kind and tab, how much ammunition of a class a
// holder carries, the backpack and tab lists in the order the screens show
// them, and whether a weapon has the ammunition it needs. Hidden objects are
// passed over by every query; nothing here allocates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct Object;
}

namespace qm::inventory {

// Item kinds (the "kind" variable); any other value is a plain item.
inline constexpr int32_t kAmmunitionKind = 10;
inline constexpr int32_t kMedicineKind = 20;
inline constexpr int32_t kArmourKind = 30;

// The tabs of the inventory screen.
enum class Tab : uint8_t { Weapons = 0, Items = 1, Keys = 2 };

// One row of a list: the object and its amount (a stack's "count", else 1),
// summed over the objects of one classic id.
struct ListEntry {
    Object* object = nullptr;
    int32_t amount = 0;
};
inline constexpr size_t kListCapacity = 512;
using ItemList = std::array<ListEntry, kListCapacity>;

// "kind" as an integer; without the variable, "damage_kind".
int32_t itemKind(const Object& object);
// The tab an item shows in: weapons and ammunition stacks, medicine and
// armour, everything else.
Tab tabOf(const Object& object);

// The summed "count" of the items and weapons of the classic id whose owner
// is `holder` (ASCII case ignored; a missing or non-text owner is the empty
// name, so an empty holder sums what nobody owns).
int64_t countOfClass(std::span<Object* const> objects, std::string_view holder, int32_t classicId);

// The holder's backpack (place 1): medicine, ammunition stacks holding
// more than 0 and weapons, one entry per classic id, at most 512 (later new
// ids are dropped), ordered by `orderWeaponsAndAmmo`. Gives the entry count.
uint32_t backpackList(std::span<Object* const> objects, const Object& holder, ItemList& out);
// The backpack items of one tab: for weapons and items the holder's own,
// for keys everyone's; stacks of 0 or less are left out; merged by classic id
// as the backpack list; the weapons tab ordered by `orderWeaponsAndAmmo`.
uint32_t tabList(Tab tab, std::span<Object* const> objects, const Object& holder, ItemList& out);
// Each weapon followed by the first unplaced ammunition stack of the class
// its "ammo" names (when above 0), then the other stacks, then the rest,
// each group in list order. Lists longer than 512 are left as they are.
void orderWeaponsAndAmmo(std::span<ListEntry> entries);

// The sites that ask whether a weapon may fire, each by its own rule:
// - CounterStrike: a weapon without an "ammo" variable needs none; any other
//   needs its owner to hold at least one of the class "ammo" names (0 and
//   -1 included);
// - AimFields: "ammo" 0 or -1 needs none; otherwise its owner holds at
//   least one;
// - WeaponList: "ammo" 0 or -1 needs none; otherwise the fighter (`fighter`)
//   holds a positive count.
enum class AmmunitionRule : uint8_t { CounterStrike, AimFields, WeaponList };
bool hasAmmunition(AmmunitionRule rule, std::span<Object* const> objects, const Object& weapon,
                   std::string_view fighter);

} // namespace qm::inventory
