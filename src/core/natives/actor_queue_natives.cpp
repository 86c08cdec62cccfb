/*
 * Script calls become entries in an actor's action queue or direct changes to its state. A call
 * wraps its arguments in a span, finds the actor by the first one, checks the rest and appends
 * ActorAction records in the order they are to happen. setAnimation and setAsyncAnimation then run
 * the queue at once, while the natives named queue... and the two weapon calls only append. Text
 * put into an action is first copied into the world's string arena or comes from the style record,
 * because the action outlives the call. setState, stopActor, placeActor and walkOnSceneryTrack
 * append nothing and work on the actor directly.
 */
#include "core/natives/actor_queue_natives.h"

#include "core/camera/placement.h"
#include "core/natives/native_args.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/deferred_calls.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <span>

namespace qm::natives {
namespace {

// Counted in bytes: queuePlace cuts a 40-byte path name to its first 32 and keeps a shorter one
// whole.
constexpr size_t kQueuedPathNameLimit = 32;
constexpr uint32_t kStowTurnTicks = 30;  // the weapon reaches both hands this long after the stance changes
constexpr int32_t kLastState = 9;
// Added by setState to stances 0 and 1 only, giving 7 and 8, so the sum stays within kLastState.
constexpr int32_t kCombatStanceShift = 7;

using Args = std::span<const Value>;

// The tests run from left to right, so a null object or one without a host is refused before the
// kind is read. Callers use host->actor without further checks once this has answered true.
bool isActor(const Object* object) { return object && object->host && object->host->kind == HostKind::Actor; }

// The actor the first argument names; a name no object has is counted as
// missing (a count that finds no memory is dropped: the answer is none all
// the same).
Object* namedActor(World& world, Runtime& runtime, Args args)
{
    const Result<Object*> found = objectArg(runtime, world.missingNames, args);
    Object* const object = found ? *found : nullptr;
    return isActor(object) ? object : nullptr;
}

// The same by a plain lookup, which counts nothing.
Object* foundActor(Runtime& runtime, Args args)
{
    // The span is tested before its first element is read. A first argument that is absent or not
    // a string is looked up as an empty name.
    const std::string_view name = !args.empty() && args[0].isString() ? args[0].asString() : std::string_view();
    Object* const object = runtime.findObject(name);
    return isActor(object) ? object : nullptr;
}

// Strict on purpose of the flag arguments: only an int 1 counts. An int 2, a float 1.0 or an
// absent argument all leave the flag off.
bool isIntOne(Args args, size_t index)
{
    return index < args.size() && args[index].isInt() && args[index].asInt() == 1;
}

// The queue takes its storage from the world arena, whereas the text inside an action is a view
// whose characters the caller must keep alive.
Status append(World& world, Object& actor, const ActorAction& action)
{
    return actor.host->actor.actions.push(world.runtime.worldArena(), action);
}

// Appends in order and stops at the first failure; actions pushed before it stay in the queue.
Status appendAll(World& world, Object& actor, std::span<const ActorAction> actions)
{
    for (const ActorAction& action : actions) QM_TRY(append(world, actor, action));
    return success();
}

// Clamps before narrowing, so 300 becomes 9 and -3 becomes 0. Narrowing first would turn 300 into
// 44 and lose the sign of a negative number.
uint8_t clampedState(int32_t state) { return static_cast<uint8_t>(std::clamp(state, 0, kLastState)); }

// The weapon in hand goes onto the back (the stow animation, then the mesh
// at the back point, hands empty), or back into both hands (the stow
// animation played backwards, then the mesh at the two-hands point).
Status stowHandItem(World& world, Runtime& runtime, Args args, bool toBack)
{
    Object* const actor = foundActor(runtime, args);
    if (!actor) return success();
    // Both directions read the same in-hand slot and nothing here moves the item out of it, which
    // is how the way back still finds the weapon.
    Object* const item = inventory::itemInPlace(runtime.objects, *actor, inventory::kInHand);
    if (!item || varInt<"two_handed">(*item) != 1) return success();
    // The actions keep a view of the mesh name and run after this call, so it needs a copy of its
    // own. Copying before the first append means that a failed copy leaves the queue as it was.
    QM_TRY_ASSIGN(const std::string_view mesh, arena::copyText(world.stringArena, objectVars::meshName(*item)));
    const rules::StyleRecord& style = world.rules.style();
    const std::string_view stow = style.sharedAnimations.hideBack;
    if (toBack) {
        // Play holds the queue until the animation is over, so the weapon leaves the hands only
        // then. The old links are hidden before the one at the back is shown, and the stance drops
        // to 0 last.
        const std::array actions = {
            ActorAction{.kind = ActionKind::Play, .text = stow},
            ActorAction{.kind = ActionKind::HideLinks},
            ActorAction{.kind = ActionKind::ShowLink, .text = style.holdPoints.back, .second = mesh},
            ActorAction{.kind = ActionKind::State, .state = 0},
        };
        return appendAll(world, *actor, actions);
    }
    // PlayAsync does not hold the queue, so the Wait behind it decides when the mesh reaches the
    // hands: 30 ticks into the reversed animation, not at its end. State 1 is queued ahead of the
    // animation, unlike the way onto the back, where the state comes last.
    const std::array actions = {
        ActorAction{.kind = ActionKind::WaitBlend},
        ActorAction{.kind = ActionKind::HideLinks},
        ActorAction{.kind = ActionKind::State, .state = 1},
        ActorAction{.kind = ActionKind::PlayAsync, .text = stow, .backwards = 1},
        ActorAction{.kind = ActionKind::Wait, .count = kStowTurnTicks},
        ActorAction{.kind = ActionKind::ShowLink, .text = style.holdPoints.twoHands, .second = mesh},
    };
    return appendAll(world, *actor, actions);
}

} // namespace

// Looks the actor up with namedActor, so a wrong name is counted as missing, which the queue...
// natives do not do. The new action goes behind whatever is queued already; running the queue at
// once does not put it ahead of older entries.
void setAnimation(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = namedActor(world, runtime, args);
        if (!actor || args.size() < 2 || !args[1].isString()) return success();
        const std::string_view name = args[1].asString();
        // Returning to the idles needs no animation name, so this default carries no text and
        // "idle" is not copied.
        ActorAction play{.kind = ActionKind::PickIdle};
        if (!text::equalsIgnoreCase(name, "idle")) {
            QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, name));
            play = ActorAction{.kind = ActionKind::Play, .text = kept};
        }
        // NoBlend has to stand in front of the animation it is meant for; behind it, the
        // cross-fade would be switched off too late.
        if (isIntOne(args, 2)) QM_TRY(append(world, *actor, ActorAction{.kind = ActionKind::NoBlend}));
        QM_TRY(append(world, *actor, play));
        return world.services.animation->runActions(*actor);
    });
}

void setAsyncAnimation(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv,
                       uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = namedActor(world, runtime, args);
        if (!actor || args.size() < 2 || !args[1].isString()) return success();
        // The word "idle" has no special meaning here, unlike in setAnimation: it is queued as an
        // animation name like another.
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, args[1].asString()));
        // Looser than the snap flag: an int 2 turns backwards on, but as the third argument it
        // would not turn snap on.
        const uint8_t backwards = args.size() > 3 && args[3].isInt() && args[3].asInt() != 0 ? 1 : 0;
        if (isIntOne(args, 2)) QM_TRY(append(world, *actor, ActorAction{.kind = ActionKind::NoBlend}));
        QM_TRY(append(world, *actor, ActorAction{.kind = ActionKind::PlayAsync, .text = kept, .backwards = backwards}));
        return world.services.animation->runActions(*actor);
    });
}

// Changes the stance at once, ahead of anything queued; queueState is the form that waits its
// turn.
void setState(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = namedActor(world, runtime, args);
        if (!actor || args.size() < 2) return success();
        ActorState& state = actor->host->actor;
        // The flag is set straight on the state because no action is queued here, and before
        // pickIdle, so that it is in place when the new idle is chosen.
        if (isIntOne(args, 2)) state.noBlend = 1;
        const int32_t asked = args[1].toInt();
        uint8_t stance = clampedState(asked);
        // The test uses the number as asked, before clamping. On a combat level -5 is clamped to 0
        // and becomes 7, 1 becomes 8, and 2 stays 2.
        if (asked < 2 && battleLevel::isCombatLevel(world)) stance = static_cast<uint8_t>(stance + kCombatStanceShift);
        state.animationSet = stance;
        state.forcedIdle = {};
        // An actor that is not idle only has its new stance stored; no animation is picked for it
        // here.
        if (isIdle(state)) world.services.animation->pickIdle(*actor);
        return success();
    });
}

void stopActor(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = foundActor(runtime, args);
        if (!actor) return success();
        ActorState& state = actor->host->actor;
        // Clearing the queue is not enough: the wait count and the turn are kept outside it, so
        // they are reset separately.
        state.actions.clear();
        state.waitTicks = 0;
        state.turning = 0;
        world.services.animation->stopWalk(*actor);
        world.services.animation->useWalkAnim(*actor);
        // The queue no longer waits for the animation, which plays on.
        if (state.waitForAnimation) state.interrupted = 1;
        return success();
    });
}

void queueDelay(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = foundActor(runtime, args);
        if (!actor || args.size() < 2 || !args[1].isInt()) return success();
        // The lower bound comes before the cast. Cast as it is, -5 would become 4294967291 ticks
        // and hold the queue almost for ever.
        const auto ticks = static_cast<uint32_t>(std::max(args[1].asInt(), 0));
        return append(world, *actor, ActorAction{.kind = ActionKind::Wait, .count = ticks});
    });
}

void queueJustifyPosition(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv,
                          uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = foundActor(runtime, args);
        if (!actor) return success();
        // The action carries no position, so the place is worked out when the queue reaches it and
        // not when the script asks.
        return append(world, *actor, ActorAction{.kind = ActionKind::Justify});
    });
}

void queuePlace(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = foundActor(runtime, args);
        if (!actor || args.size() < 3 || !args[1].isString() || !args[2].isInt()) return success();
        // Cut before copying, so the arena holds only the bytes that are kept.
        const std::string_view path = args[1].asString().substr(0, kQueuedPathNameLimit);
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, path));
        // The path point travels in the action's count field, the same one that holds the ticks of
        // a Wait.
        const auto point = static_cast<uint32_t>(args[2].asInt());
        return append(world, *actor, ActorAction{.kind = ActionKind::Place, .text = kept, .count = point});
    });
}

// Only clamps the state. The shift to a combat stance that setState makes is not applied here, and
// the argument has to be an int, where setState converts other kinds.
void queueState(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = foundActor(runtime, args);
        if (!actor || args.size() < 2 || !args[1].isInt()) return success();
        return append(world, *actor, ActorAction{.kind = ActionKind::State, .state = clampedState(args[1].asInt())});
    });
}

void putBackItem(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) { return stowHandItem(world, runtime, args, true); });
}

void putFrontItem(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) { return stowHandItem(world, runtime, args, false); });
}

void placeActor(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        // Asked before anything in the world is touched, so a call that is held back has no other
        // effect now. The arguments go along because the placement is carried out from them later.
        QM_TRY_ASSIGN(const Deferral deferral, deferIfSwitching(world.deferredCalls, world.switchTarget, runtime,
                                                                DeferredKind::PlaceActor, args));
        if (deferral == Deferral::Deferred) {
            result.value = Value::ofInt(1);
            return success();
        }
        if (deferral == Deferral::Ignore) return success();
        // Set before the arguments are checked, so the camera is asked to centre even when the
        // actor is unknown or disabled. Deferred and ignored calls have already returned and leave
        // it alone.
        world.play.camera.centreOnHero = 1;
        if (args.empty() || !args[0].isString()) return success();
        Object* const actor = namedActor(world, runtime, args);
        if (!actor || !actor->enabled || args.size() < 3) return success();
        // One argument with two meanings: the mode at a path point, the direction on a tile. It is
        // 0 when absent or not an int.
        const int32_t fourth = args.size() > 3 && args[3].isInt() ? args[3].asInt() : 0;
        // The kind of the second argument chooses the form: a string with an int is a path and
        // point, while ints 12 and 7 are column 12, row 7. Two floats match neither, so nothing is
        // placed and the answer stays as it was.
        if (args[1].isString() && args[2].isInt()) {
            world::placeAtPathPoint(world, *actor, args[1].asString(), args[2].asInt(), fourth);
            result.value = Value::ofInt(1);
        } else if (args[1].isInt() && args[2].isInt()) {
            world::placeOnTile(world, *actor, static_cast<float>(args[1].asInt()), static_cast<float>(args[2].asInt()),
                               static_cast<float>(fourth));
            result.value = Value::ofInt(1);
        }
        return success();
    });
}

void walkOnSceneryTrack(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv,
                        uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        Object* const actor = foundActor(runtime, args);
        if (!actor || args.size() < 2) return success();
        // A track that is not a string does not end the call; it is passed on as an empty name for
        // the walk service to deal with.
        const std::string_view track = args[1].isString() ? args[1].asString() : std::string_view();
        const float height = args.size() > 2 ? args[2].toFloat() : 0.0f;
        const int32_t start = args.size() > 3 && args[3].isInt() ? args[3].asInt() : 0;
        // The script gives height before start, but the service takes start before height.
        return world.services.animation->walkOnTrack(*actor, track, start, height);
    });
}

} // namespace qm::natives
