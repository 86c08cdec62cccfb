#include "battle/rules/attack_step.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/walk_start.h"
#include "core/objects/host.h"
#include "core/world/world.h"

namespace qm::battle {
namespace {

enum PushStage : uint8_t { kSliding = 0, kArriving = 1, kEnding = 2 };

ActorState* pushActor(BattleState& battle, uint16_t index)
{
    if (index >= battle.fighters.size()) return nullptr;
    Object* const object = battle.fighters[index].object;
    return object && object->host ? &object->host->actor : nullptr;
}

// The animation has played to its end and no walk runs.
bool restsFromAnimation(const ActorState& actor)
{
    return (!actor.waitForAnimation || actor.held || actor.interrupted) && actor.pathIndex >= actor.pathLength;
}

} // namespace

Status pushStep(BattleState& battle, World& world)
{
    ActionPush& push = battle.action.push;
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
        battle.delayedSound = {push.sound, static_cast<uint32_t>(std::max(push.soundDelay, 0)), 1};
        push.started = 1;
        return success();
    }
    switch (push.stage) {
    case kSliding:
        if (pusherActor && !restsFromAnimation(*pusherActor)) return success();
        QM_TRY(slideFighter(world, pushed, push.target));
        QM_TRY(slideFighter(world, pusher, pushed.tile));
        if (pusherActor) pusherActor->walk.animation = "push_walk";
        if (pusher.object) animation.playAnim(*pusher.object, animation.findAnim(*pusher.object, "push_walk"), true, false);
        if (pushedActor && pusherActor) pushedActor->walk.speed = pusherActor->walk.speed;
        if (pushed.object)
            animation.playAnim(*pushed.object, animation.findAnim(*pushed.object, push.pushedAnimation), false, true);
        push.stage = kArriving;
        return success();
    case kArriving: {
        if (pusherActor && !restsFromAnimation(*pusherActor)) return success();
        if (pushedActor && !restsFromAnimation(*pushedActor)) return success();
        fillFootprint(battle, pusher.tile, pusher.footprint, kNoFighter);
        pusher.tile = pushed.tile;
        pushed.tile = push.target;
        fillFootprint(battle, pusher.tile, pusher.footprint, push.pusher);
        fillFootprint(battle, pushed.tile, pushed.footprint, push.pushed);
        placeObject(world, pusher);
        placeObject(world, pushed);
        if (pusherActor) pusherActor->walk.animation = "walk";
        if (pusher.object) animation.playAnim(*pusher.object, animation.findAnim(*pusher.object, "push_end"), false, true);
        push.stage = kEnding;
        return success();
    }
    default:
        if (pusherActor && !restsFromAnimation(*pusherActor)) return success();
        if (pusher.object) animation.pickIdle(*pusher.object);
        battle.action.kind = BattleActionKind::Settle;
        return success();
    }
}

} // namespace qm::battle
