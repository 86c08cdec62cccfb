// The scene and interface natives called as scripts call them: scriptlets
// started or queued (in the World at the end of the calling-world chain),
// dialogs, the fade held back for a level switch, cutscene videos and the
// names they refuse, the signature picture and the interface modes.
#include "core/natives/natives.h"

#include "core/world_harness.h"
#include "core/world/scene_services.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// The tests hand in literals, apart from one that passes a std::string and changes it after the
// call to see whether the native made a copy.
Value sceneText(std::string_view value) { return Value::ofString(value); }

// Records what the natives asked; answers the error it is given.
class SceneRecorder final : public ScriptletService, public DialogService {
public:
    std::string calls;
    Error answer = Error::None;

    // Logs the level name of the World it was handed, which is how a test sees where a scriptlet
    // was started.
    Status start(World& world, std::string_view name) override
    {
        calls += "scriptlet " + std::string(name) + " in " + std::string(world.levelName) + ";";
        // The call is logged before the error is returned, so a start that fails still appears in
        // calls.
        return answer == Error::None ? success() : Status(answer);
    }
    // The space before the id is written even when the id is empty, so a missing id reads "dialog
    // intro ;".
    Status start(World&, std::string_view name, std::string_view id) override
    {
        calls += "dialog " + std::string(name) + " " + std::string(id) + ";";
        return answer == Error::None ? success() : Status(answer);
    }
    Result<std::span<const DialogLine>> lines(World&, std::string_view) override { return Error::NotFound; }
    void layout(World&, DialogText&, std::string_view) override {}
    void timeLines(DialogText&, uint32_t, float) override {}
};

// Calls the natives against a World whose scriptlet and dialog services are the same recorder, so
// both kinds of request land in one string in the order they were made.
class SceneNatives : public ::testing::Test {
protected:
    SceneRecorder recorder;  // outlives the World that borrows it
    testing::WorldHarness harness;
    World& world = harness.world;

    void SetUp() override
    {
        world.levelName = "L01";
        world.sceneServices.scriptlets = &recorder;
        world.sceneServices.dialogs = &recorder;
    }

    // Finds the native by its classic name in the registration list and calls it directly with the
    // World as context. Nothing needs to be registered in the runtime first, and any World can be
    // the target.
    static NativeResult call(World& in, std::string_view native, Object* caller, std::vector<Value> args)
    {
        NativeResult result;
        // A name that matches nothing leaves this error standing, so a misspelt name fails the
        // test; a native that succeeds has to set None itself.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &in, in.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        return result;
    }

    // The call's error; its value must be int 0.
    Error run(std::string_view native, std::vector<Value> args, Object* caller = nullptr)
    {
        // The target is the fixture's own World. A test that involves a second World reaches it
        // through callingWorld.
        const NativeResult result = call(world, native, caller, std::move(args));
        EXPECT_TRUE(result.value.isInt() && result.value.asInt() == 0) << native;
        return result.error;
    }
};

// A scriptlet that cannot start must not stop the script that asked for it: the call succeeds and
// the log gets a warning. Running out of memory is the exception, where the error is passed on and
// no warning is written.
TEST_F(SceneNatives, AScriptletThatDoesNotStartIsAWarningOnly)
{
    struct Row {
        std::string_view what;
        std::vector<Value> args;
        Error fails;
        Error error;  // of the call
        std::string_view warning;
    };
    // An argument that is not text counts as the empty name, and the service is still asked; its
    // answer then appears as "scriptlet : BadSyntax", with nothing before the colon.
    const Row rows[] = {
        {"started", {sceneText("intro")}, Error::None, Error::None, ""},
        {"no reader", {sceneText("intro")}, Error::NotFound, Error::None, "warning: scriptlet intro: NotFound\n"},
        {"a number is the empty name", {Value::ofInt(4)}, Error::BadSyntax, Error::None,
         "warning: scriptlet : BadSyntax\n"},
        {"out of memory ends the call", {sceneText("intro")}, Error::OutOfMemory, Error::OutOfMemory, ""},
    };
    for (const Row& row : rows) {
        recorder.answer = row.fails;
        // One capture per row, so the text holds that row's warning and none from the rows before.
        log::Capture capture;
        EXPECT_EQ(run("StartScriptlet", row.args), row.error) << row.what;
        EXPECT_EQ(capture.text(), row.warning) << row.what;
    }
    // Four starts for four rows, failed ones included. The third has two spaces because its name
    // is empty.
    EXPECT_EQ(recorder.calls, "scriptlet intro in L01;scriptlet intro in L01;scriptlet  in L01;scriptlet intro in L01;");
}

// Follows the callingWorld links to their end, then either starts the scriptlet there or, if one
// is running there, stores the name as the next one.
TEST_F(SceneNatives, TheNextScriptletIsSetInTheWorldAtTheEndOfTheCallingChain)
{
    testing::WorldHarness caller;
    World& calling = caller.world;
    calling.levelName = "L02";
    calling.sceneServices.scriptlets = &recorder;
    // From L01 the chain goes to L02 and back to L01, which was already seen, so L02 is the end.
    world.callingWorld = &calling;
    calling.callingWorld = &world;  // a loop ends at the first World seen twice

    // No scriptlet runs there: it starts at once, there.
    EXPECT_EQ(run("SetAddonScriptlet", {sceneText("outro")}), Error::None);
    EXPECT_EQ(recorder.calls, "scriptlet outro in L02;");

    // With a scriptlet active in L02 the same call stores the name in pendingName and starts
    // nothing.
    calling.play.scriptlet.active = 1;
    std::string name = "outro";
    EXPECT_EQ(run("SetAddonScriptlet", {sceneText(name)}), Error::None);
    name = "xxxxx";  // the next name is a copy
    EXPECT_EQ(calling.play.pendingName, "outro");
    EXPECT_EQ(world.play.pendingName, "");
    // An empty name takes back the one that was waiting.
    EXPECT_EQ(run("SetAddonScriptlet", {sceneText("")}), Error::None);
    EXPECT_EQ(calling.play.pendingName, "");
    // Unchanged since the first call: neither the queued name nor the empty one led to a start.
    EXPECT_EQ(recorder.calls, "scriptlet outro in L02;");

    // A start that fails is a warning.
    calling.play.scriptlet.active = 0;
    // Without a calling World the chain ends where it begins, so this start is logged in L01. It
    // also drops the pointer to the local World before that one is destroyed.
    world.callingWorld = nullptr;
    recorder.answer = Error::NotFound;
    log::Capture capture;
    EXPECT_EQ(run("SetAddonScriptlet", {sceneText("outro")}), Error::None);
    EXPECT_EQ(capture.text(), "warning: scriptlet outro: NotFound\n");
    EXPECT_EQ(recorder.calls, "scriptlet outro in L02;scriptlet outro in L01;");
}

// Dialog uses its single name as the id as well, while DialogInit takes the id separately. Missing
// arguments arrive as empty texts and the service is asked all the same.
TEST_F(SceneNatives, DialogsPassTheirNamesAndErrorsOn)
{
    EXPECT_EQ(run("Dialog", {sceneText("intro")}), Error::None);
    EXPECT_EQ(run("DialogInit", {sceneText("intro"), sceneText("gate")}), Error::None);
    EXPECT_EQ(run("DialogInit", {sceneText("intro")}), Error::None);
    EXPECT_EQ(run("Dialog", {}), Error::None);
    // The service's error becomes the call's error, with the request still logged as the last
    // entry.
    recorder.answer = Error::OutOfMemory;
    EXPECT_EQ(run("Dialog", {sceneText("intro")}), Error::OutOfMemory);
    EXPECT_EQ(recorder.calls, "dialog intro intro;dialog intro gate;dialog intro ;dialog  ;dialog intro intro;");
}

// Fading in means starting fully covered, at level 1, and moving towards 0. Once a run has asked
// for a level switch, its fade belongs to the new level and is stored as a deferred call.
TEST_F(SceneNatives, FadeInActsNowOrIsHeldForTheNewLevel)
{
    EXPECT_EQ(run("FadeIn", {}), Error::None);
    EXPECT_EQ(world.play.screen.fadeLevel, 1.0f);
    EXPECT_EQ(world.play.screen.fadeTarget, 0.0f);

    // Back to clear, so that a fade acting on the old level would be seen as a 1.
    world.play.screen.fadeLevel = 0.0f;
    Runtime& runtime = world.runtime;
    {
        // The run that asked for the switch: held back, the old level stays clear.
        const Runtime::OuterCall outer(runtime);
        // No script really runs here, so the counters are moved by hand to look like a native
        // called from inside an outer run.
        ++runtime.outerCalls;
        ++runtime.depth;
        world.switchTarget = "L02";
        // Equal serials mark this run as the one that asked for the switch, which is what makes
        // FadeIn wait.
        world.deferredCalls.switchSerial = runtime.outerCalls;
        EXPECT_EQ(run("FadeIn", {}), Error::None);
        // Taken back before outer goes out of scope, so the depth is again what it was when outer
        // was made.
        --runtime.depth;
    }
    EXPECT_EQ(world.play.screen.fadeLevel, 0.0f);
    // ASSERT and not EXPECT, because the next line reads the first entry.
    ASSERT_EQ(world.deferredCalls.calls.size(), 1u);
    EXPECT_EQ(world.deferredCalls.calls[0].kind, natives::DeferredKind::FadeIn);
}

// A refused name is reported as a NotFound warning and nothing is queued, while the call itself
// still succeeds.
TEST_F(SceneNatives, VideosAreQueuedOnlyUnderSafeNames)
{
    struct Row {
        std::string_view what;
        std::vector<Value> args;
        std::string_view queued;  // name x y flag, or empty
        std::string_view warning;
    };
    // Numbers are converted and truncated: 7.9 becomes 7 and the text "8" becomes 8. The last
    // argument ends up as 0 or 1, so 2 gives 1 and 0.2 gives 0. Missing arguments count as 0.
    const Row rows[] = {
        {"all arguments", {sceneText("video/intro.avi"), Value::ofInt(3), Value::ofInt(4), Value::ofInt(2)},
         "video/intro.avi 3 4 1", ""},
        {"numbers converted", {sceneText("end.avi"), Value::ofFloat(7.9f), sceneText("8"), Value::ofFloat(0.2f)},
         "end.avi 7 8 0", ""},
        {"only the name", {sceneText("end.avi")}, "end.avi 0 0 0", ""},
        {"a name that climbs out", {sceneText("../../secret.avi"), Value::ofInt(1)}, "",
         "warning: video ../../secret.avi: NotFound\n"},
        {"an absolute name", {sceneText("/tmp/x.avi")}, "", "warning: video /tmp/x.avi: NotFound\n"},
        {"a drive", {sceneText("C:x.avi")}, "", "warning: video C:x.avi: NotFound\n"},
        {"no name", {Value::ofInt(1)}, "", "warning: video : NotFound\n"},
    };
    for (const Row& row : rows) {
        // The queue would otherwise still hold the video of the row before.
        world.sound.videos.clear();
        log::Capture capture;
        EXPECT_EQ(run("AVI_Play", row.args), Error::None) << row.what;
        EXPECT_EQ(capture.text(), row.warning) << row.what;
        std::string queued;
        // All queued videos go into one text, so a second entry or one already marked as shown
        // would break the comparison.
        for (const VideoRequest& video : world.sound.videos)
            queued += std::string(video.name) + " " + std::to_string(video.x) + " " + std::to_string(video.y) + " " +
                      std::to_string(video.doubleHeight) + (video.shown ? " shown" : "");
        EXPECT_EQ(queued, row.queued) << row.what;
    }
}

TEST_F(SceneNatives, SignatureShowsThePictureFromNowOrSwitchesItOff)
{
    // Not 0, so a start tick taken from the counter differs from one that was reset.
    world.tickCounter = 40;
    struct Row {
        std::string_view what;
        std::vector<Value> args;
        uint8_t on;
        uint32_t picture;
        uint64_t tick;
    };
    // The rows share one World and their order matters: -1 comes after picture 7, so it has to
    // clear the number and the tick as well as the switch. The last row converts to 0, which is a
    // valid picture, so the signature is shown.
    const Row rows[] = {
        {"a float is truncated", {Value::ofFloat(2.9f)}, 1, 2, 40},
        {"a text", {sceneText(" 7 ")}, 1, 7, 40},
        {"-1 switches it off", {Value::ofInt(-1)}, 0, 0, 0},
        {"picture 0", {Value::ofInt(0)}, 1, 0, 40},
        {"none switches it off", {}, 0, 0, 0},
        {"a float from 2^63 is 0", {Value::ofFloat(1e19f)}, 1, 0, 40},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run("Signature", row.args), Error::None) << row.what;
        const ScreenState& screen = world.play.screen;
        EXPECT_EQ(screen.signature, row.on) << row.what;
        EXPECT_EQ(screen.signatureId, row.picture) << row.what;
        EXPECT_EQ(screen.signatureStartTick, row.tick) << row.what;
    }
}

// The rows build on one another, and each expected text gives the whole state after that call, so
// an effect on a neighbouring mode shows too.
TEST_F(SceneNatives, InterfaceModes)
{
    ScreenState& screen = world.play.screen;
    // The caller in the rows below. Selecting the safe box makes the calling object the open safe.
    Object* chest = harness.make("chest", HostKind::Anim);
    struct Row {
        std::string_view what;
        std::string_view native;
        std::vector<Value> args;
        std::string_view after;  // panorama cutscene centre safe staging
    };
    // GUI_Disable goes by the tag of its argument and ignores the float 2.0, whereas GUI_Panorama
    // accepts the text "1". Mode names ignore case but have to match in full, so "gui_safebox2"
    // selects nothing.
    const Row rows[] = {
        {"panorama on", "GUI_Panorama", {sceneText("1")}, "1 0 0 - 00"},
        {"mode 2.0 is no int", "GUI_Disable", {Value::ofFloat(2.0f)}, "1 0 0 - 00"},
        {"mode 2: interface off", "GUI_Disable", {Value::ofInt(2)}, "1 1 0 - 00"},
        {"mode 1: panorama off", "GUI_Disable", {Value::ofInt(1)}, "0 1 0 - 00"},
        {"mode 3 does nothing", "GUI_Disable", {Value::ofInt(3)}, "0 1 0 - 00"},
        {"mode 0: interface back, camera on the hero", "GUI_Disable", {Value::ofInt(0)}, "0 0 1 - 00"},
        {"panorama without an argument", "GUI_Panorama", {}, "0 0 1 - 00"},
        {"the safe box, any case", "GUI_SelectMode", {sceneText("GUI_SAFEBOX")}, "0 0 1 chest 00"},
        {"staging outside a battle", "GUI_SelectMode", {sceneText("gui_staging")}, "0 0 1 chest 00"},
        {"a longer name", "GUI_SelectMode", {sceneText("gui_safebox2")}, "0 0 1 chest 00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run(row.native, row.args, chest), Error::None) << row.what;
        const std::string after = std::to_string(screen.panorama) + " " + std::to_string(screen.cutscene) + " " +
                                  std::to_string(world.play.camera.centreOnHero) + " " +
                                  std::string(world.openSafe ? world.openSafe->name : "-") + " " +
                                  std::to_string(world.battle.staging[0]) + std::to_string(world.battle.staging[1]);
        EXPECT_EQ(after, row.after) << row.what;
    }
    EXPECT_GT(world.play.screen.panoramaOffset, 0.0f);  // the bars came in at full height
    // The same mode that did nothing in the rows now sets both staging flags, because a battle is
    // active.
    world.battle.active = 1;
    EXPECT_EQ(run("GUI_SelectMode", {sceneText("Gui_Staging")}), Error::None);
    EXPECT_EQ(world.battle.staging, (std::array<uint8_t, 2>{1, 1}));
}

} // namespace
} // namespace qm
