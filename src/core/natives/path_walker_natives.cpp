/*
 * Carries out what a node script orders for the walking actor. Every call passes a small body to
 * steer, which takes the actor from the World's current node event and hands over its state. Some
 * bodies only set fields there, while others also start an animation through the World's animation
 * service. A queued animation is written by one call and used up by another, asyncWalkAnimation.
 */
#include "core/natives/path_walker_natives.h"

#include "core/natives/native_args.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/values/names.h"

#include <algorithm>
#include <span>

namespace qm::natives {
namespace {

using Args = std::span<const Value>;

// Only the int 1 counts: 2, a float or a missing argument is unset. The length test comes first so
// that a short argument list is never read past its end.
bool isSet(Args args, size_t index) { return index < args.size() && args[index].isInt() && args[index].asInt() == 1; }

std::string_view firstText(Args args)
{
    return !args.empty() && args[0].isString() ? args[0].asString() : std::string_view();
}

// A scripted animation plays: one that ends, has not ended and holds no
// pose. A walk or idle loop does not count.
bool animationPlays(const ActorState& state)
{
    return !state.animationName.empty() && !state.animationLooping && !state.held;
}

float levelSpeedScale(const World& world)
{
    return world.currentLevel ? objectVars::speedScale(*world.currentLevel) : 1.0f;
}

// The actor's own speed for a walk animation: its named entry under the
// engine's own rules (1 when it has none), else its speed for the name's
// classic code (code 0 for another name).
float walkSpeedFor(const ActorState& state, std::string_view animation, bool engineRules)
{
    if (engineRules) {
        for (const NamedWalkSpeed& entry : state.walkSpeeds) {
            // The stored length is capped at the buffer's size, so the view cannot run past it.
            const std::string_view name(entry.animation.data(), std::min<size_t>(entry.animationLength,
                                                                                   entry.animation.size()));
            // The length test keeps an entry of length 0 from matching an empty animation name.
            if (entry.animationLength != 0 && text::equalsIgnoreCase(name, animation)) return entry.speed;
        }
        return 1.0f;
    }
    return state.classicWalkSpeeds[actorClass::animCode(animation).value_or(0)];
}

// Runs a native's body on the walker of the node call that runs now, and
// nothing outside one.
template <class Body>
void steer(NativeResult& result, void* context, Body body)
{
    result.value = Value::ofInt(0);
    result.error = Error::None;
    if (!context) return;
    World& world = *static_cast<World*>(context);
    // The actor steered is the node event's, not the native's caller, which the natives here
    // ignore.
    Object* const walker = world.walk.currentNodeEvent.actor;
    if (!walker || !walker->host) return;
    const Status status = body(world, *walker, walker->host->actor);
    if (!status) result.error = status.error();
}

// The animation of a node, waited for or not.
void playAtNode(NativeResult& result, void* context, Args args, bool wait)
{
    steer(result, context, [&](World& world, Object& walker, ActorState& state) -> Status {
        // Order matters: argument 1 sets noBlend before playAnim, so it is in place when this
        // animation starts, while argument 2 sets it afterwards, for the change that follows.
        if (isSet(args, 1)) state.noBlend = 1;
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, firstText(args)));
        const bool loop = isSet(args, 3);
        ActorAnimation& animation = *world.services.animation;
        animation.playAnim(walker, animation.findAnim(walker, kept), loop, wait);
        if (isSet(args, 2)) state.noBlend = 1;
        state.animationLooping = loop ? 1 : 0;
        // Written either way, so the form that does not wait also cancels a wait left from
        // earlier.
        state.waitForAnimation = wait ? 1 : 0;
        return success();
    });
}

} // namespace

void setWalkAnimation(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    steer(result, context, [&](World& world, Object& walker, ActorState& state) -> Status {
        // The name stays in the actor's state after the call, so it needs a copy that lasts. If
        // copying fails, nothing of the walk has changed yet.
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, firstText(args)));
        state.walk.animation = kept;
        // Unlike the flags read through isSet, any value whose int form is not 0 counts here, 2
        // included.
        state.walk.backwards = args.size() > 1 && args[1].toInt() != 0 ? 1 : 0;
        // An actor speed of 1.5 in a level scaled by 2 gives 3. With no matching entry under the
        // engine's rules the speed is 1, so the level's scale alone remains.
        state.walk.speed = walkSpeedFor(state, kept, world.rules.projectRules()) * levelSpeedScale(world);
        // By now the name, direction and speed are stored, so they are kept even when a running
        // animation is left to finish.
        if (animationPlays(state)) return success();
        ActorAnimation& animation = *world.services.animation;
        animation.playAnim(walker, animation.findAnim(walker, kept), true, false);
        state.animationLooping = state.walk.backwards;
        return success();
    });
}

void walkerAnimation(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    playAtNode(result, context, Args(argv, count), true);
}

void walkerAsyncAnimation(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    playAtNode(result, context, Args(argv, count), false);
}

void queueWalkAnimation(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    steer(result, context, [&](World& world, Object&, ActorState& state) -> Status {
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, firstText(args)));
        // A second call replaces the queued name, and an empty one clears it, since
        // asyncWalkAnimation tests for emptiness.
        state.walk.pathAnimation = kept;
        state.walk.pathAnimationNoBlend = isSet(args, 1) ? 1 : 0;
        state.walk.pathAnimationBackwards = isSet(args, 3) ? 1 : 0;
        return success();
    });
}

void asyncWalkAnimation(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    steer(result, context, [&](World& world, Object& walker, ActorState& state) -> Status {
        if (isSet(args, 0)) state.noBlend = 1;
        ActorAnimation& animation = *world.services.animation;
        ActorWalk& walk = state.walk;
        if (!walk.pathAnimation.empty()) {
            // Taken and cleared before it plays, so a queued animation is used once and later
            // calls fall back to the walk animation. The view stays good because clearing the
            // field does not touch the text in the arena.
            const std::string_view taken = walk.pathAnimation;
            walk.pathAnimation = {};
            if (walk.pathAnimationNoBlend) state.noBlend = 1;
            animation.playAnim(walker, animation.findAnim(walker, taken), false, false);
            state.animationLooping = walk.pathAnimationBackwards;
            // Only this branch drops a pending wait; the walk animation below leaves that flag as
            // it was.
            state.waitForAnimation = 0;
        } else {
            animation.playAnim(walker, animation.findAnim(walker, walk.animation), true, false);
            state.animationLooping = walk.backwards;
        }
        if (isSet(args, 1)) state.noBlend = 1;
        return success();
    });
}

void adjustWalkerAngle(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    steer(result, context, [&](World& world, Object& walker, ActorState&) -> Status {
        const NodeEventRecord& node = world.walk.currentNodeEvent;
        if (!node.active || node.link >= world.geometry.paths.size()) return success();
        const auto& points = world.geometry.paths[node.link].points;
        // An empty list must leave here, because size() - 1 below would wrap round.
        if (points.empty()) return success();
        // A track point past the end takes the last one: 7 on a link of 5 points becomes index 4.
        const size_t index = std::min<size_t>(node.trackPoint, points.size() - 1);
        if (const std::optional<names::NameId> angle = names::find("angle"))
            storeKeepingKind(walker, *angle, Value::ofFloat(points[index][2]));
        return success();
    });
}

void enableRotation(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    steer(result, context, [&](World&, Object&, ActorState& state) -> Status {
        // The flag is stored inverted: 0 sets noTurn, any other int clears it, and a missing or
        // non-int argument changes nothing.
        if (!args.empty() && args[0].isInt()) state.walk.noTurn = args[0].asInt() == 0 ? 1 : 0;
        return success();
    });
}

void disableInterpolation(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    steer(result, context, [&](World&, Object&, ActorState& state) -> Status {
        state.noBlend = 1;
        return success();
    });
}

void waitForAnimation(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    steer(result, context, [&](World&, Object&, ActorState& state) -> Status {
        // A wait that is already set is never cleared here, even when the test fails.
        if (animationPlays(state)) state.waitForAnimation = 1;
        return success();
    });
}

void waitForInterpolation(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    steer(result, context, [&](World&, Object&, ActorState& state) -> Status {
        if (state.blendCounter != 0) state.walk.blendWait = 1;
        return success();
    });
}

void walkerDelay(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    steer(result, context, [&](World&, Object&, ActorState& state) -> Status {
        // Clamped before the cast, as -5 would otherwise become 4294967291 ticks. The new pause
        // replaces the old one and is not added to it.
        if (!args.empty() && args[0].isInt()) state.waitTicks = static_cast<uint32_t>(std::max(args[0].asInt(), 0));
        return success();
    });
}

} // namespace qm::natives
