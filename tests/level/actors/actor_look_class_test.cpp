// An actor class file read by the classic layer describes its look from its
// "init" through the actor natives, and the World's animation service then
// picks one of those idles by weight from the seeded shared generator; the
// actor then plays an animation a script queued through the natives to its
// end and walks, tick by tick as the object update runs it.
#include "classic/classes/layer.h"
#include "core/camera/projection.h"
#include "core/classes/world_objects.h"
#include "core/natives/natives.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "fixtures/classic_objects.h"
#include "fixtures/walk_fixtures.h"
#include "level/actors/action_queue.h"
#include "level/actors/actor_anim.h"
#include "level/actors/walking.h"
#include "level/model_fakes.h"
#include "loaders/levels/paths_file.h"
#include "loaders/levels/walk_map.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

class ActorLookClass : public ::testing::Test {
protected:
    testing::MemoryModels memory;  // the World's model cache reads from it while the World lives
    ModelCache cache{memory.source()};
    testing::WorldHarness harness;
    World& world = harness.world;
    actorAnim::WorldAnimation animation{world};
    std::map<std::string, std::string> files;  // lower-cased name to text

    void SetUp() override
    {
        for (const fixtures::ClassScript& script : fixtures::baseClassScripts()) files[script.name] = script.text;
        const fixtures::ClassScript strider = fixtures::actorLookClass();
        files[text::toLower(strider.name)] = strider.text;
        world.runtime.nameResolver.context = this;
        world.runtime.nameResolver.resolve = &ActorLookClass::resolve;
        ASSERT_TRUE(classic::install(world.runtime));
        ASSERT_TRUE(natives::registerAll(world));
        world.services.animation = &animation;
    }

    void TearDown() override { world.services.animation = WorldServices::none().animation; }

    // A strider made from its class file, its "init" run.
    Object* strider(std::string_view name)
    {
        Class* cls = *world.runtime.classicClass("strider.act");
        Object* object = *world::createObjectOfKind(world, name, cls, ".act");
        const CallResult result = world.runtime.callMethod(*object, *names::intern("init"), "init", {});
        EXPECT_EQ(result.error, Error::None);
        return object;
    }

private:
    static std::string_view resolve(void* context, std::string_view name)
    {
        const auto& self = *static_cast<ActorLookClass*>(context);
        const auto found = self.files.find(text::toLower(name));
        return found == self.files.end() ? std::string_view() : std::string_view(found->second);
    }
};

TEST_F(ActorLookClass, InitRegistersTheLookAndASeededIdleIsPicked)
{
    Object* object = strider("strider");
    ASSERT_NE(object->host, nullptr);
    ASSERT_EQ(object->host->kind, HostKind::Actor);
    const ActorState& state = object->host->actor;
    ASSERT_EQ(state.look.anims.size(), 2u);
    EXPECT_EQ(state.look.anims[0].animation, "stride");
    EXPECT_EQ(state.look.anims[1].animation, "dash");
    const IdleSet& idles = state.look.idles[0];
    ASSERT_EQ(idles.count, 3);
    EXPECT_EQ(idles.entries[2].animation, "look_around_slowly");
    EXPECT_EQ(idles.entries[2].off, 1);
    ASSERT_EQ(state.look.notInPlace.size(), 1u);
    EXPECT_EQ(state.look.notInPlace[0], "roll");
    EXPECT_EQ(state.look.reference, "stand");
    EXPECT_EQ(state.classicWalkSpeeds[*actorClass::animCode("walk")], 2.5f);
    EXPECT_EQ(state.classicWalkSpeeds[*actorClass::animCode("run")], 4.0f);
    EXPECT_EQ(state.scale, 0.5f);

    // The same seed picks the same idle; the long-named one never.
    crt_rand::global.seed(11);
    animation.pickIdle(*object);
    const std::string first(state.animationName);
    EXPECT_TRUE(first == "breathe" || first == "scratch") << first;
    std::set<std::string> picked;
    for (int i = 0; i < 200; ++i) {
        animation.pickIdle(*object);
        picked.emplace(state.animationName);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"breathe", "scratch"}));

    Object* twin = strider("twin");
    crt_rand::global.seed(11);
    animation.pickIdle(*twin);
    EXPECT_EQ(twin->host->actor.animationName, first);
}

// One tick of the actor as the object update runs it: its animation with
// its walk, then its queue.
Status tick(World& world, Object& actor)
{
    QM_TRY(actorAnim::tickActor(world, actor));
    return level::actionQueue::runActorActions(world, actor);
}

TEST_F(ActorLookClass, ASeededIdleThenAQueuedAnimationToItsEndThenAWalk)
{
    memory.models["strider"] = fixtures::actorModel();
    world.modelCache = &cache;
    const fixtures::WalkFixture map = fixtures::crossingWalk();
    world.geometry.walk = *levelFiles::readWalkMap(map.walkFile());
    world.geometry.paths = *levelFiles::parsePaths(map.pathsFile());
    // A script that asks for the roll through the natives, as a level's would.
    files["director.s"] = "function roll() {\r\n  Actor_SetAnimation(\"strider\", \"roll\", 0);\r\n}\r\n";

    Object* object = strider("strider");
    objectVars::mesh(*object)->value = Value::ofString("strider");
    const WorldPoint start = projection::unproject(world.camera, 4 * 8 + 4, 15 * 8 + 4, 0);
    objectVars::setPosition(*object, start.x, start.y, start.z);
    ActorState& state = object->host->actor;

    crt_rand::global.seed(11);
    animation.pickIdle(*object);
    const std::string idle(state.animationName);
    EXPECT_TRUE(idle == "breathe" || idle == "scratch") << idle;

    Class* director = *world.runtime.classicClass("director.s");
    Object* stage = *world::createObjectOfKind(world, "director", director, ".s");
    ASSERT_EQ(world.runtime.callMethod(*stage, *names::intern("roll"), "roll", {}).error, Error::None);
    EXPECT_EQ(state.animationName, "roll") << "the queue ran at once";
    EXPECT_EQ(state.waitForAnimation, 1);
    EXPECT_EQ(state.queuedActions(), 0u);
    // The walk waits behind the roll: a walk to the picture point (12 * 8 + 4, 20 * 8 + 4).
    ASSERT_TRUE(state.actions.push(world.runtime.worldArena(),
                                   ActorAction{.kind = ActionKind::WalkTo, .x = 12 * 8 + 4, .y = 20 * 8 + 4}));

    // What the actor plays, one entry per change: the tick and the name.
    std::vector<std::string> plays;
    std::string last(state.animationName);
    uint32_t ticks = 0, walkStart = 0, arrival = 0;
    objectVars::Position rolledTo{};
    for (uint32_t t = 1; t <= 600 && arrival == 0; ++t) {
        const bool wasWalking = state.pathIndex < state.pathLength;
        ASSERT_TRUE(tick(world, *object)) << t;
        const bool walks = state.pathIndex < state.pathLength;
        if (!wasWalking && walks) {
            walkStart = t;
            rolledTo = objectVars::position(*object);
        }
        if (wasWalking && !walks) arrival = t;
        if (state.animationName != last) {
            last = state.animationName;
            plays.push_back(std::to_string(t) + " " + last);
        }
        ticks = t;
    }
    // The roll's 4 frames after the 10 ticks of its blend; then the stride
    // (the class's "walk" slot) starts in the tick the roll ends.
    EXPECT_EQ(walkStart, 14u);
    ASSERT_NE(arrival, 0u) << ticks;
    // Then nothing else until the walk's end picks an idle.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0], "14 stride");
    const std::string arrived = std::to_string(arrival);
    EXPECT_TRUE(plays[1] == arrived + " breathe" || plays[1] == arrived + " scratch") << plays[1];

    // The roll is not in place: scale 0.15 (no level) × the model's 2 carries
    // its (2, 1) turned by the facing 0 (the class has no "angle") - pi/2.
    EXPECT_NEAR(rolledTo.x - start.x, 0.3f, 1e-4f);
    EXPECT_NEAR(rolledTo.y - start.y, -0.6f, 1e-4f);
    // The walk ends where a step of 2.5 (the class's walk speed) reaches the
    // target: within sqrt(1.5) × 2.5 of it.
    const WorldPoint target = projection::unproject(world.camera, 12 * 8 + 4, 20 * 8 + 4, 0);
    const objectVars::Position at = objectVars::position(*object);
    EXPECT_LT(std::hypot(at.x - target.x, at.y - target.y), std::sqrt(1.5f) * 2.5f);
    EXPECT_EQ(level::walking::walkSpeed(world, state), 2.5f);
}

} // namespace
} // namespace qm
