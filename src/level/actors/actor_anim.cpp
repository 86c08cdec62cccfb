/*
 * Starts, times and ends an actor's animations, working on the ActorState in the actor's host. An
 * animation begins in playAnim, which resets the per-animation flags; findAnim turns a requested
 * name into the one to pass to it, and pickIdle draws one when there is nothing else to do.
 * tickActor looks up the model and scale for update, which runs in a fixed order: blend and time,
 * fades, turning, the walk, the frames shown, and last handleEnd, which repeats, resumes the walk,
 * holds or picks an idle. WorldAnimation forwards service calls to these functions and to the
 * walking and action queue code.
 */
#include "level/actors/actor_anim.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "level/actors/action_queue.h"
#include "level/actors/party_placement.h"
#include "level/actors/walking.h"
#include "level/models/model_anim.h"
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"
#include "loaders/levels/game_data.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm::actorAnim {
namespace {

constexpr size_t kSpriteNameLimit = 256;
// Progress per tick of fade modes 2 and 3: 16 ticks reach 0.96 and the 17th passes 1, so such a
// fade lasts 17 ticks.
constexpr float kFadeStep = 0.06f;

bool walking(const ActorState& state) { return state.pathIndex < state.pathLength; }

// Must hold before look.idles is indexed by animationSet, since a stance can lie past the end of
// that table.
bool inLookStance(const ActorState& state) { return state.animationSet < state.look.idles.size(); }

// Clamps before narrowing, so a tunable of 300 gives 255; a bare cast would wrap it to 44.
uint8_t tunableByte(tunables::Lookup& table, std::string_view name, int32_t fallback)
{
    return static_cast<uint8_t>(std::clamp(tunables::readIntLow32(table, name, fallback), 0, 255));
}

// Fade-in, fade-out or nothing, by the name an actor with fading starts.
void startFade(ActorState& state, std::string_view name)
{
    const bool chod = text::equalsIgnoreCase(name, "chod");
    // Relies on playAnim calling this before it overwrites animationName, which here still names
    // the outgoing animation.
    const bool wasChod = text::equalsIgnoreCase(state.animationName, "chod");
    if (text::equalsIgnoreCase(name, "sm") || text::equalsIgnoreCase(name, "traf") || (chod && !wasChod)) {
        state.fadeCounter = 0;
        state.fadeAlpha = 255;
        state.fadeMode = 2;
        state.fadeSound = "in_fadein";
        return;
    }
    // A repeated "chod" and names starting with "atak" leave a running fade as it is.
    if (chod || text::startsWithIgnoreCase(name, "atak")) return;
    // Other names start the fade-out only when no mode 2 or 3 fade is running and the actor still
    // shows; the alpha of 0 left by a finished fade-out keeps it from starting again.
    if (state.fadeMode != 2 && state.fadeMode != 3 && state.fadeAlpha != 0) {
        state.fadeCounter = 0;
        state.fadeAlpha = 255;
        state.fadeMode = 3;
        state.fadeSound = "in_fadeout";
    }
}

uint64_t frameCountOf(const ModelAnimation& animation)
{
    // Both ends count: frames 10 to 14 make 5. The sum is done in 64 bits so the full 32-bit range
    // cannot overflow, and a reversed range counts as one frame.
    return animation.lastFrame >= animation.firstFrame ? uint64_t{animation.lastFrame} - animation.firstFrame + 1 : 1;
}

// The first matching slot of the current stance, else of any stance.
template <class Match>
const AnimEntry* findSlot(const ActorState& state, Match match)
{
    for (const AnimEntry& slot : state.look.anims)
        if (slot.stance == state.animationSet && match(slot)) return &slot;
    for (const AnimEntry& slot : state.look.anims)
        if (match(slot)) return &slot;
    return nullptr;
}

// Carries the actor by the root travel of the ended animation.
void applyRootMotion(ActorState& state, Object& actor, const CachedModel& cached, const ModelAnimation& ended,
                     float scale)
{
    const Model& model = cached.model;
    const ModelAnimation* reference = modelFrames::findAnimation(model, state.look.reference);
    // Without a reference animation the travel is measured from the ended animation's own first
    // frame.
    if (!reference) reference = &ended;
    const uint32_t a = reference->firstFrame;
    const uint32_t b = ended.lastFrame;
    if (a >= model.frameCount || b >= model.frameCount || model.jointCount == 0) return;
    const modelFrames::NodeMatrix from = modelFrames::nodeMatrix(model, a, 0);
    const modelFrames::NodeMatrix to = modelFrames::nodeMatrix(model, b, 0);
    // The x components of the X and Z axis columns give the turn between the frames.
    const double u0 = from[0], u1 = from[6], w0 = to[0], w1 = to[6];
    const double lengths = std::hypot(u0, u1) * std::hypot(w0, w1);
    // A column without length gives no direction, so the turn is taken as zero instead of dividing
    // by zero.
    double cosine = lengths > 0.0 ? (u0 * w0 + u1 * w1) / lengths : 1.0;
    if (std::isnan(cosine)) cosine = 1.0;
    // Rounding can push the cosine just past 1, where acos would return NaN; the clamp prevents
    // that.
    double turn = std::acos(std::clamp(cosine, -1.0, 1.0));
    // acos gives only the size of the turn, so the cross product supplies its sign: from (1, 0) to
    // (0, 1) compares 0 < 1 and yields minus a quarter turn.
    if (u1 * w0 < u0 * w1) turn = -turn;
    const float sign = state.animationBackwards ? -1.0f : 1.0f;
    // Played backwards, the travel and the turn are both negated. The second component stays 0, so
    // vertical root movement is dropped.
    state.rootOffset = {sign * (to[9] - from[9]), 0.0f, sign * (to[11] - from[11]), sign * static_cast<float>(turn)};

    VarSlot* const angleSlot = objectVars::angle(actor);
    const float angle = objectVars::asFloat(angleSlot);
    // Rotates model travel into the level's ground plane, using the heading from before the turn.
    // With angle and modelAngleOffset 0, f is minus a quarter turn, so a z travel of 2 moves the
    // actor 2 × scale along the level's x.
    const float f = angle + state.modelAngleOffset - std::numbers::pi_v<float> / 2.0f;
    const float dx = scale * state.rootOffset.x * std::cos(f) - scale * state.rootOffset.z * std::sin(f);
    const float dy = scale * state.rootOffset.x * std::sin(f) + scale * state.rootOffset.z * std::cos(f);
    const objectVars::Position at = objectVars::position(actor);
    objectVars::storeCoordinate(objectVars::x(actor), at.x + dx);
    objectVars::storeCoordinate(objectVars::y(actor), at.y + dy);
    objectVars::storeCoordinate(angleSlot, angle + state.rootOffset.angle);
}

// The end of the current animation, when it has one in the model. An actor
// without a model has no animation to play: one it is told to wait for ends
// at once, as one its model lacks does, or the actor (and a battle waiting
// for it) would wait for ever.
void handleEnd(ActorState& state, Object& actor, const CachedModel* model, float scale, bool engineRules)
{
    if ((state.idleLock && !state.waitForAnimation) || state.held || state.paused || state.animationLooping ||
        state.animationName.empty())
        return;
    if (!model && !state.waitForAnimation) return;
    const ModelAnimation* animation = model ? modelFrames::findAnimation(model->model, state.animationName) : nullptr;
    if (!animation) {
        // Releasing the wait comes first, because an actor with locked idles gets no new animation
        // here that would clear it.
        state.waitForAnimation = 0;
        if (!state.idleLock) pickIdle(state);
        return;
    }
    // animationTime gains 1 per unblended tick from 0, so a 5-frame animation ends once it reaches
    // 5.
    if (static_cast<double>(state.animationTime) < static_cast<double>(frameCountOf(*animation))) return;
    // The flag is used up at the first end. With neither stance idles nor a forced idle to go on
    // to, the actor freezes here, before root motion or repeats are handled; otherwise the normal
    // ending follows.
    if (state.asynchronous) {
        state.asynchronous = 0;
        const bool noIdles = !inLookStance(state) || state.look.idles[state.animationSet].count == 0;
        if (noIdles && state.forcedIdle.empty()) {
            state.waitForAnimation = 0;
            state.held = 1;
            return;
        }
    }
    // Only animations listed here move the actor. This runs ahead of the repeat check, so each
    // repeated pass carries it further.
    const auto& notInPlace = state.look.notInPlace;
    if (std::any_of(notInPlace.begin(), notInPlace.end(),
                    [&](std::string_view name) { return text::equalsIgnoreCase(name, state.animationName); }))
        applyRootMotion(state, actor, *model, *animation, scale);
    // Counts the passes still to come: 2 means two more after the one just ended. playAnim zeroes
    // it, so it has to be set after the animation is started.
    if (state.repeatsLeft > 0) {
        --state.repeatsLeft;
        state.animationTime = 0.0f;
        state.restarted = 1;
        return;
    }
    state.waitForAnimation = 0;
    state.walk.pathAnimationWait = 0;
    if (state.idleLock) return;
    if (walking(state)) {
        // playAnim clears animationBackwards, so the walk's direction is put back after the call.
        const bool backwards = state.walk.backwards != 0;
        playAnim(state, findAnim(state, state.walk.animation, engineRules), true, false);
        state.animationBackwards = backwards ? 1 : 0;
    } else if (state.queuedActions() != 0) {
        // With actions still queued the idle is only noted, not started; playAnim and pickIdle
        // both clear the note.
        state.idleWhenDone = 1;
    } else if (state.holdAtEnd) {
        state.held = 1;
    } else {
        pickIdle(state);
    }
}

} // namespace

// Resets the state that belongs to one animation, so a caller that wants repeats, backwards play,
// a hold or the asynchronous flag must set it after this call. Fades are started first because
// they compare the new name with the old one.
void playAnim(ActorState& state, std::string_view name, bool loop, bool wait)
{
    state.idleAfterTurn = 0;
    state.soundsMuted = 0;
    if (state.fadingEnabled) startFade(state, name);
    state.idleWhenDone = 0;
    const bool same = text::equalsIgnoreCase(name, state.animationName);
    // Reads blendCounter before it is replaced below. A same-named loop goes on without a jump in
    // time, but changeCount still rises and the flags are still reset.
    const bool continues = same && loop && state.animationLooping && state.blendCounter == 0;
    bool blending = false;
    if (!continues) {
        state.animationTime = 0.0f;
        state.restarted = 1;
        blending = state.blendCounter != 0;
    }
    state.animationName = name;
    ++state.changeCount;
    state.blended = blending ? 1 : 0;
    // Enabled extra bodies restart from their start frame along with the actor, even when its own
    // loop merely continues; those on hold keep their frame.
    for (ExtraBody& body : state.extraBodies) {
        if (!body.enabled || body.hold) continue;
        ++body.changeCount;
        body.blended = blending ? 1 : 0;
        body.current = body.start;
    }
    // Restarting the same name needs no blend, and noBlend suppresses just one, being cleared
    // right after.
    state.blendCounter = same || state.noBlend ? 0 : kBlendTicks;
    state.noBlend = 0;
    // Keeps the frames and root offset last shown as the starting side of the blend, before
    // rootOffset is cleared.
    state.previousFrame = state.currentFrame;
    state.previousModelFrame = state.modelFrame;
    state.previousRootOffset = state.rootOffset;
    state.rootOffset = {};
    state.animationLooping = loop ? 1 : 0;
    state.waitForAnimation = wait ? 1 : 0;
    state.animationBackwards = 0;
    state.repeatsLeft = 0;
    state.interrupted = 0;
    state.asynchronous = 0;
    state.held = 0;
}

std::string_view findAnim(const ActorState& state, std::string_view name, bool engineRules)
{
    if (state.look.anims.empty()) return name;
    const std::optional<uint8_t> code = engineRules ? std::nullopt : actorClass::animCode(name);
    const AnimEntry* slot = nullptr;
    // A name with no code, or with code 0, is matched by text instead, as under project rules;
    // otherwise unrelated names sharing code 0 would answer for each other.
    if (code && *code != 0)
        slot = findSlot(state, [&](const AnimEntry& entry) { return actorClass::animCode(entry.name) == code; });
    else
        slot = findSlot(state, [&](const AnimEntry& entry) { return text::equalsIgnoreCase(entry.name, name); });
    return slot ? slot->animation : name;
}

void pickIdle(ActorState& state)
{
    state.idleWhenDone = 0;
    // An actor set to hold at its end gets no idle, not even the forced one.
    if (state.holdAtEnd) return;
    if (!state.forcedIdle.empty()) {
        playAnim(state, state.forcedIdle, true, false);
        return;
    }
    // The tenth state has no idles.
    const IdleSet* stance = inLookStance(state) ? &state.look.idles[state.animationSet] : nullptr;
    // Capped so a larger stored count cannot run past the stance's entries.
    const uint32_t count = stance ? std::min<uint32_t>(stance->count, kIdlesPerStance) : 0;
    if (count == 0) {
        // A stance without idles leaves a running animation alone, unless the actor waits for it:
        // then the empty animation replaces it and ends the wait.
        if (state.animationName.empty() || state.waitForAnimation) playAnim(state, {}, true, false);
        return;
    }
    // Negative weights count as 0, and a total of 0 returns before it could become a divisor.
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) total += static_cast<uint64_t>(std::max(stance->entries[i].weight, 0));
    if (total == 0) return;
    for (uint32_t attempt = 0; attempt < kIdleTries; ++attempt) {
        // Weights 3, 5 and 2 total 10; a random 17 gives 7, which passes the first entry as 4 and
        // falls within the second's 5.
        uint64_t pick = static_cast<uint64_t>(crt_rand::global.next()) % total;
        for (uint32_t i = 0; i < count; ++i) {
            const IdleEntry& entry = stance->entries[i];
            const uint64_t weight = static_cast<uint64_t>(std::max(entry.weight, 0));
            if (pick >= weight) {
                pick -= weight;
                continue;
            }
            // An entry that is off keeps its share of the weight, so hitting it costs a draw. If
            // 16 draws all fail, the current animation stays.
            if (entry.off) break;
            // Played once rather than looped, so that its end brings handleEnd back here for a
            // fresh draw.
            playAnim(state, entry.animation, false, false);
            return;
        }
    }
}

namespace {

bool playsWalkAnim(const ActorState& state, bool engineRules)
{
    // Compares with the resolved slot animation, since that is what the walk passes to playAnim,
    // not the requested name.
    return state.animationLooping && state.animationName == findAnim(state, state.walk.animation, engineRules);
}

void idleUnlessHeld(ActorState& state)
{
    if (!state.waitForAnimation && !state.idleLock) pickIdle(state);
}

} // namespace

void endWalkAnim(ActorState& state, bool engineRules)
{
    if (playsWalkAnim(state, engineRules)) idleUnlessHeld(state);
}

Status update(World& world, Object& actor, const CachedModel* model, float scale)
{
    if (!actor.host) return success();
    ActorState& state = actor.host->actor;
    tunables::Lookup& tunables = world.rules.tunables();
    const bool engineRules = world.rules.projectRules();

    // 1. A model without the animation has nothing to blend into.
    if (model && !modelFrames::findAnimation(model->model, state.animationName)) state.blendCounter = 0;

    // 2. Time, standing still while a blend runs.
    if (!state.paused) {
        // A blend of 10 ticks holds time still for all 10; the tick that brings the counter to 0
        // does not advance time yet.
        if (state.blendCounter == 0) state.animationTime += 1.0f;
        else --state.blendCounter;
    }
    if (state.blendCounter == 0) state.walk.blendWait = 0;

    // 3. Fading out after a delay.
    if (state.fadeOut && !state.waitForAnimation) {
        const int32_t delay = tunables::readIntLow32(tunables, "actor_fade_delay", 30);
        // With the fallbacks of 30 and 3, thirty ticks only count. A full alpha of 255 then takes
        // 85 ticks to reach 0, and the tick after that sets fadedAway.
        if (static_cast<int64_t>(state.fadeDelay) < delay) {
            ++state.fadeDelay;
        } else {
            if (state.fadingEnabled) state.fadeMode = 0;
            const uint8_t speed = tunableByte(tunables, "fighter_fade_speed", 3);
            if (state.fadeAlpha < speed) {
                state.fadeAlpha = 0;
                state.fadedAway = 1;
            } else {
                state.fadeAlpha = static_cast<uint8_t>(state.fadeAlpha - speed);
            }
        }
    }

    // 4. The morph fade.
    if (state.morphCountdown > 0) {
        --state.morphCountdown;
        const uint8_t step = tunableByte(tunables, "morf_add", 14);
        state.fadeAlpha = static_cast<uint8_t>(state.fadeAlpha > step ? state.fadeAlpha - step : 0);
        // The last tick restores full alpha, so the actor is opaque again when morph::finish,
        // which clears morphDone, gives it its new form.
        if (state.morphCountdown == 0) {
            state.fadeAlpha = 255;
            state.morphDone = 1;
        }
    }

    // 5. Fading in or out, or the shock wearing off.
    if (state.fadeMode == 2 || state.fadeMode == 3) {
        ++state.fadeCounter;
        if (static_cast<float>(state.fadeCounter) * kFadeStep >= 1.0f) {
            // Leaves the actor at alpha 0, which startFade reads as already faded out.
            if (state.fadeMode == 3) state.fadeAlpha = 0;
            state.fadeMode = 0;
        }
    } else if (state.fadeMode != 0) {
        // Modes other than 2 and 3 run the counter down instead of up and leave alpha untouched.
        if (state.fadeCounter > 0) --state.fadeCounter;
        if (state.fadeCounter == 0) state.fadeMode = 0;
    }

    // 6. Turning.
    if (state.turning && !walking(state) && turnStep(actor, state.turnTarget) == 0.0f) {
        state.turning = 0;
        if (state.idleAfterTurn) {
            state.idleAfterTurn = 0;
            if (!state.waitForAnimation) pickIdle(state);
        }
    }

    // 7. The walk along the path.
    if (walking(state)) QM_TRY(level::walking::step(world, actor));

    // 8. The frames shown.
    if (model) {
        // Taken before handleEnd, so an animation started there blends from the frames of this
        // tick.
        state.currentFrame = modelFrames::animFrame(state, model->model);
        state.modelFrame = engineRules ? modelFrames::modelFrame(state, model->model, true) : state.currentFrame;
        if (modelFrames::findAnimation(model->model, state.animationName))
            state.lastModelAnimation = {state.animationName, state.animationTime, state.animationLooping,
                                        state.animationBackwards};
    }

    // 9. The end of the animation.
    handleEnd(state, actor, model, scale, engineRules);
    return success();
}

Status tickActor(World& world, Object& actor)
{
    // Without a model the update still runs its timers, fades, turn and walk.
    const CachedModel* model = world.modelCache ? world.modelCache->get(objectVars::meshName(actor)) : nullptr;
    const float scale = projection::actorScale(world.currentLevel) * (model ? model->scaleOr24() : 24.0f);
    return update(world, actor, model, scale);
}

float turnStep(Object& actor, float target)
{
    float speed = objectVars::asFloat(getVar<"turn_speed">(actor));
    // Written as a negation so that a NaN speed falls back too.
    if (!(speed > 0.0f)) speed = 0.1f;
    VarSlot* const angleSlot = objectVars::angle(actor);
    const float angle = objectVars::asFloat(angleSlot);
    // Wraps the difference into −π to π so the actor turns the short way: from 3.0 to −3.0 the
    // plain difference is −6.0, but d is about 0.28. At speed 0.1 the first step goes up to 3.1
    // and returns about 0.18.
    const float d = std::atan2(std::sin(target - angle), std::cos(target - angle));
    // Storing the target itself avoids overshoot, and a difference that is not finite ends the
    // turn at once.
    if (speed >= std::fabs(d) || !std::isfinite(d)) {
        objectVars::storeCoordinate(angleSlot, target);
        return 0.0f;
    }
    objectVars::storeCoordinate(angleSlot, angle + (d < 0.0f ? -speed : speed));
    // An actor without an angle, or with one too coarse to hold a step,
    // would turn for ever and hold up everyone waiting for it to stand:
    // its turn ends at the target.
    if (objectVars::asFloat(angleSlot) == angle) {
        objectVars::storeCoordinate(angleSlot, target);
        return 0.0f;
    }
    return std::fabs(d) - speed;
}

ModelPointAt actorModelPoint(World& world, const Object& actor, std::string_view pointName)
{
    if (!world.modelCache || !actor.host) return {};
    const CachedModel* cached = world.modelCache->get(objectVars::meshName(actor));
    if (!cached) return {};
    const ActorState& state = actor.host->actor;
    const uint32_t frame = modelFrames::clampFrame(cached->model, modelFrames::animFrame(state, cached->model));
    const std::optional<modelFrames::Position> p = modelFrames::namedPoint(*cached, frame, pointName, {});
    if (!p) return {};
    const std::array<float, 9>& m = cached->rotation;
    const std::array<float, 3> offset = cached->offset();
    // The model's own rotation, row by row, and then its offset apply before scaling and the
    // actor's heading.
    std::array<float, 3> r{};
    for (size_t row = 0; row < 3; ++row)
        r[row] = m[row * 3] * (*p)[0] + m[row * 3 + 1] * (*p)[1] + m[row * 3 + 2] * (*p)[2] + offset[row];
    const float s = projection::actorScale(world.currentLevel) * state.scale * cached->scaleOr24();
    const float f = objectVars::asFloat(objectVars::angle(actor)) - std::numbers::pi_v<float> / 2.0f +
                    state.modelAngleOffset;
    const objectVars::Position at = objectVars::position(actor);
    // Model y is the height and becomes level z; x and z turn in the ground plane as in
    // applyRootMotion.
    return {at.x + s * (r[0] * std::cos(f) - r[2] * std::sin(f)), at.y + s * (r[0] * std::sin(f) + r[2] * std::cos(f)),
            at.z + s * r[1], true};
}

FrameCount spriteFrameCount(World& world, std::string_view spriteName)
{
    // Over-long names would not fit the buffer, so they return 0 without asking the provider or
    // being remembered.
    if (spriteName.size() > kSpriteNameLimit) return {};
    std::array<char, kSpriteNameLimit> lowered{};
    for (size_t i = 0; i < spriteName.size(); ++i) lowered[i] = text::asciiLower(spriteName[i]);
    const std::string_view key(lowered.data(), spriteName.size());
    if (const auto found = world.spriteFrameCounts.find(key); found != world.spriteFrameCounts.end())
        return {found->second, success()};
    const uint32_t count = world.provider ? world.provider->spriteFrameCount(key) : 0;
    const Status kept = catchOutOfMemory([&]() -> Status {
        // The key points into the local buffer, so the map needs a copy that outlives this call.
        QM_TRY_ASSIGN(const std::string_view copy, arena::copyText(world.stringArena, key));
        world.spriteFrameCounts.emplace(copy, count);
        return success();
    });
    // The count is valid even if storing it failed; the next call then asks the provider again.
    return {count, kept};
}

void WorldAnimation::playAnim(Object& actor, std::string_view name, bool loop, bool playing)
{
    if (actor.host) actorAnim::playAnim(actor.host->actor, name, loop, playing);
}

void WorldAnimation::pickIdle(Object& actor)
{
    if (actor.host) actorAnim::pickIdle(actor.host->actor);
}

// Does not start a walk animation: it ends one that is playing, through endWalkAnim.
void WorldAnimation::useWalkAnim(Object& actor)
{
    if (actor.host) endWalkAnim(actor.host->actor, world_.rules.projectRules());
}

void WorldAnimation::stopWalk(Object& actor)
{
    if (actor.host) level::walking::stopWalk(world_, actor);
}

Status WorldAnimation::runActions(Object& actor)
{
    if (!actor.host) return success();
    return level::actionQueue::runActorActions(world_, actor);
}

Status WorldAnimation::walkOnTrack(Object& actor, std::string_view track, int32_t start, float height)
{
    if (!actor.host) return success();
    return level::actionQueue::walkOnSceneryTrack(world_, actor, track, start, height);
}

std::string_view WorldAnimation::findAnim(const Object& actor, std::string_view name)
{
    if (!actor.host) return name;
    return actorAnim::findAnim(actor.host->actor, name, world_.rules.projectRules());
}

std::optional<ModelLinks> WorldAnimation::modelLinks(const Object& actor)
{
    if (!world_.modelCache) return std::nullopt;
    const CachedModel* model = world_.modelCache->get(objectVars::meshName(actor));
    if (!model) return std::nullopt;
    return ModelLinks{model->offset(), model->ownScale(), model->model.markers};
}

void WorldAnimation::placePartyAtPath(std::string_view area, int32_t mode)
{
    level::placePartyAtPath(world_, area, mode);
}

} // namespace qm::actorAnim
