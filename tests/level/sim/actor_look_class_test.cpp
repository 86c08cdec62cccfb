// An actor class file read by the classic layer describes its look from its
// "init" through the actor natives, and the World's animation service then
// picks one of those idles by weight from the seeded shared generator.
#include "classic/classes/layer.h"
#include "core/classes/world_objects.h"
#include "core/natives/natives.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "fixtures/classic_objects.h"
#include "level/sim/actor_anim.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace qm {
namespace {

// Runs an actor class from its script text to a picked animation. SetUp fills a map of class
// texts, points the runtime's name resolver at it, installs the classic layer and the natives, and
// hooks up the animation service. The strider helper then makes an object and calls its "init",
// which fills the look held in the actor state, and pickIdle draws from that look with the global
// random generator. The generator is shared, so seeding has to come directly before the picks that
// are compared.
class ActorLookClass : public ::testing::Test {
protected:
    // Declared first because the world reference and the animation service are built on it.
    // Members are destroyed in reverse, so the service goes away before the harness does.
    testing::WorldHarness harness;
    World& world = harness.world;
    actorAnim::WorldAnimation animation{world};
    std::map<std::string, std::string> files;  // lower-cased name to text

    void SetUp() override
    {
        // Keys have to be lower case, since resolve lower-cases the name it looks up. The base
        // scripts are stored under their names as given, the strider's name is converted.
        for (const fixtures::ClassScript& script : fixtures::baseClassScripts()) files[script.name] = script.text;
        const fixtures::ClassScript strider = fixtures::actorLookClass();
        files[text::toLower(strider.name)] = strider.text;
        world.runtime.nameResolver.context = this;
        world.runtime.nameResolver.resolve = &ActorLookClass::resolve;
        ASSERT_TRUE(classic::install(world.runtime));
        ASSERT_TRUE(natives::registerAll(world));
        world.services.animation = &animation;
    }

    // Takes the service out of the world before the member it points to is destroyed.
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
    // Static so that it fits a plain function pointer; the fixture comes back through the context.
    // The result is a view into the map's text, valid while that entry is unchanged, and an
    // unknown name gives an empty view.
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
    // The third idle is registered but marked off, which keeps it out of the picks below.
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
    // Copied into a string because later picks change the name in the actor state.
    const std::string first(state.animationName);
    EXPECT_TRUE(first == "breathe" || first == "scratch") << first;
    std::set<std::string> picked;
    for (int i = 0; i < 200; ++i) {
        animation.pickIdle(*object);
        picked.emplace(state.animationName);
    }
    // With the seed fixed, the 200 picks are the same on each run, so seeing both names does not
    // depend on luck.
    EXPECT_EQ(picked, (std::set<std::string>{"breathe", "scratch"}));

    Object* twin = strider("twin");
    // Back to the same seed, so the twin's first draw equals the first object's. This works only
    // because both have the same idles and nothing else draws in between.
    crt_rand::global.seed(11);
    animation.pickIdle(*twin);
    EXPECT_EQ(twin->host->actor.animationName, first);
}

} // namespace
} // namespace qm
