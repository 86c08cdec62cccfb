// The scene commands of objects of any kind and of items: giving an item to
// a holder, switching objects off or removing them, moving and switching
// active anims, and calling an object's script function.
#include "level/scenes/scene_commands.h"

#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/objects/impulse.h"
#include "core/objects/inventory.h"
#include "core/objects/item_lookup.h"
#include "core/objects/object_vars.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <cmath>

namespace qm::level::sceneCommands {
namespace {

constexpr int32_t kAmmunitionKind = 10;

// Only flags are set: the object stays in the world's list, so code that walks the list has to
// test them. An object without a host is just switched off.
void markDeleted(Object& object)
{
    object.enabled = 0;
    if (object.host) object.host->deleted |= 1;
}

// The sum's low 32 bits, as the classic counts keep it.
int32_t addCounts(int32_t first, int32_t second)
{
    // The 64-bit sum cannot overflow, and the unsigned cast then wraps it: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(first) + second));
}

} // namespace

// Argument 0 names the holder and argument 1 the item. Ammunition joins a stack the lookup finds
// for the holder, so a stack of 5 and an item of 3 become a stack of 8 and a deleted item;
// anything else changes owner and goes to the backpack.
Status assignItem(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const item = world.runtime.findObject(args.text(1));
    if (!item) return success();
    const std::string_view holder = args.text(0);
    if (varInt<"kind">(*item) == kAmmunitionKind) {
        Object* const stack =
            inventory::findItemObject(world.runtime.objects, holder, objectVars::classicIdInt(*item), item);
        if (stack) {
            setVarInt<"count">(*stack, addCounts(varInt<"count">(*stack), varInt<"count">(*item)));
            markDeleted(*item);
            return success();
        }
    }
    // The copy is made before the item changes, so a failed copy leaves its owner and place as
    // they were.
    QM_TRY_ASSIGN(const std::string_view owner, arena::copyText(world.runtime.worldArena(), holder));
    if (VarSlot* const slot = objectVars::owner(*item)) slot->value = Value::ofString(owner);
    objectVars::setPlace(*item, inventory::kBackpack);
    return success();
}

Status disableObject(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const object = world.runtime.findObject(args.text(0));
    if (!object) return success();
    // A lone name disables the object, and so does any second argument other than 0; only an
    // explicit 0 enables it.
    object->enabled = !args.has(1) || args.number(1) != 0.0f ? 0 : 1;
    return success();
}

Status deleteObject(World& world, Scriptlet&, const SceneArgs& args)
{
    if (Object* const object = world.runtime.findObject(args.text(0))) markDeleted(*object);
    return success();
}

Status impulseObject(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const object = world.runtime.findObject(args.text(0));
    if (!object || !object->host || object->host->kind != HostKind::ActiveAnim) return success();
    activeAnim::impulse(*object, args.integer(1));
    return success();
}

Status animState(World& world, Scriptlet&, const SceneArgs& args)
{
    // A scene waiting on this object's animation goes on waiting while the value is 1 or 3.
    if (Object* const object = world.runtime.findObject(args.text(0))) setVarInt<"state">(*object, args.integer(1));
    return success();
}

Status animPosition(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const object = world.runtime.findObject(args.text(0));
    if (!object) return success();
    setVarInt<"pos_x">(*object, args.integer(1));
    setVarInt<"pos_y">(*object, args.integer(2));
    // A move under way is dropped, as it would go on from its own start and end points instead of
    // the position just set.
    if (object->host) object->host->scriptedMove = {};
    return success();
}

Status animMove(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const object = world.runtime.findObject(args.text(0));
    if (!object || !object->host) return success();
    ScriptedMove move{.startX = varInt<"pos_x">(*object),
                      .startY = varInt<"pos_y">(*object),
                      .endX = args.integer(1),
                      .endY = args.integer(2)};
    // The subtraction is done in double because the difference of two 32-bit coordinates can
    // overflow an int32_t.
    const double dx = static_cast<double>(move.endX) - move.startX;
    const double dy = static_cast<double>(move.endY) - move.startY;
    const auto distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // This also keeps the division below away from zero. An earlier scripted move stays as it is.
    if (distance < 1.0f) return success();
    // The step is the share of the whole way: from (0, 0) to (30, 40) the distance is 50, so a
    // third argument of 5 gives 0.1. Progress starts one step in, not at 0.
    move.step = move.progress = args.number(3) / distance;
    move.active = 1;
    object->host->scriptedMove = move;
    return success();
}

Status runFunction(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const object = world.runtime.findObject(args.text(0));
    if (!object) return success();
    // The function gets no arguments, and of its result only the error is passed on.
    const CallResult result = world::callByName(world.runtime, *object, args.text(1), {});
    if (result.error != Error::None) return result.error;
    return success();
}

} // namespace qm::level::sceneCommands
