/*
 * Each tick, `update` looks up the model and settles the battle freeze, then passes the actor
 * through steps that communicate through the `ActorState` in its host. That host must exist, since
 * it is read without a test. The animation advances before its sounds are served and the link
 * reads its model point, so both see this tick's pose. A failing step ends the tick at once and
 * leaves the later steps undone.
 */
#include "level/actors/actor_steps.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "level/actors/action_queue.h"
#include "level/actors/actor_anim.h"
#include "level/actors/actor_morph.h"
#include "level/actors/node_events.h"
#include "level/actors/walking.h"
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>

namespace qm::level::actorSteps {
namespace {

constexpr float kLinkFadeStep = 0.1f;

// The link fades in, waits out its delay, fades out and lets go; meanwhile
// it pulls the linked object's drawing toward the point of this model.
void pullFollower(World& world, Object& actor, const CachedModel* model)
{
    FollowPointLink& link = actor.host->actor.followLink;
    if (link.delayActive) {
        // The delay is counted before alpha changes: with a delay of 3, three ticks count down and
        // the fourth starts the fade-out and already lowers alpha.
        if (link.delay == 0) link.fadingOut = 1;
        else --link.delay;
    }
    link.alpha = std::clamp(link.alpha + (link.fadingOut ? -kLinkFadeStep : kLinkFadeStep), 0.0f, 1.0f);
    // A linked object without a host counts as none, but the link still runs its fade and is
    // cleared at the end.
    Object* const linked = link.linked && link.linked->host ? link.linked : nullptr;
    // The clamp lands on exactly 0, so the equality test is enough to detect the end of the fade.
    if (link.fadingOut && link.alpha == 0.0f) {
        if (linked) {
            ActorState& follower = linked->host->actor;
            // The follower must be released before the link is cleared, or it would keep its last
            // offset and forced idle.
            follower.drawOffset = {};
            follower.forcedIdle = {};
            if (!follower.idleLock) actorAnim::pickIdle(follower);
        }
        link = {};
        return;
    }
    if (!model || !linked) return;
    const actorAnim::ModelPointAt point = actorAnim::actorModelPoint(world, actor, link.point);
    if (!point.found) return;
    const objectVars::Position at = objectVars::position(*linked);
    // The offset is relative to the follower's own position, which stays untouched: a point 4
    // units away in x at alpha 0.5 shifts the drawing by 2.
    linked->host->actor.drawOffset = {(point.x - at.x) * link.alpha, (point.y - at.y) * link.alpha,
                                      (point.z - at.z + link.heightOffset) * link.alpha};
}

// A hero left on its looping walk animation with nothing to do, outside
// scenes and battles, goes back to its idles.
bool standsOnWalkAnim(const World& world, const Object& actor)
{
    const ActorState& state = actor.host->actor;
    if (!actor.host->hero || world.play.screen.cutscene || world.play.scriptlet.active || world.battle.active) return false;
    // A waited-for animation holds the actor only while it is neither interrupted, asynchronous
    // nor paused.
    const bool held = state.waitForAnimation && !state.interrupted && !state.asynchronous && !state.paused;
    if (held || state.pathIndex < state.pathLength || state.actions.size() != 0 || state.waitTicks != 0 ||
        state.turning || !state.animationLooping || state.animationName.empty())
        return false;
    return state.animationName == actorAnim::findAnim(state, state.walk.animation, world.rules.projectRules());
}

Status playFadeSound(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    const std::string_view name = state.fadeSound;
    // Cleared before queueing, so a failed push is not tried again on the next tick.
    state.fadeSound = {};
    const PicturePoint at = projection::projectObject(world, actor);
    return catchOutOfMemory([&]() -> Status {
        world.sound.sounds.push_back(SoundRequest{name, at.x, at.y, 1, 0});
        return success();
    });
}

} // namespace

bool frozenInBattle(const World& world, const Object& actor)
{
    if (!world.battle.active) return false;
    // The first fighter entry for this actor decides; an actor that is not a fighter is not
    // frozen.
    for (const BattleFighter& fighter : world.battle.fighters)
        if (fighter.object == &actor) return fighter.freezeTurns >= 1 && !fighter.removed;
    return false;
}

Status update(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    const CachedModel* model = world.modelCache ? world.modelCache->get(objectVars::meshName(actor)) : nullptr;
    // Set before the other steps because the sound events and the walk check read it in this same
    // tick.
    state.paused = frozenInBattle(world, actor) ? 1 : 0;
    const float scale = projection::actorScale(world.currentLevel) * (model ? model->scaleOr24() : 24.0f);
    QM_TRY(actorAnim::update(world, actor, model, scale));
    if (model && state.placed) QM_TRY(serveSoundEvents(world, actor, *model));
    if (state.followLink.active) pullFollower(world, actor, model);
    if (standsOnWalkAnim(world, actor)) walking::stopWalk(world, actor);
    if (state.morphDone) QM_TRY(morph::finish(world, actor));
    if (!state.fadeSound.empty()) QM_TRY(playFadeSound(world, actor));
    if (state.walk.nodePending) QM_TRY(nodeEvents::raise(world, actor));
    // The queue runs last, so the earlier steps first see what its actions change on the next
    // tick.
    return actionQueue::runActorActions(world, actor);
}

} // namespace qm::level::actorSteps
