/*
 * Creates a numbered object, runs its set-up scripts in a fixed order and only then puts it in
 * position. The first error ends the sequence.
 */
#include "combat/strike/spawned_objects.h"

#include "core/classes/archetype_objects.h"
#include "core/objects/call_by_name.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"
#include "script/values/names.h"


namespace qm::battle {
namespace {

Error raiseOn(World& world, Object& object, const TraitMethod& method)
{
    return world.runtime.callEvent(object, method, {}).error;
}

} // namespace

Result<Object*> spawnObject(World& world, std::string_view base, std::string_view archetype,
                            const ClassRecord& initial, std::array<float, 3> at)
{
    // Raised before anything can fail, so a failed spawn uses up its number.
    ++world.battle.spawnCounter;
    names::NumberedName field{};
    QM_TRY_ASSIGN(const std::string_view name, names::appendNumber(field, base, world.battle.spawnCounter));
    // The name is built with a buffer local to this call, so it is copied into the world's arena
    // to outlive it.
    QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.runtime.worldArena(), name));
    QM_TRY_ASSIGN(Object* const object, world::createFromArchetype(world, kept, archetype, initial));
    if (!object) return object;
    QM_TRY(world::callByName(world.runtime, *object, "init", {}).error);
    QM_TRY(raiseOn(world, *object, traits::hookMethod<"Object.OnCreate">()));
    QM_TRY(world::callByName(world.runtime, *object, "post_init", {}).error);
    QM_TRY(raiseOn(world, *object, traits::hookMethod<"Actor.OnStart">()));
    // Set after the scripts, so this position replaces one they chose.
    objectVars::setPosition(*object, at[0], at[1], at[2]);
    if (object->host) {
        object->host->actor.placed = 1;
        world.services.animation->pickIdle(*object);
    }
    return object;
}

} // namespace qm::battle
