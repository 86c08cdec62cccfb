/*
 * Runs the game one pass at a time: script input, events, update, audio, drawing, presenting and
 * the wait that holds the frame rate. runFrameLoop repeats passes until one returns a status; an
 * empty result means "go on", and a success is an ordinary end. The steps share their state
 * through App and depend on their order, since each one uses what the earlier ones left there. In
 * update() the menu, a film or a modal panel holds the world still, and a level switch can spread
 * over many passes through the transition state.
 */
#include "app/frame_loop.h"

#include "app/capture_log.h"
#include "app/capture_paths.h"
#include "app/world_clock.h"
#include "platform/log.h"

#include <algorithm>
#include <string>

namespace qm::app {
namespace {

// The most ticks that one pass hands to the camera and the idle chatter after a stall; afterTicks
// drops the rest.
constexpr uint32_t kMaxCameraSteps = 30;
// This and the next limit are compared with "greater than", so the lost screen is due at tick 90
// and the return from a won battle at tick 241.
constexpr uint64_t kLostScreenTicks = 89;
constexpr uint64_t kWonReturnTicks = 240;
// Counted in passes, not ticks, because the world clock stands still during a transition.
constexpr uint32_t kTransitionDelay = 8;
constexpr uint32_t kTransitionFrames = 10;
constexpr uint64_t kViewerFrameMs = 100;
constexpr uint64_t kNoticeGraceMs = 100;
constexpr size_t kOverlayCapacity = 256;

std::string withName(std::string_view prefix, Error error) { return std::string(prefix) + std::string(errorName(error)); }

// The App's side of the input script.
class LoopScriptHost final : public ScriptHost {
public:
    explicit LoopScriptHost(App& app) : app_(app) {}

    bool scriptletRunning() override { return app_.play.inPlay() && app_.play.level->scriptletRunning(); }

    // The close request is what screenRequests waits for after a won battle, so dismissing the
    // window also lets the level go back. False means that no window was shown.
    bool dismissExperienceWindow() override
    {
        HudFlags* hud = app_.ui.hud;
        if (hud == nullptr || !hud->experienceShown) return false;
        hud->experienceCloseRequest = true;
        hud->experienceShown = false;
        return true;
    }

    platform::FPoint margins() override { return {app_.presentation.marginX, app_.presentation.marginY}; }
    platform::FPoint logicalToWindow(platform::FPoint logical) override
    {
        return app_.platform->renderToWindow(logical);
    }
    uint32_t keyFromName(std::string_view name) override { return app_.platform->keyFromName(name); }
    void pushEvent(const ScriptEvent& event) override { app_.platform->pushEvent(event); }

    void runConsoleLine(std::string_view line) override
    {
        if (app_.ui.console != nullptr) (void)app_.ui.console->runLine(line);
    }

    // Only noted here and carried out by the next present() that has a presenter; a second request
    // before then replaces the first.
    void requestWindowShot(std::string_view path) override { app_.replay.pendingWindowShot = std::string(path); }

    void startRecording(std::string_view folder) override
    {
        // A folder that cannot be made gives a warning, and recording is switched on all the same.
        // The picture number is not reset, so a later recording counts on from the earlier one.
        const Status made = app_.platform->makePath(folder);
        if (!made) log::warn("record " + std::string(folder) + ": " + std::string(errorName(made.error())));
        app_.replay.recordingFolder = std::string(folder);
    }

    void stopRecording() override { app_.replay.recordingFolder.reset(); }

private:
    App& app_;
};

} // namespace

FrameLoop::FrameLoop(App& app, const FrameLoopContext& context, InputScript* script)
    : app_(app), context_(context), script_(script)
{
}

// A failed allocation anywhere in the pass comes back as a status that ends the loop, instead of
// an exception that leaves it.
std::optional<Status> FrameLoop::runPass()
{
    return catchOutOfMemory([&] { return pass(); });
}

std::optional<Status> FrameLoop::pass()
{
    LoopPlatform& platform = *app_.platform;
    const uint64_t frameStart = platform.ticksNs();

    if (context_.deadlineMs && platform.ticksMs() >= *context_.deadlineMs) return success();

    const bool scriptActive = script_ != nullptr && script_->active();
    if (scriptActive) {
        LoopScriptHost host(app_);
        // The script runs before the events are pumped, so that what it pushes can be handled in
        // this same pass.
        if (script_->runPass(host) == ScriptStep::End) return success();
    }

    const Result<EventPass> events = platform.pumpEvents(app_);
    if (!events) return Status(events.error());
    if (events->quit) return success();
    if (app_.video.quitRequested) return success();

    // Comes after the events, which may have opened or closed a menu, so that the text input state
    // is right before the next pump.
    updateTextInput();

    // Window state: an unpaced run ignores focus altogether.
    const bool unpaced = (script_ != nullptr && script_->active()) || app_.run.headless;
    bool unfocused = false;
    bool hidden = false;
    // A run marked active counts as focused, and its window is not asked. A window counts as
    // hidden only when it is unfocused too, so a covered window that has the focus keeps its pace.
    if (!unpaced && !app_.run.active) {
        const WindowState window = platform.windowState();
        unfocused = !window.inputFocus;
        hidden = unfocused && (window.occluded || window.hidden || window.minimized);
    }

    const bool audioLive = app_.sound.live && context_.stream != nullptr;
    bool paused = false;
    if (app_.settings.pauseBackground && unfocused) {
        PausePart& pause = app_.play.pause;
        // The start time and the device are touched only on the first paused pass. Taking the time
        // again on later passes would lose the length of the pause.
        if (!pause.paused) {
            pause.startMs = platform.ticksMs();
            pause.paused = true;
            if (audioLive) context_.stream->pauseDevice();
        }
        // Done on each paused pass, so that the world does not make up the time away when play
        // goes on.
        if (app_.play.inPlay()) resetClockBase(app_.play.level->playClock());
        paused = true;
    } else {
        PausePart& pause = app_.play.pause;
        // A film started at 1000 ms and paused from 5000 to 8000 gets the start 4000, so at 8000
        // it is 4 seconds in, just as when it was paused.
        if (pause.paused) {
            // The film goes on where it stopped instead of jumping ahead.
            if (app_.video.player) app_.video.player->startMs += platform.ticksMs() - pause.startMs;
            pause.paused = false;
            if (audioLive) context_.stream->resumeDevice();
        }
        // Stands outside update(), which returns early while a menu is open, just when the menu's
        // music has to be started.
        menuMusicAndCredits();
        // The exit value is not used: after either one the pass goes on to audio, drawing and the
        // wait.
        const uint64_t updateStart = platform.performanceCounter();
        (void)update();
        if (app_.perf.stats != nullptr)
            app_.perf.stats->addSection(perf::PerfSection::Update, platform.performanceCounter() - updateStart);
    }

    uint32_t rate = pacingRate(PacingInputs{unpaced, hidden, unfocused, app_.settings.fpsLimit,
                                            app_.settings.fpsBackground});

    // Follows the update, so that sounds started in this pass can be part of what is fed now. A
    // mix dump that cannot be written ends the run.
    if (!paused && app_.sound.mixer != nullptr) {
        switch (chooseAudioSink(context_.dump != nullptr, audioLive)) {
        case AudioSink::Stream: feedAudio(*context_.stream, *app_.sound.mixer, rate); break;
        case AudioSink::Dump: QM_TRY(appendMixDump(*context_.dump, *app_.sound.mixer)); break;
        case AudioSink::None: break;
        }
    }

    DrawInputs inputs;
    inputs.hidden = hidden;
    inputs.unpaced = unpaced;
    inputs.anyEvent = events->anyEvent;
    inputs.frameShotPending = script_ != nullptr && script_->framePending();
    inputs.perfOverlay = app_.perf.overlay;
    inputs.busyScene = busyScene(platform.ticksMs());
    // A scene that is not busy has a level in play, as busyScene tests that first, so the level
    // can be used here without another test.
    if (!inputs.busyScene) {
        LevelSession& level = *app_.play.level;
        // What the picture of a still scene depends on. Something new that changes the picture
        // without changing one of these values or making the scene busy could stay unseen, as the
        // draw may be skipped.
        inputs.current = StaticFrameKey{level.worldIdentity(),
                                        level.tickCount(),
                                        app_.view.scroll,
                                        app_.view.pointer,
                                        app_.view.zoom,
                                        app_.presentation.detail.level,
                                        {app_.presentation.marginX, app_.presentation.marginY},
                                        true};
    }
    const DrawChoice choice = decideDraw(inputs, app_.presentation.staticKey);
    // An unchanged frame is not presented, so nothing slows the loop there; with no rate set it
    // would spin, and the static rate stands in.
    if (choice == DrawChoice::Unchanged && rate == 0) rate = kStaticFrameRate;

    if (choice == DrawChoice::Draw) {
        QM_TRY(draw());
        QM_TRY(present());
        if (app_.perf.stats != nullptr && app_.perf.stats->framePresented(platform.performanceCounter()))
            noteCompletedWindow(app_.presentation.detail, app_.perf.stats->windowAverages(),
                                app_.perf.stats->windowNumber());
    }

    // Measured from the start of the pass, so that the work already done counts towards the
    // frame's time.
    const uint64_t delay = limiterDelayNs(rate, platform.ticksNs() - frameStart);
    if (delay > 0) platform.delayPreciseNs(delay);
    return std::nullopt;
}

void FrameLoop::updateTextInput()
{
    // While the console is open the text input state is left as it is.
    if (app_.ui.menu == nullptr || app_.ui.consoleOpen) return;
    LoopPlatform& platform = *app_.platform;
    const bool want = app_.ui.menu->open && app_.ui.menu->wantsTextEntry;
    if (platform.textInputActive() != want) platform.setTextInput(want);
}

// Works out which track should sound now and brings the mixer into line with it on each pass that
// is not paused. With the sound off it returns at once, so the credits video is not started
// either.
void FrameLoop::menuMusicAndCredits()
{
    SoundPart& sound = app_.sound;
    MenuState* menu = app_.ui.menu;
    if (!sound.soundOn || menu == nullptr) return;

    const bool creditsPage = menu->open && menu->page == kCreditsPage;
    if (creditsPage) {
        // The flag makes the video start once per visit to the credits page; leaving the page
        // clears it for the next visit.
        if (!sound.media.creditsVideo.empty() && !app_.video.creditsVideoStarted) {
            app_.video.creditsVideoStarted = true;
            queueVideos(app_, sound.media.creditsVideo);
            playNextVideo(app_);
        }
    } else {
        app_.video.creditsVideoStarted = false;
    }

    // Stays empty during a film, with the menu closed, and with the menu open over a running game
    // on any page but the credits. An empty name stops the music below.
    std::string_view wanted;
    if (!app_.videoPlaying() && menu->open) {
        if (creditsPage)
            wanted = sound.media.creditsMusic;
        else if (!app_.play.inPlay())
            wanted = sound.media.menuMusic;
    }
    if (sound.mixer == nullptr) return;
    MenuMusic& music = sound.menuMusic;
    // The same track with its voice still in the mixer plays on. Another track has its voice
    // removed first, and a voice that has gone from the mixer leads to a new start.
    if (music.valid) {
        const bool present = sound.mixer->hasVoice(music.voice);
        if (wanted == music.name && present) return;
        if (present) sound.mixer->removeVoice(music.voice);
        music = MenuMusic{};
    }
    if (wanted.empty() || sound.cache == nullptr) return;
    const Sound* track = sound.cache->get(wanted, ".mp3");
    if (track == nullptr) return;
    const Result<uint32_t> voice = sound.mixer->play(VoiceGroup::Music, *track, true, 1.0f, 0.0f);
    // When the track cannot be had or played, `music` stays invalid, so the next pass tries again.
    if (voice) music = MenuMusic{std::string(wanted), *voice, true};
}

FrameLoop::UpdateExit FrameLoop::update()
{
    LoopPlatform& platform = *app_.platform;
    PlayPart& play = app_.play;
    const bool inPlay = play.inPlay();
    // Leaves the update with the world held. The clock base is reset each time, so that the held
    // time is not played as a burst of ticks afterwards.
    const auto holdWorld = [&] {
        if (play.inPlay()) resetClockBase(play.level->playClock());
        return UpdateExit::ToPacing;
    };

    // A film takes precedence over an open menu, so that the credits video can run while its page
    // is open.
    if (!app_.videoPlaying() && app_.menuOpen()) return holdWorld();

    const bool scriptActive = script_ != nullptr && script_->active();
    const uint64_t clock = passClock(scriptActive, app_.replay.clock, platform.ticksMs());

    if (play.level != nullptr) play.level->showExperienceGains();

    if (inPlay) {
        // Taking the requests removes them from the level even when a script is active; they are
        // then dropped instead of queued, and the scripted run does not wait for films.
        std::vector<VideoQueueEntry> requested = play.level->takeRequestedVideos();
        if (!requested.empty()) {
            if (!scriptActive)
                for (VideoQueueEntry& entry : requested) app_.video.queue.push_back(std::move(entry));
            playNextVideo(app_);
        }
    }

    if (app_.video.player) {
        if (app_.video.player->finished()) {
            finishVideo(app_, false);
        } else {
            // The comparison keeps the unsigned difference from wrapping when the start lies ahead
            // of now. With a start of 2000 and now at 3500 the film advances to 1.5 seconds.
            const uint64_t now = platform.ticksMs();
            const uint64_t start = app_.video.player->startMs;
            app_.video.player->advance(static_cast<double>(now > start ? now - start : 0) / 1000.0);
            // Asked again after the advance, so that a film that has just ended is finished in
            // this pass and not in the next.
            if (app_.video.player->finished()) finishVideo(app_, false);
        }
        return holdWorld();
    }

    if (app_.ui.hud != nullptr && app_.ui.hud->modalPanelOpen) return holdWorld();

    LevelTransition& transition = play.transition;
    if (transition.active) {
        ++transition.frames;
        // The sounds are updated here because the passes that only count a transition return
        // before afterTicks, which does it otherwise.
        if (inPlay) {
            const Status sounds = play.level->updateSounds(app_.view.scroll.x, app_.view.scroll.y);
            if (!sounds) log::warn(withName("sound: ", sounds.error()));
        }
        // The first eight frames count as 0, which also keeps the unsigned subtraction from
        // wrapping.
        const uint32_t d = transition.frames > kTransitionDelay ? transition.frames - kTransitionDelay : 0;
        const uint32_t period = app_.ui.hud != nullptr ? app_.ui.hud->transitionPeriod : 0;
        // Without a period the switch goes ahead at frame 18, where d is 10. With a period of 4 it
        // waits for the first multiple from 10 on: d is 12, at frame 20.
        const bool proceed = d >= kTransitionFrames && (period > 0 ? d % period == 0 : d == kTransitionFrames);
        if (!proceed) return UpdateExit::ToPacing;
    }

    if (inPlay) {
        LevelSession& level = *play.level;
        // When a transition is done, `active` is still set here: the clock stays put, and the
        // pending target below reaches levelSwitch, which then makes the real switch.
        if (!transition.active) (void)advanceWorldClock(level.playClock(), clock, level);
        screenRequests();

        // Waits for a running scriptlet to end. The game is unloaded before the credits page
        // opens, so the pass returns here instead of going on with the level. Without a menu the
        // request is only cleared.
        if (level.creditsRequested() && !level.scriptletRunning()) {
            level.clearCreditsRequest();
            if (MenuState* menu = app_.ui.menu) {
                level.unloadGame();
                *menu = MenuState{.open = true, .page = kCreditsPage, .creditsStartMs = platform.ticksMs()};
            }
            return UpdateExit::ToPacing;
        }

        // A clock stopped by an error also blocks level switches, so a stopped game stays where it
        // is.
        if (!level.playClock().stopped) {
            level.takeDefaultTarget();
            const std::string target = level.pendingSwitch();
            if (!target.empty()) {
                levelSwitch();
                return UpdateExit::ToPacing;
            }
        }
        afterTicks();
    }

    ViewerPart& viewer = app_.viewer;
    // The first comparison keeps the unsigned subtraction from wrapping, and the test for more
    // than one frame keeps the remainder from dividing by zero.
    if (viewer.animation && clock > viewer.animationMs && clock - viewer.animationMs >= kViewerFrameMs &&
        viewer.frameCount > 1) {
        viewer.currentFrame = (viewer.currentFrame + 1) % viewer.frameCount;
        // Counts from now and not from the time the frame was due, so a late pass moves on by one
        // frame instead of several.
        viewer.animationMs = clock;
    }
    return UpdateExit::Done;
}

void FrameLoop::screenRequests()
{
    LevelSession& level = *app_.play.level;
    HudFlags* hud = app_.ui.hud;
    const BattleView battle = level.battle();
    // The game-over case does not need a battle to be on, so a party lost outside battle gets the
    // same screen.
    const bool lost = (battle.on && battle.phase == kBattleLost && battle.ticksInPhase > kLostScreenTicks) ||
                      (battle.gameOver && battle.gameOverTicks > kLostScreenTicks);
    // The tests for an open panel and a standing request keep this from asking again on each pass
    // after the limit.
    if (lost && hud != nullptr && !hud->modalPanelOpen && !hud->snapshotRequest) hud->snapshotRequest = true;
    // With a HUD the return also waits until the experience window has been asked to close;
    // without one, time alone decides.
    if (battle.on && battle.phase == kBattleWon && battle.ticksInPhase > kWonReturnTicks &&
        (hud == nullptr || hud->experienceCloseRequest)) {
        // The close request is cleared only when the level did go back, so a return that was
        // refused is tried again on the next pass.
        if (level.backLevel() && hud != nullptr) hud->experienceCloseRequest = false;
    }
}

// Called twice for a switch with a transition. The first call starts the transition and leaves the
// target pending; the second, once update() lets it through, finds the transition active and
// switches.
void FrameLoop::levelSwitch()
{
    LevelSession& level = *app_.play.level;
    LevelTransition& transition = app_.play.transition;
    const std::string target = level.pendingSwitch();
    // Headless runs and switches out of a combat level skip the transition and change level at
    // once.
    if (!transition.active && !app_.run.headless && level.usesTransition(target) && !level.currentLevelIsCombat()) {
        transition = LevelTransition{0, true};
        level.appendSoundRequest(app_.sound.media.transitionSound);
        return;
    }
    // Both are cleared before the switch, so that a failed one is not repeated on each pass and a
    // target set during the switch is not wiped out.
    transition = LevelTransition{};
    level.clearPendingSwitch();
    const Status switched = level.switchTo(target);
    if (!switched) {
        log::error(withName("level switch failed, game stopped: ", switched.error()));
        // Play is tested again, as a failed switch may leave no game behind. The loop itself runs
        // on, with the world stopped.
        if (app_.play.inPlay()) app_.play.level->playClock().stopped = true;
    }
}

void FrameLoop::afterTicks()
{
    LevelSession& level = *app_.play.level;
    const uint64_t count = level.tickCount();
    const uint64_t last = app_.play.lastTickCount;
    // From tick 100 to 145 gives 30 steps, and the other 15 are dropped because lastTickCount
    // moves to 145. A count below the last one, as after a change of world, gives 0 instead of
    // wrapping.
    const uint32_t ticks = count > last ? static_cast<uint32_t>(std::min<uint64_t>(count - last, kMaxCameraSteps)) : 0;
    if (app_.run.playMode) {
        const Status chatter = level.idleChatter(ticks);
        // Failed chatter stops the game clock, while a failed sound update below only gives a
        // warning.
        if (!chatter) {
            log::error(withName("sound: idle chatter failed, game stopped: ", chatter.error()));
            level.playClock().stopped = true;
        }
    }
    app_.play.lastTickCount = count;
    for (uint32_t i = 0; i < ticks; ++i) level.cameraStep();
    // Comes after the camera steps, so that the sounds are placed by the scroll position those
    // steps leave.
    const Status sounds = level.updateSounds(app_.view.scroll.x, app_.view.scroll.y);
    if (!sounds) log::warn(withName("sound: ", sounds.error()));
}

// True when the picture may change for a reason that the static key does not cover. The first test
// also guards the uses of the level below it.
bool FrameLoop::busyScene(uint64_t nowMs) const
{
    const PlayPart& play = app_.play;
    const InterfacePart& ui = app_.ui;
    if (!play.inPlay() || app_.videoPlaying() || play.transition.active || ui.consoleOpen || app_.menuOpen())
        return true;
    if (ui.safeKeypadTextures && play.level->safeKeypadShown()) return true;
    if (ui.spriteStore != nullptr && ui.spriteStore->busy) return true;
    if (ui.hud != nullptr && (ui.hud->modalPanelOpen || ui.hud->snapshotRequest)) return true;
    // A zero expiry means no notice. One that expires at 5000 keeps the scene busy up to 5100,
    // which leaves time to draw a frame without it.
    return ui.noticeExpiryMs != 0 && nowMs <= ui.noticeExpiryMs + kNoticeGraceMs;
}

Status FrameLoop::draw()
{
    LoopPlatform& platform = *app_.platform;
    if (platform.cursorVisible()) platform.hideCursor();

    const uint64_t drawStart = platform.performanceCounter();
    FrameDrawing* drawing = app_.presentation.drawing;
    if (drawing != nullptr) {
        drawing->prepare();
        QM_TRY(drawing->drawFrame());
    }
    // The overlay follows the gamma pass, so its text is not altered by it. Both come before the
    // captures below, so shots and recordings show them.
    gammaPass();
    perfOverlay();
    if (app_.perf.stats != nullptr) app_.perf.stats->addDrawingSpan(platform.performanceCounter() - drawStart);

    FramePresenter* presenter = app_.presentation.presenter;
    if (script_ != nullptr) {
        // Taking the shot removes the request, so a failed capture is logged and not tried again.
        if (std::optional<std::string> shot = script_->takeFrameShot()) {
            const Status captured = presenter != nullptr ? presenter->captureFrame(*shot) : Status(Error::Sdl);
            if (!captured) shell::logShotFailed(*shot, captured.error());
        }
    }
    ReplayPart& replay = app_.replay;
    if (replay.recordingFolder) {
        // A path that cannot be made ends the run, whereas a failed capture only warns. The number
        // goes up either way, so a failed frame leaves a gap in the numbering.
        QM_TRY_ASSIGN(const std::string path, recordingPath(*replay.recordingFolder, replay.recordingNumber));
        const Status captured = presenter != nullptr ? presenter->captureFrame(path) : Status(Error::Sdl);
        if (!captured) log::warn("record " + path + ": " + std::string(errorName(captured.error())));
        ++replay.recordingNumber;
    }
    return success();
}

void FrameLoop::gammaPass()
{
    GammaState& gamma = app_.presentation.gamma;
    FramePresenter* presenter = app_.presentation.presenter;
    // Leaves before the read-back, so an inactive gamma setting costs nothing here.
    if (!gamma.active() || presenter == nullptr) return;
    gamma.prepareTable();
    // A failed read-back or upload only leaves the frame without the pass.
    Result<TargetPixels> pixels = presenter->readTarget();
    if (!pixels) return;
    applyGamma(gamma.table, pixels->rgba);
    (void)presenter->drawOverTarget(*pixels);
}

void FrameLoop::perfOverlay()
{
    if (!app_.perf.overlay || app_.perf.stats == nullptr || app_.presentation.drawing == nullptr) return;
    const perf::WindowAverages& averages = app_.perf.stats->windowAverages();
    const float frameMs = averages.frame;
    std::string text = "fps ";
    // A frame average of 20 ms shows as 50 fps; an average of zero, with nothing measured, shows 0
    // instead of dividing by it.
    perf::appendFixed(text, frameMs > 0.0f ? 1000.0f / frameMs : 0.0f, 0);
    text += " frame ";
    perf::appendFixed(text, frameMs, 1);
    for (size_t i = 0; i < perf::kSectionCount; ++i) {
        text += ' ';
        text += perf::sectionName(static_cast<perf::PerfSection>(i));
        text += ' ';
        perf::appendFixed(text, averages.sections[i], 1);
    }
    if (text.size() > kOverlayCapacity) text.resize(kOverlayCapacity);
    app_.presentation.drawing->drawDebugText(text, 2.0f, 2.0f);
}

Status FrameLoop::present()
{
    LoopPlatform& platform = *app_.platform;
    FramePresenter* presenter = app_.presentation.presenter;
    // Without a presenter a pending window shot stays pending, though the pass counts as a
    // success.
    if (presenter == nullptr) return success();
    const uint64_t start = platform.performanceCounter();
    QM_TRY(presenter->presentTarget(app_));
    if (app_.replay.pendingWindowShot) {
        const std::string path = std::move(*app_.replay.pendingWindowShot);
        // Moving the string out leaves the optional set, so without the reset the next frame would
        // take another shot.
        app_.replay.pendingWindowShot.reset();
        // Taken between the two present steps, while the composed window picture can still be read
        // back.
        const Status captured = presenter->captureWindow(app_, path);
        if (!captured) shell::logShotFailed(path, captured.error());
    }
    QM_TRY(presenter->presentToScreen());
    if (app_.perf.stats != nullptr)
        app_.perf.stats->addSection(perf::PerfSection::Present, platform.performanceCounter() - start);
    return success();
}

Status runFrameLoop(App& app, const FrameLoopContext& context, InputScript* script)
{
    FrameLoop loop(app, context, script);
    for (;;) {
        if (std::optional<Status> result = loop.runPass()) return *result;
    }
}

} // namespace qm::app
