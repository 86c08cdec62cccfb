// The natives a path link's node script steers its walker with: inert
// outside a node call, the snap and wait flags by argument tag, the pause,
// the facing of the reached point, the walk animation with its speed, and
// the walk animation queued for the next point.
#include "core/natives/natives.h"

#include "core/world_harness.h"
#include "core/world/world_services.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

// Writes each recorded call as one text ended by a semicolon, so a test compares names, arguments
// and order in a single string. It leaves the actor alone, which means that a changed field in
// describe() was written by the native under test and not by the animation side.
class WalkerAnimationLog final : public ActorAnimation {
public:
    void playAnim(Object& actor, std::string_view name, bool loop, bool wait) override
    {
        // A one-shot the script waits for reads "play walker wave once wait;" and a loop it does
        // not wait for reads "play walker run_slot loop free;".
        calls += "play " + std::string(actor.name) + " " + std::string(name) + (loop ? " loop" : " once") +
                 (wait ? " wait;" : " free;");
    }
    void pickIdle(Object&) override { calls += "idle;"; }
    void useWalkAnim(Object&) override { calls += "walkAnim;"; }
    void stopWalk(Object&) override { calls += "stopWalk;"; }
    Status runActions(Object&) override
    {
        calls += "run;";
        return success();
    }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    // Answers the slot of "run" as the model knows it.
    std::string_view findAnim(const Object&, std::string_view name) override
    {
        // One name maps to a different slot, which lets a row tell the two apart: the actor's walk
        // state keeps the name "run" while playAnim gets "run_slot". Other names come back as
        // given, so "limp" is played as "limp".
        return name == "run" ? std::string_view("run_slot") : name;
    }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
    std::string calls;
};

// A World with one level and one actor to steer. Several of the actor's fields start at marker
// values, so that a write and a missing write look different in describe().
class WalkerWorld {
public:
    // inNode fills the current node event, without which the natives change nothing.
    // animationPlays picks between a one-shot "wave" and the looping "walk", which decides whether
    // a new walk animation starts at once. trackPoint counts from 0, so 5 is the sixth point.
    explicit WalkerWorld(bool inNode, bool animationPlays, uint16_t trackPoint)
    {
        world.services.animation = &animation;
        // Has to come before call(), which looks the natives up in this World's runtime.
        EXPECT_TRUE(natives::registerAll(world));
        Object* level = harness.make("level", HostKind::Level,
                                     harness.makeClass("l01", {{"speed_scale", TypeKind::Float}}));
        // A scale other than 1 makes its use visible: "run" has 3.0, and 3.0 * 0.5 gives the 1.5
        // that the rows expect.
        level->varById(*names::find("speed_scale"))->value = Value::ofFloat(0.5f);
        world.currentLevel = level;
        walker = harness.make("walker", HostKind::Actor, harness.makeClass("cw_guard", {{"angle", TypeKind::Float}}));
        ActorState& state = walker->host->actor;
        state.classicWalkSpeeds[4] = 3.0f;  // "run"
        state.animationName = animationPlays ? "wave" : "walk";
        state.animationLooping = animationPlays ? 0 : 1;
        // A marker for the pause: it stays 9 unless a delay native replaces it, as with 12, or
        // with 0 for a delay of -3.
        state.waitTicks = 9;
        // With a count left over there is a cross-fade to wait for, so
        // ActorQueueWaitForInterpolation sets blendWait to 1.
        state.blendCounter = 3;
        // A queued animation with both flags set shows what a native does to the three fields:
        // playing it clears the name and keeps the flags ("/1/1"), queueing without arguments
        // clears all three ("/0/0").
        state.walk.pathAnimation = "bow";
        state.walk.pathAnimationNoBlend = 1;
        state.walk.pathAnimationBackwards = 1;
        LevelPath path;
        path.name = "patrol";
        // The points differ in the angle alone, so the angle printed at the end tells which point
        // was used: index 1 gives 0.2, and index 5 is past the end and gives the last one, 0.4.
        for (float angle : {0.1f, 0.2f, 0.3f, 0.4f}) path.points.push_back({1.0f, 2.0f, angle, 0.0f});
        world.geometry.paths = {path};
        if (inNode) world.walk.currentNodeEvent = {walker, 0, trackPoint, 1, 0, 1};
    }

    // Runs a native through the runtime's table with its registered context, as a script call
    // would. The natives here report success and int 0 in all cases, including the ones where they
    // do nothing, so both are checked in this one place.
    void call(std::string_view native, const std::vector<Value>& args)
    {
        const NativeEntry& entry = world.runtime.natives.at(*names::find(native));
        NativeResult result;
        // No caller is passed: the natives have to find their walker through the current node
        // event.
        entry.fn(result, entry.context, world.runtime, nullptr, args.data(), static_cast<uint32_t>(args.size()));
        EXPECT_EQ(result.error, Error::None) << native;
        EXPECT_TRUE(result.value.isInt() && result.value.asInt() == 0) << native;
    }

    // Puts the fields the natives may write into one line. Comparing the whole line also catches a
    // write to a field the native should have left alone.
    std::string describe() const
    {
        const ActorState& state = walker->host->actor;
        std::ostringstream out;
        // The flags are widened to int because a byte-sized integer would be streamed as a
        // character instead of a number.
        out << "snap " << int{state.noBlend} << " wait " << int{state.waitForAnimation} << " loop "
            << int{state.animationLooping} << " ticks " << state.waitTicks << " blendWait "
            << int{state.walk.blendWait} << " noTurn " << int{state.walk.noTurn} << " walk " << state.walk.animation
            << "/" << int{state.walk.backwards} << " speed " << state.walk.speed << " pending "
            << state.walk.pathAnimation << "/" << int{state.walk.pathAnimationNoBlend} << "/"
            << int{state.walk.pathAnimationBackwards} << " angle "
            << walker->varById(*names::find("angle"))->value.asFloat();
        return out.str();
    }

    testing::WorldHarness harness;
    // Bound to a member of harness, so harness has to stay declared before it.
    World& world = harness.world;
    WalkerAnimationLog animation;
    Object* walker = nullptr;
};

Value phrase(std::string_view value) { return Value::ofString(value); }

// What describe() gives for an untouched walker made with animationPlays false. With
// animationPlays true the loop flag starts at 0, so those rows spell out their own line.
constexpr std::string_view kUnchanged =
    "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0";

// Checks two things per row: the walker's fields afterwards and the calls that reached the
// animation side. A native may change one without the other; a walk animation set while "wave"
// plays changes name, direction and speed but starts nothing.
TEST(PathWalkerNatives, WhatEachChangesOnTheWalker)
{
    struct Row {
        std::string_view name;
        std::string_view native;
        std::vector<Value> args;
        bool inNode = true;
        bool plays = false;  // a scripted animation plays
        uint16_t trackPoint = 5;
        std::string_view state;
        std::string_view calls;
    };
    // The tag of an argument matters. Snapping takes the int 1 and not the float 1.0, a delay and
    // the rotation switch ignore text, yet the text "2" does set the backwards flag of a walk
    // animation.
    const Row rows[] = {
        // Outside a node call every one of them does nothing.
        {"walk animation outside", "ActorSetWalkAnimation", {phrase("run"), Value::ofInt(1)}, false, false, 5,
         kUnchanged, ""},
        {"animation outside", "ActorAnimation", {phrase("wave"), Value::ofInt(1), Value::ofInt(1), Value::ofInt(1)},
         false, false, 5, kUnchanged, ""},
        {"async walk animation outside", "ActorAsyncWalkAnimation", {Value::ofInt(1)}, false, false, 5, kUnchanged,
         ""},
        {"queued walk animation outside", "ActorQueueWalkAnimation", {}, false, false, 5, kUnchanged, ""},
        {"angle outside", "ActorAdjustAngle", {}, false, false, 5, kUnchanged, ""},
        {"rotation outside", "ActorEnableRotation", {Value::ofInt(0)}, false, false, 5, kUnchanged, ""},
        {"interpolation outside", "ActorDisableInterpolation", {}, false, false, 5, kUnchanged, ""},
        {"waits outside", "ActorQueueWaitForInterpolation", {}, false, true, 5,
         "snap 0 wait 0 loop 0 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
        {"delay outside", "ActorDelay", {Value::ofInt(2)}, false, false, 5, kUnchanged, ""},
        // At a node.
        {"the int 1 after 0 snaps after playing", "ActorAnimation", {phrase("wave"), Value::ofInt(0), Value::ofInt(1)},
         true, false, 5,
         "snap 1 wait 1 loop 0 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0",
         "play walker wave once wait;"},
        {"the float 1.0 does not snap", "ActorAnimation", {phrase("wave"), Value::ofFloat(1.0f)}, true, false, 5,
         "snap 0 wait 1 loop 0 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0",
         "play walker wave once wait;"},
        {"async, snapped and looping", "ActorAsyncAnimation",
         {phrase("run"), Value::ofInt(1), Value::ofInt(0), Value::ofInt(1)}, true, false, 5,
         "snap 1 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0",
         "play walker run_slot loop free;"},
        {"a delay below 0 is 0", "ActorDelay", {Value::ofInt(-3)}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 0 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
        {"a text delay does nothing", "ActorDelay", {phrase("4")}, true, false, 5, kUnchanged, ""},
        {"the queue delay is the same native", "ActorQueueDelay", {Value::ofInt(12)}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 12 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
        {"the sixth point of four faces as the fourth", "ActorAdjustAngle", {}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0.4", ""},
        {"the second point", "ActorAdjustAngle", {}, true, false, 1,
         "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0.2", ""},
        {"a walk animation while one plays starts nothing", "ActorSetWalkAnimation", {phrase("run"), Value::ofInt(1)},
         true, true, 5,
         "snap 0 wait 0 loop 0 ticks 9 blendWait 0 noTurn 0 walk run/1 speed 1.5 pending bow/1/1 angle 0", ""},
        {"a walk animation starts at once otherwise", "ActorSetWalkAnimation", {phrase("run")}, true, false, 5,
         "snap 0 wait 0 loop 0 ticks 9 blendWait 0 noTurn 0 walk run/0 speed 1.5 pending bow/1/1 angle 0",
         "play walker run_slot loop free;"},
        {"an unknown walk animation takes code 0's speed", "ActorSetWalkAnimation", {phrase("limp"), phrase("2")}, true,
         false, 5, "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk limp/1 speed 0.5 pending bow/1/1 angle 0",
         "play walker limp loop free;"},
        {"the queued walk animation plays now", "ActorAsyncWalkAnimation", {}, true, false, 5,
         "snap 1 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending /1/1 angle 0",
         "play walker bow once free;"},
        {"a new queued walk animation", "ActorQueueWalkAnimation",
         {phrase("turn"), Value::ofInt(0), Value::ofInt(1), Value::ofInt(1)}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending turn/0/1 angle 0", ""},
        {"no arguments queue none", "ActorQueueWalkAnimation", {}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending /0/0 angle 0", ""},
        {"rotation off", "ActorEnableRotation", {Value::ofInt(0)}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 9 blendWait 0 noTurn 1 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
        {"rotation needs an int", "ActorEnableRotation", {phrase("0")}, true, false, 5, kUnchanged, ""},
        {"snap", "ActorDisableInterpolation", {}, true, false, 5,
         "snap 1 wait 0 loop 1 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
        {"wait for the animation that plays", "ActorQueueWaitForAnimation", {}, true, true, 5,
         "snap 0 wait 1 loop 0 ticks 9 blendWait 0 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
        {"a walk loop is nothing to wait for", "ActorQueueWaitForAnimation", {}, true, false, 5, kUnchanged, ""},
        {"wait for the cross-fade", "ActorQueueWaitForInterpolation", {}, true, false, 5,
         "snap 0 wait 0 loop 1 ticks 9 blendWait 1 noTurn 0 walk walk/0 speed 1 pending bow/1/1 angle 0", ""},
    };
    for (const Row& row : rows) {
        // A new World per row, so no flag or queued animation carries over and the rows may stand
        // in any order.
        WalkerWorld level(row.inNode, row.plays, row.trackPoint);
        level.call(row.native, row.args);
        EXPECT_EQ(level.describe(), row.state) << row.name;
        EXPECT_EQ(level.animation.calls, row.calls) << row.name;
    }
}

// With nothing queued, the native falls back to the current walk animation and plays it as a loop,
// through findAnim as usual.
TEST(PathWalkerNatives, AsyncWalkAnimationWithoutAQueuedOnePlaysTheWalk)
{
    WalkerWorld level(true, false, 0);
    ActorState& state = level.walker->host->actor;
    state.walk.pathAnimation = {};
    state.walk.animation = "run";
    state.walk.backwards = 1;
    // Cleared first, so that the 1 checked below must have been written by the native.
    state.animationLooping = 0;
    level.call("ActorAsyncWalkAnimation", {Value::ofInt(0), Value::ofInt(1)});
    EXPECT_EQ(level.animation.calls, "play walker run_slot loop free;");
    EXPECT_EQ(state.animationLooping, 1);
    EXPECT_EQ(state.noBlend, 1);
}

// Three ways to have no point to face, tried one after the other on the same walker: no active
// event, a path without points, and a link to a path that does not exist.
TEST(PathWalkerNatives, TheAngleNeedsAValidNodeAndAPathWithPoints)
{
    // Point 2 has the angle 0.3, which would show up in describe() if the first guard failed.
    WalkerWorld level(true, false, 2);
    level.world.walk.currentNodeEvent.active = 0;
    level.call("ActorAdjustAngle", {});
    // Switched on again, or the inactive event would stop the next two calls before they reach the
    // path.
    level.world.walk.currentNodeEvent.active = 1;
    level.world.geometry.paths[0].points.clear();
    level.call("ActorAdjustAngle", {});
    // There is one path, so 7 is out of range.
    level.world.walk.currentNodeEvent.link = 7;
    level.call("ActorAdjustAngle", {});
    // One comparison covers the three calls, since none of them may leave a trace.
    EXPECT_EQ(level.describe(), kUnchanged);
}

// Under project rules the speed comes from the actor's table of named speeds, matched without
// regard to case, and is then scaled by the level: 4.0 * 0.5 = 2.0.
TEST(PathWalkerNatives, WalkSpeedsByNameUnderTheEnginesRules)
{
    WalkerWorld level(true, true, 0);
    level.harness.rules.setProjectRules(true);
    ActorState& state = level.walker->host->actor;
    // Entry 1 and not 0, so that looking at the first entry alone would not find it.
    NamedWalkSpeed& sprint = state.walkSpeeds[1];
    sprint.speed = 4.0f;
    const std::string_view name = "Sprint";
    std::copy(name.begin(), name.end(), sprint.animation.begin());
    // The name is copied without a terminator, so the length has to be set along with it.
    sprint.animationLength = static_cast<uint8_t>(name.size());
    level.call("ActorSetWalkAnimation", {phrase("SPRINT")});
    EXPECT_EQ(state.walk.speed, 2.0f);
    // The extra digit shows that the whole name must match. The speed falls back to 0.5 and does
    // not stay at the 2.0 of the call before.
    level.call("ActorSetWalkAnimation", {phrase("sprint2")});
    EXPECT_EQ(state.walk.speed, 0.5f);
}

} // namespace
} // namespace qm
