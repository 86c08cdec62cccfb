// The scene command executor: how command names are recognised, how
// arguments are read, and what each scene-level command leaves in the World.
#include "classic/scenes/scene_executor.h"

#include "classic/scenes/scene_commands.h"
#include "fixtures/level_writer.h"
#include "scene_harness.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::classic {
namespace {

using testing::SceneHarness;

// Runs scene commands one at a time through a SceneHarness and checks what each leaves behind. A
// name is first recognised against the command table; commands on actors then go to the actor
// service, which the harness records, while scene-level ones write to the World or set a wait on
// the running scriptlet. Bad arguments and unknown names do not make a run fail: they show as a
// default, a counted problem, a logged warning or no change. State stays in a harness between
// runs, so tests that need a clean start make a new one or clear the wait first.
ScriptletArg number(float value) { return SceneHarness::number(value); }
ScriptletArg word(std::string text) { return SceneHarness::word(std::move(text)); }

TEST(SceneExecutor, NamesAreRecognisedByTheFirstNameTheyBeginWith)
{
    struct Row {
        std::string_view name;
        // The table name the input should lead to, or nothing if it should not be recognised.
        std::optional<std::string_view> command;
    };
    // Case is ignored and letters after a full name do no harm, so WALKTOX is WALKTO. PLACEHEROES
    // must not be taken for PLACE, which it also begins with. A name cut short, such as DELA,
    // matches nothing.
    const Row rows[] = {
        {"walkto", "WALKTO"},   {"WALKTOX", "WALKTO"},       {"PLACEHEROES", "PLACEHEROES"}, {"PLACE", "PLACE"},
        {"Delay", "DELAY"},     {"FADE_OUTSIDE", "FADE_OUT"}, {"FOO", std::nullopt},          {"", std::nullopt},
        {"DELA", std::nullopt}, {"gui_normal", "GUI_NORMAL"},
    };
    for (const Row& row : rows) {
        const std::optional<size_t> found = recogniseCommand(row.name);
        ASSERT_EQ(found.has_value(), row.command.has_value()) << row.name;
        if (found) {
            EXPECT_EQ(kCommandNames[*found], *row.command) << row.name;
        }
    }
    // Every name is reached by itself: none is shadowed by an earlier one.
    for (size_t i = 0; i < kCommandNames.size(); ++i) EXPECT_EQ(recogniseCommand(kCommandNames[i]), i);
}

TEST(SceneExecutor, TheFixtureScenesCommandsAreAllSceneLevelAndAllRun)
{
    const std::vector<fixtures::CommandRows> rows = fixtures::sceneLevelCommands();
    const Result<std::vector<ScriptletCommand>> commands = scriptlets::parseCommands(fixtures::scriptletText(rows));
    ASSERT_TRUE(commands.ok());
    SceneHarness h;
    h.make("hero", HostKind::Actor);
    // Gives the fixture's dialog commands a dialog to load and a line to show.
    h.dialogs.dialogs["intro"] = {{"Ann", "Hello.", "intro_0_01.wav", 0, 0, false}};
    std::set<size_t> used;
    for (const ScriptletCommand& command : *commands) {
        // Reading the result without a check relies on every fixture name being in the table. The
        // set holds table indexes, so a command used twice counts once.
        used.insert(*recogniseCommand(command.name));
        // Each command starts without the wait an earlier one may have set.
        h.scriptlet().clearWait();
        ASSERT_TRUE(runCommand(h.world, h.scriptlet(), command).ok()) << command.name;
    }
    EXPECT_EQ(used.size(), kSceneCommandCount - 30);  // every command but the 30 that act on one actor
    // No command went to the actor service and none was counted as a problem, so all were handled
    // at scene level.
    EXPECT_TRUE(h.actors.commands.empty());
    EXPECT_TRUE(h.world.loadProblems.empty());
}

TEST(SceneExecutor, ActorCommandsGoToTheActorServiceUnderTheirOwnName)
{
    SceneHarness h;
    for (const char* name : {"walkto", "PLACEHEROES", "PLACE", "ANIMATION", "STOP_HEROES"}) ASSERT_TRUE(h.run(name).ok());
    // The service receives the table's spelling: the lower-case "walkto" arrives as WALKTO.
    EXPECT_EQ(h.actors.commands, (std::vector<std::string>{"WALKTO", "PLACEHEROES", "PLACE", "ANIMATION", "STOP_HEROES"}));
    EXPECT_TRUE(h.world.loadProblems.empty());
}

TEST(SceneExecutor, UnknownCommandsAreCountedAndChangeNothingElse)
{
    SceneHarness h;
    ASSERT_TRUE(h.run("FOO", {number(1)}).ok());
    ASSERT_TRUE(h.run("FOO").ok());
    ASSERT_TRUE(h.run(std::string(300, 'Z')).ok());  // a key past 256 bytes is not kept
    // The size is checked before the lookup by key below, since operator[] on a map would itself
    // add a missing key.
    EXPECT_EQ(h.world.loadProblems.size(), 1u);
    EXPECT_EQ(h.world.loadProblems["scr:FOO"], 2u);
    EXPECT_TRUE(h.actors.commands.empty());
    EXPECT_EQ(h.scriptlet().waitKind, 0);
}

TEST(SceneExecutor, HeroPlaceholdersAreFilledOnlyUpToEightArguments)
{
    SceneHarness h;
    h.world.selectedHero = "ann";
    h.world.scene.lastActingHero = "bo";
    // Placeholders are matched in any case: the lower-case one is filled too.
    ASSERT_TRUE(h.run("WALKTO", {word("#hero_selected"), word("#LAST_ACTION_HERO"), number(2)}).ok());
    // One argument past the limit of eight, so the placeholder in front must be passed on as it
    // stands.
    std::vector<ScriptletArg> nine(9, number(0));
    nine[0] = word("#HERO_SELECTED");
    ASSERT_TRUE(h.run("WALKTO", nine).ok());
    ASSERT_EQ(h.actors.commands.size(), 2u);
    EXPECT_EQ(h.actors.commands[0], "WALKTO ann bo 2.000000");
    // 21 characters are the name, a space and the 14 of the unfilled placeholder, which leaves the
    // eight zeros after it out of the comparison.
    EXPECT_EQ(h.actors.commands[1].substr(0, 21), "WALKTO #HERO_SELECTED");
}

TEST(SceneExecutor, DelayReadsItsTicksFromNumbersAndTexts)
{
    struct Row {
        std::vector<ScriptletArg> args;
        uint32_t ticks;
    };
    // Negative, missing and far too large values all give 0, and fractions are cut, so 12.9 gives
    // 12. A text is read from its first digit past the spaces up to the first character that does
    // not fit: "  7x" gives 7.
    const Row rows[] = {
        {{word("30")}, 30}, {{word("-5")}, 0}, {{}, 0}, {{number(12.9f)}, 12}, {{word("  7x")}, 7}, {{number(3e19f)}, 0},
    };
    for (const Row& row : rows) {
        SceneHarness h;
        ASSERT_TRUE(h.run("DELAY", row.args).ok());
        // The wait is set even when it is for 0 ticks.
        EXPECT_EQ(h.scriptlet().waitKind, static_cast<uint8_t>(SceneWait::Ticks));
        EXPECT_EQ(h.scriptlet().waitTicks, row.ticks);
    }
}

TEST(SceneExecutor, ZoomTakesOnlyNumbers)
{
    struct Row {
        std::vector<ScriptletArg> args;
        uint8_t pending;
        float zoom, duration;
        // 1 only when a duration was given as a number.
        uint8_t timed;
    };
    // The zoom comes in percent and is held between 1 and 2: 150 gives 1.5, 50 gives 1 and 300
    // gives 2. A text as zoom makes no request at all, while a text as duration only leaves the
    // zoom untimed. The value 1e30 ends at the lower bound, not the upper, because a number that
    // large is not converted as such.
    const Row rows[] = {
        {{word("150")}, 0, 0.0f, 0.0f, 0},
        {{number(150)}, 1, 1.5f, 0.0f, 0},
        {{number(50)}, 1, 1.0f, 0.0f, 0},
        {{number(300)}, 1, 2.0f, 0.0f, 0},
        {{number(150), word("20")}, 1, 1.5f, 0.0f, 0},
        {{number(150), number(20.7f)}, 1, 1.5f, 20.0f, 1},
        {{number(1e30f)}, 1, 1.0f, 0.0f, 0},
    };
    for (const Row& row : rows) {
        // A new harness for each row, so that a request left by one row cannot pass for the next
        // one's.
        SceneHarness h;
        ASSERT_TRUE(h.run("ZOOM", row.args).ok());
        const CameraRequests::Zoom& zoom = h.world.play.camera.zoom;
        EXPECT_EQ(zoom.pending, row.pending);
        EXPECT_FLOAT_EQ(zoom.zoom, row.zoom);
        EXPECT_FLOAT_EQ(zoom.duration, row.duration);
        EXPECT_EQ(zoom.timed, row.timed);
    }
}

TEST(SceneExecutor, DollyMovesToANamedPointOfTheScene)
{
    SceneHarness h;
    const ScriptletPoint points[] = {{"gate", 1, 2, 0}, {"P", 120, 80, 0}, {"", 5, 6, 0}};
    h.world.play.scriptlet = {};
    h.world.play.scriptlet.active = 1;
    h.world.play.scriptlet.points = points;
    // A point the scene does not have leaves no camera request.
    ASSERT_TRUE(h.run("DOLLY", {word("nowhere"), number(1)}).ok());
    EXPECT_EQ(h.world.play.camera.move.pending, 0);
    // Point names match in any case, and the zoom of 250 percent is held to 2.
    ASSERT_TRUE(h.run("DOLLY", {word("p"), number(45), number(250)}).ok());
    // A reference, so the checks after the later runs read the request as those runs leave it.
    const CameraRequests::Move& move = h.world.play.camera.move;
    EXPECT_EQ(move.pending, 1);
    EXPECT_EQ(move.x, 120.0f);
    EXPECT_EQ(move.y, 80.0f);
    EXPECT_EQ(move.duration, 45.0f);
    EXPECT_EQ(move.withZoom, 1);
    EXPECT_FLOAT_EQ(move.zoom, 2.0f);
    // An empty name finds the point without a name. Unlike ZOOM, DOLLY reads a duration from a
    // text, and it keeps fractions: 2.5 stays 2.5 and 125.5 percent becomes 1.255.
    ASSERT_TRUE(h.run("DOLLY", {word(""), word("2.5"), number(125.5f)}).ok());
    EXPECT_EQ(move.x, 5.0f);
    EXPECT_EQ(move.duration, 2.5f);
    EXPECT_FLOAT_EQ(move.zoom, 1.255f);
    // A move without a zoom clears the one left by the run before.
    ASSERT_TRUE(h.run("DOLLY", {word("GATE")}).ok());
    EXPECT_EQ(move.x, 1.0f);
    EXPECT_EQ(move.withZoom, 0);
    EXPECT_EQ(move.zoom, 0.0f);
}

TEST(SceneExecutor, ScreenCommands)
{
    SceneHarness h;
    const ScreenState& screen = h.world.play.screen;
    ASSERT_TRUE(h.run("PANORAMA_OFF").ok());  // bars not shown: no wait
    EXPECT_EQ(h.scriptlet().waitKind, 0);
    ASSERT_TRUE(h.run("PANORAMA_ON").ok());
    EXPECT_EQ(screen.panorama, 1);
    EXPECT_EQ(screen.panoramaOffset, 42.0f);
    // With the bars showing, the command only starts a wait; the bars still count as on while it
    // lasts.
    ASSERT_TRUE(h.run("PANORAMA_OFF").ok());
    EXPECT_EQ(h.scriptlet().waitKind, static_cast<uint8_t>(SceneWait::Panorama));
    EXPECT_EQ(screen.panorama, 1);
    // The wait is cleared by hand so that the check after the next run sees only what that run
    // sets.
    h.scriptlet().clearWait();
    // In a scene being skipped the bars go at once, with no wait.
    h.scriptlet().skipRequested = 1;
    ASSERT_TRUE(h.run("PANORAMA_OFF").ok());
    EXPECT_EQ(screen.panorama, 0);
    EXPECT_EQ(h.scriptlet().waitKind, 0);

    // A fade sets the target and a wait of ten ticks.
    ASSERT_TRUE(h.run("FADE_OUT").ok());
    EXPECT_EQ(screen.fadeTarget, 1.0f);
    EXPECT_EQ(h.scriptlet().waitTicks, 10u);
    ASSERT_TRUE(h.run("FADE_IN").ok());
    EXPECT_EQ(screen.fadeTarget, 0.0f);
    // Black sets the level along with the target, so there is nothing left to fade.
    ASSERT_TRUE(h.run("FADE_BLACK").ok());
    EXPECT_EQ(screen.fadeLevel, 1.0f);
    EXPECT_EQ(screen.fadeTarget, 1.0f);

    // A tick that stands out, to show that the signature's start is taken from the counter.
    h.world.tickCounter = 77;
    // A negative id becomes 0.
    ASSERT_TRUE(h.run("SIGNATURE_ON", {number(-4)}).ok());
    EXPECT_EQ(screen.signature, 1);
    EXPECT_EQ(screen.signatureId, 0u);
    EXPECT_EQ(screen.signatureStartTick, 77u);
    ASSERT_TRUE(h.run("SIGNATURE_OFF").ok());
    EXPECT_EQ(screen.signatureStartTick, 0u);

    ASSERT_TRUE(h.run("GUI_GAMEOVER").ok());
    // A count already under way: the second GUI_GAMEOVER must not start it again.
    h.world.play.screen.gameOverTicks = 5;
    ASSERT_TRUE(h.run("GUI_GAMEOVER").ok());
    EXPECT_EQ(screen.gameOverTicks, 5u);

    ASSERT_TRUE(h.run("GUI_CUTSCENE").ok());
    EXPECT_EQ(screen.cutscene, 1);
    EXPECT_EQ(h.world.play.camera.follow, 1);
    // Follow is on after GUI_CUTSCENE, so this shows that the command turns it off.
    ASSERT_TRUE(h.run("AUTOCAMERA_OFF").ok());
    EXPECT_EQ(h.world.play.camera.follow, 0);
    ASSERT_TRUE(h.run("GUI_NORMAL").ok());
    EXPECT_EQ(screen.cutscene, 0);
    EXPECT_EQ(h.world.play.camera.centreOnHero, 1);
    // The tick count may come as a text, as it does for DELAY.
    ASSERT_TRUE(h.run("EARTHQUAKE", {word("15")}).ok());
    EXPECT_EQ(h.world.play.camera.shakeTicks, 15u);
    ASSERT_TRUE(h.run("GUI_CREDITS").ok());
    EXPECT_EQ(screen.endOfGame, 1);
}

TEST(SceneExecutor, NamesThatBecomeFileNamesAreCheckedBeforeTheyAreQueued)
{
    struct Row {
        std::string command;
        std::vector<ScriptletArg> args;
        size_t sounds, music, videos;
        // The level the world is to switch to; empty when no switch was asked for.
        std::string switchTarget;
        uint8_t waitKind;
        std::string warning;
    };
    // A name that climbs with "..", in either slash style, or starts at the root is refused. A
    // folder inside the path is fine for music, but a level name may not have one. A refused name
    // is not queued and sets no wait. It logs one warning that names the scriptlet, the command
    // and the name, and the run still succeeds.
    const Row rows[] = {
        {"SOUND", {word("gate.wav")}, 1, 0, 0, "", 0, ""},
        {"SOUND", {word("../gate.wav")}, 0, 0, 0, "", 0, "warning: scriptlet test: SOUND ../gate.wav: NotFound\n"},
        {"MP3_PLAY", {word("music/theme.mp3")}, 0, 1, 0, "", 0, ""},
        {"MP3_PLAY", {word("/etc/passwd")}, 0, 0, 0, "", 0, "warning: scriptlet test: MP3_PLAY /etc/passwd: NotFound\n"},
        {"PLAYAVI", {word("intro.avi"), number(-1000), word("40"), number(1)}, 0, 0, 1, "", 0, ""},
        {"PLAYAVI", {word("..\\x.avi")}, 0, 0, 0, "", 0, "warning: scriptlet test: PLAYAVI ..\\x.avi: NotFound\n"},
        {"LOADLEVEL", {word("L02")}, 0, 0, 0, "L02", 5, ""},
        {"LOADLEVEL", {word("a/b")}, 0, 0, 0, "", 0, "warning: scriptlet test: LOADLEVEL a/b: NotFound\n"},
    };
    for (const Row& row : rows) {
        SceneHarness h;
        // Captures the log for this row alone, so the whole text can be compared, including that
        // nothing was logged.
        log::Capture capture;
        ASSERT_TRUE(h.run(row.command, row.args).ok());
        EXPECT_EQ(h.world.sound.sounds.size(), row.sounds) << row.command;
        EXPECT_EQ(h.world.sound.music.size(), row.music) << row.command;
        EXPECT_EQ(h.world.sound.videos.size(), row.videos) << row.command;
        EXPECT_EQ(std::string_view(h.world.switchTarget), row.switchTarget) << row.command;
        EXPECT_EQ(h.scriptlet().waitKind, row.waitKind) << row.command;
        EXPECT_EQ(capture.text(), row.warning) << row.command;
    }
    SceneHarness h;
    // Run again to look at the request itself: the negative x is kept, the text "40" is read as a
    // number, and the fourth argument sets the double height.
    ASSERT_TRUE(h.run("PLAYAVI", {word("intro.avi"), number(-1000), word("40"), number(1)}).ok());
    const VideoRequest& video = h.world.sound.videos.at(0);
    EXPECT_EQ(video.name, "intro.avi");
    EXPECT_EQ(video.x, -1000);
    EXPECT_EQ(video.y, 40);
    EXPECT_EQ(video.doubleHeight, 1);
}

TEST(SceneExecutor, MusicAndLevelCommandsMarkTheSceneMusic)
{
    SceneHarness h;
    ASSERT_TRUE(h.run("MP3_PLAY", {word("theme")}).ok());
    // Starting music marks it as the scene's own; PREVLEVEL below takes the mark away again.
    EXPECT_EQ(h.world.play.sceneMusic, 1);
    ASSERT_TRUE(h.run("MP3_FADE").ok());
    EXPECT_EQ(h.world.play.musicFade, 1);
    // The placeholder is filled when the command runs, so changing the hero afterwards must not
    // change the queued name.
    h.world.selectedHero = "ann";
    ASSERT_TRUE(h.run("SOUND", {word("#HERO_SELECTED")}).ok());
    h.world.selectedHero = "someone else";
    EXPECT_EQ(h.world.sound.sounds.at(0).name, "ann");  // the queue keeps its own copy
    ASSERT_TRUE(h.run("PREVLEVEL").ok());
    EXPECT_EQ(h.world.play.sceneMusic, 0);
    EXPECT_EQ(h.world.play.screen.returnRequest, 1);
    EXPECT_EQ(h.scriptlet().waitKind, static_cast<uint8_t>(SceneWait::Hold));
}

TEST(SceneExecutor, AddOnScriptletTakesOnlyATextName)
{
    SceneHarness h;
    // Neither a number nor a missing argument names a scriptlet, so nothing becomes pending.
    ASSERT_TRUE(h.run("ADDONSCRIPTLET", {number(12)}).ok());
    ASSERT_TRUE(h.run("ADDONSCRIPTLET").ok());
    EXPECT_TRUE(h.world.play.pendingName.empty());
    ASSERT_TRUE(h.run("ADDONSCRIPTLET", {word("next")}).ok());
    EXPECT_EQ(h.world.play.pendingName, "next");
    ASSERT_TRUE(h.run("NO_SKIP").ok());
    EXPECT_EQ(h.scriptlet().noSkip, 1);
}

TEST(SceneExecutor, WalkAreaCommandsPassTheirAreaGridAndPermission)
{
    SceneHarness h;
    ASSERT_TRUE(h.run("WALKAREA", {word("bridge"), number(1), number(1)}).ok());
    // WALKAREA takes its permission from the third argument, and a missing one forbids. The other
    // two commands carry the permission in their name, and a missing grid counts as 0.
    ASSERT_TRUE(h.run("WALKAREA", {word("bridge"), word("2")}).ok());
    ASSERT_TRUE(h.run("ALLOW_WALK_IN_AREA", {word("gate"), number(1)}).ok());
    ASSERT_TRUE(h.run("FORBID_WALK_IN_AREA", {word("gate")}).ok());
    EXPECT_EQ(h.walkAreas.calls,
              (std::vector<std::string>{"bridge allow 1", "bridge forbid 2", "gate allow 1", "gate forbid 0"}));
}

TEST(SceneExecutor, WaitsOnObjectsNeedTheObject)
{
    SceneHarness h;
    Object* door = h.make("door", HostKind::Anim);
    // An object that is not there sets no wait, as nothing could ever end it.
    ASSERT_TRUE(h.run("WAITFORACTOR", {word("nobody")}).ok());
    EXPECT_EQ(h.scriptlet().waitKind, 0);
    // The object is found in any case, and the wait keeps a pointer to it.
    ASSERT_TRUE(h.run("WAITFORANIMATION", {word("DOOR")}).ok());
    EXPECT_EQ(h.scriptlet().waitKind, static_cast<uint8_t>(SceneWait::Animation));
    EXPECT_EQ(h.scriptlet().waitObject, door);
}

// Starts each test with the dialog "talk" already loaded. Its three lines differ in what matters
// here: one has only dots and spaces, one is 45 characters long with a voice and a camera
// position, and one is short and has no voice.
class DialogCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.dialogs.dialogs["talk"] = {
            {"Ann", "  ...  ", "", 0, 0, false},
            {"Ann", std::string(45, 'a'), "talk_0_01.wav", 10, 20, true},
            {"Bo", std::string(10, 'b'), "", 0, 0, false},
        };
        // The dialog's name is the second argument; the first has no effect.
        ASSERT_TRUE(h.run("DIALOG_INIT", {word("ignored"), word("talk")}).ok());
    }

    SceneHarness h;
};

TEST_F(DialogCommands, LinesAreShownTimedAndVoiced)
{
    ASSERT_EQ(h.scriptlet().dialogLoaded, 1);
    // Past the last line, which is 2: nothing is shown and the scene does not wait.
    ASSERT_TRUE(h.run("DIALOG_DISPLAY", {number(5)}).ok());
    EXPECT_EQ(h.scriptlet().waitKind, 0);
    EXPECT_EQ(h.world.play.dialog.line.showing, 0);

    struct Row {
        int line;
        // The durations the dialog service is asked for while the line is shown, in order.
        std::vector<float> timings;
        size_t voices;
        std::string warning;
    };
    const Row rows[] = {
        {0, {2.0f, 2.0f}, 0, ""},
        {1, {3.0f}, 1, ""},
        {2, {2.0f}, 0, "warning: dialog talk: line 2 has no voice\n"},
    };
    for (const Row& row : rows) {
        // The timings and voices pile up over runs in one harness, so both are emptied to let the
        // counts belong to this row.
        h.dialogs.timings.clear();
        h.world.play.voices.clear();
        h.scriptlet().clearWait();
        log::Capture capture;
        ASSERT_TRUE(h.run("DIALOG_DISPLAY", {number(static_cast<float>(row.line))}).ok());
        EXPECT_EQ(h.dialogs.timings, row.timings) << row.line;
        EXPECT_EQ(h.world.play.voices.size(), row.voices) << row.line;
        EXPECT_EQ(capture.text(), row.warning) << row.line;
        EXPECT_EQ(h.scriptlet().waitKind, static_cast<uint8_t>(SceneWait::DialogLine));
        EXPECT_EQ(h.world.play.dialog.lineShowing, 1);
        EXPECT_EQ(h.world.play.dialog.line.speaker, h.dialogs.dialogs["talk"][row.line].label);
        EXPECT_EQ(h.world.play.dialog.camera.present, 0u);  // only the "dialog" scene moves the camera
    }
}

TEST_F(DialogCommands, ShowClearsTheBoxOnlyForZero)
{
    ASSERT_TRUE(h.run("DIALOG_DISPLAY", {number(1)}).ok());
    ASSERT_TRUE(h.run("DIALOG_SHOW", {number(1)}).ok());
    EXPECT_EQ(h.world.play.dialog.line.showing, 1);
    // A missing argument counts as zero and so clears the box too.
    ASSERT_TRUE(h.run("DIALOG_SHOW").ok());
    EXPECT_EQ(h.world.play.dialog.line.showing, 0);
}

TEST_F(DialogCommands, TheDialogSceneMovesTheCameraToTheLine)
{
    // The camera follows a line only in a scene of this name, so it must be set before the line is
    // shown.
    h.scriptlet().name = "dialog";
    ASSERT_TRUE(h.run("DIALOG_DISPLAY", {word("1")}).ok());
    EXPECT_EQ(h.world.play.dialog.camera.x, 10);
    EXPECT_EQ(h.world.play.dialog.camera.y, 20);
    EXPECT_EQ(h.world.play.dialog.camera.present, 1u);
}

TEST_F(DialogCommands, AMissingDialogWarnsAndLeavesNothingToShow)
{
    log::Capture capture;
    // Fails after the fixture has loaded "talk", so this also shows that a failed load drops the
    // earlier dialog.
    ASSERT_TRUE(h.run("DIALOG_INIT", {word("x"), word("gone")}).ok());
    EXPECT_EQ(capture.text(), "warning: dialog gone: NotFound\n");
    EXPECT_EQ(h.scriptlet().dialogLoaded, 0);
    ASSERT_TRUE(h.run("DIALOG_DISPLAY", {number(0)}).ok());
    EXPECT_EQ(h.scriptlet().waitKind, 0);
}

TEST_F(DialogCommands, ASkippedSceneShowsNoLines)
{
    // Set before the command runs: a line that would otherwise be shown is passed over.
    h.scriptlet().skipRequested = 1;
    ASSERT_TRUE(h.run("DIALOG_DISPLAY", {number(1)}).ok());
    EXPECT_EQ(h.world.play.dialog.lineShowing, 0);
}

} // namespace
} // namespace qm::classic
