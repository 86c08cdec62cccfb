#include "combat/strike/spawned_objects.h"

#include "core/classes/archetype_objects.h"
#include "core/objects/call_by_name.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <charconv>

namespace qm::battle {
namespace {

constexpr size_t kSpawnedNameCapacity = 32;

// The base followed by the number in decimal, in the fixed name field.
Result<std::string_view> spawnedName(std::array<char, kSpawnedNameCapacity>& out, std::string_view base,
                                     uint32_t number)
{
    std::array<char, 10> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    const auto digitCount = static_cast<size_t>(written.ptr - digits.data());
    if (base.size() + digitCount > out.size()) return Error::NoSpaceLeft;
    std::copy(base.begin(), base.end(), out.begin());
    std::copy(digits.data(), written.ptr, out.begin() + static_cast<std::ptrdiff_t>(base.size()));
    return std::string_view(out.data(), base.size() + digitCount);
}

Error raiseOn(World& world, Object& object, const TraitMethod& method)
{
    return world.runtime.callEvent(object, method, {}).error;
}

} // namespace

Result<Object*> spawnObject(World& world, std::string_view base, std::string_view archetype,
                            const ClassRecord& initial, std::array<float, 3> at)
{
    ++world.battle.spawnCounter;
    std::array<char, kSpawnedNameCapacity> field{};
    QM_TRY_ASSIGN(const std::string_view name, spawnedName(field, base, world.battle.spawnCounter));
    QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.runtime.worldArena(), name));
    QM_TRY_ASSIGN(Object* const object, world::createFromArchetype(world, kept, archetype, initial));
    if (!object) return object;
    QM_TRY(world::callByName(world.runtime, *object, "init", {}).error);
    QM_TRY(raiseOn(world, *object, traits::hookMethod<"Object.OnCreate">()));
    QM_TRY(world::callByName(world.runtime, *object, "post_init", {}).error);
    QM_TRY(raiseOn(world, *object, traits::hookMethod<"Actor.OnStart">()));
    objectVars::setPosition(*object, at[0], at[1], at[2]);
    if (object->host) {
        object->host->actor.placed = 1;
        world.services.animation->pickIdle(*object);
    }
    return object;
}

} // namespace qm::battle
