/*
 * Lets scripts ask for another level, read and change the level's progress number, open or close
 * walking in an area and move heroes between floors. The natives that act write int 0 first, so an
 * early return leaves a complete result, and a failed Status goes into result.error beside that
 * value. A level switch is only requested here: the name is put into world.switchTarget, and none
 * of these functions loads it. The three natives that change progress share one helper, as do the
 * two for walking.
 */
#include "core/natives/level_natives.h"

#include "core/objects/object_vars.h"
#include "core/world/deferred_calls.h"
#include "core/world/world.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"

namespace qm::natives::levels {
namespace {

void answer(NativeResult& result, Value value = Value::ofInt(0), Error error = Error::None)
{
    result.value = value;
    result.error = error;
}

World* worldOf(void* context) { return static_cast<World*>(context); }

// The switch itself; true when it may go on (not held back or ignored).
Status requestSwitch(World& world, Runtime& runtime, const Value* args, uint32_t count)
{
    // Asked before anything is changed, because a call that is held back or ignored must leave the
    // target and the serial alone. The arguments go along for the held-back case.
    QM_TRY_ASSIGN(const Deferral deferral,
                  deferIfSwitching(world.deferredCalls, world.switchTarget, runtime, DeferredKind::LevelLoad,
                                   std::span<const Value>(args, count)));
    if (deferral != Deferral::ActNow) return success();
    // Recorded before the name is examined, so a call without a usable name updates the serial
    // too.
    world.deferredCalls.switchSerial = runtime.outerCalls;
    if (count == 0 || !args[0].isString() || args[0].asString().empty()) return success();
    const std::string_view name = args[0].asString();
    // A level name from a script reaches the file system: one that could
    // leave the data folder names no level.
    if (!isSafeName(name)) {
        log::warn(text::cat("level::Load ", name, ": ", errorName(Error::NotFound)));
        return success();
    }
    // Assigning copies the text out of the argument and may allocate; the wrapper makes a failed
    // allocation a Status the native can report.
    return catchOutOfMemory([&]() -> Status {
        world.switchTarget.assign(name);
        return success();
    });
}

// The step is a plain function pointer, so only lambdas without captures fit and a new number has
// to reach them through args. With progress at 4, incAdvVar writes 5 and decAdvVar writes 3.
void changeProgress(void* context, int32_t (*next)(int32_t current, const Value* args, uint32_t count),
                    const Value* args, uint32_t count)
{
    World* const world = worldOf(context);
    if (!world || !world->currentLevel) return;
    Object& level = *world->currentLevel;
    // Tested apart from the read below, since a 0 from varInt does not tell a missing variable
    // from one that holds 0.
    if (!getVar<"progress">(level)) return;
    setVarInt<"progress">(level, next(varInt<"progress">(level), args, count));
}

void walk(NativeResult& result, void* context, const Value* args, uint32_t count, bool allowed)
{
    answer(result);
    World* const world = worldOf(context);
    if (!world) return;
    const std::string_view area = count > 0 && args[0].isString() ? args[0].asString() : std::string_view();
    const int32_t floor = count > 1 ? args[1].toInt() : 0;
    const Status changed = world->sceneServices.walkAreas->setAreaWalkable(*world, area, allowed, floor);
    if (!changed) result.error = changed.error();
}

} // namespace

void load(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result);
    if (World* const world = worldOf(context)) {
        const Status requested = requestSwitch(*world, runtime, args, count);
        if (!requested) result.error = requested.error();
    }
}

void loadAfterBattle(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args,
                     uint32_t count)
{
    answer(result);
    World* const world = worldOf(context);
    if (!world) return;
    // Read before the request, which may fill the target itself.
    const bool pendingBefore = !world->switchTarget.empty();
    const Status requested = requestSwitch(*world, runtime, args, count);
    if (!requested) result.error = requested.error();
    // The Status cannot tell whether a target was set, since a refused name succeeds as well, so
    // the target itself is examined. With no switch pending, an accepted name gives 1 and a
    // refused one 0; with one pending, the mark stays as it was.
    if (!pendingBefore) world->afterBattleMark = world->switchTarget.empty() ? 0 : 1;
}

void getAdvVar(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    World* const world = worldOf(context);
    answer(result, Value::ofInt(world && world->currentLevel ? varInt<"progress">(*world->currentLevel) : 0));
}

void setAdvVar(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    answer(result);
    // The lambda reads values[0] without a check, so a call without arguments has to end here.
    if (count == 0) return;
    changeProgress(context, [](int32_t, const Value* values, uint32_t) { return values[0].toInt(); }, args, count);
}

void incAdvVar(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    answer(result);
    changeProgress(context, [](int32_t current, const Value*, uint32_t) { return current + 1; }, args, count);
}

void decAdvVar(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    answer(result);
    changeProgress(context, [](int32_t current, const Value*, uint32_t) { return current - 1; }, args, count);
}

void getName(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    World* const world = worldOf(context);
    answer(result, Value::ofString(world ? world->levelName : std::string_view()));
}

void forbidWalk(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    walk(result, context, args, count, false);
}

void allowWalk(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    walk(result, context, args, count, true);
}

void testFloorChange(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    answer(result);
    World* const world = worldOf(context);
    // Unlike the floor in walk, a text such as "1" is not converted here; it ends the call with
    // int 0.
    if (!world || count < 2 || !args[1].isInt()) return;
    const std::string_view path = args[0].isString() ? args[0].asString() : std::string_view();
    const Status changed = world->sceneServices.walkAreas->testFloorChange(*world, path, args[1].asInt());
    if (!changed) result.error = changed.error();
}

} // namespace qm::natives::levels
