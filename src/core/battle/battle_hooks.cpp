/*
 * Wraps the battle's script hooks, each calling an event on one object and turning the answer into
 * a plain C++ value. They differ in how they treat failure: the stand angle drops a script error,
 * while the others pass it to the caller.
 */
#include "core/battle/battle_hooks.h"

#include "core/battle/battle_queries.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"

namespace qm::core {

Status battleOnEnemiesAppear(World& world, Object& level)
{
    const CallResult result = world.runtime.callEvent(level, traits::hookMethod<"Battle.OnEnemiesAppear">(), {});
    return result.error;
}

std::optional<float> fighterStandAngle(World& world, Object& object, bool afterMove)
{
    Value args[] = {Value::ofBool(afterMove)};
    const CallResult result = world.runtime.callEvent(object, traits::hookMethod<"Fighter.StandAngle">(), args);
    if (result.error != Error::None || !result.answered || result.value.isNil()) return std::nullopt;
    return result.value.toFloat();
}

Result<bool> fighterExtraAction(World& world, Object& object)
{
    const CallResult result = world.runtime.callEvent(object, traits::hookMethod<"Fighter.ExtraAction">(), {});
    if (result.error != Error::None) return result.error;
    return result.answered && result.value.truthy();
}

Result<bool> fighterRefusesStrike(World& world, Object& target, Tile fromTile)
{
    // Tested first, so that no tile value is built for a target without the method.
    if (!traits::bit<"CanBeStruck">(target)) return false;
    QM_TRY_ASSIGN(const Value tile, tileValue(world, fromTile));
    Value args[] = {tile};
    const CallResult result = world.runtime.callEvent(target, traits::hookMethod<"Fighter.CanBeStruck">(), args);
    if (result.error != Error::None) return result.error;
    // The script says whether the strike may land, and the result is the opposite. With no answer
    // the strike is not refused.
    return result.answered && !result.value.truthy();
}

} // namespace qm::core
