/*
 * Runs the application pass by pass until one yields a Status, success for an ordinary end or an
 * error. The script acts first, so its events are pushed before the platform's events are pumped;
 * then the world is updated, sound is mixed, and the picture is drawn and presented. The steps
 * share the App: update() and applyTurn() leave state there that busyScene() reads afterwards to
 * decide whether drawing can be skipped. Each completed pass ends by waiting out its period,
 * measured from its very start.
 */
#include "app/loop/frame_loop.h"

#include "app/loop/capture_log.h"
#include "app/loop/capture_paths.h"
#include "app/loop/game_unload.h"
#include "app/loop/video_queue.h"
#include "ui/assets/menu_sounds.h"
#include "app/loop/world_clock.h"
#include "level/flow/play_turn.h"
#include "platform/log.h"

#include <algorithm>
#include <string>

namespace qm::app {
namespace {

constexpr uint32_t kTransitionDelay = 8;
constexpr uint32_t kTransitionFrames = 10;
constexpr uint64_t kViewerFrameMs = 100;
constexpr uint64_t kNoticeGraceMs = 100;
constexpr size_t kOverlayCapacity = 256;

CutsceneParts cutscenes(App& app) { return {app.video, app.sound, app.play, app.platform}; }

std::string withName(std::string_view prefix, Error error) { return std::string(prefix) + std::string(errorName(error)); }

// The App's side of the input script.
class LoopScriptHost final : public ScriptHost {
public:
    explicit LoopScriptHost(App& app) : app_(app) {}

    bool scriptletRunning() override { return app_.play.inPlay() && app_.play.level->scriptletRunning(); }

    // Hides the window at once but leaves the closing to the level's turn, which gets the request
    // through TurnInput; applyTurn() clears it once the turn reports it used. False means there
    // was no window to dismiss.
    bool dismissExperienceWindow() override
    {
        ui::HudFlags* hud = app_.ui.hud;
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

    // Only stores the path; present() takes the shot. A second request before then replaces the
    // first.
    void requestWindowShot(std::string_view path) override { app_.replay.pendingWindowShot = std::string(path); }

    void startRecording(std::string_view folder) override
    {
        // A failure only warns. Recording still starts, and draw() then reports each frame it
        // cannot capture.
        const Status made = app_.platform->makePath(folder);
        if (!made) log::warn("record " + std::string(folder) + ": " + std::string(errorName(made.error())));
        app_.replay.recordingFolder = std::string(folder);
    }

    // The frame number is not reset, so a later recording continues the count instead of reusing
    // file names.
    void stopRecording() override { app_.replay.recordingFolder.reset(); }

private:
    App& app_;
};

} // namespace

// Holds references to the app and the context and a bare script pointer, so all of them must
// outlive the loop. The script may be null.
FrameLoop::FrameLoop(App& app, const FrameLoopContext& context, InputScript* script)
    : app_(app), context_(context), script_(script)
{
}

std::optional<Status> FrameLoop::runPass()
{
    return catchOutOfMemory([&] { return pass(); });
}

std::optional<Status> FrameLoop::pass()
{
    LoopPlatform& platform = *app_.platform;
    const uint64_t frameStart = platform.ticksNs();

    // Reaching the deadline is an ordinary end, tested before the script or events can do more
    // work.
    if (context_.deadlineMs && platform.ticksMs() >= *context_.deadlineMs) return success();

    const bool scriptActive = script_ != nullptr && script_->active();
    if (scriptActive) {
        LoopScriptHost host(app_);
        if (script_->runPass(host) == ScriptStep::End) return success();
    }

    const Result<EventPass> events = platform.pumpEvents();
    if (!events) return Status(events.error());
    if (events->quit) return success();
    if (app_.video.quitRequested) return success();

    updateTextInput();

    // Window state: an unpaced run ignores focus altogether.
    const bool unpaced = (script_ != nullptr && script_->active()) || app_.run.headless;
    bool unfocused = false;
    bool hidden = false;
    if (!unpaced && !app_.run.active) {
        const WindowState window = platform.windowState();
        unfocused = !window.inputFocus;
        // A covered or minimized window counts as hidden only without input focus; with focus it
        // goes on drawing.
        hidden = unfocused && (window.occluded || window.hidden || window.minimized);
    }

    const bool audioLive = app_.sound.live && context_.stream != nullptr;
    bool paused = false;
    if (app_.settings.pauseBackground && unfocused) {
        PausePart& pause = app_.play.pause;
        // The start is noted only on the first paused pass, so the difference taken on resuming
        // spans the whole pause.
        if (!pause.paused) {
            pause.startMs = platform.ticksMs();
            pause.paused = true;
            if (audioLive) context_.stream->pauseDevice();
        }
        // Repeated on each paused pass, as update() does wherever it holds the world.
        if (app_.play.inPlay()) resetClockBase(app_.play.level->playClock());
        paused = true;
    } else {
        PausePart& pause = app_.play.pause;
        // With a film started at 1000 ms, a pause at 5000 and a return at 8000, startMs moves to
        // 4000, so the film stands at 4 s before and after.
        if (pause.paused) {
            // The film goes on where it stopped instead of jumping ahead.
            if (app_.video.player) app_.video.player->startMs += platform.ticksMs() - pause.startMs;
            pause.paused = false;
            if (audioLive) context_.stream->resumeDevice();
        }
        menuMusicAndCredits();
        const uint64_t updateStart = platform.performanceCounter();
        update();
        if (app_.perf.stats != nullptr)
            app_.perf.stats->addSection(perf::PerfSection::Update, platform.performanceCounter() - updateStart);
    }

    // Sound is fed at this rate, before an unchanged scene may replace 0 by kStaticFrameRate
    // below; an unlimited run therefore keeps the unpaced audio target.
    uint32_t rate = pacingRate(PacingInputs{unpaced, hidden, unfocused, app_.settings.fpsLimit,
                                            app_.settings.fpsBackground});

    // Nothing is mixed during a pause, so the voices keep their places. A dump that cannot grow
    // ends the loop, whereas a failed stream put only ends this pass's feed.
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
    // Sampled after update(), so a panel or transition opened in this pass already forces a draw.
    inputs.busyScene = busyScene(platform.ticksMs());
    // busyScene() returns true when no level is in play, which is what allows the level to be
    // dereferenced here.
    if (!inputs.busyScene) {
        level::LevelSession& level = *app_.play.level;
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
    // Without a draw to take up time, an unlimited rate would spin through empty passes.
    if (choice == DrawChoice::Unchanged && rate == 0) rate = kStaticFrameRate;

    if (choice == DrawChoice::Draw) {
        QM_TRY(draw());
        QM_TRY(present());
        // Only presented frames reach the statistics, so skipped passes neither fill a window nor
        // influence the detail level.
        if (app_.perf.stats != nullptr && app_.perf.stats->framePresented(platform.performanceCounter()))
            noteCompletedWindow(app_.presentation.detail, app_.perf.stats->windowAverages(),
                                app_.perf.stats->windowNumber());
    }

    const uint64_t delay = limiterDelayNs(rate, platform.ticksNs() - frameStart);
    if (delay > 0) platform.delayPreciseNs(delay);
    return std::nullopt;
}

void FrameLoop::updateTextInput()
{
    // While the console is open, text input is left as it is, whatever the menu wants.
    if (app_.ui.menu == nullptr || app_.ui.consoleInput.open) return;
    LoopPlatform& platform = *app_.platform;
    const bool want = app_.ui.menu->open && app_.ui.menu->wantsTextEntry;
    if (platform.textInputActive() != want) platform.setTextInput(want);
}

void FrameLoop::menuMusicAndCredits()
{
    SoundPart& sound = app_.sound;
    const ui::MenuState* menu = app_.ui.menu;
    if (!sound.soundOn || menu == nullptr) return;

    // The flag stays set while the credits page is open and is cleared on leaving it, so the film
    // is not queued on every pass, yet a new visit can start it again.
    if (ui::creditsPageOpen(*menu)) {
        const std::string_view film = ui::creditsVideoWanted(*menu, sound.media, app_.video.creditsVideoStarted);
        if (!film.empty()) {
            app_.video.creditsVideoStarted = true;
            queueVideos(app_.video, videoTable(app_.rules), film);
            playNextVideo(cutscenes(app_));
        }
    } else {
        app_.video.creditsVideoStarted = false;
    }

    // Asked after the credits film may have started, so videoPlaying() already takes it into
    // account.
    const std::string_view wanted = ui::menuMusicWanted(*menu, sound.media, app_.videoPlaying(), app_.play.inPlay());
    if (sound.mixer == nullptr) return;
    MenuMusic& music = sound.menuMusic;
    if (music.valid) {
        const bool present = sound.mixer->hasVoice(music.voice);
        // The right name is not enough: if the mixer no longer has the voice, the code goes on and
        // starts the track again.
        if (wanted == music.name && present) return;
        if (present) sound.mixer->removeVoice(music.voice);
        // Forgotten before the new track is looked up, so a missing sound or a failed play leaves
        // no stale voice number, and the next pass tries again.
        music = MenuMusic{};
    }
    if (wanted.empty() || sound.cache == nullptr) return;
    const audio::Sound* track = sound.cache->get(audio::SoundCollection::Voices, wanted, ".mp3");
    if (track == nullptr) return;
    const Result<uint32_t> voice = sound.mixer->play(audio::VoiceGroup::Music, *track, true, 1.0f, 0.0f);
    if (voice) music = MenuMusic{std::string(wanted), *voice, true};
}

// A chain of holds: menu, film and modal panel each reset the clock base and return before the
// level's turn. A transition returns without that reset and lets only certain frames through to
// the turn.
void FrameLoop::update()
{
    LoopPlatform& platform = *app_.platform;
    PlayPart& play = app_.play;
    const bool inPlay = play.inPlay();
    const auto holdWorld = [&] {
        if (play.inPlay()) resetClockBase(play.level->playClock());
    };

    // The clock runs on under the menu: its screens animate by it.
    const bool scriptActive = script_ != nullptr && script_->active();
    const uint64_t clock = passClock(scriptActive, app_.replay.clock, platform.ticksMs());

    // A playing film takes precedence over the menu, which lets the credits film advance while the
    // menu is open.
    if (!app_.videoPlaying() && app_.menuOpen()) {
        holdWorld();
        return;
    }

    if (play.level != nullptr) play.level->showExperienceGains();

    if (inPlay) {
        std::vector<level::VideoRequest> requested = play.level->takeRequestedVideos();
        if (!requested.empty()) {
            // Under an active script the requests are taken from the level but not queued, so they
            // do not come back on the next pass.
            if (!scriptActive)
                for (level::VideoRequest& entry : requested) app_.video.queue.push_back(std::move(entry));
            playNextVideo(cutscenes(app_));
        }
    }

    if (app_.video.player) {
        if (app_.video.player->finished()) {
            finishVideo(cutscenes(app_), false);
        } else {
            const uint64_t now = platform.ticksMs();
            const uint64_t start = app_.video.player->startMs;
            // The comparison guards the unsigned subtraction: a start later than now gives 0
            // rather than a huge position. A start at 4000 and now at 5500 give 1.5 s.
            app_.video.player->advance(static_cast<double>(now > start ? now - start : 0) / 1000.0);
            // Tested again so that a film ending with this step is closed in the same pass.
            if (app_.video.player->finished()) finishVideo(cutscenes(app_), false);
        }
        holdWorld();
        return;
    }

    if (app_.ui.hud != nullptr && app_.ui.hud->modalPanelOpen) {
        holdWorld();
        return;
    }

    LevelTransition& transition = play.transition;
    if (transition.active) {
        ++transition.frames;
        if (inPlay) {
            // The turn is skipped on most transition frames, so sounds are updated here; a failure
            // is logged and the transition goes on.
            const Status sounds = play.level->updateSounds(app_.view.scroll.x, app_.view.scroll.y);
            if (!sounds) log::warn(withName("sound: ", sounds.error()));
        }
        const uint32_t d = transition.frames > kTransitionDelay ? transition.frames - kTransitionDelay : 0;
        const uint32_t period = app_.ui.hud != nullptr ? app_.ui.hud->transitionPeriod : 0;
        // The first 8 frames do not count, and at least 10 more must pass. With period 4 the turn
        // runs at frames 20, 24, 28 (d = 12, 16, 20); with period 0 it runs only at frame 18.
        const bool proceed = d >= kTransitionFrames && (period > 0 ? d % period == 0 : d == kTransitionFrames);
        if (!proceed) return;
    }

    if (inPlay) {
        level::LevelSession& level = *play.level;
        ui::HudFlags* hud = app_.ui.hud;
        level::TurnInput input;
        input.clock = clock;
        input.lastTickCount = play.lastTickCount;
        input.scrollX = app_.view.scroll.x;
        input.scrollY = app_.view.scroll.y;
        input.transitionActive = transition.active;
        input.headless = app_.run.headless;
        input.playMode = app_.run.playMode;
        input.menuPresent = app_.ui.menu != nullptr;
        input.hudPresent = hud != nullptr;
        input.experienceCloseRequested = hud != nullptr && hud->experienceCloseRequest;
        input.transitionSound = app_.sound.media.transitionSound;

        // The local turn lasts for this pass only, so nothing it holds carries over; play.turn is
        // used instead when set.
        level::PlayTurn ownTurn(level);
        level::LevelTurn& turn = play.turn != nullptr ? *play.turn : ownTurn;
        const level::TurnRequests requests = turn.run(input);
        applyTurn(requests);
        // Tested after the requests are applied, so none are lost. It ends update() only; sound
        // and drawing still follow.
        if (requests.passEnds) return;
    }

    ui::ViewerFrames& viewer = app_.viewer;
    // The first comparison keeps the unsigned difference from wrapping. The time base becomes the
    // current clock, so a late pass moves one frame on instead of catching up.
    if (viewer.animation && clock > viewer.animationMs && clock - viewer.animationMs >= kViewerFrameMs &&
        viewer.frameCount > 1) {
        viewer.currentFrame = (viewer.currentFrame + 1) % viewer.frameCount;
        viewer.animationMs = clock;
    }
}

void FrameLoop::applyTurn(const level::TurnRequests& requests)
{
    PlayPart& play = app_.play;
    // Must come first: unloading clears the transition, so a Start in the same requests would be
    // wiped if it were applied earlier.
    if (requests.unloadGame) unloadGame(app_);
    if (ui::HudFlags* hud = app_.ui.hud) {
        // A snapshot is not requested over an open modal panel.
        if (requests.keepScreen && !hud->modalPanelOpen && !hud->snapshotRequest) hud->snapshotRequest = true;
        if (requests.experienceCloseUsed) hud->experienceCloseRequest = false;
    }
    if (requests.openCredits) {
        if (ui::MenuState* menu = app_.ui.menu)
            *menu = ui::MenuState{.open = true, .page = ui::kCreditsPage, .creditsStartMs = app_.platform->ticksMs()};
    }
    switch (requests.transition) {
    case level::TransitionRequest::Keep: break;
    case level::TransitionRequest::Start: play.transition = LevelTransition{0, true, std::nullopt}; break;
    case level::TransitionRequest::Reset: play.transition = LevelTransition{}; break;
    }
    // Handed back to the level as lastTickCount in the next TurnInput; an unset value keeps the
    // old count.
    if (requests.tickCount) play.lastTickCount = *requests.tickCount;
}

bool FrameLoop::busyScene(uint64_t nowMs) const
{
    const PlayPart& play = app_.play;
    const InterfacePart& ui = app_.ui;
    // Being in play is tested first because the keypad test below dereferences the level.
    if (!play.inPlay() || app_.videoPlaying() || play.transition.active || ui.consoleInput.open || app_.menuOpen())
        return true;
    if (ui.safeKeypadTextures && play.level->safeKeypadShown()) return true;
    if (ui.spriteStore != nullptr && ui.spriteStore->busy) return true;
    if (ui.hud != nullptr && (ui.hud->modalPanelOpen || ui.hud->snapshotRequest)) return true;
    // A notice expiring at 5000 keeps the scene busy through 5100, so frames without it are drawn
    // before redraws may stop. Zero means no notice.
    return ui.noticeExpiryMs != 0 && nowMs <= ui.noticeExpiryMs + kNoticeGraceMs;
}

Status FrameLoop::draw()
{
    LoopPlatform& platform = *app_.platform;
    if (platform.cursorVisible()) platform.hideCursor();

    const uint64_t drawStart = platform.performanceCounter();
    ui::FrameDrawing* drawing = app_.presentation.drawing;
    if (drawing != nullptr) {
        drawing->prepare();
        QM_TRY(drawing->drawFrame());
    }
    // Gamma comes before the overlay, so the statistics text keeps its colours; the captures below
    // come after both and contain them.
    gammaPass();
    perfOverlay();
    if (app_.perf.stats != nullptr) app_.perf.stats->addDrawingSpan(platform.performanceCounter() - drawStart);

    FramePresenter* presenter = app_.presentation.presenter;
    if (script_ != nullptr) {
        // The shot is taken from the script even without a presenter, and is then reported as
        // failed instead of staying pending.
        if (std::optional<std::string> shot = script_->takeFrameShot()) {
            const Status captured = presenter != nullptr ? presenter->captureFrame(*shot) : Status(Error::Sdl);
            if (!captured) shell::logShotFailed(*shot, captured.error());
        }
    }
    ReplayPart& replay = app_.replay;
    if (replay.recordingFolder) {
        // A path that is too long ends the loop, while a failed capture only warns. The number
        // advances either way, so a failed frame leaves a gap.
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
    // Leaving early near 100 percent spares the read-back and the redraw of the target.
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
    // A window without a frame time shows 0 instead of dividing by zero; 20 ms shows 50.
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
    if (presenter == nullptr) return success();
    // This span includes a window shot, and windowWorkMs() leaves the present section out, so a
    // slow shot does not lower the detail.
    const uint64_t start = platform.performanceCounter();
    QM_TRY(presenter->presentTarget());
    if (app_.replay.pendingWindowShot) {
        const std::string path = std::move(*app_.replay.pendingWindowShot);
        // Cleared before the capture, so a failed shot is logged once and not tried again.
        app_.replay.pendingWindowShot.reset();
        const Status captured = presenter->captureWindow(path);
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
        // An empty result means another pass; a set one, success included, ends the run.
        if (std::optional<Status> result = loop.runPass()) return *result;
    }
}

} // namespace qm::app
