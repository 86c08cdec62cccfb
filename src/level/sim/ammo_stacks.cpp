#include "level/sim/ammo_stacks.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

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

} // namespace

void mergeAmmo(World& world, Object& item)
{
    if (!item.host || isDeletedStack(item) || varInt<"kind">(item) != kAmmunition) return;
    const std::string_view owner = varString<"owner">(item);
    if (owner.empty()) return;
    const Object* holder = world.runtime.findObject(owner);
    if (!holder || !ownerIsHero(*holder)) return;
    const int32_t classicId = objectVars::classicIdInt(item);
    for (Object* other : world.runtime.objects) {
        if (other == &item) return;
        if (!other || !stackable(*other) || isDeletedStack(*other)) continue;
        if (varInt<"kind">(*other) != kAmmunition || objectVars::classicIdInt(*other) != classicId) continue;
        if (!text::equalsIgnoreCase(varString<"owner">(*other), owner)) continue;
        const int64_t sum = int64_t{varInt<"count">(*other)} + int64_t{varInt<"count">(item)};
        objectVars::setCount(*other, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum))));
        item.host->deleted |= 1;
        item.enabled = 0;
        return;
    }
}

} // namespace qm::level
