/*
 * Works through an actor's queue of scripted actions tick by tick, and can also set an actor
 * walking along a scenery track. runActorActions first counts down a pending wait, then lets
 * runFront take actions off the front until one ends the tick, a walk or an awaited animation
 * holds the actor, or the queue is empty. execute carries out each action largely by writing to
 * the shared ActorState, whose fields in turn decide whether the next may run. Once nothing is
 * pending, the actor can go to an idle or be marked as held.
 */
#include "level/actors/action_queue.h"

#include "core/camera/named_list.h"
#include "core/camera/placement.h"
#include "core/camera/projection.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "level/actors/actor_anim.h"
#include "level/actors/justify_position.h"
#include "level/actors/walking.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qm::level::actionQueue {
namespace {

// What the run does after an action: the next one in the same tick, or
// nothing more this tick.
enum class Then : uint8_t { Next, Stop };

bool walking(const ActorState& state) { return state.pathIndex < state.pathLength; }

// An animation the queue waits for holds it until it ends, is cut short or
// plays on its own.
bool heldByAnimation(const ActorState& state)
{
    return state.waitForAnimation != 0 && state.asynchronous == 0 && state.interrupted == 0;
}

bool mayAdvance(const ActorState& state) { return !walking(state) && !heldByAnimation(state); }

std::string_view mapped(World& world, const ActorState& state, std::string_view name)
{
    return actorAnim::findAnim(state, name, world.rules.projectRules());
}

// The object named by the action runs its function with the actor's name.
Status callOnNamed(World& world, Object& actor, std::string_view objectName, std::string_view function)
{
    Object* const target = world.runtime.findObject(objectName);
    // A name that matches no object is passed over and the queue goes on; only a failing call is
    // an error.
    if (!target) return success();
    const std::array<Value, 1> args{Value::ofString(actor.name)};
    const Error error = world::callByName(world.runtime, *target, function, args).error;
    if (error != Error::None) return error;
    return success();
}

// State 4 also drops the link meshes and picks an idle at once; the others only change the
// animation set. On a combat level 1 becomes 8, while 2 stays 2.
void changeState(World& world, ActorState& state, uint8_t value)
{
    if (value == 4) {
        state.linkMeshes.clear();
        state.linksChanged = 1;
        state.animationSet = 4;
        actorAnim::pickIdle(state);
        return;
    }
    // On a combat level the first two stances are its own, 7 and 8.
    const bool combatStance = value <= 1 && battleLevel::isCombatLevel(world);
    state.animationSet = combatStance ? static_cast<uint8_t>(value + 7) : value;
}

// Link names are compared without regard to case, and a known link gets its mesh replaced, so the
// list does not gain a second entry for it.
Status showLinkMesh(World& world, ActorState& state, std::string_view link, std::string_view mesh)
{
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    HostList<LinkMesh>& meshes = state.linkMeshes;
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        if (!text::equalsIgnoreCase(meshes[i].link, link)) continue;
        QM_TRY_ASSIGN(LinkMesh* const entry, meshes.writable(arena, i));
        entry->mesh = mesh;
        return success();
    }
    return meshes.push(arena, LinkMesh{.link = link, .mesh = mesh});
}

// Returns Stop for actions that take time and Next for those done at once. A Stop ends the tick
// even if nothing is left to wait for, as after a Wait of 0 ticks.
Result<Then> execute(World& world, Object& actor, ActorState& state, const ActorAction& action)
{
    switch (action.kind) {
    case ActionKind::Play:
        actorAnim::playAnim(state, mapped(world, state, action.text), false, true);
        return Then::Stop;
    case ActionKind::PickIdle:
        state.forcedIdle = {};
        actorAnim::pickIdle(state);
        return Then::Next;
    case ActionKind::Wait:
        // A count of 3 makes the next three calls of runActorActions only count down; the queue
        // moves again on the fourth.
        state.waitTicks = action.count;
        return Then::Stop;
    case ActionKind::Call:
        QM_TRY(callOnNamed(world, actor, action.text, action.second));
        return Then::Next;
    case ActionKind::PlayAsync:
        actorAnim::playAnim(state, mapped(world, state, action.text), false, true);
        state.asynchronous = 1;
        state.animationBackwards = action.backwards != 0 ? 1 : 0;
        return Then::Next;
    case ActionKind::PlayRepeated:
        actorAnim::playAnim(state, action.mapName != 0 ? mapped(world, state, action.text) : action.text, false, true);
        state.animationBackwards = action.backwards != 0 ? 1 : 0;
        // Holds the plays still to come after this one: 3 gives 2, and 1 gives 0. A 0 is caught
        // first, since 0 - 1 would become 255 in a uint8_t.
        state.repeatsLeft = action.repeats == 0 ? 0 : static_cast<uint8_t>(action.repeats - 1);
        return Then::Stop;
    case ActionKind::ForceIdle:
        state.forcedIdle = action.text.empty() ? std::string_view{} : mapped(world, state, action.text);
        if (state.waitForAnimation == 0) actorAnim::pickIdle(state);
        return Then::Next;
    case ActionKind::WalkAnimation:
        state.walkOverride = {};
        if (!action.text.empty())
            state.walkOverride = {action.text, action.x, static_cast<uint8_t>(action.useSpeed != 0 ? 1 : 0), 1};
        return Then::Next;
    case ActionKind::WalkTo:
        QM_TRY(walking::planWalk(world, actor, action.x, action.y));
        return Then::Stop;
    case ActionKind::Turn:
        objectVars::storeCoordinate(objectVars::angle(actor), action.x);
        return Then::Next;
    case ActionKind::NoBlend:
        state.noBlend = 1;
        return Then::Next;
    case ActionKind::Justify:
        justifyPosition(world, actor);
        state.noBlend = 1;
        return Then::Next;
    case ActionKind::Place:
        // Placing empties the rest of the queue and stops the walk.
        world::placeAtPathPoint(world, actor, action.text, action.count, 0);
        state.noBlend = 1;
        return Then::Next;
    case ActionKind::State:
        changeState(world, state, action.state);
        return Then::Next;
    case ActionKind::HideLinks:
        state.linkMeshes.clear();
        state.linksChanged = 1;
        return Then::Next;
    case ActionKind::ShowLink:
        QM_TRY(showLinkMesh(world, state, action.text, action.second));
        return Then::Next;
    case ActionKind::WaitBlend:
        if (state.blendCounter == 0) return Then::Next;
        // The action goes to the back of the queue, so while a blend is running, actions queued
        // behind it get their turn first on the next tick.
        QM_TRY(state.actions.push(world.runtime.worldArena(), action));
        return Then::Stop;
    case ActionKind::Hold:
        state.holdAtEnd = action.release != 0 ? 0 : 1;
        return Then::Next;
    }
    // A kind from nowhere does nothing.
    return Then::Next;
}

// Runs actions from the front while the actor may go on; whether one ran,
// and the first error.
Status runFront(World& world, Object& actor, ActorState& state, bool& ran)
{
    while (!state.actions.empty() && mayAdvance(state)) {
        // Taken off as a copy before it runs, since actions change the queue themselves: Place
        // empties it and WaitBlend appends to it. An action that fails is therefore gone and is
        // not tried again next tick.
        QM_TRY_ASSIGN(const ActorAction action, state.actions.popFront(world.runtime.worldArena()));
        ran = true;
        QM_TRY_ASSIGN(const Then then, execute(world, actor, state, action));
        if (then == Then::Stop) break;
    }
    return success();
}

} // namespace

Status runActorActions(World& world, Object& actor)
{
    if (!actor.host) return success();
    ActorState& state = actor.host->actor;
    // A waiting tick ends here, so neither the queue nor the choice of an idle is touched.
    if (state.waitTicks != 0) {
        --state.waitTicks;
        return success();
    }
    // An error is kept rather than returned at once, so the steps that settle the animation still
    // run.
    Status status = success();
    if (!state.actions.empty()) {
        bool ran = false;
        status = runFront(world, actor, state, ran);
        // An interrupted animation the queue waited for gives way to an idle
        // once the queue has run dry.
        if (ran && state.actions.empty() && state.interrupted != 0 && state.waitForAnimation != 0 &&
            state.waitTicks == 0 && !walking(state))
            actorAnim::pickIdle(state);
    }
    const bool animationLetsGo = state.waitForAnimation == 0 || state.interrupted != 0 || state.asynchronous != 0 ||
                                 state.paused != 0;
    if (state.idleWhenDone != 0 && animationLetsGo && !walking(state) && state.actions.empty() &&
        state.waitTicks == 0 && state.turning == 0) {
        if (state.holdAtEnd != 0) state.held = 1;
        else actorAnim::pickIdle(state);
    }
    return status;
}

// With no host, no such track or a track without points nothing changes: the old path is reset
// only after those checks.
Status walkOnSceneryTrack(World& world, Object& actor, std::string_view track, int32_t start, float height)
{
    if (!actor.host) return success();
    const LevelArea* const area = list::findNamed40(world.geometry.areas, track);
    if (!area || area->points.empty()) return success();
    ActorState& state = actor.host->actor;
    QM_TRY(walking::resetPath(world, state));

    const auto count = static_cast<int64_t>(area->points.size());
    // Starts out of range go to the nearest end: with 5 points, -2 becomes 0 and 9 becomes 4.
    // Starting at the last point only places the actor, as no further points are added.
    const auto first = static_cast<size_t>(std::clamp<int64_t>(start, 0, count - 1));
    const auto floorPoint = [&](const levelText::Vec3& point) {
        return projection::unproject(world.camera, point[0], point[1], height);
    };
    const WorldPoint at = floorPoint(area->points[first]);
    objectVars::setPosition(actor, at.x, at.y, at.z);
    // A track point's third value is used as an angle, not a height, and only the starting point's
    // is read.
    objectVars::storeCoordinate(objectVars::angle(actor), area->points[first][2]);
    // The track's points keep the height the actor stands at and raise no node events.
    for (size_t i = first + 1; i < area->points.size(); ++i) {
        const WorldPoint next = floorPoint(area->points[i]);
        QM_TRY(walking::appendPathPoint(world, state, next.x, next.y, std::numeric_limits<float>::quiet_NaN(),
                                        PathMarker{}));
    }
    state.walk.speed = walking::walkSpeed(world, state);
    // Makes the next runActorActions call count down and return, leaving the queue alone for that
    // tick.
    state.waitTicks = 1;
    state.walk.trackWalk = 1;
    state.placed = 1;
    return success();
}

} // namespace qm::level::actionQueue
