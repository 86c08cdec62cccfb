// The actor's action queue: each kind and what follows it in the same tick,
// waits, the drained check, errors of a script call, the scene actions, and
// walking an area outline as a track, on the fixture actor model with the
// World's own animation service.
#include "level/actors/action_queue.h"

#include "classic/classes/layer.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "level/actors/actor_anim.h"
#include "level/actors/walking.h"
#include "level/model_fakes.h"
#include "level/scenes/scene_actors.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace {

constexpr float kQueueNear = 1e-4f;

ActorAction action(ActionKind kind, std::string_view text = {}, std::string_view second = {})
{
    return ActorAction{.kind = kind, .text = text, .second = second};
}

ActorAction turn(float angle) { return ActorAction{.kind = ActionKind::Turn, .x = angle}; }

class ActionQueueTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;
    testing::MemoryModels memory;
    ModelCache cache{memory.source()};
    actorAnim::WorldAnimation animation{world};
    Object* actor = nullptr;
    std::vector<std::string> notes;  // what the script calls noted
    std::map<std::string, std::string> classFiles;

    void SetUp() override
    {
        memory.models["strider"] = fixtures::actorModel();
        world.modelCache = &cache;
        world.services.animation = &animation;
        crt_rand::global.seed(11);
        actor = makeActor("strider");
    }

    Object* makeActor(std::string_view name, TypeKind angleKind = TypeKind::Float)
    {
        Class* cls = harness.makeClass("Strider" + std::to_string(++made_), {{"x", TypeKind::Float},
                                                                               {"y", TypeKind::Float},
                                                                               {"z", TypeKind::Float},
                                                                               {"angle", angleKind},
                                                                               {"mesh", TypeKind::String}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        objectVars::setPosition(*object, 100.0f, 50.0f, 10.0f);
        objectVars::mesh(*object)->value = Value::ofString("strider");
        IdleSet& idles = object->host->actor.look.idles[0];
        idles.entries[idles.count++] = IdleEntry{"rest", 1, 0};
        return object;
    }

    ActorState& state() { return actor->host->actor; }

    void queue(std::initializer_list<ActorAction> actions)
    {
        for (const ActorAction& one : actions) ASSERT_TRUE(state().actions.push(world.runtime.worldArena(), one));
    }

    Status run() { return level::actionQueue::runActorActions(world, *actor); }

    float angle() const { return objectVars::asFloat(objectVars::angle(*actor)); }

    // The kinds left in the queue, as numbers.
    std::vector<int> kinds()
    {
        std::vector<int> out;
        for (const ActorAction& one : state().actions) out.push_back(static_cast<int>(one.kind));
        return out;
    }

    // The classic class "door.s" of an object "door": `hello(who)` notes
    // who called, `broken()` fails as out of memory.
    Object* door()
    {
        classFiles["door.s"] = "function hello(string who) { note(who); }\nfunction broken() { boom(); }\n";
        world.runtime.nameResolver.context = this;
        world.runtime.nameResolver.resolve = [](void* context, std::string_view name) -> std::string_view {
            auto& self = *static_cast<ActionQueueTest*>(context);
            const auto found = self.classFiles.find(std::string(name));
            return found == self.classFiles.end() ? std::string_view() : std::string_view(found->second);
        };
        EXPECT_TRUE(classic::install(world.runtime));
        const NativeDescriptor oneText{"int(string)", "", {0, 0, 0, 0}};
        const NativeDescriptor none{"int()", "", {0, 0, 0, 0}};
        EXPECT_TRUE(world.runtime.registerNative("note", this, &ActionQueueTest::note, oneText));
        EXPECT_TRUE(world.runtime.registerNative("boom", this, &ActionQueueTest::boom, none));
        const Result<Class*> cls = world.runtime.classicClass("door.s");
        EXPECT_TRUE(cls);
        return cls ? harness.make("door", HostKind::Other, *cls) : nullptr;
    }

private:
    static void note(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
    {
        auto& self = *static_cast<ActionQueueTest*>(context);
        self.notes.push_back(count > 0 && args[0].isString() ? std::string(args[0].asString()) : "?");
        result.value = Value::ofInt(0);
    }

    static void boom(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t)
    {
        result.value = Value::ofInt(0);
        result.error = Error::OutOfMemory;
    }

    int made_ = 0;
};

// The queue's edge cases and each kind's effect, one row each.
TEST_F(ActionQueueTest, EdgeCases)
{
    struct Row {
        std::string_view what;
        std::function<void(ActionQueueTest&, ActorState&)> check;
    };
    const Row rows[] = {
        {"a wait of 3 ticks, then an idle: the idle starts in the fourth call after",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({ActorAction{.kind = ActionKind::Wait, .count = 3}, action(ActionKind::PickIdle)});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.waitTicks, 3u);
             for (int call = 1; call <= 3; ++call) {
                 ASSERT_TRUE(t.run());
                 EXPECT_EQ(s.animationName, "") << "call " << call;
             }
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "rest");
         }},
        {"an animation waited for holds a turn until it is interrupted",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({action(ActionKind::Play, "roll"), turn(1.0f)});
             ASSERT_TRUE(t.run());
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "roll");
             EXPECT_EQ(t.angle(), 0.0f);
             s.interrupted = 1;
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 1.0f);
         }},
        {"an animation waited for holds a turn until it has ended",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({action(ActionKind::Play, "roll"), turn(1.0f)});
             ASSERT_TRUE(t.run());
             for (int tick = 0; tick < 40 && s.waitForAnimation; ++tick)
                 EXPECT_TRUE(actorAnim::tickActor(t.world, *t.actor).ok());
             EXPECT_EQ(t.angle(), 0.0f);
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 1.0f);
         }},
        {"an asynchronous play lets the turn follow in the same tick, backwards",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({ActorAction{.kind = ActionKind::PlayAsync, .text = "roll", .backwards = 1}, turn(1.0f)});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "roll");
             EXPECT_EQ(s.asynchronous, 1);
             EXPECT_EQ(s.waitForAnimation, 1);
             EXPECT_EQ(s.animationBackwards, 1);
             EXPECT_EQ(t.angle(), 1.0f);
         }},
        {"a repeated play: repeats - 1 left, backwards, the name mapped when asked",
         [](ActionQueueTest& t, ActorState& s) {
             ASSERT_TRUE(actorClass::addAnim(s.look.anims, t.world.runtime.worldArena(), true, 0, "tumble", "roll"));
             t.queue({ActorAction{.kind = ActionKind::PlayRepeated, .text = "tumble", .repeats = 3, .backwards = 1,
                                  .mapName = 1},
                      turn(1.0f)});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "roll");
             EXPECT_EQ(s.repeatsLeft, 2);
             EXPECT_EQ(s.animationBackwards, 1);
             EXPECT_EQ(t.kinds(), std::vector<int>{9}) << "a play stops the run";
             s.interrupted = 1;
             ASSERT_TRUE(t.run());
             t.queue({ActorAction{.kind = ActionKind::PlayRepeated, .text = "tumble", .repeats = 0}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "tumble") << "not mapped";
             EXPECT_EQ(s.repeatsLeft, 0);
         }},
        {"a forced idle plays at once unless an animation is waited for",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({action(ActionKind::ForceIdle, "sit")});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.forcedIdle, "sit");
             EXPECT_EQ(s.animationName, "sit");
             t.queue({action(ActionKind::PlayAsync, "roll"), action(ActionKind::ForceIdle, "lie")});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.forcedIdle, "lie");
             EXPECT_EQ(s.animationName, "roll");
             t.queue({action(ActionKind::ForceIdle), action(ActionKind::PickIdle)});
             s.waitForAnimation = 0;
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.forcedIdle, "");
             EXPECT_EQ(s.animationName, "rest");
         }},
        {"two meshes at one link leave one entry with the second; an empty list takes one",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({action(ActionKind::ShowLink, "back", "sword")});
             ASSERT_TRUE(t.run());
             ASSERT_EQ(s.linkMeshes.size(), 1u);
             t.queue({action(ActionKind::ShowLink, "BACK", "axe"), action(ActionKind::ShowLink, "", "ring")});
             ASSERT_TRUE(t.run());
             ASSERT_EQ(s.linkMeshes.size(), 2u);
             EXPECT_EQ(s.linkMeshes[0].link, "back");
             EXPECT_EQ(s.linkMeshes[0].mesh, "axe");
             EXPECT_EQ(s.linkMeshes[1].mesh, "ring");
             s.linksChanged = 0;
             t.queue({action(ActionKind::HideLinks)});
             ASSERT_TRUE(t.run());
             EXPECT_TRUE(s.linkMeshes.empty());
             EXPECT_EQ(s.linksChanged, 1);
         }},
        {"a blend wait while the blend counter is 3 lets the actions behind it run first",
         [](ActionQueueTest& t, ActorState& s) {
             s.blendCounter = 3;
             t.queue({action(ActionKind::WaitBlend), turn(0.5f), action(ActionKind::NoBlend)});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.kinds(), (std::vector<int>{9, 10, 16}));
             EXPECT_EQ(t.angle(), 0.0f);
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 0.5f);
             EXPECT_EQ(s.noBlend, 1);
             EXPECT_EQ(t.kinds(), std::vector<int>{16});
             s.blendCounter = 0;
             t.queue({turn(0.75f)});
             ASSERT_TRUE(t.run());
             EXPECT_TRUE(s.actions.empty());
             EXPECT_EQ(t.angle(), 0.75f);
         }},
        {"a state of 1 on a combat level is 8; 4 sets 4 and removes every link mesh",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({ActorAction{.kind = ActionKind::State, .state = 1}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationSet, 1) << "not a combat level";
             t.world.currentLevel = t.harness.make("arena", HostKind::Level, t.harness.makeClass("combatlevel"));
             t.queue({ActorAction{.kind = ActionKind::State, .state = 1}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationSet, 8);
             t.queue({ActorAction{.kind = ActionKind::State, .state = 0}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationSet, 7);
             t.queue({action(ActionKind::ShowLink, "back", "sword"),
                      ActorAction{.kind = ActionKind::State, .state = 4}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationSet, 4);
             EXPECT_TRUE(s.linkMeshes.empty());
             EXPECT_EQ(s.linksChanged, 1);
             t.queue({ActorAction{.kind = ActionKind::State, .state = 2}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationSet, 2);
         }},
        {"appended actions wait while wait ticks are left, even when run at once",
         [](ActionQueueTest& t, ActorState& s) {
             s.waitTicks = 2;
             t.queue({turn(1.0f)});
             ASSERT_TRUE(t.run());
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 0.0f);
             EXPECT_EQ(s.waitTicks, 0u);
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 1.0f);
         }},
        {"a turn writes an int angle truncated",
         [](ActionQueueTest& t, ActorState&) {
             Object* other = t.makeActor("stone", TypeKind::Int);
             ASSERT_TRUE(other->host->actor.actions.push(t.world.runtime.worldArena(), turn(-2.7f)));
             ASSERT_TRUE(level::actionQueue::runActorActions(t.world, *other));
             EXPECT_EQ(objectVars::angle(*other)->value.classicInt(), -2);
         }},
        {"a walk holds the queue until it ends",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({ActorAction{.kind = ActionKind::WalkTo, .x = 200.0f, .y = 40.0f}, turn(1.0f)});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.pathLength, 1u);
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.kinds(), std::vector<int>{9});
             level::walking::stopWalk(t.world, *t.actor);
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 1.0f);
         }},
        {"a placement empties the rest of the queue and stops the walk",
         [](ActionQueueTest& t, ActorState& s) {
             LevelArea& area = t.world.geometry.areas.emplace_back();
             area.name = "Door";
             area.points = {{40.0f, 60.0f, 0.5f}, {80.0f, 90.0f, 1.5f}};
             t.queue({ActorAction{.kind = ActionKind::WalkTo, .x = 200.0f, .y = 40.0f}});
             ASSERT_TRUE(t.run());
             ASSERT_EQ(s.pathLength, 1u);
             t.queue({ActorAction{.kind = ActionKind::Place, .text = "door", .count = 1}, turn(3.0f)});
             s.pathIndex = s.pathLength = 0;  // the walk does not hold the placement
             ASSERT_TRUE(t.run());
             EXPECT_TRUE(s.actions.empty());
             EXPECT_TRUE(s.walk.points.empty());
             EXPECT_EQ(s.noBlend, 1);
             EXPECT_EQ(t.angle(), 1.5f);
             const WorldPoint at = projection::screenToFloor(t.world, false, 80.0f, 90.0f);
             EXPECT_NEAR(objectVars::position(*t.actor).x, at.x, kQueueNear);
             EXPECT_NEAR(objectVars::position(*t.actor).y, at.y, kQueueNear);
             s.noBlend = 0;
             t.queue({ActorAction{.kind = ActionKind::Place, .text = "nowhere"}, turn(3.0f)});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(t.angle(), 3.0f) << "a missing path changes nothing but the blend";
             EXPECT_EQ(s.noBlend, 1);
         }},
        {"the hold at the end: set unless released",
         [](ActionQueueTest& t, ActorState& s) {
             t.queue({ActorAction{.kind = ActionKind::Hold}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.holdAtEnd, 1);
             t.queue({ActorAction{.kind = ActionKind::Hold, .release = 1}});
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.holdAtEnd, 0);
         }},
        {"done with an animation: an idle, or held at its end",
         [](ActionQueueTest& t, ActorState& s) {
             s.idleWhenDone = 1;
             s.turning = 1;
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "") << "not while turning";
             s.turning = 0;
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.animationName, "rest");
             EXPECT_EQ(s.idleWhenDone, 0);
             s.idleWhenDone = 1;
             s.holdAtEnd = 1;
             ASSERT_TRUE(t.run());
             EXPECT_EQ(s.held, 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        actor = makeActor("a" + std::to_string(&row - rows));
        world.currentLevel = nullptr;
        row.check(*this, state());
    }
}

TEST_F(ActionQueueTest, KindsThatGoOnChainInOneTickUntilOneStops)
{
    queue({action(ActionKind::NoBlend), turn(0.25f), action(ActionKind::ForceIdle, "sit"),
           ActorAction{.kind = ActionKind::Hold}, action(ActionKind::WalkAnimation, "sneak"),
           action(ActionKind::Play, "roll"), turn(2.0f)});
    ASSERT_TRUE(run());
    EXPECT_EQ(angle(), 0.25f);
    EXPECT_EQ(state().forcedIdle, "sit");
    EXPECT_EQ(state().holdAtEnd, 1);
    EXPECT_EQ(state().walkOverride.name, "sneak");
    EXPECT_EQ(state().animationName, "roll");
    EXPECT_EQ(state().blendCounter, 10u) << "the no-blend flag went to the idle before the play";
    EXPECT_EQ(kinds(), std::vector<int>{9});
}

TEST_F(ActionQueueTest, TheDrainedCheckPicksAnIdleForAnInterruptedAnimation)
{
    actorAnim::playAnim(state(), "roll", false, true);
    state().interrupted = 1;
    queue({turn(1.0f)});
    ASSERT_TRUE(run());
    EXPECT_EQ(state().animationName, "rest");

    // Not without an action run in the call, nor for an asynchronous play.
    actorAnim::playAnim(state(), "roll", false, true);
    state().interrupted = 1;
    ASSERT_TRUE(run());
    EXPECT_EQ(state().animationName, "roll");
    queue({action(ActionKind::PlayAsync, "roll")});
    ASSERT_TRUE(run());
    EXPECT_EQ(state().animationName, "roll");
    EXPECT_EQ(state().waitForAnimation, 1);
}

TEST_F(ActionQueueTest, ScriptCallsGetTheActorsNameAndTheirErrorComesAfterTheDrainedCheck)
{
    Object* target = door();
    ASSERT_NE(target, nullptr);
    queue({action(ActionKind::Call, "DOOR", "hello"), action(ActionKind::Call, "nobody", "hello"),
           action(ActionKind::Call, "door", "missing"), turn(1.0f)});
    ASSERT_TRUE(run());
    EXPECT_EQ(notes, std::vector<std::string>{"strider"});
    EXPECT_EQ(angle(), 1.0f);

    // The failing call ends the run: what follows stays queued.
    queue({action(ActionKind::Call, "door", "broken"), turn(2.0f)});
    EXPECT_EQ(run().error(), Error::OutOfMemory);
    EXPECT_EQ(kinds(), std::vector<int>{9});
    EXPECT_EQ(angle(), 1.0f);
    state().actions.clear();

    // With the queue run dry the interrupted animation still gives way to an idle.
    actorAnim::playAnim(state(), "roll", false, true);
    state().interrupted = 1;
    queue({action(ActionKind::Call, "door", "broken")});
    EXPECT_EQ(run().error(), Error::OutOfMemory);
    EXPECT_EQ(state().animationName, "rest");
}

TEST_F(ActionQueueTest, JustifyingTakesTheRootOffsetOfTheShownPose)
{
    const CachedModel* model = cache.get("strider");
    ASSERT_NE(model, nullptr);
    const float k = projection::actorScale(nullptr) * model->scaleOr24();
    struct Case {
        const char* what;
        uint32_t blend;
        uint32_t previousFrame;
        RootOffset previousOffset;
        float angle;
        float vx, vy, vz;  // the offset in model units
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        // Frame 9 against the roll's last frame 11: (2/3, 0, 1/3) - (2, 0, 1).
        {"no blend", 0, 0, {}, 0.0f, -4.0f * third, 0.0f, -2.0f * third},
        {"facing half a turn", 0, 0, {}, std::numbers::pi_v<float> / 2.0f, -4.0f * third, 0.0f, -2.0f * third},
        // 4 blend ticks left: weight 2/3 on frame 9, 1/3 on frame 10 less the
        // left offset, turned by its quarter turn: (2/3, 0, -1).
        {"blending", 4, 10, {third, 0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f}, 0.0f, -4.0f * third, 0.0f,
         -10.0f / 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actor = makeActor(c.what);
        ActorState& s = state();
        s.animationName = "roll";
        s.animationTime = 1.0f;
        s.blendCounter = c.blend;
        s.previousFrame = c.previousFrame;
        s.previousRootOffset = c.previousOffset;
        objectVars::storeCoordinate(objectVars::angle(*actor), c.angle);
        queue({action(ActionKind::Justify)});
        ASSERT_TRUE(run());
        const float f = c.angle - std::numbers::pi_v<float> / 2.0f;
        const objectVars::Position at = objectVars::position(*actor);
        EXPECT_NEAR(at.x, 100.0f + k * (c.vx * std::cos(f) - c.vz * std::sin(f)), kQueueNear);
        EXPECT_NEAR(at.y, 50.0f + k * (c.vx * std::sin(f) + c.vz * std::cos(f)), kQueueNear);
        EXPECT_NEAR(at.z, 10.0f + k * c.vy, kQueueNear);
        EXPECT_EQ(s.noBlend, 1);
    }

    // Without an animation of the current or the last name, only the blend flag.
    actor = makeActor("still");
    state().animationName = "fly";
    queue({action(ActionKind::Justify)});
    ASSERT_TRUE(run());
    EXPECT_EQ(objectVars::position(*actor).x, 100.0f);
    EXPECT_EQ(state().noBlend, 1);
}

TEST_F(ActionQueueTest, TheWalkAnimationOverrideNamesTheWalkAndItsSpeed)
{
    world.geometry.walk.reset();
    queue({ActorAction{.kind = ActionKind::WalkAnimation, .text = "sneak", .x = 0.5f, .useSpeed = 1},
           ActorAction{.kind = ActionKind::WalkTo, .x = 200.0f, .y = 40.0f}});
    ASSERT_TRUE(run());
    EXPECT_EQ(state().walk.animation, "sneak");
    EXPECT_EQ(state().walk.speed, 0.5f);
    EXPECT_EQ(state().animationName, "sneak");
    EXPECT_EQ(state().animationLooping, 1);

    // Without its own speed the actor's walk speed stays; an empty name clears it.
    level::walking::stopWalk(world, *actor);
    state().classicWalkSpeeds[*actorClass::animCode("walk")] = 1.5f;
    state().walkSpeeds[0] = NamedWalkSpeed{1.5f, {'w', 'a', 'l', 'k'}, 4};
    queue({ActorAction{.kind = ActionKind::WalkAnimation, .text = "creep", .x = 9.0f},
           ActorAction{.kind = ActionKind::WalkTo, .x = 200.0f, .y = 40.0f}});
    ASSERT_TRUE(run());
    EXPECT_EQ(state().walk.animation, "creep");
    EXPECT_EQ(state().walk.speed, 1.5f);
    level::walking::stopWalk(world, *actor);
    queue({action(ActionKind::WalkAnimation), ActorAction{.kind = ActionKind::WalkTo, .x = 200.0f, .y = 40.0f}});
    ASSERT_TRUE(run());
    EXPECT_EQ(state().walkOverride.active, 0);
    EXPECT_EQ(state().walk.animation, "walk");
    EXPECT_EQ(state().animationName, "walk");
}

TEST_F(ActionQueueTest, WalkingOnASceneryTrackClampsTheStartPoint)
{
    LevelArea& area = world.geometry.areas.emplace_back();
    area.name = "Track";
    for (int i = 0; i < 5; ++i)
        area.points.push_back({100.0f + 20.0f * static_cast<float>(i), 200.0f, 0.25f * static_cast<float>(i)});
    const auto floorOf = [&](int i) { return projection::unproject(world.camera, area.points[i][0], 200.0f, 6.0f); };

    struct Case {
        int32_t start;
        int first;  // the point the actor stands on
    };
    for (const Case c : {Case{99, 4}, Case{-3, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.start);
        actor = makeActor("walker" + std::to_string(c.start));
        state().classicWalkSpeeds[*actorClass::animCode("walk")] = 2.0f;
        state().walkSpeeds[0] = NamedWalkSpeed{2.0f, {'w', 'a', 'l', 'k'}, 4};
        ASSERT_TRUE(level::actionQueue::walkOnSceneryTrack(world, *actor, "TRACK", c.start, 6.0f));
        const WorldPoint at = floorOf(c.first);
        const objectVars::Position now = objectVars::position(*actor);
        EXPECT_NEAR(now.x, at.x, kQueueNear);
        EXPECT_NEAR(now.y, at.y, kQueueNear);
        EXPECT_NEAR(now.z, 6.0f, kQueueNear);
        EXPECT_EQ(angle(), 0.25f * static_cast<float>(c.first));
        ASSERT_EQ(state().pathLength, static_cast<uint32_t>(4 - c.first));
        for (uint32_t i = 0; i < state().pathLength; ++i) {
            const WorldPoint next = floorOf(c.first + 1 + static_cast<int>(i));
            EXPECT_NEAR(state().walk.points[i].x, next.x, kQueueNear);
            EXPECT_NEAR(state().walk.points[i].y, next.y, kQueueNear);
            EXPECT_TRUE(std::isnan(state().walk.heights[i])) << "the height is kept";
            EXPECT_EQ(state().walk.markers[i].node, 0);
        }
        EXPECT_EQ(state().pathIndex, 0u);
        EXPECT_EQ(state().walk.speed, 2.0f);
        EXPECT_EQ(state().waitTicks, 1u);
        EXPECT_EQ(state().walk.trackWalk, 1);
        EXPECT_EQ(state().placed, 1);
    }

    // The track's end picks no idle.
    state().waitTicks = 0;
    state().animationName = "stride";
    for (int tick = 0; tick < 200 && state().pathIndex < state().pathLength; ++tick)
        ASSERT_TRUE(level::walking::step(world, *actor));
    EXPECT_EQ(state().pathLength, 0u);
    EXPECT_EQ(state().walk.trackWalk, 0);
    EXPECT_EQ(state().animationName, "stride");
    EXPECT_NEAR(objectVars::position(*actor).z, 6.0f, kQueueNear);

    // An unknown track changes nothing.
    const objectVars::Position before = objectVars::position(*actor);
    ASSERT_TRUE(level::actionQueue::walkOnSceneryTrack(world, *actor, "nowhere", 0, 0.0f));
    EXPECT_EQ(objectVars::position(*actor).x, before.x);
    EXPECT_EQ(state().waitTicks, 0u);
}

TEST_F(ActionQueueTest, ScenesEndRepeatsAndQueueTheirEndActions)
{
    level::SceneActors actors;
    ASSERT_TRUE(actors.appendSceneEndActions(world, *actor));
    EXPECT_EQ(kinds(), (std::vector<int>{6, 7, 17}));
    EXPECT_EQ(state().actions[2].release, 1);
    state().forcedIdle = "sit";
    state().walkOverride = {"sneak", 1.0f, 1, 1};
    state().holdAtEnd = 1;
    ASSERT_TRUE(run());
    EXPECT_EQ(state().forcedIdle, "");
    EXPECT_EQ(state().walkOverride.active, 0);
    EXPECT_EQ(state().holdAtEnd, 0);

    actorAnim::playAnim(state(), "kneel", false, true);
    state().repeatsLeft = 4;
    queue({ActorAction{.kind = ActionKind::PlayRepeated, .text = "KNEEL", .repeats = 5},
           ActorAction{.kind = ActionKind::PlayRepeated, .text = "stand", .repeats = 5}});
    actors.endRepeats(world, *actor, "stand");
    EXPECT_EQ(state().repeatsLeft, 4) << "another animation plays";
    actors.endRepeats(world, *actor, "Kneel");
    EXPECT_EQ(state().repeatsLeft, 0);
    EXPECT_EQ(state().actions[0].repeats, 1);
    EXPECT_EQ(state().actions[1].repeats, 5);
    Scriptlet scene;
    EXPECT_TRUE(actors.runCommand(world, scene, "WALKTO", {}));
}

} // namespace
} // namespace qm
