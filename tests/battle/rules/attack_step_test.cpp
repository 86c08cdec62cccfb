// The running attack and push, tick by tick: when the strikes, shots and
// effects come, and when a push moves the footprints.
#include "battle/rules/attack_step.h"

#include "battle/rules/battle_tick.h"
#include "battle/rules/text_motion.h"
#include "battle/rules/timeline_parts.h"
#include "battle/rules/walk_start.h"
#include "core/battle_scene.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "core/objects/object_vars.h"
#include "core/world/tick_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

// The moments of the attack, one line each with the tick it came in.
struct Moments final : public BattleSteps, public StrikeEffects {
    // Strikes, effects and reactions all go into this one list, so a test checks their order
    // within a tick as well as the tick itself.
    std::vector<std::string> lines;
    // Nothing in this class advances it: the loop that steps the attack must set it before each
    // step, or the lines carry an old tick.
    int now = 0;
    // The ids that the launches below return. With 0 there is no projectile to wait for and the
    // strike comes in the same tick; any other id makes the strike wait until the projectile with
    // that id has landed.
    int32_t firstShotId = 0;
    int32_t secondShotId = 0;

    void note(const std::string& what) { lines.push_back(std::to_string(now) + " " + what); }

    Status tick(BattleState&, World&) override { return success(); }
    Status attack(BattleState&, World&, uint16_t attacker, Object*, const StrikeTarget& target, StrikeRoll*, bool flag) override
    {
        // The flag marks the second strike of an attack, hence the suffix. The battle is left
        // untouched, so the target is still standing for whatever comes next.
        note("strike by " + std::to_string(attacker) + " at " + std::to_string(target.tile[0]) + "," +
             std::to_string(target.tile[1]) + (flag ? " second" : ""));
        return success();
    }
    Status selectAiComponents(World&, Object&) override { return success(); }

    Status flash(World&, Object&, Object*, std::array<float, 3>) override
    {
        note("flash");
        return success();
    }
    Result<int32_t> launchFirstShot(World&, Object&, Object*, std::array<float, 3>) override
    {
        note("first shot");
        return firstShotId;
    }
    Result<int32_t> launchSecondShot(World&, Object&, Object*, std::array<float, 3>) override
    {
        note("second shot");
        return secondShotId;
    }
    Status hitEffects(World&, Object&, Object*, std::array<float, 3>, bool) override { return success(); }
};

// Writes into the scene's Moments to put reactions in line with the strikes. `moments` must be set
// before the first reaction; AttackScene does it in its constructor.
struct ReactionsNoted final : public battle::StrikeFollowUps {
    Moments* moments = nullptr;
    bool ballLying(World&, int32_t) override { return false; }
    Status queueBallStrike(BattleState&, World&) override { return success(); }
    Status react(BattleState&, World&) override
    {
        moments->note("reaction");
        return success();
    }
};

// A 6 by 6 battle with an attacker next to its target. The world's services point at this object's
// own `moments`, so the scene has to stay where it was built while the world is in use.
struct AttackScene : testing::BattleScene {
    Moments moments;
    ReactionsNoted followUps;
    Object* attacker = nullptr;

    AttackScene()
    {
        followUps.moments = &moments;
        world.tickServices.battle = &moments;
        world.services.strikeEffects = &moments;
        // The same 6 by 6 tiles as the battle started below, each 10 units wide. The middle of
        // tile 2, 1 is thus at 25, 15, which the close-up test uses.
        LevelGrid grid;
        grid.width = 6;
        grid.height = 6;
        grid.xSize = 10.0f;
        grid.ySize = 10.0f;
        world.geometry.grid = grid;
        startBattle(6, 6);
        attacker = actor("attacker");
        // The order of these two calls fixes the indices used throughout: the attacker is fighter
        // 0 and the target fighter 1.
        fighter(*attacker, BattleSide::Enemy, 1, 1);
        fighter(*actor("target"), BattleSide::Hero, 2, 1);
    }

    void begin(const battle::MonsterTimeline& timeline)
    {
        // Sets the attack up by hand, without beginAttack, so a test controls the timeline alone.
        // The action is cleared first and the timeline loaded last; changes a test wants to make
        // to the action must come after this call.
        BattleAction& action = world.battle.action;
        action = {};
        action.kind = BattleActionKind::Attack;
        action.fighter = 0;
        action.aim = {2, 1, 0, 100};
        battle::loadTimeline(action, timeline);
    }

    // Steps until the attack settles (at most `limit` ticks); the ticks it took.
    int run(int limit = 200)
    {
        // Ticks count from 1, and the result is the tick whose step took the action out of Attack.
        // An attack that is still running after `limit` steps gives -1, which matches no expected
        // count.
        for (moments.now = 1; moments.now <= limit; ++moments.now) {
            EXPECT_TRUE(battle::attackStep(world.battle, world, followUps).ok());
            if (world.battle.action.kind != BattleActionKind::Attack) return moments.now;
        }
        return -1;
    }

    void landProjectile(int32_t id, bool inFlight)
    {
        // Replaces a projectile with the same id, so a test can call this once to put a shot in
        // the air and again to land it, without ending up with two.
        const uint32_t serial = static_cast<uint32_t>(id);
        std::erase_if(world.effects.projectiles, [&](const Projectile& p) { return p.id == serial; });
        Projectile projectile;
        projectile.id = serial;
        projectile.landed = inFlight ? 0 : 1;
        world.effects.projectiles.push_back(projectile);
    }
};

TEST(AttackStep, StrikesWhenTheShotIsDue)
{
    struct Case {
        const char* what;
        battle::MonsterTimeline timeline;
        std::vector<std::string> lines;
        int ticks;
    };
    // A delay of n fires n ticks after the moment it counts from, and the attack's first step is
    // tick 1. So hitDelay 3 strikes at 1 + 3 = 4. In the last case the strike is at 1, the fade
    // two ticks later at 3, the reaction at 3 + 1 = 4 and the second strike at 4 + 1 = 5.
    const std::vector<Case> cases = {
        {"no delay", {.hitDelay = 0}, {"1 first shot", "1 strike by 0 at 2,1"}, 1},
        {"three ticks", {.hitDelay = 3}, {"4 first shot", "4 strike by 0 at 2,1"}, 4},
        {"a flash", {.hitDelay = 3, .flashDelay = 1}, {"2 flash", "4 first shot", "4 strike by 0 at 2,1"}, 4},
        {"a second strike", {.hitDelay = 1, .secondDelay = 3},
         {"2 first shot", "2 strike by 0 at 2,1", "5 strike by 0 at 2,1 second"}, 5},
        {"a fade before the reaction and the second strike",
         {.hitDelay = 0, .secondDelay = 1, .reactDelay = 1, .vanishDelay = 2},
         {"1 first shot", "1 strike by 0 at 2,1", "4 reaction", "5 strike by 0 at 2,1 second"}, 5},
    };
    for (const Case& c : cases) {
        AttackScene scene;
        scene.begin(c.timeline);
        EXPECT_EQ(scene.run(), c.ticks) << c.what;
        EXPECT_EQ(scene.moments.lines, c.lines) << c.what;
        EXPECT_EQ(scene.world.battle.action.kind, BattleActionKind::Settle) << c.what;
    }
}

TEST(AttackStep, FadeComesBeforeTheReaction)
{
    // Stops after three ticks, between the fade and the reaction: the strike is at 1, the fade at
    // 1 + 2 = 3, and the reaction would come at 4. So the fade is set on the actor while the lines
    // hold no reaction yet.
    AttackScene scene;
    scene.begin({.hitDelay = 0, .reactDelay = 1, .vanishDelay = 2});
    ActorState& actor = scene.attacker->host->actor;
    for (scene.moments.now = 1; scene.moments.now <= 3; ++scene.moments.now)
        ASSERT_TRUE(battle::attackStep(scene.world.battle, scene.world, scene.followUps).ok());
    EXPECT_EQ(actor.fadeMode, 3);
    EXPECT_EQ(actor.fadeSound, "in_fadeout");
    EXPECT_EQ(scene.moments.lines, (std::vector<std::string>{"1 first shot", "1 strike by 0 at 2,1"}));
}

TEST(AttackStep, SecondDelayAfterAProjectileTimesTheSecondShot)
{
    // Ids other than 0 make both strikes wait for their projectiles. The first is put in the air
    // before the attack begins, so the step that launches it finds it flying.
    AttackScene scene;
    scene.moments.firstShotId = 7;
    scene.moments.secondShotId = 8;
    scene.landProjectile(7, true);
    scene.begin({.hitDelay = 0, .secondDelay = 3});
    for (scene.moments.now = 1; scene.moments.now <= 6; ++scene.moments.now) {
        // Both changes are made before the step of the same tick. The first shot lands in time for
        // the strike at 5, and the second is already in the air when the step at 4 launches it.
        if (scene.moments.now == 5) scene.landProjectile(7, false);
        if (scene.moments.now == 4) scene.landProjectile(8, true);
        ASSERT_TRUE(battle::attackStep(scene.world.battle, scene.world, scene.followUps).ok());
    }
    // The shot at tick 1, the second shot three ticks on, the strike once the first has landed.
    EXPECT_EQ(scene.moments.lines,
              (std::vector<std::string>{"1 first shot", "4 second shot", "5 strike by 0 at 2,1"}));
    EXPECT_EQ(scene.world.battle.action.kind, BattleActionKind::Attack);  // the second shot still flies
    // The second strike has no delay left to wait for: it comes in the first step after its shot
    // has landed.
    scene.landProjectile(8, false);
    scene.moments.now = 7;
    ASSERT_TRUE(battle::attackStep(scene.world.battle, scene.world, scene.followUps).ok());
    EXPECT_EQ(scene.moments.lines.back(), "7 strike by 0 at 2,1 second");
    EXPECT_EQ(scene.world.battle.action.kind, BattleActionKind::Settle);
}

TEST(AttackStep, SoundCuesStartOnTheAttackerAtTheirTicks)
{
    AttackScene scene;
    // begin() clears the action, so the cues have to be filled in after it. The strike is due at 1
    // + 4 = 5, which ends the attack and leaves the cue for tick 9 unplayed.
    scene.begin({.hitDelay = 4});
    BattleAction& action = scene.world.battle.action;
    // The cues are out of order on purpose of the check: they play by tick, and those with the
    // same tick, "click" and "shot", in the order they are stored. The cue with an empty name
    // makes no request.
    action.soundCues[0] = {3, "click"};
    action.soundCues[1] = {1, "draw"};
    action.soundCues[2] = {3, "shot"};
    action.soundCues[3] = {2, ""};
    action.soundCues[4] = {9, "never"};  // past the end of the attack
    // Its tick falls within the attack, so only the count of 5 keeps it silent.
    action.soundCues[5] = {4, "past the count"};
    action.soundCueCount = 5;
    std::vector<std::string> heard;
    for (scene.moments.now = 1; scene.moments.now <= 20; ++scene.moments.now) {
        // Cleared before each step, so the list then holds just the requests of this tick.
        scene.world.sound.sounds.clear();
        ASSERT_TRUE(battle::attackStep(scene.world.battle, scene.world, scene.followUps).ok());
        for (const SoundRequest& sound : scene.world.sound.sounds) {
            heard.push_back(std::to_string(scene.moments.now) + " " + std::string(sound.name));
            EXPECT_EQ(sound.positional, 1);
            EXPECT_EQ(sound.loop, 0);
        }
        if (action.kind != BattleActionKind::Attack) break;
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"1 draw", "3 click", "3 shot"}));
}

TEST(AttackStep, EndQueuesTheWaitAndTheEndAnimation)
{
    // With hitDelay 0 and no second strike the attack ends in its first step. The 12 ticks of
    // afterDelay don't hold it back: they are queued on the attacker as a wait, and the action
    // settles at once.
    AttackScene scene;
    scene.begin({.hitDelay = 0, .afterDelay = 12});
    // Set after begin(), which would have cleared it.
    scene.world.battle.action.endAnimation = "pickup_end";
    EXPECT_EQ(scene.run(), 1);
    ActorState& actor = scene.attacker->host->actor;
    ASSERT_EQ(actor.queuedActions(), 1u);
    EXPECT_EQ(actor.actions[0].kind, ActionKind::Wait);
    EXPECT_EQ(actor.actions[0].count, 12u);
    EXPECT_EQ(scene.recorder.lines, std::vector<std::string>{"attacker plays pickup_end"});
}

TEST(AttackStep, WaitsForTheAnimationEndWhenAsked)
{
    AttackScene scene;
    scene.begin({.hitDelay = 1});
    // With this set, the attacker's waitForAnimation holds the strike back however far the delay
    // has run. The test raises and drops that flag itself, as an animation would.
    scene.world.battle.action.untilAnimationEnd = 1;
    ActorState& actor = scene.attacker->host->actor;
    actor.waitForAnimation = 1;
    for (scene.moments.now = 1; scene.moments.now <= 4; ++scene.moments.now)
        ASSERT_TRUE(battle::attackStep(scene.world.battle, scene.world, scene.followUps).ok());
    EXPECT_TRUE(scene.moments.lines.empty());
    actor.waitForAnimation = 0;
    // The loop has left `now` at 5. The strike comes in this very step and not a tick later, so
    // the hitDelay of 1 ran out during the wait and isn't counted again from the animation's end.
    ASSERT_TRUE(battle::attackStep(scene.world.battle, scene.world, scene.followUps).ok());
    EXPECT_EQ(scene.moments.lines, (std::vector<std::string>{"5 first shot", "5 strike by 0 at 2,1"}));
}

TEST(PushStep, FootprintsMoveOnlyOnceBothAnimationsEnd)
{
    // The push takes the pusher from 1, 1 to 2, 1 and the pushed fighter from there to 3, 1. The
    // test plays the part of the animations and walks by setting the actors' flags and path
    // indices between steps.
    AttackScene scene;
    BattleState& battle = scene.world.battle;
    // Occupancy is stored row by row, six tiles to a row, so tile 3, 1 is entry 1 * 6 + 3 = 9. It
    // holds a fighter's index, or kNoFighter.
    const auto occupant = [&](int32_t x, int32_t y) { return battle.occupancy[static_cast<size_t>(y * 6 + x)]; };
    battle.action = {};
    battle.action.kind = BattleActionKind::Push;
    battle.action.push = {.pusher = 0, .pushed = 1, .target = {3, 1}, .pushedAnimation = "pushed", .sound = "pull",
                          .soundDelay = 4};
    ActorState& pusher = scene.attacker->host->actor;
    ActorState& pushed = battle.fighters[1].object->host->actor;
    const auto step = [&] { ASSERT_TRUE(battle::pushStep(battle, scene.world).ok()); };

    step();  // the pusher starts
    EXPECT_EQ(battle.delayedSound.name, "pull");
    EXPECT_EQ(battle.delayedSound.countdown, 4u);
    // While the pusher's opening animation plays, the push stays in stage 0 and nobody slides.
    pusher.waitForAnimation = 1;  // "push_start" plays
    step();
    EXPECT_EQ(battle.action.push.stage, 0);
    pusher.waitForAnimation = 0;
    step();  // both slide
    EXPECT_EQ(battle.action.push.stage, 1);
    EXPECT_EQ(pusher.walk.animation, "push_walk");
    EXPECT_EQ(pusher.pathLength, 1u);
    EXPECT_EQ(pushed.pathLength, 1u);
    pushed.waitForAnimation = 1;
    for (int i = 0; i < 3; ++i) {
        // A path index equal to the path's length means the actor has arrived. One arrival isn't
        // enough: the footprints must stay as they were in all three rounds, before and after it.
        if (i == 1) pusher.pathIndex = pusher.pathLength;  // the pusher arrives first
        step();
        EXPECT_EQ(occupant(1, 1), 0) << i;
        EXPECT_EQ(occupant(2, 1), 1) << i;
        EXPECT_EQ(occupant(3, 1), kNoFighter) << i;
    }
    pushed.pathIndex = pushed.pathLength;
    // Both have arrived now, but the pushed fighter's animation still runs, and that alone keeps
    // the footprints in place.
    step();  // still the pushed fighter's animation
    EXPECT_EQ(occupant(3, 1), kNoFighter);
    pushed.waitForAnimation = 0;
    // The last condition is met, so both fighters move in one step. Tile 2, 1 passes straight from
    // the pushed fighter to the pusher, and only 1, 1 is left empty.
    step();
    EXPECT_EQ(occupant(1, 1), kNoFighter);
    EXPECT_EQ(occupant(2, 1), 0);
    EXPECT_EQ(occupant(3, 1), 1);
    EXPECT_EQ(battle.fighters[0].tile, (std::array<int32_t, 2>{2, 1}));
    EXPECT_EQ(battle.fighters[1].tile, (std::array<int32_t, 2>{3, 1}));
    // The push lent the pusher another walk animation, which must be given back or later walks
    // would look like pushes.
    EXPECT_EQ(pusher.walk.animation, "walk");
    EXPECT_EQ(battle.action.push.stage, 2);
    step();
    EXPECT_EQ(battle.action.kind, BattleActionKind::Settle);
    EXPECT_EQ(scene.recorder.lines,
              (std::vector<std::string>{"attacker plays push_start", "target plays walk looped in passing",
                                        "attacker plays walk looped in passing",
                                        "attacker plays push_walk looped in passing", "target plays pushed",
                                        "attacker plays push_end", "attacker picks an idle"}));
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(AttackStart, LoadsTheTimelineAndLiftsTheTarget)
{
    // `liftKind` is 1 when the fighter on the aimed tile is lifted and 0 when nobody is. `held` is
    // passed on to startTimeline.
    struct Case {
        const char* what;
        bool held;
        std::array<int32_t, 2> aim;
        uint8_t liftKind;
        std::vector<std::string> animations;
    };
    // A held attacker still lifts the target and still gets its timeline; only its animation is
    // left out. Aiming at its own tile finds the attacker itself there, and that doesn't count as
    // a target.
    const std::vector<Case> cases = {
        {"a free attacker lifts the target", false, {2, 1}, 1, {"attacker plays throw"}},
        {"a held attacker starts later", true, {2, 1}, 1, {}},
        {"nobody on the tile", false, {4, 4}, 0, {"attacker plays throw"}},
        {"its own tile", false, {1, 1}, 0, {"attacker plays throw"}},
    };
    // The row is found by its pair of ids, so they must agree with the classic_id values given to
    // the attacker, 200, and the weapon, 1, in each case below.
    rows::MonsterAttackRow row;
    row.fighter.id = 200;
    row.weapon.id = 1;
    row.anim = "throw";
    row.hitDelay.constant = 6;
    row.liftDelay = 5;
    row.dropDelay = 8;
    const std::vector<rows::MonsterAttackRow> monsterRows{row};
    rows::RowTables tables;
    // The table takes only a pointer and a count, so monsterRows has to outlive the scenes of all
    // the cases.
    tables.lists[static_cast<size_t>(rows::LookupSlot::MonsterAttack)] = {
        reinterpret_cast<const std::byte*>(monsterRows.data()), static_cast<uint32_t>(monsterRows.size())};
    for (const Case& c : cases) {
        AttackScene scene;
        rules::RulesState& rules = scene.harness.rules;
        rules.setProjectRules(true);
        ASSERT_TRUE(rules.publishLookup(tables).ok());
        rules.resetMemo();
        scene.setVar(*scene.attacker, "classic_id", Value::ofInt(200));
        scene.setVar(*scene.attacker, "x", Value::ofFloat(0.0f));
        scene.setVar(*scene.attacker, "y", Value::ofFloat(10.0f));
        Object* target = scene.world.battle.fighters[1].object;
        // A value no turn toward the attacker would give, so an angle that was left alone can be
        // told from one that was set.
        scene.setVar(*target, "angle", Value::ofFloat(3.0f));
        Object* weapon = scene.actor("claw", {{"classic_id", Value::ofInt(1)}});
        BattleAction& action = scene.world.battle.action;
        action = {};
        action.kind = BattleActionKind::Attack;
        action.weapon = weapon;
        action.aim = {c.aim[0], c.aim[1], 0, 100};
        battle::startTimeline(scene.world.battle, scene.world, c.held);
        EXPECT_EQ(scene.recorder.lines, c.animations) << c.what;
        // The timeline is the same in all the cases, whether or not anyone is lifted: the row
        // alone decides it.
        EXPECT_EQ(action.launch.ticks, 6) << c.what;
        EXPECT_EQ(action.hold.present, 1) << c.what;
        EXPECT_EQ(action.hold.liftDelay, 5) << c.what;
        EXPECT_EQ(action.hold.dropDelay, 8) << c.what;
        EXPECT_EQ(action.lift.kind, c.liftKind) << c.what;
        const float angle = objectVars::angle(*target)->value.toFloat();
        if (c.liftKind == 1) {
            EXPECT_EQ(action.lift.fighter, 1) << c.what;
            // The attacker was placed at x 0 and y 10, so the expected angle is atan2(10, 0),
            // about 1.571, a quarter turn.
            EXPECT_FLOAT_EQ(angle, std::atan2(10.0f, 0.0f)) << c.what;  // toward the attacker
        } else {
            EXPECT_EQ(angle, 3.0f) << c.what;
        }
    }
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(AttackStart, TheBattleTickRunsTheTimeline)
{
    // Goes through beginAttack and the whole battle tick, where the tests above call attackStep
    // directly, to show that the tick drives the same timeline.
    AttackScene scene;
    BattleState& battle = scene.world.battle;
    scene.setVar(*scene.attacker, "battle_class", Value::ofInt(100));
    // With no monster row in play the delay comes from the weapon's own variable: 4 puts the
    // strike at tick 1 + 4 = 5.
    Object* weapon = scene.actor("claw", {{"attackeffectdelay", Value::ofInt(4)}});
    battle.phase = BattlePhase::Enemy;
    battle::TimelineParts parts;
    std::vector<std::string> calls;
    parts.calls = &calls;
    tunables::EmptyLookup tunables;
    battle::TextSteps texts(tunables);
    ASSERT_TRUE(battle::beginAttack(battle, scene.world, parts, 0, weapon, {2, 1, 0, 100}).ok());
    EXPECT_EQ(scene.recorder.lines.back(), "attacker plays short_attack");
    for (scene.moments.now = 1; scene.moments.now <= 6; ++scene.moments.now)
        ASSERT_TRUE(battle::tick(battle, scene.world, parts, texts).ok());
    EXPECT_EQ(scene.moments.lines, (std::vector<std::string>{"5 first shot", "5 strike by 0 at 2,1"}));
    // Six ticks are made but the attack settles in the fifth, and the sixth must not step it
    // again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "attackStep"), 5);
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Rolls every strike as the case asks.
class FixedRoll final : public battle::StandInParts {
public:
    StrikeRoll roll;
    Result<StrikeRoll> rollStrike(BattleState&, World&, uint16_t, Object*, const AttackTile&) override { return roll; }
};

TEST(AttackStart, AHerosTellingBlowOnANeighbourIsShownCloseUp)
{
    // `targetRight` is the right edge of the target's box and widens the pair on screen. `x` and
    // `y` are the expected middle of the close-up, or 0 when none is asked for.
    struct Case {
        const char* what;
        BattleSide side;
        StrikeRoll roll;
        std::array<int32_t, 2> aim;
        bool boxes;      // both fighters were drawn
        float targetRight;
        bool grid;
        bool shown;
        float x, y;
    };
    // The middle is that of the box around both fighters: across from 100 to 400 it is 250, and
    // down from 100 to 350 it is 225. With a right edge of 740 the pair is 640 wide, and no
    // close-up is asked for. Each refused case differs from the critical hit in one respect.
    const std::vector<Case> cases = {
        {"a critical hit", BattleSide::Hero, {.critical = 1}, {2, 1}, true, 400.0f, true, true, 250.0f, 225.0f},
        {"an enraged hit", BattleSide::Hero, {.enraged = 1}, {2, 1}, true, 400.0f, true, true, 250.0f, 225.0f},
        {"a plain hit", BattleSide::Hero, {}, {2, 1}, true, 400.0f, true, false, 0.0f, 0.0f},
        {"too wide for one frame", BattleSide::Hero, {.critical = 1}, {2, 1}, true, 740.0f, true, false, 0.0f, 0.0f},
        {"a target two tiles off", BattleSide::Hero, {.critical = 1}, {3, 1}, true, 400.0f, true, false, 0.0f, 0.0f},
        {"an enemy's blow", BattleSide::Enemy, {.critical = 1}, {2, 1}, true, 400.0f, true, false, 0.0f, 0.0f},
        {"no grid placed", BattleSide::Hero, {.critical = 1}, {2, 1}, true, 400.0f, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AttackScene scene;
        BattleState& battle = scene.world.battle;
        battle.phase = BattlePhase::Counter;
        battle.fighters[0].side = c.side;
        // The target always gets the opposite side, so the enemy's blow falls on a hero and the
        // side of the attacker is what the case tests.
        battle.fighters[1].side = c.side == BattleSide::Hero ? BattleSide::Enemy : BattleSide::Hero;
        if (c.boxes) {
            scene.attacker->host->screenBox = {100.0f, 100.0f, 200.0f, 300.0f, 1};
            battle.fighters[1].object->host->screenBox = {250.0f, 150.0f, c.targetRight, 350.0f, 1};
        }
        // Dropped only after the scene has placed its fighters. Everything else still calls for a
        // close-up, so the lack of a grid alone must prevent it.
        if (!c.grid) scene.world.geometry.grid.reset();
        FixedRoll parts;
        parts.roll = c.roll;
        ASSERT_TRUE(battle::beginAttack(battle, scene.world, parts, 0, nullptr, {c.aim[0], c.aim[1], 0, 100}).ok());
        const CameraRequests::CloseUp& closeUp = scene.world.play.camera.closeUp;
        EXPECT_EQ(closeUp.pending, c.shown ? 1 : 0) << c.what;
        EXPECT_EQ(closeUp.x, c.x) << c.what;
        EXPECT_EQ(closeUp.y, c.y) << c.what;
        EXPECT_EQ(closeUp.hold, 0) << c.what;
    }

    // Not drawn yet: the attacker's and the target tile's points on screen.
    AttackScene scene;
    BattleState& battle = scene.world.battle;
    battle.phase = BattlePhase::Counter;
    battle.fighters[0].side = BattleSide::Hero;
    // The middle of the attacker's tile: 1, 1 on a grid of 10 units is 15, 15. The screen boxes
    // are left unset, so the position has to be used.
    scene.setVar(*scene.attacker, "x", Value::ofFloat(15.0f));
    scene.setVar(*scene.attacker, "y", Value::ofFloat(15.0f));
    FixedRoll parts;
    parts.roll.critical = 1;
    ASSERT_TRUE(battle::beginAttack(battle, scene.world, parts, 0, nullptr, {2, 1, 0, 100}).ok());
    // The close-up is expected halfway between the two projected points. The target's point is the
    // middle of the aimed tile, 25, 15, and not the target's own position, which is never set
    // here.
    const ProjectedPoint from = projection::project(scene.world.camera, {15.0f, 15.0f, 0.0f});
    const ProjectedPoint to = projection::project(scene.world.camera, {25.0f, 15.0f, 0.0f});
    EXPECT_EQ(scene.world.play.camera.closeUp.pending, 1);
    EXPECT_FLOAT_EQ(scene.world.play.camera.closeUp.x, (from.x + to.x) * 0.5f);
    EXPECT_FLOAT_EQ(scene.world.play.camera.closeUp.y, (from.y + to.y) * 0.5f);
}

} // namespace
} // namespace qm
