/*
 * Puts the plan's questions to script components and turns their answers into plain values. Each
 * call builds the arguments, raises the event on the fighter, weapon or target concerned, and
 * falls back to a neutral answer when nobody answers or the call fails. The preferred target is
 * the exception: its errors go back to the caller.
 */
#include "combat/ai/plan_hooks.h"

#include "combat/ai/plan_record.h"
#include "core/battle/battle_queries.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"

namespace qm::ai {

namespace {

// Scripts see nil for an empty cell or a missing weapon.
Value valueOf(Object* object) { return object ? object->asValue() : Value::nil(); }

} // namespace

Result<Object*> preferTarget(World& world, Object& fighter)
{
    // The bit is tested first, so a fighter without such a component costs no event call.
    if (!traits::bit<"PreferTarget">(fighter)) return static_cast<Object*>(nullptr);
    const CallResult result = world.runtime.callEvent(fighter, traits::hookMethod<"Enemy.PreferTarget">(), {});
    if (result.error != Error::None) return result.error;
    // A handler that failed ends the plan with its error.
    if (result.fault != Error::None) return result.fault;
    if (!result.answered) return static_cast<Object*>(nullptr);
    return Object::fromValue(result.value);
}

bool canUse(World& world, Object& fighter, Object& weapon)
{
    Value args[] = {weapon.asValue()};
    const CallResult result = world.runtime.callEvent(fighter, traits::hookMethod<"Fighter.CanUse">(), args);
    if (result.error != Error::None || !result.answered) return true;
    return result.value.truthy();
}

bool canAim(World& world, Object& weapon, Object& user, core::Tile tile)
{
    const Result<Value> where = core::tileValue(world, tile);
    // Failure counts as permission, so a tile is lost to a real veto alone.
    if (!where.ok()) return true;
    Value args[] = {user.asValue(), *where};
    const CallResult result = world.runtime.callEvent(weapon, traits::hookMethod<"Weapon.CanAim">(), args);
    if (result.error != Error::None || !result.answered) return true;
    return result.value.truthy();
}

std::optional<int32_t> scoreTile(World& world, Object& fighter, const ScoreTileQuestion& question)
{
    const Result<Value> cell = core::tileValue(world, question.cell);
    // All three tile values are made before the call; if one fails, the hook is not asked.
    if (!cell.ok()) return std::nullopt;
    const Result<Value> here = core::tileValue(world, question.here);
    if (!here.ok()) return std::nullopt;
    const Result<Value> aim = core::tileValue(world, question.aim);
    if (!aim.ok()) return std::nullopt;
    // Scripts receive these by position, so the order is part of the hook's contract.
    Value args[] = {*cell, valueOf(question.occupant), valueOf(question.weapon), *here, *aim,
                    Value::ofInt(question.damage), Value::ofInt(question.percent)};
    const CallResult result = world.runtime.callEvent(fighter, traits::hookMethod<"Enemy.ScoreTile">(), args);
    if (result.error != Error::None || !result.answered) return std::nullopt;
    // An answer of 0 is a score like any other, unlike the empty result, which means no answer.
    return result.value.toInt();
}

int32_t enemyScoreTarget(AiPlan& plan, Object* occupant, Object* weapon, int32_t score)
{
    // Counted before the call, so failed and unanswered calls show in the logged number too.
    ++plan.scoreTargetCalls;
    Value args[] = {valueOf(occupant), valueOf(weapon), Value::ofInt(score)};
    const CallResult result =
        plan.world->runtime.callEvent(*plan.self.object, traits::hookMethod<"Enemy.ScoreTarget">(), args);
    if (result.error != Error::None || !result.answered) return score;
    return result.value.toInt();
}

bool cannotBeStruck(World& world, Object& target, core::Tile from)
{
    if (!traits::bit<"CanBeStruck">(target)) return false;
    const Result<Value> tile = core::tileValue(world, from);
    if (!tile.ok()) return false;
    Value args[] = {*tile};
    const CallResult result = world.runtime.callEvent(target, traits::hookMethod<"Fighter.CanBeStruck">(), args);
    if (result.error != Error::None || !result.answered) return false;
    // The sense turns here: the hook says whether the target can be struck, this function whether
    // it cannot. An answer of 0 gives true, an answer of 1 false.
    return !result.value.truthy();
}

} // namespace qm::ai
