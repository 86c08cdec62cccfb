// One actor's scene commands: placing and walking it, its animations and
// idles, its animation state and its morph. Actors move and animate through
// their action queue except where a command puts them down or plays at once.
#include "level/scenes/scene_commands.h"

#include "core/camera/named_list.h"
#include "core/objects/host.h"
#include "level/actors/action_queue.h"
#include "level/actors/actor_anim.h"
#include "level/actors/object_placement.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>

namespace qm::level::sceneCommands {
namespace {

// Two pi, as angles here are in radians.
constexpr float kFullTurn = 6.2831855f;
// Scripts give heights and speeds in hundredths: 150 becomes 1.5.
constexpr float kPercent = 0.01f;
// Keeps the wait speed of goDown above zero, whatever number the script gives.
constexpr float kSlowestDescent = 0.01f;
constexpr uint8_t kHighestState = 9;
constexpr std::string_view kNoUseAnimation = "n/a";

bool skipping(const Scriptlet& scriptlet) { return scriptlet.skipRequested != 0; }

// Brings an angle into one turn from 0 up. fmod keeps the sign of its input, so a negative rest
// needs a full turn added: -1 becomes about 5.28, while 7 becomes about 0.72.
float wrapAngle(float angle)
{
    const float rest = std::fmod(angle, kFullTurn);
    return rest < 0.0f ? rest + kFullTurn : rest;
}

// The named animation played `repeats` times through the actor's slots.
Status playMapped(World& world, Object& actor, std::string_view name, uint8_t repeats)
{
    // The queued action can outlast the command's arguments, so it refers to a kept copy of the
    // name. If the copy fails, nothing is queued.
    QM_TRY_ASSIGN(const std::string_view copy, keep(world, name));
    // Setting mapName is what separates this from the plain animation command, which leaves that
    // field at its default.
    return queueAndRun(world, actor,
                       ActorAction{.kind = ActionKind::PlayRepeated, .text = copy, .repeats = repeats, .mapName = 1});
}

// SYSTEMANIMATION and USEANIMATION read their actor and name the same way.
bool playsByName(const Scriptlet& scriptlet, const SceneArgs& args)
{
    // The size is checked before the argument kinds. A scene being skipped fails the test as well,
    // so neither command plays anything then.
    return args.size() >= 2 && args.isText(0) && args.isText(1) && !skipping(scriptlet);
}

} // namespace

Status place(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    const ScriptletPoint* const point = list::findNamed32(scriptlet.points, args.text(1));
    // An unknown actor or point is no error: the command does nothing and the scene goes on.
    if (!actor || !point) return success();
    const float grid = args.number(2);
    // A negative number, or a NaN, keeps the actor's present grid. From 0 up to but not including
    // 1 selects the first, and 1 or more the second, so 0.5 still means the first.
    if (grid >= 0.0f) actor->host->actor.walk.secondGrid = grid >= 1.0f ? 1 : 0;
    placeObjectAt(world, *actor, *point);
    return success();
}

Status walkTo(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    const ScriptletPoint* const point = list::findNamed32(scriptlet.points, args.text(1));
    if (!actor || !point) return success();
    // A skipped scene puts the actor straight on the point instead of queueing a walk, so later
    // commands find it where the walk was meant to end.
    if (skipping(scriptlet)) {
        placeObjectAt(world, *actor, *point);
        return success();
    }
    // The order matters: the turn is queued behind the walk, so the actor takes the point's angle
    // after walking there. An error from the walk returns before the turn is queued.
    QM_TRY(queueAndRun(world, *actor, ActorAction{.kind = ActionKind::WalkTo, .x = point->x, .y = point->y}));
    return queueAndRun(world, *actor, ActorAction{.kind = ActionKind::Turn, .x = wrapAngle(point->angle)});
}

Status walkOnTrack(World& world, Scriptlet&, const SceneArgs& args)
{
    // Three arguments are required, the first two of them text; a start given as the fourth is
    // optional and counts as 0 when it is not a number. Skipping is not looked at here, so the
    // walk is started even then.
    if (args.size() < 3 || !args.isText(0) || !args.isText(1)) return success();
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    const int32_t start = args.isNumber(3) ? args.integer(3) : 0;
    const float height = static_cast<float>(args.integer(2)) * kPercent;
    return actionQueue::walkOnSceneryTrack(world, *actor, args.text(1), start, height);
}

// Moves nothing itself. It records the actor, the height to reach and the speed as the scriptlet's
// wait, and the descent is left to whatever serves that wait.
Status goDown(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    if (skipping(scriptlet)) return success();
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    const float speed = args.number(2) * kPercent;
    // Clears first, so that no field of an earlier wait is left beside the new ones.
    scriptlet.clearWait();
    scriptlet.waitKind = static_cast<uint8_t>(SceneWait::Height);
    scriptlet.waitObject = actor;
    scriptlet.waitHeight = args.number(1);
    // The comparison is written so that a NaN fails it and takes the minimum. A script speed of 50
    // gives 0.5, while 0 or -20 gives 0.01.
    scriptlet.waitSpeed = speed > kSlowestDescent ? speed : kSlowestDescent;  // NaN too
    return success();
}

Status animation(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    if (skipping(scriptlet)) return success();
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    QM_TRY_ASSIGN(const std::string_view name, keep(world, args.text(1)));
    // Without the optional arguments the animation plays once, forwards.
    return queueAndRun(world, *actor,
                       ActorAction{.kind = ActionKind::PlayRepeated,
                                   .text = name,
                                   .repeats = args.has(2) ? args.count(2) : uint8_t{1},
                                   .backwards = args.has(3) && args.flag(3) ? uint8_t{1} : uint8_t{0}});
}

Status systemAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    if (!playsByName(scriptlet, args)) return success();
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    // The count is read only from a call of exactly three arguments whose last is a number; every
    // other accepted call plays once.
    const uint8_t repeats = args.size() == 3 && args.isNumber(2) ? args.count(2) : uint8_t{1};
    return playMapped(world, *actor, args.text(1), repeats);
}

Status useAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    if (!playsByName(scriptlet, args)) return success();
    Object* const actor = findActor(world, args.text(0));
    const Object* const item = world.runtime.findObject(args.text(1));
    if (!actor || !item || !item->host) return success();
    const Host& host = *item->host;
    // Only items and weapons qualify, and only while bit 0 of `deleted` is clear; the other bits
    // are ignored.
    if ((host.kind != HostKind::Item && host.kind != HostKind::Weapon) || (host.deleted & 1) != 0) return success();
    const VarSlot* const useAnim = getVar<"use_anim">(*item);
    // A missing variable or one that is not a string falls back to the placeholder name, which is
    // then played like any other.
    const std::string_view name = useAnim && useAnim->value.isString() ? useAnim->value.asString() : kNoUseAnimation;
    return playMapped(world, *actor, name, 1);
}

Status fastAnimation(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    // Kept before the actor is changed, so a failed copy leaves its queue untouched.
    QM_TRY_ASSIGN(const std::string_view name, keep(world, args.text(1)));
    ActorState& state = actor->host->actor;
    // Bypasses the queue: pending actions are dropped so that none follows this animation, and
    // blending is turned off before the animation starts.
    state.actions.clear();
    state.noBlend = 1;
    actorAnim::playAnim(state, name, false, true);
    return success();
}

// Queued even during a skip, since it decides how the actor idles afterwards.
Status idleAnimation(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    QM_TRY_ASSIGN(const std::string_view name, keep(world, args.text(1)));
    return queueAndRun(world, *actor, ActorAction{.kind = ActionKind::ForceIdle, .text = name});
}

Status walkAnimation(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    QM_TRY_ASSIGN(const std::string_view name, keep(world, args.text(1)));
    // A missing, zero or negative speed leaves useSpeed at 0, so the x of 0 is not meant as a
    // speed. A script value of 150 gives 1.5.
    const bool useSpeed = args.has(2) && args.number(2) > 0.0f;
    return queueAndRun(world, *actor,
                       ActorAction{.kind = ActionKind::WalkAnimation,
                                   .text = name,
                                   .x = useSpeed ? args.number(2) * kPercent : 0.0f,
                                   .useSpeed = useSpeed ? uint8_t{1} : uint8_t{0}});
}

// Shares one action kind with idleOff, and only `release` tells them apart: 1 here, 0 there. Both
// go through the queue, so neither overrides actions already waiting in it.
Status idleOn(World& world, Scriptlet&, const SceneArgs& args)
{
    if (!args.isText(0)) return success();
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    return queueAndRun(world, *actor, ActorAction{.kind = ActionKind::Hold, .release = 1});
}

Status idleOff(World& world, Scriptlet&, const SceneArgs& args)
{
    if (!args.isText(0)) return success();
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    return queueAndRun(world, *actor, ActorAction{.kind = ActionKind::Hold, .release = 0});
}

// The number is clamped before it is narrowed to a byte: 12 becomes 9 and -1 becomes 0, where a
// bare cast would turn -1 into 255.
Status setState(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    ActorState& state = actor->host->actor;
    // Directly, without the link and stance changes a queued state change makes.
    state.animationSet = static_cast<uint8_t>(std::clamp<int32_t>(args.integer(1), 0, kHighestState));
    // An idle forced earlier does not outlast the change of animation set.
    state.forcedIdle = {};
    return success();
}

Status morph(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    // The service's status becomes the command's own, so a morph that fails to start is reported,
    // unlike an unknown actor.
    return world.services.morphs->start(world, *actor, args.text(1), args.text(2), args.text(3));
}

} // namespace qm::level::sceneCommands
