// The sound natives called as scripts call them: a sound at the caller's
// anchor, a random pick from a list that depends only on the tick, and
// ambient-sound objects with their one class per World.
#include "core/natives/natives.h"

#include "core/camera/object_anchor.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

// Each TEST_F gets a new fixture and so a World of its own. The two crt_rand globals belong to the
// whole process instead, which is why SetUp has to put them back.
class SoundNatives : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    // Members are initialised in order of declaration, so harness must stay above this reference
    // into it.
    World& world = harness.world;

    void SetUp() override
    {
        // Without this reset a test would start from what the one before it left, for example the
        // tick 399 that the pick loop below ends on.
        crt_rand::global.seed(1);
        crt_rand::globalTicks = 0;
    }

    // Looks the native up by its classic name in the registration table and calls it directly,
    // with no script around it. The arguments are taken by value because the native gets a pointer
    // to writable values.
    Error run(std::string_view native, std::vector<Value> args, Object* caller = nullptr)
    {
        NativeResult result;
        // Starts as a fault, so a name that no registration carries, or a native that leaves the
        // error unset, fails the callers' check for Error::None.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        // The natives tested here return the int 0 on every path, also when they refuse their
        // arguments.
        EXPECT_TRUE(result.value.isInt() && result.value.asInt() == 0) << native;
        return result.error;
    }

    // An actor with a world position.
    Object* actorAt(std::string_view name, float x, float y, float z)
    {
        // The class declares x, y and z because setPosition works on the object's variables of
        // those names.
        Class* placed = harness.makeClass(name, {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
        Object* made = harness.make(name, HostKind::Actor, placed);
        objectVars::setPosition(*made, x, y, z);
        return made;
    }
};

TEST_F(SoundNatives, PlaySoundQueuesAtTheCallersAnchor)
{
    Object* actor = actorAt("walker", 40.0f, 20.0f, 0.0f);
    Object* area = harness.make("gate", HostKind::Area);
    // Where queues is false, loop and positional are never compared and are only filled in.
    struct Case {
        const char* what;
        std::vector<Value> args;
        Object* caller;
        bool queues;
        uint8_t loop;
        uint8_t positional;
    };
    // Looping needs a second argument that is an int other than 0: the 3 is stored as loop 1,
    // while a float 1.0 leaves it 0. A caller without an anchor, or no caller, still gets its
    // sound, with positional 0.
    const Case cases[] = {
        {"at an actor", {Value::ofString("door")}, actor, true, 0, 1},
        {"looping with an int", {Value::ofString("door"), Value::ofInt(3)}, actor, true, 1, 1},
        {"an int 0 does not loop", {Value::ofString("door"), Value::ofInt(0)}, actor, true, 0, 1},
        {"a float does not loop", {Value::ofString("door"), Value::ofFloat(1.0f)}, actor, true, 0, 1},
        {"a caller without anchor: not placed", {Value::ofString("door")}, area, true, 0, 0},
        {"no caller", {Value::ofString("door")}, nullptr, true, 0, 0},
        {"an empty name", {Value::ofString("")}, actor, false, 0, 0},
        {"an int name", {Value::ofInt(4)}, actor, false, 0, 0},
        {"no argument", {}, actor, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One World serves all cases, so the queue is emptied for the size below to count this
        // call alone.
        world.sound.sounds.clear();
        EXPECT_EQ(run("PlaySound", c.args, c.caller), Error::None);
        // Must be an ASSERT, since the first element is read right after it.
        ASSERT_EQ(world.sound.sounds.size(), c.queues ? 1u : 0u);
        if (!c.queues) continue;
        const SoundRequest& request = world.sound.sounds[0];
        EXPECT_EQ(request.name, "door");
        EXPECT_EQ(request.loop, c.loop);
        EXPECT_EQ(request.positional, c.positional);
        if (c.positional == 0) continue;
        // Every positional case has the actor as its caller, so its projection is the expected
        // point. The check against 0 keeps the comparison from passing on two points that were
        // never filled in.
        const PicturePoint at = projection::projectObject(world, *actor);
        EXPECT_NE(at.x, 0.0f);
        EXPECT_FLOAT_EQ(request.x, at.x);
        EXPECT_FLOAT_EQ(request.y, at.y);
    }
}

TEST_F(SoundNatives, ARandomSoundIsPickedByTheTickAtItsPoint)
{
    // The chance is appended only when given, so the same helper covers the form with three
    // arguments and the one with four.
    const auto random = [&](std::string_view names, std::optional<int32_t> chance = std::nullopt) {
        std::vector<Value> args{Value::ofInt(100), Value::ofInt(200), Value::ofString(names)};
        if (chance) args.push_back(Value::ofInt(*chance));
        return run("PlayRandomSound2D", std::move(args));
    };
    // Chances 1, 0 and below always play.
    for (const int32_t chance : {1, 0, -5}) {
        world.sound.sounds.clear();
        ASSERT_EQ(random("a,b,c", chance), Error::None);
        ASSERT_EQ(world.sound.sounds.size(), 1u) << chance;
        const SoundRequest& request = world.sound.sounds[0];
        EXPECT_EQ(request.x, 100.0f);
        EXPECT_EQ(request.y, 200.0f);
        EXPECT_EQ(request.positional, 1);
        EXPECT_EQ(request.loop, 0);
    }
    // Two calls in one tick choose the same name; the pick is the tick's.
    crt_rand::globalTicks = 7;
    world.sound.sounds.clear();
    ASSERT_EQ(random("a,b,c,d,e"), Error::None);
    ASSERT_EQ(random("a,b,c,d,e"), Error::None);
    ASSERT_EQ(world.sound.sounds.size(), 2u);
    EXPECT_EQ(world.sound.sounds[0].name, world.sound.sounds[1].name);
    // A separate generator seeded with the tick repeats the pick: the first number drawn, modulo
    // the 5 names. The global generator plays no part in which name is chosen.
    crt_rand::Lcg expected;
    expected.seed(7);
    const std::string_view names[] = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(world.sound.sounds[0].name, names[expected.next() % 5]);

    // Twelve names offer only the first ten; two commas offer an empty piece.
    std::set<std::string> picked;
    // The set is compared for equality, so each of the ten names and three pieces has to turn up
    // at least once; 400 ticks give them ample room. n10 or n11 appearing even once would fail the
    // test.
    for (uint32_t tick = 0; tick < 400; ++tick) {
        crt_rand::globalTicks = tick;
        world.sound.sounds.clear();
        ASSERT_EQ(random("n0,n1,n2,n3,n4,n5,n6,n7,n8,n9,n10,n11"), Error::None);
        // at() throws on an empty queue, where operator[] would be undefined.
        picked.insert(std::string(world.sound.sounds.at(0).name));
        world.sound.sounds.clear();
        ASSERT_EQ(random("x,,y"), Error::None);
        // The brackets keep the second list's picks apart from the first's and make the empty
        // piece visible as "[]".
        picked.insert("[" + std::string(world.sound.sounds.at(0).name) + "]");
    }
    EXPECT_EQ(picked, (std::set<std::string>{"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "[x]", "[]",
                                              "[y]"}));

    // A chance of 3 plays on about one call in three.
    world.sound.sounds.clear();
    int played = 0;
    for (int i = 0; i < 300; ++i) {
        // The tick stays at 399 throughout this loop, so only the global generator can change the
        // outcome of the chance. Seeding it anew, with 13, 7932 and so on, makes the count the
        // same on each run.
        crt_rand::global.seed(static_cast<uint32_t>(i * 7919 + 13));
        // The queue is not cleared in this loop; a call has played if the queue grew.
        const size_t before = world.sound.sounds.size();
        ASSERT_EQ(random("a", 3), Error::None);
        played += world.sound.sounds.size() > before ? 1 : 0;
    }
    // One in three of 300 calls is about 100, and the bounds leave 40 on either side.
    EXPECT_GT(played, 60);
    EXPECT_LT(played, 140);

    // Too few arguments or the wrong tags: nothing.
    world.sound.sounds.clear();
    // The calls miss the names, pass a float as x and pass an int as the names. Each still returns
    // without an error, and the single check at the end covers all three.
    EXPECT_EQ(run("PlayRandomSound2D", {Value::ofInt(1), Value::ofInt(2)}), Error::None);
    EXPECT_EQ(run("PlayRandomSound2D", {Value::ofFloat(1), Value::ofInt(2), Value::ofString("a")}), Error::None);
    EXPECT_EQ(run("PlayRandomSound2D", {Value::ofInt(1), Value::ofInt(2), Value::ofInt(3)}), Error::None);
    EXPECT_TRUE(world.sound.sounds.empty());
}

TEST_F(SoundNatives, AmbientObjectsShareOneClassAndKeepTheirSound)
{
    // Made before the natives run, so that the third call below meets a name already in use.
    harness.make("taken", HostKind::Area);
    // The y coordinate is given as text and is read as the number 20.5.
    EXPECT_EQ(run("Ambient_New", {Value::ofString("brook"), Value::ofInt(10), Value::ofString("20.5"),
                                  Value::ofString("water")}),
              Error::None);
    // An int where the sound name belongs does not stop the object from being made; its sound is
    // just empty.
    EXPECT_EQ(run("Ambient_New", {Value::ofString("wind"), Value::ofFloat(3.5f), Value::ofInt(4), Value::ofInt(9)}),
              Error::None);
    EXPECT_EQ(run("Ambient_New", {Value::ofString("taken"), Value::ofInt(1), Value::ofInt(2), Value::ofString("x")}),
              Error::None);
    EXPECT_EQ(run("Ambient_New", {Value::ofString(""), Value::ofInt(1), Value::ofInt(2), Value::ofString("x")}),
              Error::None);
    // Three arguments are one too few: no error, but no object either.
    EXPECT_EQ(run("Ambient_New", {Value::ofString("short"), Value::ofInt(1), Value::ofInt(2)}), Error::None);
    EXPECT_EQ(world.runtime.findObject("short"), nullptr);

    const Object* brook = world.runtime.findObject("brook");
    const Object* wind = world.runtime.findObject("wind");
    ASSERT_NE(brook, nullptr);
    ASSERT_NE(wind, nullptr);
    // The pointers are compared, not the class names: the second object has to reuse the class
    // that the World keeps in ambientClass.
    EXPECT_EQ(brook->cls, wind->cls);
    EXPECT_EQ(brook->cls, world.ambientClass);
    EXPECT_EQ(brook->host->kind, HostKind::Ambient);
    EXPECT_EQ(brook->host->ambient.sound, "water");
    EXPECT_EQ(brook->host->ambient.x, 10.0f);
    EXPECT_EQ(brook->host->ambient.y, 20.5f);
    EXPECT_EQ(brook->host->ambient.active, 1);
    EXPECT_EQ(wind->host->ambient.sound, "");
    EXPECT_EQ(wind->host->ambient.x, 3.5f);
    // The area kept its name and kind, so the call with the taken name did not replace it.
    EXPECT_EQ(world.runtime.findObject("taken")->host->kind, HostKind::Area);
}

TEST_F(SoundNatives, TheAnchorDependsOnTheHostKind)
{
    const Class* itemClass = harness.makeClass("lamp.itm", {{"place", TypeKind::Int},
                                                            {"mesh", TypeKind::String},
                                                            {"x", TypeKind::Float},
                                                            {"y", TypeKind::Float},
                                                            {"z", TypeKind::Float}});
    const Class* animClass = harness.makeClass("flag.anm", {{"pos_x", TypeKind::Int}, {"pos_y", TypeKind::Int}});
    // The defaults of a visible item are place 0, a mesh, not hidden and enabled. Each failing
    // item below departs from them in exactly one point, so a failure names the condition that
    // broke.
    const auto item = [&](std::string_view name, int32_t place, std::string_view mesh, bool hidden, bool enabled,
                          HostKind kind = HostKind::Item) {
        Object* made = harness.make(name, kind, const_cast<Class*>(itemClass));
        objectVars::setPlace(*made, place);
        objectVars::mesh(*made)->value = Value::ofString(mesh);
        objectVars::setPosition(*made, 12.0f, 30.0f, 4.0f);
        made->host->hidden = hidden ? 1 : 0;
        made->enabled = enabled ? 1 : 0;
        return made;
    };
    Object* actor = actorAt("walker", -8.0f, 50.0f, 2.0f);
    Object* anim = harness.make("flag", HostKind::ActiveAnim, const_cast<Class*>(animClass));
    getVar<"pos_x">(*anim)->value = Value::ofInt(111);
    // Text in a variable declared as an int, with blanks around it, still has to be read as 222.
    getVar<"pos_y">(*anim)->value = Value::ofString(" 222 ");
    struct Case {
        const char* what;
        Object* object;
        bool found;
    };
    // Items and weapons share the same conditions, while areas and levels have no anchor at all.
    const Case cases[] = {
        {"an actor", actor, true},
        {"an item in the world", item("lamp", 0, "lamp.msh", false, true), true},
        {"a weapon in the world", item("sword", 0, "sword.msh", false, true, HostKind::Weapon), true},
        {"an item carried", item("carried", 1, "lamp.msh", false, true), false},
        {"an item without mesh", item("bare", 0, "", false, true), false},
        {"a hidden item", item("hidden", 0, "lamp.msh", true, true), false},
        {"a disabled item", item("off", 0, "lamp.msh", false, false), false},
        {"an area", harness.make("gate", HostKind::Area), false},
        {"the level", harness.make("level", HostKind::Level), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PicturePoint> anchor = camera::objectAnchor(world, *c.object);
        ASSERT_EQ(anchor.has_value(), c.found);
        if (!anchor) continue;
        const PicturePoint projected = projection::projectObject(world, *c.object);
        // Guards against a match between two points that are both zero.
        EXPECT_NE(projected.y, 0.0f);
        EXPECT_FLOAT_EQ(anchor->x, projected.x);
        EXPECT_FLOAT_EQ(anchor->y, projected.y);
    }
    // The variables of an active anim are already picture coordinates, so they come back as they
    // stand, without projection.
    const std::optional<PicturePoint> animAt = camera::objectAnchor(world, *anim);
    ASSERT_TRUE(animAt.has_value());
    EXPECT_EQ(animAt->x, 111.0f);
    EXPECT_EQ(animAt->y, 222.0f);
    // The fixed view without a camera: (x·cos30 − y·sin30, (y·cos30 + x·sin30 − z) / 1.4121).
    const std::optional<PicturePoint> actorAt = camera::objectAnchor(world, *actor);
    // For the actor at (-8, 50, 2) this gives x = -6.93 - 25 = -31.93 and y = (43.30 - 4 - 2) /
    // 1.4121 = 26.42. Written out by hand, it also checks projectObject, which the cases above
    // only compare with the anchor.
    EXPECT_NEAR(actorAt->x, -8.0f * 0.8660254f - 50.0f * 0.5f, 1e-3);
    EXPECT_NEAR(actorAt->y, (50.0f * 0.8660254f - 8.0f * 0.5f - 2.0f) / 1.4121f, 1e-3);
}

} // namespace
} // namespace qm
