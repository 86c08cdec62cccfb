// The natives with which actor classes describe and set up their actors:
// idles and animation slots, stances, walk speeds, model angle, offset and
// scale, shakes, floors, extra bodies, the area test and the floating text,
// each called through the native table as a script calls it.
#include "core/natives/natives.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

class ActorSetupNatives : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;

    // Sets a known position through the class's x, y and z, which must be declared for it. The
    // floating text test reads the same 120 and 40 back as the place of the text.
    Object* actor(std::string_view name)
    {
        Class* cls = harness.makeClass(name, {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        objectVars::setPosition(*object, 120.0f, 40.0f, 0.0f);
        return object;
    }

    // Calls the native registered under the classic name, as a classic script does.
    NativeResult call(std::string_view native, Object* caller, std::vector<Value> args)
    {
        NativeResult result;
        // If no registration has the classic name, this fault stays in the result and the caller's
        // check fails.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        // Returned rather than checked here, because ActorInArea answers 1 as well as 0.
        return result;
    }

    // For natives that have nothing to tell the script. Ignored arguments also answer 0 without an
    // error, so the tests look at the actor's state to see what a call did.
    void expectZero(const NativeResult& result, std::string_view what)
    {
        EXPECT_EQ(result.error, Error::None) << what;
        EXPECT_TRUE(result.value.isInt() && result.value.asInt() == 0) << what;
    }
};

Value text(std::string_view value) { return Value::ofString(value); }

TEST_F(ActorSetupNatives, IdlesAndAnimationSlots)
{
    Object* hero = actor("hero");
    const ActorState& state = hero->host->actor;
    // Nine idles go to a stance that holds eight. The weights run from -1 to 7, so entry 3 has 3 -
    // 1 = 2, and the first shows how a negative weight is stored.
    for (int i = 0; i < 9; ++i) {
        const std::string name = "idle" + std::to_string(i);
        expectZero(call("RegisterIdleAnimation", hero, {Value::ofInt(2), text(name), Value::ofInt(i - 1)}), name);
    }
    const IdleSet& set = state.look.idles[2];
    ASSERT_EQ(set.count, 8);
    EXPECT_EQ(set.entries[0].weight, 0);  // -1 is stored as 0
    EXPECT_EQ(set.entries[3].weight, 2);
    EXPECT_EQ(set.entries[7].animation, "idle7");  // the ninth, "idle8", was ignored

    struct Row {
        std::string_view what;
        std::string_view native;
        std::vector<Value> args;
        // Running totals, not the gain of one row: a refused call repeats the numbers of the row
        // before it.
        uint32_t idlesOfStance0;
        uint32_t slots;
    };
    // Stances reach from 0 to 8, so -1 and 9 are refused. The stance and weight of an idle must be
    // ints and the file of a slot must be text, with no conversion. An idle with two arguments is
    // ignored too.
    const std::vector<Row> rows = {
        {"an idle of stance 0", "RegisterIdleAnimation", {Value::ofInt(0), text("breathe"), Value::ofInt(3)}, 1, 0},
        {"an idle of stance -1", "RegisterIdleAnimation", {Value::ofInt(-1), text("breathe"), Value::ofInt(3)}, 1, 0},
        {"an idle of stance 9", "RegisterIdleAnimation", {Value::ofInt(9), text("breathe"), Value::ofInt(3)}, 1, 0},
        {"a float weight", "RegisterIdleAnimation", {Value::ofInt(0), text("breathe"), Value::ofFloat(3)}, 1, 0},
        {"a state as text", "RegisterIdleAnimation", {text("0"), text("breathe"), Value::ofInt(3)}, 1, 0},
        {"two arguments", "RegisterIdleAnimation", {Value::ofInt(0), text("breathe")}, 1, 0},
        {"a slot of stance 0", "RegisterAnimation", {Value::ofInt(0), text("walk"), text("stride")}, 1, 1},
        {"a slot of stance 9", "RegisterAnimation", {Value::ofInt(9), text("walk"), text("stride")}, 1, 1},
        {"a slot without a file", "RegisterAnimation", {Value::ofInt(1), text("walk"), Value::ofInt(4)}, 1, 1},
        {"a slot of stance 8", "RegisterAnimation", {Value::ofInt(8), text("run"), text("dash")}, 1, 2},
    };
    for (const Row& row : rows) {
        expectZero(call(row.native, hero, row.args), row.what);
        EXPECT_EQ(state.look.idles[0].count, row.idlesOfStance0) << row.what;
        EXPECT_EQ(state.look.anims.size(), row.slots) << row.what;
    }
    // Index 1 is the second slot accepted, since the slot for stance 9 and the one without a file
    // took no room.
    EXPECT_EQ(state.look.anims[1].stance, 8);
    EXPECT_EQ(state.look.anims[1].animation, "dash");

    // A name over 15 bytes is never picked; one of 15 may be.
    expectZero(call("RegisterIdleAnimation", hero, {Value::ofInt(4), text("fifteen_letters"), Value::ofInt(1)}), "15");
    // The 16-byte name is still stored and takes an entry; only its "off" mark keeps it from being
    // picked.
    expectZero(call("RegisterIdleAnimation", hero, {Value::ofInt(4), text("sixteen_letters!"), Value::ofInt(1)}), "16");
    EXPECT_EQ(state.look.idles[4].entries[0].off, 0);
    EXPECT_EQ(state.look.idles[4].entries[1].off, 1);

    expectZero(call("NotInPlaceAnimation", hero, {text("roll")}), "not in place");
    expectZero(call("NotInPlaceAnimation", hero, {Value::ofInt(3)}), "not in place, no text");
    expectZero(call("ReferenceAnimation", hero, {text("stand")}), "reference");
    // One entry after two calls, because the number was ignored.
    ASSERT_EQ(state.look.notInPlace.size(), 1u);
    EXPECT_EQ(state.look.notInPlace[0], "roll");
    EXPECT_EQ(state.look.reference, "stand");

    // Not an actor, or no caller: nothing.
    Object* door = harness.make("door", HostKind::Anim);
    // A door has an actor state too, so the native must look at the kind of object and not merely
    // at whether the state exists.
    expectZero(call("RegisterAnimation", door, {Value::ofInt(0), text("walk"), text("stride")}), "door");
    EXPECT_TRUE(door->host->actor.look.anims.empty());
    expectZero(call("RegisterAnimation", nullptr, {Value::ofInt(0), text("walk"), text("stride")}), "no caller");
}

// All rows work on the same actor and several start from what an earlier row left, so their order
// matters. The second scale row needs the first, and "offset y alone" needs the x and z set before
// it.
TEST_F(ActorSetupNatives, StateAngleOffsetScaleShakeFloorAndExtraBodies)
{
    Object* hero = actor("hero");
    ActorState& state = hero->host->actor;
    // The class is named with a folder and an extension, and it must still be recognised as a
    // combat level.
    Object* const combatLevel = harness.make("battle1", HostKind::Level, harness.makeClass("classes/combatlevel.lvl"));
    Object* const plainLevel = harness.make("level1", HostKind::Level, harness.makeClass("classes/level.lvl"));
    struct Row {
        std::string_view what;
        bool combat;
        std::string_view native;
        std::vector<Value> args;
        // When true, the loop puts the actor's name in front of the arguments.
        bool byName;  // else called by the actor itself
        std::function<void()> check;
    };
    // Angles are given in degrees and kept in radians, so 90.0 becomes 1.5707964, while an int is
    // ignored. Offsets are taken one by one, and an argument of another type leaves its own axis
    // alone. Scales multiply: 0.5, then 0.25, then the text "4" brings back 1. A shake needs both
    // numbers as floats, so an int speed also discards the amplitude 0. Only floor 1 selects the
    // second grid, also when given as text.
    const std::vector<Row> rows = {
        {"state 1 in a combat level", true, "SetActorState", {Value::ofInt(1)}, false,
         [&] { EXPECT_EQ(state.animationSet, 8); }},
        {"state 0 in a combat level", true, "SetActorState", {Value::ofInt(0)}, false,
         [&] { EXPECT_EQ(state.animationSet, 7); }},
        {"state 12", true, "SetActorState", {Value::ofInt(12)}, false, [&] { EXPECT_EQ(state.animationSet, 9); }},
        {"state 1 elsewhere", false, "SetActorState", {Value::ofInt(1)}, false,
         [&] { EXPECT_EQ(state.animationSet, 1); }},
        {"state -3", false, "SetActorState", {Value::ofInt(-3)}, false, [&] { EXPECT_EQ(state.animationSet, 0); }},
        {"state as text", false, "SetActorState", {text(" 4 ")}, false, [&] { EXPECT_EQ(state.animationSet, 4); }},
        {"angle 90 as an int", false, "AdjustAngle", {Value::ofInt(90)}, false,
         [&] { EXPECT_EQ(state.modelAngleOffset, 0.0f); }},
        {"angle 90.0", false, "AdjustAngle", {Value::ofFloat(90.0f)}, false,
         [&] { EXPECT_EQ(state.modelAngleOffset, 1.5707964f); }},
        {"offset x and z, y an int", false, "SetActorAddVariables",
         {Value::ofFloat(1.0f), Value::ofInt(2), Value::ofFloat(3.0f)}, true,
         [&] { EXPECT_EQ(state.modelOffset, (std::array<float, 3>{1.0f, 0.0f, 3.0f})); }},
        {"offset y alone", false, "SetActorAddVariables", {Value::ofString("x"), Value::ofFloat(5.0f)}, true,
         [&] { EXPECT_EQ(state.modelOffset, (std::array<float, 3>{1.0f, 5.0f, 3.0f})); }},
        {"scale by 0.5", false, "ActorModifyScale", {Value::ofFloat(0.5f)}, false,
         [&] { EXPECT_EQ(state.scale, 0.5f); }},
        {"scale by 0.5 again", false, "ActorModifyScale", {Value::ofFloat(0.5f)}, false,
         [&] { EXPECT_EQ(state.scale, 0.25f); }},
        {"scale by a text of 4", false, "ActorModifyScale", {text("4")}, false, [&] { EXPECT_EQ(state.scale, 1.0f); }},
        {"shake", false, "Vibrato", {Value::ofFloat(2.0f), Value::ofFloat(0.5f)}, true, [&] {
             EXPECT_EQ(state.bobAmplitude, 2.0f);
             EXPECT_EQ(state.bobStep, 0.5f);
         }},
        {"shake with an int speed", false, "Vibrato", {Value::ofFloat(0.0f), Value::ofInt(1)}, true,
         [&] { EXPECT_EQ(state.bobAmplitude, 2.0f); }},
        {"upper floor", false, "SetActorMap", {Value::ofInt(1)}, true, [&] { EXPECT_EQ(state.walk.secondGrid, 1); }},
        {"floor 2", false, "SetActorMap", {Value::ofInt(2)}, true, [&] { EXPECT_EQ(state.walk.secondGrid, 0); }},
        {"floor as text", false, "SetActorMap", {text("1")}, true, [&] { EXPECT_EQ(state.walk.secondGrid, 1); }},
        {"extra body 3", false, "RegisterExtraBody", {Value::ofInt(3), Value::ofInt(5), text("shield")}, false, [&] {
             EXPECT_EQ(state.extraBodies[3].model, "shield");
             // The script passed 5; any nonzero value here would mean held, and it is stored as 1.
             EXPECT_EQ(state.extraBodies[3].hold, 1);
             EXPECT_EQ(state.extraBodies[3].enabled, 1);
         }},
        {"extra body 4", false, "RegisterExtraBody", {Value::ofInt(4), Value::ofInt(0), text("cape")}, false, [&] {
             // Looks through all the bodies, so that an index of 4 moved into a valid slot would
             // be noticed as well.
             for (const ExtraBody& body : state.extraBodies) EXPECT_NE(body.model, "cape");
         }},
        {"extra body -1", false, "RegisterExtraBody", {Value::ofInt(-1), Value::ofInt(0), text("cape")}, false, [&] {
             for (const ExtraBody& body : state.extraBodies) EXPECT_NE(body.model, "cape");
         }},
        {"extra body 0 unheld", false, "RegisterExtraBody", {Value::ofInt(0), Value::ofInt(0), text("cape")}, false,
         [&] {
             // This row has to stay behind the two with a bad index, because they expect that no
             // body is called "cape".
             EXPECT_EQ(state.extraBodies[0].model, "cape");
             EXPECT_EQ(state.extraBodies[0].hold, 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The level is chosen anew for every row, since the same state 1 gives stance 8 in one and
        // stance 1 in the other.
        world.currentLevel = row.combat ? combatLevel : plainLevel;
        std::vector<Value> args = row.args;
        // The name is in capitals, so these rows also check that the lookup ignores case. The
        // row's own list is const, hence the copy above.
        if (row.byName) args.insert(args.begin(), text("HERO"));
        expectZero(call(row.native, hero, args), row.what);
        row.check();
    }
    // A non-number makes the scale 0.
    expectZero(call("ActorModifyScale", hero, {text("big")}), "scale by a word");
    // The word counts as 0 and the scale is multiplied by it, so the earlier value 1 is lost.
    EXPECT_EQ(state.scale, 0.0f);
}

// Speeds are stored in one of two ways: by animation code in classicWalkSpeeds, or under project
// rules by name in walkSpeeds.
TEST_F(ActorSetupNatives, WalkSpeedsByClassicCodeOrByName)
{
    Object* hero = actor("hero");
    const ActorState& state = hero->host->actor;
    // The code is used without a check, so "walk" must be an animation that has one. It must also
    // differ from 0, the slot that "glide" writes below.
    const uint8_t walkCode = *actorClass::animCode("walk");
    expectZero(call("ActorSetWalkSpeed", hero, {text("WALK"), Value::ofFloat(2.5f)}), "walk");
    expectZero(call("ActorSetWalkSpeed", hero, {text("walk"), Value::ofInt(3)}), "an int speed");
    expectZero(call("ActorSetWalkSpeed", hero, {text("glide"), Value::ofFloat(4.0f)}), "no code");
    // Still 2.5, because the later speed 3 was an int and was ignored.
    EXPECT_EQ(state.classicWalkSpeeds[walkCode], 2.5f);
    // A name without a code falls to index 0, so "glide" leaves its 4 there.
    EXPECT_EQ(state.classicWalkSpeeds[0], 4.0f);

    // From here on the same native stores speeds by name. There is room for 16, and the loop
    // offers 17, "gait0" to "gait16", with speeds 1 to 17.
    world.rules.setProjectRules(true);
    for (int i = 0; i < 17; ++i)
        expectZero(call("ActorSetWalkSpeed", hero, {text("gait" + std::to_string(i)), Value::ofFloat(1.0f + i)}),
                   "named");
    expectZero(call("ActorSetWalkSpeed", hero, {text("GAIT3"), Value::ofFloat(9.0f)}), "the same name");
    expectZero(call("ActorSetWalkSpeed", hero, {text(std::string(33, 'w')), Value::ofFloat(9.0f)}), "too long");
    // The same name, in other letters, takes over the entry.
    EXPECT_EQ(std::string_view(state.walkSpeeds[3].animation.data(), state.walkSpeeds[3].animationLength), "GAIT3");
    // The loop had put 1 + 3 = 4 here. A known name is updated even though the table is full.
    EXPECT_EQ(state.walkSpeeds[3].speed, 9.0f);
    EXPECT_EQ(std::string_view(state.walkSpeeds[15].animation.data(), state.walkSpeeds[15].animationLength), "gait15");
    EXPECT_EQ(state.walkSpeeds[15].speed, 16.0f);  // "gait16" found no free entry
    world.rules.setProjectRules(false);
}

TEST_F(ActorSetupNatives, InAreaTestsThePicturePointOfTheActor)
{
    Object* hero = actor("hero");
    harness.make("sign", HostKind::Anim);
    // The areas are built around this point, so the test needs no knowledge of the projection, but
    // the actor must not move afterwards.
    const PicturePoint at = projection::projectObject(world, *hero);
    // Makes a square of 20 by 20 around the given centre. The outline is worked out from the
    // points, so it has to be computed after they are set.
    const auto square = [](std::string name, float x, float y) {
        LevelArea area;
        area.name = std::move(name);
        area.points = {{x - 10, y - 10, 0}, {x + 10, y - 10, 0}, {x + 10, y + 10, 0}, {x - 10, y + 10, 0}};
        area.outline = levelFiles::areaOutline(area.points);
        return area;
    };
    // The centre is 100 to the right and the half width 10, so the nearest edge is still 90 away
    // from the actor's point.
    world.geometry.areas.push_back(square("Far", at.x + 100.0f, at.y));
    world.geometry.areas.push_back(square("Gate", at.x, at.y));
    // The area without a name lets an empty text answer 1. A number given as the area gets the
    // same answer.
    world.geometry.areas.push_back(square("", at.x, at.y));
    struct Row {
        std::string_view actor;
        Value area;
        int32_t answer;
    };
    // "gat" fails because the whole name must match, though case does not matter. An object that
    // is no actor and an unknown name both answer 0 without an error.
    const Row rows[] = {
        {"hero", text("gate"), 1}, {"hero", text("far"), 0},     {"hero", text("gat"), 0},
        {"hero", text(""), 1},     {"hero", Value::ofInt(1), 1}, {"sign", text("gate"), 0},
        {"nobody", text("gate"), 0},
    };
    for (const Row& row : rows) {
        const NativeResult result = call("ActorInArea", nullptr, {text(row.actor), row.area});
        EXPECT_EQ(result.error, Error::None);
        EXPECT_EQ(result.value.asInt(), row.answer) << row.actor << " " << result.value.toInt();
    }
}

TEST_F(ActorSetupNatives, TextEffectShowsTheTextOverAPlacedActor)
{
    Object* hero = actor("hero");
    struct Row {
        std::string_view what;
        bool placed;
        Value id;
        // The number of texts shown so far, so a row that repeats the previous number is one that
        // showed nothing.
        size_t texts;
    };
    const Row rows[] = {
        {"unplaced", false, Value::ofInt(7), 0},
        {"an id without text", true, Value::ofInt(7), 1},
        {"a float id", true, Value::ofFloat(7.9f), 2},
        {"an interface key", true, text("use"), 3},
        {"an unknown key", true, text("no such key"), 3},
    };
    for (const Row& row : rows) {
        // An unplaced actor shows no text, so the first row must leave both lists empty.
        hero->host->actor.placed = row.placed ? 1 : 0;
        expectZero(call("Actor_TextEffect", nullptr, {text("hero"), row.id}), row.what);
        ASSERT_EQ(world.tickEffects.texts.size(), row.texts) << row.what;
        // Every text shown brings exactly one sound, so the same total serves for both.
        EXPECT_EQ(world.sound.sounds.size(), row.texts) << row.what;
    }
    // The first text shown came from the int 7 of the second row, as the unplaced row added none.
    // It stands at the position given by actor().
    const TextEffect& shown = world.tickEffects.texts.front();
    EXPECT_EQ(shown.shown(), "No ammo");
    EXPECT_EQ(shown.x, 120.0f);
    EXPECT_EQ(shown.y, 40.0f);
    EXPECT_EQ(world.sound.sounds.front().name, "battle_noammo");
    expectZero(call("Actor_TextEffect", nullptr, {text("hero")}), "no text argument");
    EXPECT_EQ(world.tickEffects.texts.size(), 3u);
}

} // namespace
} // namespace qm
