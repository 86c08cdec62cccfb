// An actor's animation choice and timing: blends, idles by weight, slots by
// classic code, repeats, holds, turning, fades, root motion on the fixture
// actor model, its model points and the sprite frame counts of a World.
#include "level/actors/actor_anim.h"

#include "core/natives/natives.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "level/model_fakes.h"
#include "loaders/levels/game_data.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace {

// Tolerance for positions and angles that go through sine, cosine or scaling. Values that are
// stored straight, such as a turn's target, are compared exactly instead.
constexpr float kAnimNear = 1e-4f;

// Each test gets its own World with one model, "strider", served from memory through a ModelCache.
// Tests set ActorState fields by hand, drive actorAnim and read the state back. One update moves
// the animation on by one tick, and its last argument is the scale of root motion, not a time
// step.
class ActorAnimTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;
    testing::MemoryModels memory;
    // Built from memory.source(), so memory has to be declared above it: members are initialised
    // in the order of their declaration.
    ModelCache cache{memory.source()};
    std::pmr::monotonic_buffer_resource arena;

    void SetUp() override
    {
        memory.models["strider"] = fixtures::actorModel();
        world.modelCache = &cache;
        // The generator is global and outlives a test. Seeding it here makes the idle draws the
        // same whatever tests ran before.
        crt_rand::global.seed(7);
    }

    // Makes a fresh actor at (100, 50, 10), the base of the positions expected below. The angle's
    // kind is a parameter because a whole-number angle truncates what is stored in it. The counter
    // gives each call a class name of its own, since one test makes many actors.
    Object* actor(TypeKind angleKind = TypeKind::Float)
    {
        Class* cls = harness.makeClass("Strider" + std::to_string(++made_), {{"x", TypeKind::Float},
                                                                               {"y", TypeKind::Float},
                                                                               {"z", TypeKind::Float},
                                                                               {"angle", angleKind},
                                                                               {"turn_speed", TypeKind::Float},
                                                                               {"mesh", TypeKind::String}});
        Object* object = harness.make("strider", HostKind::Actor, cls);
        objectVars::setPosition(*object, 100.0f, 50.0f, 10.0f);
        objectVars::mesh(*object)->value = Value::ofString("strider");
        return object;
    }

    const CachedModel* model() { return cache.get("strider"); }

    // Appends an idle to one stance. The order of calls matters, as a draw is matched against the
    // weights in entry order. The count is not checked against the room in entries, so callers add
    // only a few.
    void idle(ActorState& state, uint8_t stance, std::string_view name, int32_t weight, bool off = false)
    {
        IdleSet& set = state.look.idles[stance];
        set.entries[set.count++] = IdleEntry{name, weight, static_cast<uint8_t>(off ? 1 : 0)};
    }

private:
    int made_ = 0;
};

float actorAngle(const Object& object) { return objectVars::asFloat(objectVars::angle(object)); }

// The edge cases of starting, choosing and ending animations, one row each.
TEST_F(ActorAnimTest, EdgeCases)
{
    struct Row {
        std::string_view what;
        std::function<void(ActorAnimTest&, Object&, ActorState&)> check;
    };
    // Each row runs on a new actor, so flags left by one row don't reach the next. The World, the
    // arena and the random generator are shared, so a row that checks draws starts from the
    // generator's current state, not from the seed.
    const Row rows[] = {
        {"the same looping walk with no blend keeps its time",
         [](ActorAnimTest&, Object&, ActorState& s) {
             actorAnim::playAnim(s, "walk", true, false);
             // Starting the walk began a blend of its own. Clearing it and moving the time to 4
             // makes a second blend or a restart visible after the next call, whose upper-case
             // name must still count as the same animation.
             s.blendCounter = 0;
             s.animationTime = 4.0f;
             actorAnim::playAnim(s, "WALK", true, false);
             EXPECT_EQ(s.animationTime, 4.0f);
             EXPECT_EQ(s.blendCounter, 0u);
             EXPECT_EQ(s.blended, 0);
         }},
        {"the same walk once restarts at 0 without a blend",
         [](ActorAnimTest&, Object&, ActorState& s) {
             actorAnim::playAnim(s, "walk", true, false);
             s.blendCounter = 0;
             s.animationTime = 4.0f;
             // The first start may have set this flag already; clearing it proves that the second
             // call is the one that restarts. The name is the same, but asking for it once instead
             // of looping rules out keeping the time.
             s.restarted = 0;
             actorAnim::playAnim(s, "walk", false, false);
             EXPECT_EQ(s.animationTime, 0.0f);
             EXPECT_EQ(s.blendCounter, 0u);
             EXPECT_EQ(s.restarted, 1);
             EXPECT_EQ(s.animationLooping, 0);
         }},
        {"another name blends for 10 ticks",
         [](ActorAnimTest&, Object&, ActorState& s) {
             actorAnim::playAnim(s, "walk", true, false);
             s.soundsMuted = 1;
             // The name differs, so the change blends over 10 ticks and counts as the second
             // change after the walk. The last argument ends up in waitForAnimation.
             actorAnim::playAnim(s, "run", true, true);
             EXPECT_EQ(s.soundsMuted, 0) << "a new animation is heard";
             EXPECT_EQ(s.blendCounter, 10u);
             EXPECT_EQ(s.waitForAnimation, 1);
             EXPECT_EQ(s.changeCount, 2u);
         }},
        {"the no-blend flag: no blend and time on the next update",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             // The flag serves one start: playAnim clears it and leaves the blend counter at 0.
             // The next update can therefore move the time from 0 to 1 at once.
             s.noBlend = 1;
             actorAnim::playAnim(s, "idle", true, false);
             EXPECT_EQ(s.blendCounter, 0u);
             EXPECT_EQ(s.noBlend, 0);
             EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.animationTime, 1.0f);
         }},
        {"a blend holds the time still",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             actorAnim::playAnim(s, "idle", true, false);
             // While a blend runs, an update takes one tick off the counter, 10 to 9, and leaves
             // the time at 0. This is why the rows below clear blendCounter before they count
             // ticks of an animation.
             EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.blendCounter, 9u);
             EXPECT_EQ(s.animationTime, 0.0f);
         }},
        {"idles weighing 0, 0, 5 always pick the third",
         [](ActorAnimTest& t, Object&, ActorState& s) {
             t.idle(s, 0, "a", 0);
             t.idle(s, 0, "b", 0);
             t.idle(s, 0, "c", 5);
             // An idle of weight 0 covers no part of the range drawn from, so with weights 0, 0, 5
             // every draw from 0 to 4 lands on "c". Twenty picks make a slip at the edges likely
             // to show.
             for (int i = 0; i < 20; ++i) {
                 actorAnim::pickIdle(s);
                 EXPECT_EQ(s.animationName, "c");
             }
         }},
        {"an only weighted idle that is off plays nothing after 16 draws",
         [](ActorAnimTest& t, Object&, ActorState& s) {
             t.idle(s, 0, "a", 0);
             t.idle(s, 0, "b", 3, true);
             s.animationName = "before";
             // A copy of the generator is moved on 16 times and compared with the real one after
             // the pick. Every draw lands on "b", the only idle with weight, and is thrown away
             // because "b" is off. After the last try the old name stays.
             crt_rand::Lcg expected = crt_rand::global;
             for (int i = 0; i < 16; ++i) expected.next();
             actorAnim::pickIdle(s);
             EXPECT_EQ(s.animationName, "before");
             EXPECT_EQ(crt_rand::global.state, expected.state) << "one draw per try";
         }},
        {"no idles: the empty animation when nothing plays, else it goes on",
         [](ActorAnimTest&, Object&, ActorState& s) {
             s.animationName = "stand";
             actorAnim::pickIdle(s);
             EXPECT_EQ(s.animationName, "stand");
             // Only the wait flag changes between the two picks. Without it the current animation
             // goes on; with it pickIdle has nothing to choose and starts the empty name, looping.
             s.waitForAnimation = 1;
             actorAnim::pickIdle(s);
             EXPECT_EQ(s.animationName, "");
             EXPECT_EQ(s.animationLooping, 1);
         }},
        {"the tenth stance has no idles",
         [](ActorAnimTest& t, Object&, ActorState& s) {
             t.idle(s, 0, "a", 5);
             // Stances count from 0, so 9 is the tenth. The idle given to stance 0 is not borrowed
             // for it, and the current animation goes on.
             s.animationSet = 9;
             s.animationName = "stand";
             actorAnim::pickIdle(s);
             EXPECT_EQ(s.animationName, "stand");
         }},
        {"a forced idle wins and loops",
         [](ActorAnimTest& t, Object&, ActorState& s) {
             t.idle(s, 0, "a", 5);
             s.forcedIdle = "sit";
             actorAnim::pickIdle(s);
             EXPECT_EQ(s.animationName, "sit");
             EXPECT_EQ(s.animationLooping, 1);
         }},
        {"classic stair_up finds a stair_down slot",
         [](ActorAnimTest& t, Object&, ActorState& s) {
             // The last argument of findAnim chooses the rules. Classic lookup finds this slot for
             // either stair name, while the engine rules compare the names themselves, ignoring
             // case. When no slot matches, the name asked for comes back unchanged, so it can be
             // played as it is.
             ASSERT_TRUE(actorClass::addAnim(s.look.anims, t.arena, false, 2, "stair_down", "st_dn").ok());
             EXPECT_EQ(actorAnim::findAnim(s, "stair_up", false), "st_dn");
             EXPECT_EQ(actorAnim::findAnim(s, "stair_up", true), "stair_up") << "engine rules match names";
             EXPECT_EQ(actorAnim::findAnim(s, "STAIR_DOWN", true), "st_dn");
         }},
        {"slots of the current stance come first",
         [](ActorAnimTest& t, Object&, ActorState& s) {
             ASSERT_TRUE(actorClass::addAnim(s.look.anims, t.arena, true, 0, "swing", "swing0").ok());
             ASSERT_TRUE(actorClass::addAnim(s.look.anims, t.arena, true, 3, "swing", "swing3").ok());
             s.animationSet = 3;
             EXPECT_EQ(actorAnim::findAnim(s, "swing", true), "swing3");
             // Stance 5 has no swing of its own, so the lookup falls back to the slot of stance 0.
             // The stance 3 slot was added later and would show up here if the last one added won.
             s.animationSet = 5;
             EXPECT_EQ(actorAnim::findAnim(s, "swing", true), "swing0");
         }},
        {"2 repeats restart at 0 twice before the end",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             t.idle(s, 0, "idle", 1);
             actorAnim::playAnim(s, "roll", false, true);
             s.blendCounter = 0;
             s.repeatsLeft = 2;
             int restarts = 0;
             // One pass of the roll takes four updates. Two repeats and the final pass make three
             // passes, which fill the bound of 12 ticks exactly.
             for (int tick = 0; tick < 12 && s.animationName == "roll"; ++tick) {
                 s.restarted = 0;
                 EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
                 // The end of the last pass starts the idle, and that can set the restart flag
                 // too. Counting only while the name is still "roll" leaves out that change.
                 if (s.restarted && s.animationName == "roll") ++restarts;
             }
             EXPECT_EQ(restarts, 2);
             EXPECT_EQ(s.animationName, "idle");
             EXPECT_EQ(s.waitForAnimation, 0);
         }},
        {"an asynchronous animation without idles holds its last frame",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             actorAnim::playAnim(s, "roll", false, true);
             s.blendCounter = 0;
             s.asynchronous = 1;
             // Eight updates are twice what the roll needs, so the later ones show that the held
             // frame stays put. The model has 12 frames, which makes 11 the last.
             for (int tick = 0; tick < 8; ++tick) EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.held, 1);
             EXPECT_EQ(s.waitForAnimation, 0);
             EXPECT_EQ(s.animationName, "roll");
             EXPECT_EQ(s.currentFrame, 11u);
         }},
        {"a missing animation ends at once and picks an idle",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             t.idle(s, 0, "idle", 1);
             // The model has no "fly". The blend counter is left alone on purpose here: the
             // animation ends on the first update and does not wait for the ten blend ticks.
             actorAnim::playAnim(s, "fly", false, true);
             EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.waitForAnimation, 0);
             EXPECT_EQ(s.animationName, "idle");
         }},
        {"turning from 3.1 to -3.1 wraps and arrives in one step",
         [](ActorAnimTest&, Object& o, ActorState&) {
             objectVars::angle(o)->value = Value::ofFloat(3.1f);
             // The plain difference is 6.2, but the short way across pi is 2 pi - 6.2, about
             // 0.083, which fits in one step. The result 0 means nothing is left to turn, and the
             // angle is the exact target, not 3.183.
             EXPECT_EQ(actorAnim::turnStep(o, -3.1f), 0.0f);
             EXPECT_EQ(actorAngle(o), -3.1f);
         }},
        {"turning a long way goes by the turn speed",
         [](ActorAnimTest&, Object& o, ActorState&) {
             getVar<"turn_speed">(o)->value = Value::ofFloat(0.5f);
             // turnStep returns what is left of the turn: from 0 towards 2 at 0.5 a step, the
             // angle becomes 0.5 and 1.5 remains.
             EXPECT_NEAR(actorAnim::turnStep(o, 2.0f), 1.5f, kAnimNear);
             EXPECT_NEAR(actorAngle(o), 0.5f, kAnimNear);
         }},
        {"a turn request ends, then an idle follows",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             t.idle(s, 0, "idle", 1);
             s.turning = 1;
             // With no turn speed set, 0.15 is more than one step but no more than two. The first
             // update leaves the turn running, and the idle is picked only with the update that
             // arrives.
             s.turnTarget = 0.15f;
             s.idleAfterTurn = 1;
             EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.turning, 1);
             EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.turning, 0);
             EXPECT_EQ(s.idleAfterTurn, 0);
             EXPECT_EQ(s.animationName, "idle");
         }},
        {"fading: chod fades in, atak changes nothing, an idle fades out",
         [](ActorAnimTest&, Object&, ActorState& s) {
             s.fadingEnabled = 1;
             s.fadeAlpha = 40;
             actorAnim::playAnim(s, "chod", true, false);
             EXPECT_EQ(s.fadeMode, 2);
             EXPECT_EQ(s.fadeAlpha, 255);
             EXPECT_EQ(s.fadeSound, "in_fadein");
             // The fade is cleared by hand so that a new one would show. Neither playing "chod"
             // again nor going on to "Atak_1" may set it, while the idle after that starts mode 3,
             // the fade-out.
             s.fadeMode = 0;
             s.fadeSound = {};
             actorAnim::playAnim(s, "chod", true, false);
             actorAnim::playAnim(s, "Atak_1", false, true);
             EXPECT_EQ(s.fadeMode, 0);
             EXPECT_EQ(s.fadeSound, "");
             actorAnim::playAnim(s, "idle", false, false);
             EXPECT_EQ(s.fadeMode, 3);
             EXPECT_EQ(s.fadeSound, "in_fadeout");
         }},
        {"a fade ends after 17 ticks, a fade-out at alpha 0",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             s.fadeMode = 3;
             // Fades run without a model, so nullptr is enough. The mode is still set after 16
             // updates and ends with the 17th.
             for (int tick = 0; tick < 16; ++tick) EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeMode, 3);
             EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeMode, 0);
             EXPECT_EQ(s.fadeAlpha, 0);
         }},
        {"fading away after the delay at 3 a tick",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             s.fadeOut = 1;
             s.fadeAlpha = 5;
             // The first 30 updates only wait and leave the alpha at 5. After that it drops by 3 a
             // tick: 5, then 2, then 0, since it stops at 0 and does not go negative. Reaching 0
             // marks the actor as faded away.
             for (int tick = 0; tick < 30; ++tick) EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeAlpha, 5);
             EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeAlpha, 2);
             EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeAlpha, 0);
             EXPECT_EQ(s.fadedAway, 1);
         }},
        {"the morph fade ends opaque",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             s.morphCountdown = 2;
             EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeAlpha, 241);
             EXPECT_TRUE(actorAnim::update(t.world, o, nullptr, 1.0f));
             EXPECT_EQ(s.fadeAlpha, 255);
             EXPECT_EQ(s.morphDone, 1);
         }},
        {"queued actions wait for the end: idle when done",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             actorAnim::playAnim(s, "roll", false, true);
             s.blendCounter = 0;
             // An empty action will do, because only the presence of something in the queue
             // matters. The end of the roll then clears the wait and sets idleWhenDone but leaves
             // the roll in place, so that the queue can go on first.
             ASSERT_TRUE(s.actions.push(t.world.runtime.worldArena(), ActorAction{}).ok());
             for (int tick = 0; tick < 4; ++tick) EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.waitForAnimation, 0);
             EXPECT_EQ(s.idleWhenDone, 1);
             EXPECT_EQ(s.animationName, "roll");
         }},
        {"hold at end",
         [](ActorAnimTest& t, Object& o, ActorState& s) {
             actorAnim::playAnim(s, "roll", false, true);
             s.blendCounter = 0;
             s.holdAtEnd = 1;
             for (int tick = 0; tick < 4; ++tick) EXPECT_TRUE(actorAnim::update(t.world, o, t.model(), 1.0f));
             EXPECT_EQ(s.held, 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* object = actor();
        row.check(*this, *object, object->host->actor);
    }
}

// A fighter class without an angle, or with a whole-number one, cannot take
// a turn's small steps; the turn still ends, so a battle waiting for every
// fighter to stand goes on.
TEST_F(ActorAnimTest, ATurnTheAngleCannotHoldEndsAtItsTarget)
{
    Object* coarse = actor(TypeKind::Int);
    Class* flatClass = harness.makeClass("Flat", {{"x", TypeKind::Float}, {"y", TypeKind::Float}});
    Object* flat = harness.make("flat", HostKind::Actor, flatClass);
    for (Object* o : {coarse, flat}) {
        ActorState& s = o->host->actor;
        s.turning = 1;
        // The whole-number angle can hold only 3 of this, as storing truncates. A step smaller
        // than 1 added to 0 would truncate back to 0 each time, so the turn has to end by storing
        // the target.
        s.turnTarget = 3.14159f;
        EXPECT_TRUE(actorAnim::update(world, *o, nullptr, 1.0f));
        EXPECT_EQ(s.turning, 0) << o->name;
        EXPECT_TRUE(isIdle(s)) << o->name;
    }
    EXPECT_EQ(varInt<"angle">(*coarse), 3);
    // A lost angle turns straight to the target.
    Object* lost = actor();
    // NaN plus any step is still NaN, and comparing it with the target never succeeds. Only
    // storing the target directly gets out of it.
    objectVars::angle(*lost)->value = Value::ofFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(actorAnim::turnStep(*lost, 1.0f), 0.0f);
    EXPECT_EQ(actorAngle(*lost), 1.0f);
}

TEST_F(ActorAnimTest, LongNamedIdleIsNeverPicked)
{
    const std::string longName(16, 'l');
    Object* object = actor();
    ActorState& state = object->host->actor;
    // The name is 16 characters long, so the condition is true and the entry is off. It keeps its
    // weight of 50 all the same.
    idle(state, 0, longName, 50, longName.size() > 15);
    idle(state, 0, "short", 50);
    crt_rand::global.seed(12345);
    int shortPicks = 0;
    // A copy taken after seeding replays the same draws beside pickIdle, so the test can tell how
    // many draws each pick should have used.
    crt_rand::Lcg draws = crt_rand::global;
    uint32_t expectedDraws = 0;
    for (int i = 0; i < 200; ++i) {
        // Cleared so that a "short" seen below comes from this pick and not from the one before.
        state.animationName = {};
        actorAnim::pickIdle(state);
        EXPECT_NE(state.animationName, longName);
        if (state.animationName == "short") ++shortPicks;
        // The long name's weight still counts: a draw below 50 is a miss and draws again.
        for (uint32_t tries = 0; tries < actorAnim::kIdleTries; ++tries) {
            ++expectedDraws;
            // The weights add up to 100: remainders 0 to 49 belong to the long name and 50 to 99
            // to "short". A draw of 137 leaves 37 and is a miss; 250 leaves 50 and ends the pick.
            if (draws.next() % 100 >= 50) break;
        }
    }
    // A pick that used up all its tries on misses would leave the name empty and lower this count.
    // With the fixed seed none of the 200 does.
    EXPECT_EQ(shortPicks, 200);
    EXPECT_EQ(crt_rand::global.state, draws.state) << expectedDraws << " draws";
}

TEST_F(ActorAnimTest, TheFixtureModel)
{
    // The other tests build on these numbers: 12 frames make 11 the last one, and the offset of
    // 0.25 and scale of 2 go into the model points and links. If the fixture changes, this test
    // says so first.
    const CachedModel* strider = model();
    ASSERT_NE(strider, nullptr);
    const Model& m = strider->model;
    EXPECT_EQ(m.frameCount, 12u);
    EXPECT_EQ(m.jointCount, 1u);
    ASSERT_EQ(m.animations.size(), 2u);
    ASSERT_EQ(m.animations[0].events.size(), 2u);
    EXPECT_EQ(m.animations[0].events[0].name, "sfx/step.wav");
    EXPECT_EQ(m.animations[0].events[0].value, 3u);
    EXPECT_EQ(m.animations[0].events[1].value, 7u);
    EXPECT_EQ(m.markers.size(), 2u);
    EXPECT_EQ(strider->offset(), (std::array<float, 3>{0.0f, 0.25f, 0.0f}));
    EXPECT_EQ(strider->ownScale(), 2.0f);
}

TEST_F(ActorAnimTest, RootMotionOnTheFixtureModel)
{
    struct Row {
        std::string_view what;
        TypeKind angleKind;
        bool backwards;
        float x, y, angle;
    };
    // The roll travels (2, 0, 1) and turns a quarter the negative way; the
    // actor faces pi/2 so its floor axes are the model's, times the scale 3.
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    // Forward gives x = 100 + 3 × 2 = 106, y = 50 + 3 × 1 = 53 and an angle of pi/2 - pi/2 = 0.
    // Backwards subtracts the same travel and turns the other way, to pi. The int row's position
    // and angle here are not used; its expected values are worked out in the loop.
    const Row rows[] = {
        {"forward", TypeKind::Float, false, 106.0f, 53.0f, 0.0f},
        {"backwards", TypeKind::Float, true, 94.0f, 47.0f, 2.0f * quarter},
        {"an int angle", TypeKind::Int, false, 106.0f, 53.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* object = actor(row.angleKind);
        ActorState& state = object->host->actor;
        objectVars::angle(*object)->value = row.angleKind == TypeKind::Int ? Value::ofInt(1) : Value::ofFloat(quarter);
        // The animation is listed in notInPlace for its travel to move the actor. The upper case
        // shows that the match ignores case.
        ASSERT_TRUE(state.look.notInPlace.push(arena, "ROLL").ok());
        idle(state, 0, "idle", 1);
        actorAnim::playAnim(state, "roll", false, true);
        state.blendCounter = 0;
        state.animationBackwards = row.backwards ? 1 : 0;
        // The roll is still playing after three updates and ends with the fourth. A scale of 3
        // makes the actor travel further but does not make the animation shorter.
        for (int tick = 0; tick < 3; ++tick) EXPECT_TRUE(actorAnim::update(world, *object, model(), 3.0f));
        EXPECT_EQ(state.waitForAnimation, 1) << "still playing";
        EXPECT_TRUE(actorAnim::update(world, *object, model(), 3.0f));
        EXPECT_EQ(state.animationName, "idle");
        const objectVars::Position at = objectVars::position(*object);
        if (row.angleKind == TypeKind::Int) {
            // Facing 1 radian: the offset turns by 1 - pi/2; the new angle 1 - pi/2 truncates to 0.
            const float f = 1.0f - quarter;
            // With f about -0.571, cos f is 0.841 and sin f is -0.540, so the roll's (2, 1) turns
            // into (2.223, -0.239). Times 3 this puts the actor at about (106.67, 49.28).
            EXPECT_NEAR(at.x, 100.0f + 3.0f * (2.0f * std::cos(f) - std::sin(f)), kAnimNear);
            EXPECT_NEAR(at.y, 50.0f + 3.0f * (2.0f * std::sin(f) + std::cos(f)), kAnimNear);
            EXPECT_EQ(objectVars::angle(*object)->value.classicInt(), 0);
        } else {
            EXPECT_NEAR(at.x, row.x, kAnimNear);
            EXPECT_NEAR(at.y, row.y, kAnimNear);
            EXPECT_NEAR(actorAngle(*object), row.angle, kAnimNear);
        }
        EXPECT_EQ(at.z, 10.0f) << "the height stays";
        // The remembered offset is in model units: 2, not 2 × 3. Playing backwards turns its sign.
        EXPECT_NEAR(state.previousRootOffset.x, row.backwards ? -2.0f : 2.0f, kAnimNear)
            << "the idle that followed kept the offset as the previous one";
    }
}

TEST_F(ActorAnimTest, TickActorTakesTheModelOfItsMesh)
{
    Object* object = actor();
    objectVars::angle(*object)->value = Value::ofFloat(std::numbers::pi_v<float> / 2.0f);
    ActorState& state = object->host->actor;
    ASSERT_TRUE(state.look.notInPlace.push(arena, "roll").ok());
    actorAnim::playAnim(state, "roll", false, true);
    state.blendCounter = 0;
    // tickActor is given neither a model nor a scale; it finds both itself, starting from the
    // actor's mesh variable. Four ticks are one whole roll.
    for (int tick = 0; tick < 4; ++tick) EXPECT_TRUE(actorAnim::tickActor(world, *object));
    EXPECT_EQ(state.waitForAnimation, 0);
    // Scale 0.15 (no level) × the model's 2 carries the roll's (2, 1) by (0.6, 0.3).
    const objectVars::Position at = objectVars::position(*object);
    EXPECT_NEAR(at.x, 100.6f, kAnimNear);
    EXPECT_NEAR(at.y, 50.3f, kAnimNear);
    // The actor has no idles, so the finished roll stays on its last frame.
    EXPECT_EQ(state.currentFrame, 11u);
}

TEST_F(ActorAnimTest, ModelPoints)
{
    Object* object = actor();
    // Facing pi/2 lines the model's axes up with the floor axes, so the marker offsets below add
    // straight to the position.
    objectVars::angle(*object)->value = Value::ofFloat(std::numbers::pi_v<float> / 2.0f);
    // No rotation; the base offset lifts by 0.25; scale 0.15 (no level) × 1 × 2 = 0.3.
    const actorAnim::ModelPointAt right = actorAnim::actorModelPoint(world, *object, "HAND_R");
    ASSERT_TRUE(right.found);
    EXPECT_NEAR(right.x, 100.0f + 0.3f * 0.5f, kAnimNear);
    EXPECT_NEAR(right.y, 50.0f, kAnimNear);
    // The marker's own height of 1 and the base offset of 0.25 are added before scaling: 10 + 0.3
    // × 1.25 = 10.375.
    EXPECT_NEAR(right.z, 10.0f + 0.3f * 1.25f, kAnimNear);
    const actorAnim::ModelPointAt left = actorAnim::actorModelPoint(world, *object, "hand_l");
    ASSERT_TRUE(left.found);
    EXPECT_NEAR(left.x, 100.0f - 0.3f * 0.5f, kAnimNear);
    EXPECT_FALSE(actorAnim::actorModelPoint(world, *object, "foot").found);
    // Without a cache there is no model to look in, and the point is reported as not found, just
    // as for an unknown marker name.
    world.modelCache = nullptr;
    EXPECT_FALSE(actorAnim::actorModelPoint(world, *object, "hand_r").found);
}

TEST_F(ActorAnimTest, TheSeamPlaysThroughTheHost)
{
    // The World's animation service, as every new World gets it: stopping a
    // walk returns to the idles through it.
    actorAnim::WorldAnimation animation(world);
    // The service below is a local of this test, while the World lives on in the fixture. The old
    // pointer is put back at the end so that the World doesn't keep one to a dead object.
    ActorAnimation* const before = world.services.animation;
    world.services.animation = &animation;
    Object* object = actor();
    ActorState& state = object->host->actor;
    // Through this slot the walk name "walk" stands for the animation "stride", which is what the
    // rows compare with.
    ASSERT_TRUE(actorClass::addAnim(state.look.anims, arena, false, 0, "walk", "stride").ok());
    idle(state, 0, "idle", 1);
    animation.playAnim(*object, "roll", false, true);
    EXPECT_EQ(state.animationName, "roll");
    EXPECT_EQ(state.waitForAnimation, 1);
    animation.pickIdle(*object);
    EXPECT_EQ(state.animationName, "idle");

    struct Row {
        std::string_view what;
        std::string_view animation;
        bool looping;
        uint32_t pathLength;
        uint8_t wait;
        bool stop;  // else the walk animation ends
        std::string_view after;
    };
    // Stopping picks an idle for a walker with a path unless it waits for its animation, and for a
    // standing actor only if it loops the walk animation. useWalkAnim goes by the same test of
    // name and looping, so "stride" played once stays as it is.
    const Row rows[] = {
        {"a walker stops into an idle", "stride", true, 3, 0, true, "idle"},
        {"a walker waiting for its animation keeps it", "roll", false, 3, 1, true, "roll"},
        {"standing on the walk animation: stopping idles", "stride", true, 0, 0, true, "idle"},
        {"another looping animation goes on", "swim", true, 0, 0, true, "swim"},
        {"the walk animation ends into an idle", "stride", true, 0, 0, false, "idle"},
        {"the walk animation once is not the walk", "stride", false, 0, 0, false, "stride"},
        {"another animation never turns into the walk", "swim", true, 0, 0, false, "swim"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one actor, so each field that decides the outcome is set anew for every
        // row.
        state.animationName = row.animation;
        state.animationLooping = row.looping ? 1 : 0;
        state.waitForAnimation = row.wait;
        state.pathIndex = 0;
        state.pathLength = row.pathLength;
        state.walk.animation = row.pathLength != 0 ? "run" : "walk";  // a walker's name goes back to "walk"
        if (row.stop) animation.stopWalk(*object);
        else animation.useWalkAnim(*object);
        EXPECT_EQ(state.animationName, row.after);
        if (row.stop) {
            // The path and the walk name are reset even in the row where the waiting animation is
            // kept; only the choice of an idle depends on the wait.
            EXPECT_EQ(state.pathLength, 0u);
            EXPECT_EQ(state.walk.animation, "walk");
        }
    }
    world.services.animation = before;
}

TEST_F(ActorAnimTest, ModelLinksOfTheFixtureModelCarryAnAttachedActor)
{
    actorAnim::WorldAnimation animation(world);
    ActorAnimation* const before = world.services.animation;
    world.services.animation = &animation;
    Object* carrier = actor();
    const std::optional<ModelLinks> links = animation.modelLinks(*carrier);
    ASSERT_TRUE(links.has_value());
    EXPECT_EQ(links->baseOffset, (std::array<float, 3>{0.0f, 0.25f, 0.0f}));
    // This is the model's own scale. The 0.15 that takes part in actorModelPoint is not in it.
    EXPECT_EQ(links->scale, 2.0f);
    ASSERT_EQ(links->points.size(), 2u);
    EXPECT_EQ(links->points[0].name, "hand_r");
    EXPECT_EQ(links->points[1].name, "hand_l");

    // Through the native, as a script attaches a rider at the left hand.
    ASSERT_TRUE(natives::registerAll(world));
    Object* rider = harness.make("rider", HostKind::Actor);
    const Value args[] = {Value::ofString(carrier->name), Value::ofString("rider"), Value::ofString("HAND_L")};
    NativeResult result;
    world.runtime.natives.at(*names::find("AttachActorsByLink")).fn(result, &world, world.runtime, nullptr, args, 3);
    EXPECT_EQ(result.error, Error::None);
    const ActorState& carried = rider->host->actor;
    EXPECT_EQ(carried.holder, carrier);
    // The carry offsets are in model units, without the scale of 2. The left hand lies at -0.5
    // along the model's forward axis, and its height of 1 plus the base offset of 0.25 gives 1.25.
    EXPECT_EQ(carried.carryForward, -0.5f);
    EXPECT_EQ(carried.carryUp, 1.25f);
    EXPECT_EQ(carried.carrySide, 0.0f);

    objectVars::mesh(*carrier)->value = Value::ofString("no such model");
    EXPECT_FALSE(animation.modelLinks(*carrier).has_value());
    world.modelCache = nullptr;
    EXPECT_FALSE(animation.modelLinks(*carrier).has_value());
    world.services.animation = before;
}

// Counts the sprites asked for: "lamp" has 2 frames, anything else none.
class CountedSprites final : public GameData {
public:
    // The names in the order they were asked for, exactly as received. The test reads from this
    // both the spelling passed on and how often a name was asked.
    std::vector<std::string> asked;

    uint32_t spriteFrameCount(std::string_view name) override
    {
        asked.emplace_back(name);
        return name == "lamp.spr" ? 2 : 0;
    }
    // The rest of the interface has to be overridden for the class to be usable here. These
    // answers stand for data that is not there.
    std::optional<BackgroundSize> readBackgroundImage() override { return std::nullopt; }
    Result<GeometryRead> readLevelGeometry() override { return Error::NotFound; }
    bool hasVoice(std::string_view) override { return false; }
    Result<ScriptletFile> readScriptlets(std::string_view) override { return Error::NotFound; }
    Result<std::vector<DialogLine>> readDialog(std::string_view, uint8_t) override { return Error::NotFound; }
    Result<LevelBackground> readBackground() override { return Error::NotFound; }
};

TEST_F(ActorAnimTest, SpriteFrameCountsAreAskedOncePerName)
{
    EXPECT_EQ(actorAnim::spriteFrameCount(world, "lamp.spr").count, 0u) << "no provider";
    // A count remembered from the call without a provider would answer for "lamp.spr" and keep the
    // provider from being asked.
    world.spriteFrameCounts.clear();
    CountedSprites provider;
    world.provider = &provider;
    struct Row {
        std::string name;
        uint32_t count;
    };
    // Names are put in lower case and cut to 256 characters before the lookup, so the 257 small
    // letters and the 256 capitals are one name. A count of 0 is remembered too, which is why
    // "gone.spr" is asked for only once.
    const Row rows[] = {{"Lamp.SPR", 2}, {"lamp.spr", 2}, {"gone.spr", 0}, {"GONE.spr", 0}, {std::string(257, 'a'), 0},
                        {std::string(256, 'A'), 0}};
    for (const Row& row : rows) {
        const actorAnim::FrameCount got = actorAnim::spriteFrameCount(world, row.name);
        EXPECT_EQ(got.count, row.count) << row.name.size();
        EXPECT_TRUE(got.status.ok());
    }
    EXPECT_EQ(provider.asked, (std::vector<std::string>{"lamp.spr", "gone.spr", std::string(256, 'a')}));
    // The provider is a local and ends before the World does, so the pointer to it is taken away
    // first.
    world.provider = nullptr;
}

} // namespace
} // namespace qm
