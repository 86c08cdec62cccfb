/*
 * Answers questions about a flat span of world objects: which of them fill a holder's backpack or
 * an inventory tab, how much of a class a holder owns, and whether a weapon can be fed. Both list
 * builders filter the objects and gather the survivors into the caller's array through
 * Gathering::merge; order then rearranges the backpack and the weapons tab, using the ids and
 * roles noted while gathering. Rows borrow their Object pointers, and array slots past the
 * returned count keep whatever the caller left there.
 */
#include "core/objects/item_lists.h"

#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <bitset>

namespace qm::inventory {
namespace {

// Has to come first in a filter: isWeaponObject reads object.host without testing it.
bool isListedItem(const Object* object)
{
    return object != nullptr && object->host != nullptr && object->host->hidden == 0 &&
           (object->host->kind == HostKind::Item || object->host->kind == HostKind::Weapon);
}

bool isWeaponObject(const Object& object) { return object.host->kind == HostKind::Weapon; }

// "owner" as text; a missing or non-text owner is the empty name.
std::string_view ownerOf(const Object& object) { return varString<"owner">(object); }

bool ownedBy(const Object& object, std::string_view holder)
{
    return text::equalsIgnoreCase(ownerOf(object), holder);
}

// The place of a row in the order: weapons lead, a stack may be pulled up behind a weapon, and
// Other goes last.
enum class Role : uint8_t { Other, Weapon, Stack };

// A list being gathered: each entry's classic id and role kept beside it, so
// that merging and ordering compare integers rather than read variables.
struct Gathering {
    explicit Gathering(ItemList& list) : out(list) {}

    ItemList& out;
    uint32_t count = 0;
    // Only the first `count` elements of both arrays are set; the rest are uninitialised and must
    // not be read.
    std::array<int32_t, kListCapacity> ids;
    std::array<Role, kListCapacity> roles;

    // Adds the object, or its amount to the entry of its classic id.
    void merge(Object& object, int32_t kind)
    {
        const int32_t classicId = objectVars::classicIdInt(object);
        const int32_t amount = kind == kAmmunitionKind ? varInt<"count">(object) : 1;
        for (uint32_t index = 0; index < count; ++index) {
            // The first object of an id stays the row's object and later ones only add to the
            // amount: ammunition stacks of 20 and 15 give one row of 35.
            if (ids[index] != classicId) continue;
            // Sums wrap as the classic counters did rather than overflow.
            out[index].amount = static_cast<int32_t>(static_cast<uint32_t>(out[index].amount) + static_cast<uint32_t>(amount));
            return;
        }
        // Tested after the search, so a full list still adds to the rows it has and drops only new
        // ids.
        if (count == kListCapacity) return;
        ids[count] = classicId;
        // The host decides before the kind: a weapon object of the ammunition kind becomes a
        // Weapon row, though its amount is its "count".
        roles[count] = isWeaponObject(object) ? Role::Weapon : kind == kAmmunitionKind ? Role::Stack : Role::Other;
        out[count++] = {&object, amount};
    }
};

// Rows of stack 9, stack 7, weapon A and weapon B, both with "ammo" 7, come out as A, stack 7, B,
// stack 9. `ids` and `roles` must run parallel to `entries`, which may hold at most kListCapacity
// rows, the size of `ordered` and `placed`.
void order(std::span<ListEntry> entries, std::span<const int32_t> ids, std::span<const Role> roles)
{
    ItemList ordered;
    std::bitset<kListCapacity> placed;
    size_t next = 0;
    const auto place = [&](size_t index) {
        ordered[next++] = entries[index];
        placed.set(index);
    };
    for (size_t index = 0; index < entries.size(); ++index) {
        if (roles[index] != Role::Weapon) continue;
        place(index);
        const int32_t ammunition = varInt<"ammo">(*entries[index].object);
        if (ammunition <= 0) continue;
        for (size_t stack = 0; stack < entries.size(); ++stack) {
            if (placed.test(stack) || roles[stack] != Role::Stack || ids[stack] != ammunition) continue;
            place(stack);
            break;
        }
    }
    for (size_t index = 0; index < entries.size(); ++index)
        if (!placed.test(index) && roles[index] == Role::Stack) place(index);
    // No role test is needed, since weapons and stacks are all placed by now. Each row has then
    // been placed exactly once, so the copy below refills the whole span.
    for (size_t index = 0; index < entries.size(); ++index)
        if (!placed.test(index)) place(index);
    std::copy_n(ordered.begin(), entries.size(), entries.begin());
}

} // namespace

int32_t itemKind(const Object& object)
{
    // Only a missing "kind" falls back; a "kind" of 0 is used as it is.
    const VarSlot* kind = getVar<"kind">(object);
    return kind ? kind->value.toInt() : varInt<"damage_kind">(object);
}

Tab tabOf(const Object& object)
{
    if (object.host && isWeaponObject(object)) return Tab::Weapons;
    const int32_t kind = itemKind(object);
    if (kind == kAmmunitionKind) return Tab::Weapons;
    if (kind == kMedicineKind || kind == kArmourKind) return Tab::Items;
    return Tab::Keys;
}

int64_t countOfClass(std::span<Object* const> objects, std::string_view holder, int32_t classicId)
{
    // Held in 64 bits, so adding 32-bit counts does not wrap as the amounts in merge do. The place
    // is not tested, so a stack outside the backpack counts too.
    int64_t sum = 0;
    for (const Object* object : objects) {
        if (!isListedItem(object) || objectVars::classicIdInt(*object) != classicId) continue;
        if (ownedBy(*object, holder)) sum += varInt<"count">(*object);
    }
    return sum;
}

uint32_t backpackList(std::span<Object* const> objects, const Object& holder, ItemList& out)
{
    Gathering list{out};
    for (Object* object : objects) {
        if (!isListedItem(object) || objectVars::placeInt(*object) != kBackpack) continue;
        if (!ownedBy(*object, holder.name)) continue;
        const int32_t kind = itemKind(*object);
        const bool listed = kind == kMedicineKind || (kind == kAmmunitionKind && varInt<"count">(*object) > 0) ||
                            isWeaponObject(*object);
        if (listed) list.merge(*object, kind);
    }
    // The span covers just the gathered rows; the id and role arrays go in at full size, but order
    // reads them only at row indices.
    order(std::span<ListEntry>(out.data(), list.count), list.ids, list.roles);
    return list.count;
}

uint32_t tabList(Tab tab, std::span<Object* const> objects, const Object& holder, ItemList& out)
{
    Gathering list{out};
    for (Object* object : objects) {
        if (!isListedItem(object) || objectVars::placeInt(*object) != kBackpack) continue;
        if (tabOf(*object) != tab) continue;
        // The keys tab skips the owner test, so equal keys of different owners merge into one row.
        if (tab != Tab::Keys && !ownedBy(*object, holder.name)) continue;
        const int32_t kind = itemKind(*object);
        if (kind == kAmmunitionKind && varInt<"count">(*object) <= 0) continue;
        list.merge(*object, kind);
    }
    if (tab == Tab::Weapons) order(std::span<ListEntry>(out.data(), list.count), list.ids, list.roles);
    return list.count;
}

void orderWeaponsAndAmmo(std::span<ListEntry> entries)
{
    if (entries.size() > kListCapacity) return;
    std::array<int32_t, kListCapacity> ids;
    std::array<Role, kListCapacity> roles;
    for (size_t index = 0; index < entries.size(); ++index) {
        // Each row must hold an object with a host, because neither pointer is tested here.
        const Object& object = *entries[index].object;
        ids[index] = objectVars::classicIdInt(object);
        roles[index] = isWeaponObject(object)                  ? Role::Weapon
                       : itemKind(object) == kAmmunitionKind ? Role::Stack
                                                             : Role::Other;
    }
    order(entries, std::span<const int32_t>(ids.data(), entries.size()),
          std::span<const Role>(roles.data(), entries.size()));
}

bool hasAmmunition(AmmunitionRule rule, std::span<Object* const> objects, const Object& weapon,
                   std::string_view fighter)
{
    const VarSlot* ammo = getVar<"ammo">(weapon);
    // A missing variable reads as 0, which AimFields and WeaponList take as needing none.
    // CounterStrike tests the pointer instead, so there an "ammo" that is present and 0 still
    // looks for stacks of class 0.
    const int32_t ammunition = ammo ? ammo->value.toInt() : 0;
    switch (rule) {
    case AmmunitionRule::CounterStrike:
        return ammo == nullptr || countOfClass(objects, ownerOf(weapon), ammunition) >= 1;
    case AmmunitionRule::AimFields:
        return ammunition == 0 || ammunition == -1 || countOfClass(objects, ownerOf(weapon), ammunition) >= 1;
    case AmmunitionRule::WeaponList:
        return ammunition == 0 || ammunition == -1 || countOfClass(objects, fighter, ammunition) > 0;
    }
    return true;
}

} // namespace qm::inventory
