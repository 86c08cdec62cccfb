/*
 * Carries one fighter pushing another to the next tile through a small state machine that each
 * call of pushStep moves on by at most one stage. The first call only starts the pusher's opening
 * animation and the sound; later calls wait until the actors rest, then start both slides, then
 * settle the grid, then end the action. Progress lives in the battle's action record, so nothing
 * is kept between calls elsewhere. The fighters' tiles and the occupancy grid change only once the
 * slides are over, and until then both still stand on their old tiles as far as the rules go.
 */
#include "battle/rules/attack_step.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/walking.h"

namespace qm::battle {
namespace {

// Stages run in this order; the last has no case of its own and is handled by the default branch
// of pushStep.
enum PushStage : uint8_t { kSliding = 0, kArriving = 1, kEnding = 2 };

// Gives null for an index past the list, a fighter without an object or an object without a host.
// pushStep does not wait for a null actor, so such a fighter cannot hold up the push.
ActorState* pushActor(BattleState& battle, uint16_t index)
{
    if (index >= battle.fighters.size()) return nullptr;
    Object* const object = battle.fighters[index].object;
    return object && object->host ? &object->host->actor : nullptr;
}

// The animation has played to its end and no walk runs.
bool restsFromAnimation(const ActorState& actor)
{
    // A pending animation stops counting once it is held or interrupted. An empty path counts as
    // walked, since 0 >= 0.
    return (!actor.waitForAnimation || actor.held || actor.interrupted) && actor.pathIndex >= actor.pathLength;
}

// Snaps the object to the exact point of its tile; when the footprint has no point there, the
// position stays as it is.
void placeOnTile(World& world, const BattleFighter& fighter)
{
    if (!fighter.object) return;
    if (const std::optional<std::array<float, 3>> point = footprintPoint(world, fighter.tile, fighter.footprint))
        objectVars::setPosition(*fighter.object, (*point)[0], (*point)[1], (*point)[2]);
}

// The tile is the corner with the lowest coordinates: n = 2 at (3, 4) covers columns 3 to 4 and
// rows 4 to 5.
void fillSquare(BattleState& battle, std::array<int32_t, 2> tile, uint32_t n, uint16_t value)
{
    for (uint64_t dy = 0; dy < n; ++dy)
        for (uint64_t dx = 0; dx < n; ++dx) {
            // Sums are taken in 64 bits so that a tile near the int32 limit cannot overflow before
            // the bounds test, which skips cells off the grid.
            const int64_t x = int64_t{tile[0]} + static_cast<int64_t>(dx);
            const int64_t y = int64_t{tile[1]} + static_cast<int64_t>(dy);
            if (x < 0 || y < 0 || x >= int64_t{battle.columns} || y >= int64_t{battle.rows}) continue;
            // Cells lie row by row: with 10 columns, (3, 4) is cell 43.
            const auto cell = static_cast<size_t>(y * int64_t{battle.columns} + x);
            if (cell < battle.occupancy.size()) battle.occupancy[cell] = value;
        }
}

// Moves the fighter's actor to the neighbouring tile along a one-point path,
// walking; the grid is left to the caller.
Status slide(World& world, BattleFighter& fighter, std::array<int32_t, 2> target)
{
    if (!fighter.object || !fighter.object->host) return success();
    // The walk has to begin at the exact point of the tile the fighter still holds, whatever small
    // offset it had.
    placeOnTile(world, fighter);
    ActorState& actor = fighter.object->host->actor;
    QM_TRY(level::walking::resetPath(world, actor));
    if (const std::optional<std::array<float, 3>> point = footprintPoint(world, target, fighter.footprint))
        QM_TRY(level::walking::appendPathPoint(world, actor, (*point)[0], (*point)[1], (*point)[2], {}));
    actor.walk.speed = level::walking::walkSpeed(world, actor);
    ActorAnimation& animation = *world.services.animation;
    animation.playAnim(*fighter.object, animation.findAnim(*fighter.object, "walk"), true, false);
    return success();
}

} // namespace

Status pushStep(BattleState& battle, World& world)
{
    ActionPush& push = battle.action.push;
    // A stale index ends the action at once, before it is used to reach into the list.
    if (push.pusher >= battle.fighters.size() || push.pushed >= battle.fighters.size()) {
        battle.action.kind = BattleActionKind::Settle;
        return success();
    }
    BattleFighter& pusher = battle.fighters[push.pusher];
    BattleFighter& pushed = battle.fighters[push.pushed];
    ActorState* const pusherActor = pushActor(battle, push.pusher);
    ActorState* const pushedActor = pushActor(battle, push.pushed);
    ActorAnimation& animation = *world.services.animation;
    if (!push.started) {
        if (pusher.object) animation.playAnim(*pusher.object, animation.findAnim(*pusher.object, "push_start"), false, true);
        // A negative delay counts as 0; without the clamp the cast to unsigned would make it a
        // huge one.
        battle.delayedSound = {push.sound, static_cast<uint32_t>(std::max(push.soundDelay, 0)), 1};
        push.started = 1;
        return success();
    }
    switch (push.stage) {
    case kSliding:
        // Holds until the opening animation has ended.
        if (pusherActor && !restsFromAnimation(*pusherActor)) return success();
        // The pusher heads for the pushed fighter's tile, which is still the old one because tiles
        // change only on arrival.
        QM_TRY(slide(world, pushed, push.target));
        QM_TRY(slide(world, pusher, pushed.tile));
        // slide() has just started "walk" for both, so the pushing animations must be set after
        // it. The pusher's walk animation goes back to "walk" on arrival.
        if (pusherActor) pusherActor->walk.animation = "push_walk";
        if (pusher.object) animation.playAnim(*pusher.object, animation.findAnim(*pusher.object, "push_walk"), true, false);
        // Both move at the pusher's speed, so that they keep together; this overwrites the speed
        // slide() gave the pushed fighter.
        if (pushedActor && pusherActor) pushedActor->walk.speed = pusherActor->walk.speed;
        if (pushed.object)
            animation.playAnim(*pushed.object, animation.findAnim(*pushed.object, push.pushedAnimation), false, true);
        push.stage = kArriving;
        return success();
    case kArriving: {
        if (pusherActor && !restsFromAnimation(*pusherActor)) return success();
        if (pushedActor && !restsFromAnimation(*pushedActor)) return success();
        // The old square must be cleared before the pusher's tile is overwritten, and the pusher
        // must take over the pushed fighter's tile before that one changes. With one-tile fighters
        // at (2, 3) and (3, 3) and target (4, 3), cell (2, 3) empties, (3, 3) gets the pusher and
        // (4, 3) the pushed.
        fillSquare(battle, pusher.tile, pusher.footprint, kNoFighter);
        pusher.tile = pushed.tile;
        pushed.tile = push.target;
        fillSquare(battle, pusher.tile, pusher.footprint, push.pusher);
        fillSquare(battle, pushed.tile, pushed.footprint, push.pushed);
        placeOnTile(world, pusher);
        placeOnTile(world, pushed);
        if (pusherActor) pusherActor->walk.animation = "walk";
        if (pusher.object) animation.playAnim(*pusher.object, animation.findAnim(*pusher.object, "push_end"), false, true);
        push.stage = kEnding;
        return success();
    }
    // Only the pusher's closing animation is waited for; the pushed fighter may still be moving
    // through its own.
    default:
        if (pusherActor && !restsFromAnimation(*pusherActor)) return success();
        if (pusher.object) animation.pickIdle(*pusher.object);
        battle.action.kind = BattleActionKind::Settle;
        return success();
    }
}

} // namespace qm::battle
