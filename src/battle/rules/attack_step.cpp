/*
 * Runs one attack of a battle from its start to its settle. startTimeline plays the attacker's
 * animation, copies the delays into `battle.action` and picks the fighter to lift; attackStep then
 * moves that shared action on by one tick per call. Each call walks the same chain from the top
 * (launch, shot, strike, fade, reaction, second strike) and returns at the first stage that still
 * has to wait, so the marks in the action tell how far the attack has come. At the end of the
 * chain, finish queues the closing animation and wait and switches to Settle.
 */
#include "battle/rules/attack_step.h"

#include "battle/rules/attack_timeline.h"
#include "battle/rules/battle_grid.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/tick_services.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <cmath>

namespace qm::battle {
namespace {

// Set by startTimeline once a fighter is found on the target tile; the lift and the drop happen
// for this kind alone.
constexpr uint8_t kLiftTarget = 1;
constexpr int32_t kDeliriumHeroA = 24;
constexpr int32_t kDeliriumHeroB = 29;

// Reports no lying ball, so attackStep takes its plain strike branch and does not reach
// queueBallStrike.
class NoFollowUps final : public StrikeFollowUps {
public:
    bool ballLying(World&, int32_t) override { return false; }
    Status queueBallStrike(BattleState&, World&) override { return success(); }
    Status react(BattleState&, World&) override { return success(); }
};

// An index past the list gives null, as does an entry without an object, so callers test a single
// pointer.
Object* fighterObject(const BattleState& battle, uint16_t index)
{
    return index < battle.fighters.size() ? battle.fighters[index].object : nullptr;
}

ActorState* actorOf(Object* object) { return object && object->host ? &object->host->actor : nullptr; }

// The actor's animation has played to its end and it walks no more.
bool animationOver(const ActorState& actor)
{
    // A held or interrupted actor counts as done, or it would keep an `untilAnimationEnd` attack
    // waiting.
    return (!actor.waitForAnimation || actor.held || actor.interrupted) && actor.pathIndex >= actor.pathLength;
}

bool effectRunning(const World& world, int32_t id)
{
    return effectLists::projectileFlying(world.effects, static_cast<uint32_t>(id));
}

// The centre of the single target tile; when it has no point, the effects are given the origin (0,
// 0, 0).
std::array<float, 3> targetPoint(const World& world, const BattleAction& action)
{
    const std::optional<std::array<float, 3>> point = tilePoint(world, {action.aim.column, action.aim.row}, 1);
    return point ? *point : std::array<float, 3>{};
}

// Both strikes pass the address of the same `action.roll`, so what the battle step leaves there is
// what the second strike or a queued ball works with.
Status strike(BattleState& battle, World& world, bool secondShot)
{
    BattleAction& action = battle.action;
    const StrikeTarget target{{action.aim.column, action.aim.row}, action.aim.direction, action.aim.percentage};
    return world.tickServices.battle->attack(battle, world, action.fighter, action.weapon, target, &action.roll,
                                             secondShot);
}

// Arms the countdown with the delay it holds while unarmed; 0 stays unarmed.
void arm(ActionCountdown& countdown)
{
    countdown.armed = countdown.ticks != 0 ? 1 : 0;
}

enum class Countdown : uint8_t { Idle, Running, Due };

// A countdown that holds the step while it runs and is due once, at 0.
Countdown advance(ActionCountdown& countdown)
{
    // With 2 ticks, two calls answer Running (2 to 1, 1 to 0), the third Due and later ones Idle:
    // a delay of n holds n steps and acts on the next.
    if (!countdown.armed) return Countdown::Idle;
    if (countdown.ticks > 0) {
        --countdown.ticks;
        return Countdown::Running;
    }
    countdown.armed = 0;
    return Countdown::Due;
}

// The cues due at this tick start on the attacker: heard from where it stands.
Status soundCues(World& world, const BattleAction& action, const Object& attacker)
{
    // The clamp keeps the loop within kMaxSoundCues entries, whatever count the action holds.
    const size_t count = std::min<size_t>(action.soundCueCount, kMaxSoundCues);
    for (size_t index = 0; index < count; ++index) {
        const SoundCue& cue = action.soundCues[index];
        if (cue.tick != action.ticks || cue.sound.empty()) continue;
        const PicturePoint at = projection::projectObject(world, attacker);
        // Growing the list can run out of memory; the wrapper turns that into the Status returned
        // here.
        QM_TRY(catchOutOfMemory([&]() -> Status {
            world.sound.sounds.push_back(SoundRequest{cue.sound, at.x, at.y, 1, 0});
            return success();
        }));
    }
    return success();
}

// Starts a fade from alpha 255 in mode 3. playAttackAnimation looks for that mode and turns it
// into a fade-in when the actor attacks again.
void fadeOut(ActorState& actor)
{
    actor.fadeCounter = 0;
    actor.fadeAlpha = 255;
    actor.fadeMode = 3;
    actor.fadeSound = "in_fadeout";
}

// Ties the lifted fighter to the attacker's model point through the attacker's own `followLink`.
// The height offset is scaled with the level: -400 at an actor scale of 0.5 gives -200. The link's
// delay starts switched off, because finish sets it later to time the drop.
void lift(BattleState& battle, World& world, Object& attacker)
{
    BattleAction& action = battle.action;
    Object* const lifted = fighterObject(battle, action.lift.fighter);
    if (!lifted || !lifted->host || !attacker.host) return;
    FollowPointLink& link = attacker.host->actor.followLink;
    link.linked = lifted;
    link.point = action.hold.modelPoint;
    link.heightOffset = action.hold.heightOffset * projection::actorScale(world.currentLevel);
    link.alpha = 1.0f;
    link.delayActive = 0;
    link.fadingOut = 0;
    link.active = 1;
    ActorAnimation& animation = *world.services.animation;
    std::string_view name = "lifted";
    if (!world.rules.projectRules() || animation.findAnim(*lifted, name) == name) {
        const int32_t id = varInt<"classic_id">(*lifted);
        name = id == kDeliriumHeroA || id == kDeliriumHeroB ? "deliriumA" : "delirium";
    }
    animation.playAnim(*lifted, animation.findAnim(*lifted, name), false, true);
}

Status finish(BattleState& battle, World& world, Object& attacker)
{
    BattleAction& action = battle.action;
    ActorAnimation& animation = *world.services.animation;
    if (!action.endAnimation.empty())
        animation.playAnim(attacker, animation.findAnim(attacker, action.endAnimation), false, true);
    if (action.afterDelay != 0 && attacker.host) {
        // A negative delay queues a wait of 0 ticks; cast without the clamp, -1 would become
        // 4294967295.
        const ActorAction wait{.kind = ActionKind::Wait, .count = static_cast<uint32_t>(std::max(action.afterDelay, 0))};
        QM_TRY(attacker.host->actor.actions.push(world.runtime.worldArena(), wait));
    }
    // The drop delay is handed to the link because the attack takes no further steps once its kind
    // is Settle.
    if (action.hold.present && action.lift.kind == kLiftTarget && attacker.host) {
        FollowPointLink& link = attacker.host->actor.followLink;
        link.delay = static_cast<uint32_t>(std::max(action.hold.dropDelay, 0));
        link.delayActive = 1;
    }
    action.kind = BattleActionKind::Settle;
    return success();
}

} // namespace

// One shared instance is enough, since the class holds no state.
StrikeFollowUps& noFollowUps()
{
    static NoFollowUps none;
    return none;
}

// Writes the timeline's fields and leaves the progress marks (`ticks`, `launched`, `struck`,
// `projectileId`, `hitEffect`) as they are, so the action must arrive with those cleared. The hero
// form has no hold, second, reaction or fade delay; they are reset so that no earlier attack's
// values survive.
void loadTimeline(BattleAction& action, const AttackTimeline& timeline)
{
    // Armed even at 0 ticks, unlike the delays that go through arm; 0 is simply due on the first
    // advance.
    action.launch = {shotCountdown(timeline), 1};
    if (const auto* hero = std::get_if<HeroTimeline>(&timeline)) {
        action.endAnimation = hero->thenAnim;
        action.afterDelay = hero->after;
        action.flash = {hero->pre.value_or(0), hero->pre ? uint8_t{1} : uint8_t{0}};
        action.untilAnimationEnd = hero->untilEnd ? 1 : 0;
        action.hold = {};
        action.secondStrike = {};
        action.reaction = {};
        action.fade = {};
        return;
    }
    const MonsterTimeline& monster = std::get<MonsterTimeline>(timeline);
    action.endAnimation = {};
    action.afterDelay = monster.afterDelay;
    action.flash = {monster.flashDelay.value_or(0), monster.flashDelay ? uint8_t{1} : uint8_t{0}};
    action.untilAnimationEnd = 0;
    action.hold = {};
    if (monster.hold)
        action.hold = {monster.hold->point, monster.hold->heightOffset, monster.hold->liftDelay,
                       monster.hold->dropDelay, 1};
    action.secondStrike = {monster.secondDelay, 0};
    action.reaction = {monster.reactDelay, 0};
    action.fade = {monster.vanishDelay, 0};
}

void startTimeline(BattleState& battle, World& world, bool attackerHeld)
{
    BattleAction& action = battle.action;
    if (action.fighter >= battle.fighters.size()) return;
    const BattleFighter& fighter = battle.fighters[action.fighter];
    if (!fighter.object) return;
    if (!attackerHeld) playAttackAnimation(world, *fighter.object, fighter.side, action.weapon);
    loadTimeline(action, playAttackTimeline(world, *fighter.object, action.weapon));
    // Negative aims are refused before the casts, which would turn -1 into a huge unsigned number.
    if (!action.hold.present || action.aim.column < 0 || action.aim.row < 0) return;
    const auto column = static_cast<uint64_t>(action.aim.column);
    const auto row = static_cast<uint64_t>(action.aim.row);
    // The column needs its own check: on a grid 10 wide, column 12 of row 0 would otherwise read
    // cell 12, which belongs to row 1.
    if (column >= battle.columns || row >= battle.rows) return;
    const uint64_t cell = row * battle.columns + column;
    const uint16_t standing = cell < battle.occupancy.size() ? battle.occupancy[cell] : kNoFighter;
    if (standing == kNoFighter || standing == action.fighter || standing >= battle.fighters.size()) return;
    // Only recorded here; attackStep carries out the lift when its tick count reaches `liftDelay`.
    action.lift = {standing, 0, kLiftTarget};
    Object* const lifted = battle.fighters[standing].object;
    if (!lifted) return;
    const objectVars::Position from = objectVars::position(*lifted);
    const objectVars::Position to = objectVars::position(*fighter.object);
    objectVars::storeCoordinate(objectVars::angle(*lifted), std::atan2(to.y - from.y, to.x - from.x));
}

Status attackStep(BattleState& battle, World& world, StrikeFollowUps& followUps)
{
    BattleAction& action = battle.action;
    Object* const attacker = fighterObject(battle, action.fighter);
    // With no attacker there is nothing left to wait for, so the action settles at once.
    if (!attacker) {
        action.kind = BattleActionKind::Settle;
        return success();
    }
    ActorState* const actor = actorOf(attacker);
    if (action.animationPending) {
        // Returns before the tick count rises, so cues, flash and launch all wait until the actor
        // is released.
        if (actor && actor->held) return success();
        action.animationPending = 0;
        playAttackAnimation(world, *attacker, battle.fighters[action.fighter].side, action.weapon);
    }
    ++action.ticks;
    QM_TRY(soundCues(world, action, *attacker));
    StrikeEffects& effects = *world.services.strikeEffects;
    // A flash tick of 3 fires on tick 4, the step on which a launch delay of 3 falls due if both
    // count from 0. The 64-bit sum keeps the largest flash tick from overflowing.
    if (action.flash.armed && int64_t{action.ticks} == int64_t{action.flash.ticks} + 1) {
        action.flash.armed = 0;
        QM_TRY(effects.flash(world, *attacker, action.weapon, targetPoint(world, action)));
    }
    // Stands above the launch test, which returns while it counts, so the lift can come before the
    // shot.
    if (action.hold.present && action.ticks == action.hold.liftDelay && action.lift.kind == kLiftTarget)
        lift(battle, world, *attacker);
    if (advance(action.launch) == Countdown::Running) return success();
    if (action.untilAnimationEnd && actor && !animationOver(*actor)) return success();
    if (!action.launched && world.geometry.grid) {
        // Marked before the call so that the shot is tried once. An id of 0 means no projectile,
        // and the strike then follows in this same step.
        action.launched = 1;
        QM_TRY_ASSIGN(const int32_t id,
                      effects.launchFirstShot(world, *attacker, action.weapon, targetPoint(world, action)));
        if (id != 0) {
            action.projectileId = id;
            // After a projectile the second delay times the second shot.
            action.hitEffect.ticks = action.secondStrike.ticks;
            // A second delay of 0 leaves this unarmed, and no second shot is launched.
            arm(action.hitEffect);
            return success();
        }
    }
    // Counts while the first projectile is still in flight, which is why it stands above the
    // strike block and its early return. A delay of 2 launches on the second step after the first
    // shot.
    if (action.hitEffect.armed && --action.hitEffect.ticks <= 0) {
        action.hitEffect.armed = 0;
        QM_TRY_ASSIGN(action.hitEffectId,
                      effects.launchSecondShot(world, *attacker, action.weapon, targetPoint(world, action)));
    }
    if (!action.struck) {
        if (action.projectileId != 0) {
            // The strike waits until the projectile has stopped flying.
            if (effectRunning(world, action.projectileId)) return success();
            if (followUps.ballLying(world, action.projectileId)) QM_TRY(followUps.queueBallStrike(battle, world));
            else QM_TRY(strike(battle, world, false));
        } else {
            QM_TRY(strike(battle, world, false));
            // Armed only without a projectile; with one, `hitEffect` already carries the second
            // delay, and arming both would strike once too often.
            arm(action.secondStrike);
        }
        // The reaction and fade are armed here, so they do not count before the strike has been
        // made.
        action.struck = 1;
        arm(action.reaction);
        arm(action.fade);
    }
    // The three countdowns run one after another, since a running one returns before the next is
    // reached. With a fade of 2 and a reaction of 3 the fade starts 2 steps after the strike and
    // the reaction comes 3 steps after that.
    switch (advance(action.fade)) {
    case Countdown::Running: return success();
    case Countdown::Due:
        if (actor) fadeOut(*actor);
        break;
    case Countdown::Idle: break;
    }
    switch (advance(action.reaction)) {
    case Countdown::Running: return success();
    case Countdown::Due: QM_TRY(followUps.react(battle, world)); break;
    case Countdown::Idle: break;
    }
    switch (advance(action.secondStrike)) {
    case Countdown::Running: return success();
    case Countdown::Due: QM_TRY(strike(battle, world, true)); break;
    case Countdown::Idle: break;
    }
    // The attack may not finish while a second shot is still to be launched or in flight.
    if (action.hitEffect.armed) return success();
    if (action.hitEffectId != 0) {
        if (effectRunning(world, action.hitEffectId)) return success();
        // Cleared before the strike so that one landing gives one strike.
        action.hitEffectId = 0;
        QM_TRY(strike(battle, world, true));
    }
    return finish(battle, world, *attacker);
}

} // namespace qm::battle
