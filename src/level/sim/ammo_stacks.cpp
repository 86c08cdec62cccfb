/*
 * Finds or creates the stack that holds a holder's ammunition, and merges an ammunition item into
 * a stack its owner already has. Stacks belong together when their kind is 10, their classic ids
 * are equal and their owner names match without regard to case. Merged items are flagged and not
 * taken out of the world's object list.
 */
#include "level/sim/ammo_stacks.h"

#include "core/classes/archetype_objects.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <string>

namespace qm::level {

namespace {

constexpr int32_t kAmmunition = 10;

bool stackable(const Object& object)
{
    return object.host && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon);
}

bool isDeletedStack(const Object& object) { return object.host && (object.host->deleted & 1) != 0; }

bool ownerIsHero(const Object& object)
{
    return object.host && object.host->kind == HostKind::Actor &&
           ((object.host->heroFlags & 1) != 0 || object.host->hero != 0);
}

// A missing or non-string owner counts as the empty name, so it matches only an empty holder.
bool ownedBy(const Object& object, std::string_view holder)
{
    const VarSlot* const owner = objectVars::owner(object);
    const std::string_view name = owner != nullptr && owner->value.isString() ? owner->value.asString() : std::string_view();
    return text::equalsIgnoreCase(name, holder);
}

class WorldAmmoStacks final : public AmmoStacks {
public:
    Result<Object*> ammoStackFor(World& world, Object& member, Object& ammunition) override
    {
        // The qualified name reaches the free function; without it the method would call itself.
        return level::ammoStackFor(world, member, ammunition);
    }
};

} // namespace

// Success may carry a null pointer, so callers must test it: that happens when a new stack is
// needed but the ammunition has no class or the new name is too long.
Result<Object*> ammoStackFor(World& world, Object& holder, Object& ammunition)
{
    const int32_t classicId = objectVars::classicIdInt(ammunition);
    for (Object* object : world.runtime.objects) {
        if (object == nullptr || !stackable(*object) || object->host->hidden != 0) continue;
        if (varInt<"kind">(*object) != kAmmunition || objectVars::classicIdInt(*object) != classicId) continue;
        if (ownedBy(*object, holder.name)) return object;
    }
    if (ammunition.cls == nullptr) return static_cast<Object*>(nullptr);
    // For a holder "guard" and classic id 12 the name is "guard_am_12", then "guard_am_12_2",
    // "guard_am_12_3" and so on while names are taken.
    const std::string base = text::cat(holder.name, "_am_", std::to_string(classicId));
    std::string name = base;
    // A stack of that name may belong to someone else (the holder's own was
    // not found above): the next free numbered name takes its place.
    for (uint32_t suffix = 2; world.runtime.findObject(name) != nullptr; ++suffix)
        name = text::cat(base, "_", std::to_string(suffix));
    if (name.size() > kStackNameCapacity) return static_cast<Object*>(nullptr);
    return world::createItem(world, name, ammunition.cls->name, holder.name, 0, HostKind::Item);
}

AmmoStacks& inventoryAmmoStacks()
{
    static WorldAmmoStacks stacks;
    return stacks;
}

// Only items owned by a hero are merged. An item already deleted is turned away first, so its
// count cannot be added twice.
void mergeAmmo(World& world, Object& item)
{
    if (!item.host || isDeletedStack(item) || varInt<"kind">(item) != kAmmunition) return;
    const std::string_view owner = varString<"owner">(item);
    if (owner.empty()) return;
    const Object* holder = world.runtime.findObject(owner);
    if (!holder || !ownerIsHero(*holder)) return;
    const int32_t classicId = objectVars::classicIdInt(item);
    for (Object* other : world.runtime.objects) {
        // Only stacks listed before the item can take it in, so of two equal stacks the earlier
        // one survives, and a call for that one changes nothing.
        if (other == &item) return;
        if (!other || !stackable(*other) || isDeletedStack(*other)) continue;
        if (varInt<"kind">(*other) != kAmmunition || objectVars::classicIdInt(*other) != classicId) continue;
        if (!text::equalsIgnoreCase(varString<"owner">(*other), owner)) continue;
        const int64_t sum = int64_t{varInt<"count">(*other)} + int64_t{varInt<"count">(item)};
        // The sum is made in 64 bits and wraps to its low 32 bits, as in addCounts.
        objectVars::setCount(*other, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum))));
        item.host->deleted |= 1;
        item.enabled = 0;
        return;
    }
}

} // namespace qm::level
