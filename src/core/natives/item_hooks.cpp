/*
 * Offers the use of an item to the item's own hook first, then to the game object's hook if the
 * item did not accept it; the first truthy answer ends the chain with true, and an error from
 * either hook ends it at once.
 */
#include "core/natives/item_hooks.h"

#include "core/world/world.h"
#include "script/runtime/hook_families.h"

#include <array>

namespace qm::natives {

namespace {

Value objectOrNil(Object* object) { return object ? object->asValue() : Value::nil(); }

} // namespace

Result<bool> itemOnUse(World& world, Object& user, Object& item, Object* target)
{
    // An item none of whose components implements OnUse is passed over by
    // the event itself.
    std::array<Value, 2> itemArgs = {user.asValue(), objectOrNil(target)};
    const CallResult own = world.runtime.callEvent(item, traits::hookMethod<"Item.OnUse">(), itemArgs);
    QM_TRY(own.error);
    if (own.answered && own.value.truthy()) return true;
    // Reached also when the item's hook answered with a falsy value: that declines the use but
    // does not forbid it. Without a game object nobody is left to ask.
    if (!world.gameObject) return false;
    std::array<Value, 3> gameArgs = {user.asValue(), item.asValue(), objectOrNil(target)};
    const CallResult game =
        world.runtime.callEvent(*world.gameObject, traits::hookMethod<"Game.OnItemUse">(), gameArgs);
    QM_TRY(game.error);
    return game.answered && game.value.truthy();
}

} // namespace qm::natives
