/*
 * Decides whether an item may pass between two objects and runs its use. Both first apply what the
 * engine knows and then ask script events, but they treat script errors differently: giving falls
 * back to yes, while use returns the error to its caller.
 */
#include "core/hooks/item_hooks.h"

#include "core/battle/battle_queries.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"

#include <array>

namespace qm::natives {

namespace {

Value objectOrNil(Object* object) { return object ? object->asValue() : Value::nil(); }

// The tiles of two fighters lie at most one apart in a straight line.
bool fightersClose(World& world, const Object& from, const Object& to)
{
    // Squared distance keeps this in whole numbers: (2, 3) and (2, 4) give 1 and pass, a diagonal
    // neighbour gives 2 and fails. An object without a fighter is never close.
    const BattleFighter* const a = core::fighterOf(world, from);
    const BattleFighter* const b = core::fighterOf(world, to);
    if (!a || !b) return false;
    const int64_t dx = int64_t{a->tile[0]} - b->tile[0];
    const int64_t dy = int64_t{a->tile[1]} - b->tile[1];
    return dx * dx + dy * dy <= 1;
}

} // namespace

bool itemCanGive(World& world, Object& item, Object& from, Object& to)
{
    if (&from == &to) return false;
    if (traits::bit<"NoHands">(from) || traits::bit<"NoHands">(to)) return false;
    if (world.battle.active == 1 && !fightersClose(world, from, to)) return false;
    if (!traits::bit<"CanGive">(item)) return true;
    std::array<Value, 2> args = {from.asValue(), to.asValue()};
    const CallResult answer = world.runtime.callEvent(item, traits::hookMethod<"Item.CanGive">(), args);
    // A failed or unanswered event does not forbid the gift; only an answer that is not truthy
    // does.
    if (answer.error != Error::None || !answer.answered) return true;
    return answer.value.truthy();
}

Result<bool> itemOnUse(World& world, Object& user, Object& item, Object* target)
{
    // An item none of whose components implements OnUse is passed over by
    // the event itself.
    std::array<Value, 2> itemArgs = {user.asValue(), objectOrNil(target)};
    const CallResult own = world.runtime.callEvent(item, traits::hookMethod<"Item.OnUse">(), itemArgs);
    QM_TRY(own.error);
    // A truthy answer from the item ends the use here, so the game object's event is raised only
    // when the item did not handle it.
    if (own.answered && own.value.truthy()) return true;
    if (!world.gameObject) return false;
    std::array<Value, 3> gameArgs = {user.asValue(), item.asValue(), objectOrNil(target)};
    const CallResult game =
        world.runtime.callEvent(*world.gameObject, traits::hookMethod<"Game.OnItemUse">(), gameArgs);
    QM_TRY(game.error);
    return game.answered && game.value.truthy();
}

} // namespace qm::natives
