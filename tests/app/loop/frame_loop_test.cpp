/*
 * Drives FrameLoop pass by pass against a rig of fakes and reads from them what the pass did:
 * steps of the world, frames drawn, waits, sound, pictures and log lines. runPass returns nothing
 * while the loop goes on and a Status once it has ended, good for a normal end or with the error.
 * Time is the fake platform's: it moves by advanceMs and by the waits the loop asks for, so the
 * step counts and frame rates below are exact. The first pass only starts the world's clock, which
 * is why many tests run one before they advance the time.
 */
#include "app/loop/frame_loop.h"

#include "app/loop_fakes.h"
#include "ui/state/interface_runtime.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::app {
namespace {

using loop_testing::FakeStream;
using loop_testing::LoopRig;

// Runs passes until the loop ends or the count is reached.
std::optional<Status> runPasses(FrameLoop& loop, int count, int* ran = nullptr)
{
    for (int i = 1; i <= count; ++i) {
        if (std::optional<Status> result = loop.runPass()) {
            // The count starts at 1 and includes the pass that ended the loop.
            if (ran) *ran = i;
            return result;
        }
    }
    if (ran) *ran = count;
    return std::nullopt;
}

TEST(FrameLoop, ScriptTimelineEndsTheLoopInItsSeventhPass)
{
    LoopRig rig;
    // The margin shows that a click given in frame coordinates is shifted before it reaches the
    // window: 100 + 10 = 110. Both window values then fit doubling and adding 10, as 2 * 110 + 10
    // = 230 and 2 * 200 + 10 = 410.
    rig.app.presentation.marginX = 10.0f;
    InputScript script("c 100,200; w 3; q");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    int ran = 0;
    const std::optional<Status> result = runPasses(loop, 20, &ran);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ok());
    EXPECT_EQ(ran, 7);
    // The seventh pass ends the loop before it pumps events or draws, so both counts stay at 6.
    EXPECT_EQ(rig.platform.pumps, 6);
    ASSERT_EQ(rig.platform.pushed.size(), 3u);
    // Frame (100, 200) → logical (110, 200) → the fake window's mapping.
    EXPECT_EQ(rig.platform.pushed[0].window, (platform::FPoint{230.0f, 410.0f}));
    // A replay never waits and draws every pass.
    EXPECT_TRUE(rig.platform.delays.empty());
    EXPECT_EQ(rig.drawing.frames, 6);
}

TEST(FrameLoop, ReplayClockDrivesTheWorld)
{
    LoopRig rig;
    // The script waits longer than the five passes run here, so it cannot end the loop in the
    // middle of the count.
    InputScript script("w 10");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    ASSERT_FALSE(runPasses(loop, 5).has_value());
    // Pass 1 starts the clock; every later pass is exactly one step.
    EXPECT_EQ(rig.level.ticks, 4u);
    EXPECT_EQ(rig.level.cameraSteps, 4);
}

TEST(FrameLoop, HundredMillisecondsOfClockGiveThreeSteps)
{
    LoopRig rig;
    rig.app.settings.fpsLimit = 0;
    // Two ticks to a step, so that steps and ticks can be told apart in the counts below.
    rig.level.clock.ticksPerStep = 2;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    ASSERT_FALSE(loop.runPass().has_value());
    EXPECT_EQ(rig.level.ticks, 0u);
    const uint64_t base = rig.level.clock.lastTick;
    rig.platform.advanceMs(100);
    ASSERT_FALSE(loop.runPass().has_value());
    // 100 ms hold three whole steps of 33 ms, and each runs two ticks: 6 calls.
    EXPECT_EQ(rig.level.tickCalls, 6);
    // The clock moves on by the 3 * 33 = 99 ms used, not by 100. The remaining millisecond counts
    // towards the next step, so rounding does not slow the world down.
    EXPECT_EQ(rig.level.clock.lastTick, base + 99);
    EXPECT_EQ(rig.level.cameraSteps, 6);
    ASSERT_FALSE(rig.level.chatter.empty());
    EXPECT_EQ(rig.level.chatter.back(), 6u);
}

// After a stall the world catches up in full, while the camera takes at most 30 steps in the pass.
// lastTickCount reports the 60 ticks, not the capped number.
TEST(FrameLoop, CameraStepsAreCappedAtThirty)
{
    LoopRig rig;
    rig.app.settings.fpsLimit = 0;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    rig.platform.advanceMs(2000); // a 2 s stall: 60 steps due
    (void)loop.runPass();
    EXPECT_EQ(rig.level.ticks, 60u);
    EXPECT_EQ(rig.level.cameraSteps, 30);
    EXPECT_EQ(rig.app.play.lastTickCount, 60u);
}

TEST(FrameLoop, FailingTickStopsTheGameButNotTheLoop)
{
    log::Capture capture;
    LoopRig rig;
    // The first pass runs no tick, so the failure comes in the second. The three passes after it
    // must not call tick again, which keeps tickCalls at 1 and the log at one line.
    rig.level.failTickAt = 1;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    for (int i = 0; i < 5; ++i) {
        rig.platform.advanceMs(100);
        // A pass whose scene has not changed can be skipped. The reported event makes each of the
        // five draw, also after the game has stopped.
        rig.platform.nextEvents.anyEvent = true;
        ASSERT_FALSE(loop.runPass().has_value());
    }
    EXPECT_EQ(rig.level.tickCalls, 1);
    EXPECT_TRUE(rig.level.clock.stopped);
    EXPECT_EQ(rig.drawing.frames, 5); // still drawn: the window stays responsive
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "error: world tick failed, game stopped: ScriptFault");
}

TEST(FrameLoop, BackgroundPauseStopsWorldAndSoundAndSkipsTheMissedSteps)
{
    LoopRig rig;
    FakeStream stream;
    // Sound has to be live for the mix count to mean anything; otherwise no mixing in the
    // background would prove nothing.
    rig.app.sound.live = true;
    FrameLoopContext context;
    context.stream = &stream;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    const int mixesBefore = rig.mixer.mixCalls;

    rig.platform.window.inputFocus = false;
    for (int i = 0; i < 10; ++i) {
        // Ten passes of 100 ms would be about 30 steps if the time without focus were counted.
        rig.platform.advanceMs(100);
        (void)loop.runPass();
        EXPECT_TRUE(stream.paused);
        EXPECT_EQ(rig.platform.delays.back(), 1'000'000'000u / 15 - 0) << i; // background rate
    }
    EXPECT_EQ(rig.level.ticks, 0u);
    EXPECT_EQ(rig.mixer.mixCalls, mixesBefore);

    rig.platform.window.inputFocus = true;
    stream.queued = 0;
    (void)loop.runPass();
    EXPECT_FALSE(stream.paused);
    EXPECT_EQ(rig.level.ticks, 0u); // counting starts again from now
    // These 40 ms and the wait of the pass before, about 17 ms, stay under the 66 ms of two steps,
    // so exactly one is due.
    rig.platform.advanceMs(40);
    (void)loop.runPass();
    EXPECT_EQ(rig.level.ticks, 1u);
}

TEST(FrameLoop, PausedVideoContinuesWhereItStopped)
{
    // Keeps only the last position it was given, and never finishes, so the film does not end by
    // itself during the test.
    class Film final : public video::VideoPlayer {
    public:
        double at = -1.0;
        void advance(double seconds) override { at = seconds; }
        bool finished() const override { return false; }
        const audio::Sound* soundTrack() const override { return nullptr; }
    };
    LoopRig rig;
    auto film = std::make_unique<Film>();
    // rig.app takes over the film below; this pointer only looks at it and is good while the
    // player stays there.
    Film* raw = film.get();
    film->startMs = rig.platform.ticksMs();
    rig.app.video.player = std::move(film);
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    rig.platform.advanceMs(500);
    (void)loop.runPass();
    EXPECT_NEAR(raw->at, 0.5, 1e-9);
    // This pass meets the pause and the next one stays in it. On the return the position must go
    // on from about 0.517 s; with the 3 s of the pause counted it would be past 3.5 s.
    rig.platform.window.inputFocus = false;
    (void)loop.runPass();
    rig.platform.advanceMs(3000);
    (void)loop.runPass();
    rig.platform.window.inputFocus = true;
    (void)loop.runPass();
    // Only the time before the pause counts: the first pass and its wait.
    const double expected = 0.5 + static_cast<double>(rig.platform.delays[0]) / 1e9;
    // The tolerance leaves room for a clock read in whole milliseconds, while the waits are in
    // nanoseconds.
    EXPECT_NEAR(raw->at, expected, 0.002);
}

TEST(FrameLoop, UnchangedSceneIsSkippedAndPacedAt120)
{
    LoopRig rig;
    // Without a limit a drawn pass does not wait at all. A skipped pass still waits 1/120 s, so
    // that an idle scene does not keep the processor busy.
    rig.app.settings.fpsLimit = 0;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    EXPECT_EQ(rig.drawing.frames, 1);
    EXPECT_TRUE(rig.platform.delays.empty());
    (void)loop.runPass();
    EXPECT_EQ(rig.drawing.frames, 1);
    EXPECT_EQ(rig.presenter.presents, 1);
    ASSERT_EQ(rig.platform.delays.size(), 1u);
    EXPECT_EQ(rig.platform.delays[0], 1'000'000'000u / 120);
    // A world step changes the key: drawn again.
    rig.platform.advanceMs(40);
    (void)loop.runPass();
    EXPECT_EQ(rig.drawing.frames, 2);
}

TEST(FrameLoop, MinimisedUnfocusedWindowIsNotDrawnAndRunsAtThirty)
{
    LoopRig rig;
    // With the pause on, an unfocused window would run at 15 and hold the world, as in the pause
    // test above. Turning it off leaves the slower drawing rules on their own.
    rig.app.settings.pauseBackground = false;
    rig.platform.window = WindowState{false, false, true, false};
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    for (int i = 0; i < 4; ++i) {
        rig.platform.advanceMs(50);
        // Even a pass with events draws nothing here: the window's state outweighs them.
        rig.platform.nextEvents.anyEvent = true;
        (void)loop.runPass();
    }
    EXPECT_EQ(rig.drawing.frames, 0);
    EXPECT_EQ(rig.platform.delays.back(), 1'000'000'000u / 30);
    EXPECT_GT(rig.level.ticks, 0u); // the world goes on without the pause
}

TEST(FrameLoop, ActiveFlagIgnoresFocus)
{
    LoopRig rig;
    // The window has no focus and pauseBackground keeps its default, yet the pass draws and waits
    // 1/60 s, not the background's 1/15 s.
    rig.app.run.active = true;
    rig.platform.window = WindowState{false, true, true, true};
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    EXPECT_EQ(rig.drawing.frames, 1);
    EXPECT_EQ(rig.platform.delays.back(), 1'000'000'000u / 60);
}

TEST(FrameLoop, MixDumpTakesOneThirtiethPerPassAndTheDeviceNothing)
{
    LoopRig rig;
    FakeStream stream;
    // Both targets are ready, a live stream and a dump, so the choice between them is what is
    // tested. The dump takes it all: one mix a pass, 1470 frames of 8 bytes = 11,760 bytes, and no
    // put to the stream.
    rig.app.sound.live = true;
    MixDump dump;
    FrameLoopContext context;
    context.stream = &stream;
    context.dump = &dump;
    FrameLoop loop(rig.app, context, nullptr);
    ASSERT_FALSE(runPasses(loop, 5).has_value());
    EXPECT_EQ(dump.size() * sizeof(float), 5u * 11'760u);
    EXPECT_EQ(stream.puts, 0);
    EXPECT_EQ(rig.mixer.mixCalls, 5);
}

TEST(FrameLoop, LiveStreamIsToppedUpEachPass)
{
    LoopRig rig;
    FakeStream stream;
    rig.app.sound.live = true;
    rig.app.settings.fpsLimit = 15;
    FrameLoopContext context;
    context.stream = &stream;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    EXPECT_EQ(stream.queued, int64_t{5821} * 8);
    // Stands for the device playing 1000 frames. The next pass puts back just those, up to the
    // target of 5821 frames for a limit of 15.
    stream.queued -= 1000 * 8;
    (void)loop.runPass();
    EXPECT_EQ(stream.queued, int64_t{5821} * 8);
}

TEST(FrameLoop, MenuHoldsTheWorldAndLoopsItsMusicWithoutALevel)
{
    // Gives out the same track for each name and notes what was asked, so the test can see both
    // which file the music comes from and how often it is fetched.
    class Cache final : public audio::SoundCache {
    public:
        std::vector<std::string> asked;
        const audio::Sound* get(audio::SoundCollection, std::string_view name, std::string_view extension) override
        {
            asked.push_back(std::string(name) + std::string(extension));
            return &track;
        }
        std::optional<uint32_t> size(audio::SoundCollection, std::string_view) override { return std::nullopt; }
        audio::Sound track;
    };
    LoopRig rig;
    Cache cache;
    ui::MenuState menu;
    menu.open = true;
    rig.app.ui.menu = &menu;
    rig.app.sound.cache = &cache;
    rig.app.sound.soundOn = true;
    rig.app.sound.media.menuMusic = "menu_theme";
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    for (int i = 0; i < 3; ++i) {
        rig.platform.advanceMs(100);
        (void)loop.runPass();
    }
    EXPECT_EQ(rig.level.ticks, 0u);
    EXPECT_TRUE(cache.asked.empty()); // a level is in play: no menu music
    // With the level gone, the open menu starts its music. Over three passes the sound is fetched
    // once and holds one voice: the later passes find it running and leave it alone.
    rig.level.playing = false;
    for (int i = 0; i < 3; ++i) (void)loop.runPass();
    EXPECT_EQ(cache.asked, std::vector<std::string>{"menu_theme.mp3"});
    EXPECT_TRUE(rig.app.sound.menuMusic.valid);
    EXPECT_EQ(rig.mixer.voices.size(), 1u);
    // Closing the menu is enough to end the music; its handle turns invalid and the mixer has no
    // voice left.
    menu.open = false;
    (void)loop.runPass();
    EXPECT_FALSE(rig.app.sound.menuMusic.valid);
    EXPECT_TRUE(rig.mixer.voices.empty());
}

TEST(FrameLoop, RecordingWritesNumberedFrames)
{
    LoopRig rig;
    // "o" starts a recording into a folder and "O" ends it. The passes between give three
    // pictures, numbered from 0 with five digits, and the passes of the last wait add none. The
    // folder is made once, not for each picture.
    InputScript script("o rec; w 2; O; w 1");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    const std::optional<Status> result = runPasses(loop, 20);
    ASSERT_TRUE(result && result->ok());
    const std::vector<std::string> shots = {"rec/00000.png", "rec/00001.png", "rec/00002.png"};
    EXPECT_EQ(rig.presenter.frameShots, shots);
    EXPECT_EQ(rig.platform.madePaths, std::vector<std::string>{"rec"});
}

// A folder that cannot be made is only a warning: the loop goes on and still asks for the first
// picture under that path.
TEST(FrameLoop, RecordingFolderThatCannotBeMadeStillRecords)
{
    log::Capture capture;
    LoopRig rig;
    rig.platform.makePathError = Error::AccessDenied;
    InputScript script("o /nope; w 0");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    (void)runPasses(loop, 5);
    EXPECT_EQ(rig.presenter.frameShots, std::vector<std::string>{"/nope/00000.png"});
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines()[0], "warning: record /nope: AccessDenied");
}

TEST(FrameLoop, TooLongRecordingPathEndsTheLoop)
{
    LoopRig rig;
    // 595 letters and the 10 of "/00000.png" come to 605 characters. A path that does not fit is
    // an error that ends the loop, unlike the folder in the test before.
    InputScript script("o " + std::string(595, 'r') + "; w 3");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    const std::optional<Status> result = runPasses(loop, 5);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error(), Error::NoSpaceLeft);
}

TEST(FrameLoop, ShotsOfTheScript)
{
    log::Capture capture;
    LoopRig rig;
    // The failure meets the picture of the frame, "s", and costs one warning. The script still
    // goes on to "S", which takes the whole window and is logged by no line.
    rig.presenter.captureError = Error::FileNotFound;
    InputScript script("s a.png; S b.png; q");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    (void)runPasses(loop, 5);
    EXPECT_EQ(rig.presenter.frameShots, std::vector<std::string>{"a.png"});
    EXPECT_EQ(rig.presenter.windowShots, std::vector<std::string>{"b.png"});
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "warning: shot a.png: FileNotFound");
}

TEST(FrameLoop, GammaReadsBackOnlyAwayFromOneHundred)
{
    LoopRig rig;
    InputScript script("w 3");
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, &script);
    (void)loop.runPass();
    EXPECT_EQ(rig.presenter.reads, 0);
    // From here the frame has to be read back, changed and laid over the picture in each pass, so
    // two passes make two reads. At the value before, the pass saves that cost.
    rig.app.presentation.gamma.gamma = 200.0f;
    (void)loop.runPass();
    (void)loop.runPass();
    EXPECT_EQ(rig.presenter.reads, 2);
    EXPECT_EQ(rig.app.presentation.gamma.lastGamma, 200.0f);
    EXPECT_EQ(rig.presenter.lastOverlay.rgba, (std::vector<uint8_t>{128, 181, 221, 7, 0, 255, 16, 9}));
}

TEST(FrameLoop, DeadlineEndsTheLoop)
{
    LoopRig rig;
    FrameLoopContext context;
    // The deadline is a point on the platform's clock, not a duration, so it is built from the
    // current time.
    context.deadlineMs = rig.platform.ticksMs() + 2000;
    int ran = 0;
    FrameLoop loop(rig.app, context, nullptr);
    const std::optional<Status> result = runPasses(loop, 1000, &ran);
    // After 120 waits the clock shows 1999 whole milliseconds, so pass 121 still runs. Pass 122
    // finds the deadline behind it and ends the loop, with success and not an error.
    ASSERT_TRUE(result && result->ok());
    // Each pass waits out 16,666,666 ns: 120 of them are just short of 2 s.
    EXPECT_EQ(ran, 122);
}

// Each block has its own rig, as a loop that has ended is not used again. The result is read
// straight from the first runPass, so each cause must end the loop in that very pass: a quit with
// success, a failure with its own error.
TEST(FrameLoop, HandlerErrorsAndQuitEndTheLoop)
{
    {
        LoopRig rig;
        rig.platform.pumpError = Error::Sdl;
        FrameLoopContext context;
        FrameLoop loop(rig.app, context, nullptr);
        EXPECT_EQ(loop.runPass()->error(), Error::Sdl);
    }
    {
        LoopRig rig;
        rig.platform.nextEvents.quit = true;
        FrameLoopContext context;
        FrameLoop loop(rig.app, context, nullptr);
        EXPECT_TRUE(loop.runPass()->ok());
    }
    {
        LoopRig rig;
        rig.app.video.quitRequested = true;
        FrameLoopContext context;
        FrameLoop loop(rig.app, context, nullptr);
        EXPECT_TRUE(loop.runPass()->ok());
    }
    {
        LoopRig rig;
        rig.drawing.drawError = Error::Texture;
        FrameLoopContext context;
        FrameLoop loop(rig.app, context, nullptr);
        EXPECT_EQ(loop.runPass()->error(), Error::Texture);
    }
    {
        LoopRig rig;
        // Running out of memory while events are handled must also come back as a Status from
        // runPass, like the other errors.
        rig.platform.pumpOutOfMemory = true;
        FrameLoopContext context;
        FrameLoop loop(rig.app, context, nullptr);
        EXPECT_EQ(loop.runPass()->error(), Error::OutOfMemory);
    }
}

TEST(FrameLoop, FadedLevelSwitch)
{
    LoopRig rig;
    // With this set, a pending level fades the screen first; the direct switch in the next test
    // happens in its first pass. The first pass here only starts the fade and asks for its sound.
    // The next 17 leave the old level in place, and the one after them switches and ends the
    // transition.
    rig.level.transitionLevels = true;
    rig.level.pending = "02_forest";
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    EXPECT_TRUE(rig.app.play.transition.active);
    EXPECT_EQ(rig.level.soundRequests, std::vector<std::string>{"screenoff4"});
    // Frame counter 18 is d = 10: the switch happens then.
    for (int i = 0; i < 17; ++i) (void)loop.runPass();
    EXPECT_TRUE(rig.level.switches.empty());
    (void)loop.runPass();
    EXPECT_EQ(rig.level.switches, std::vector<std::string>{"02_forest"});
    EXPECT_FALSE(rig.app.play.transition.active);
    EXPECT_TRUE(rig.level.pending.empty());
}

TEST(FrameLoop, DirectSwitchAndItsFailure)
{
    log::Capture capture;
    LoopRig rig;
    // No level is pending here: the switch comes from the level's default target.
    rig.level.defaultFlag = true;
    rig.level.defaultTarget = "01_port";
    rig.level.switchError = Error::NoSuchLevel;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    // The fake notes the attempt although it fails, so the list also shows below that a stopped
    // game makes no second one.
    EXPECT_EQ(rig.level.switches, std::vector<std::string>{"01_port"});
    EXPECT_TRUE(rig.level.clock.stopped);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "error: level switch failed, game stopped: NoSuchLevel");
    // A stopped game switches no more.
    rig.level.pending = "03_cave";
    (void)loop.runPass();
    EXPECT_EQ(rig.level.switches.size(), 1u);
}

// A switch that lost the World it left takes the game out of play: the
// game is unloaded, with the one log line.
TEST(FrameLoop, ASwitchThatLostItsLevelUnloadsTheGame)
{
    log::Capture capture;
    LoopRig rig;
    rig.level.pending = "01_port";
    rig.level.switchError = Error::NoSuchLevel;
    // This is what sets the case apart from the failure above: no level is left to stand still, so
    // the game is unloaded and its clock is not marked as stopped. The log line is the same.
    rig.level.switchLeavesPlay = true;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    EXPECT_EQ(rig.level.unloads, 1);
    EXPECT_FALSE(rig.level.clock.stopped);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"error: level switch failed, game stopped: NoSuchLevel"});
}

TEST(FrameLoop, ScreenRequestsAfterBattles)
{
    LoopRig rig;
    ui::HudFlags hud;
    rig.app.ui.hud = &hud;
    // A lost battle asks for the snapshot by itself. A won one, further down, returns to the level
    // before only once the experience window has asked to close.
    rig.level.battleState = level::BattleView{true, level::kBattleLost, 90, false, 0};
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    EXPECT_TRUE(hud.snapshotRequest);

    rig.level.battleState = level::BattleView{true, level::kBattleWon, 241, false, 0};
    (void)loop.runPass();
    EXPECT_EQ(rig.level.backLevels, 0); // the experience window is not closed yet
    hud.experienceCloseRequest = true;
    (void)loop.runPass();
    EXPECT_EQ(rig.level.backLevels, 1);
    // The request is used up by the pass that acts on it; left standing, it could let a later
    // battle go back without its window being closed.
    EXPECT_FALSE(hud.experienceCloseRequest);
}

TEST(FrameLoop, CreditsRequestOpensTheMenuOnItsCreditsPage)
{
    LoopRig rig;
    ui::MenuState menu;
    rig.app.ui.menu = &menu;
    rig.level.credits = true;
    ui::UiRuntime hud;
    // Marks on the HUD's state, there to be wiped: the panel has to be hidden and both counters
    // back at 0 once the game is unloaded.
    hud.statsPanels[0].shown = true;
    hud.counters = {1, 2};
    rig.app.ui.hudRuntime = &hud;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    // Read before the pass, because the wait at its end moves the clock on and the credits have to
    // start from the time the pass began.
    const uint64_t startMs = rig.platform.ticksMs();
    (void)loop.runPass();
    EXPECT_FALSE(rig.level.credits);
    // The whole game unloads, the HUD's experience window with it.
    EXPECT_EQ(rig.level.unloads, 1);
    EXPECT_FALSE(hud.statsPanels[0].shown);
    EXPECT_EQ(hud.counters, (std::array<uint16_t, 2>{0, 0}));
    EXPECT_TRUE(menu.open);
    EXPECT_EQ(menu.page, ui::kCreditsPage);
    EXPECT_EQ(menu.creditsStartMs, startMs);
}

TEST(FrameLoop, PerfOverlayText)
{
    LoopRig rig;
    // The argument fits a counter of 1,000,000,000 units a second, the scale of the platform's
    // waits in nanoseconds.
    perf::PerfStats stats(1'000'000'000);
    rig.app.perf.stats = &stats;
    rig.app.perf.overlay = true;
    FrameLoopContext context;
    FrameLoop loop(rig.app, context, nullptr);
    (void)loop.runPass();
    ASSERT_EQ(rig.drawing.texts.size(), 1u);
    // The first pass has no finished frame to measure yet, so the line shows zeros throughout.
    EXPECT_EQ(rig.drawing.texts[0],
              "fps 0 frame 0.0 update 0.0 begin 0.0 shadow 0.0 models 0.0 mix 0.0 upload 0.0 rest 0.0 present 0.0");
    for (int i = 0; i < 31; ++i) (void)loop.runPass();
    // The default wait of 1/60 s gives 16.7 ms a frame. Only the first 20 characters are compared,
    // which leaves the times of the single parts out of the test.
    EXPECT_EQ(rig.drawing.texts.back().substr(0, 20), "fps 60 frame 16.7 up");
}

} // namespace
} // namespace qm::app
