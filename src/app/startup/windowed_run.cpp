/*
 * Takes a run from opening its output to its shutdown. runWindowed owns the parts as locals and
 * links them into the App by raw pointer, so the order of set-up and release matters. openViewer
 * opens the first entry; then the run either captures pictures without the frame loop or enters
 * runInteractive. Once the output is open, errors travel in a result instead of an early return,
 * so the releases and the shutdown at the end run after a failure too.
 */
#include "app/startup/windowed_run.h"

#include "app/loop/frame_loop.h"
#include "app/output/game_output.h"
#include "app/startup/interface_load.h"
#include "app/output/mix_dump_file.h"
#include "app/startup/play_start.h"
#include "app/output/present_settings.h"
#include "app/loop/capture_paths.h"
#include "app/startup/run_levels.h"
#include "app/output/sdl_loop_platform.h"
#include "app/startup/saves_folder.h"
#include "app/output/sound_setup.h"
#include "app/startup/startup_sources.h"
#include "app/startup/startup_tunables.h"
#include "app/startup/console_shell.h"
#include "app/startup/game_actions.h"
#include "app/startup/input_wiring.h"
#include "app/startup/menu_actions.h"
#include "app/loop/video_queue.h"
#include "audio/clip_cache.h"
#include "audio/software_mixer.h"
#include "ui/play/hero_selection.h"
#include "ui/viewer/entries.h"
#include "video/film_backend.h"
#include "video/film_path.h"
#include "ui/viewer/input.h"
#include "ui/viewer/screen.h"
#include "loaders/store/io.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/mouse.h"
#include "platform/text.h"

#include <limits>

namespace qm::shell {

void logFramesWithoutLevel() { log::error("--frames needs a level: pass an archive and --level"); }

} // namespace qm::shell

namespace qm::app {
namespace {

void initApp(App& app, const Options& options, const Settings& settings)
{
    // Where the options give a frame cap or an upscale value, it wins over the settings file's.
    app.settings.fpsLimit = options.fpsCap.value_or(settings.fpsLimit);
    app.settings.fpsBackground = settings.fpsBackground;
    app.settings.pauseBackground = settings.pauseBackground;
    app.presentation.scaling = static_cast<uint8_t>(settings.scaling);
    app.presentation.hires = settings.hires;
    app.presentation.upscale = static_cast<uint8_t>(options.upscale.value_or(settings.upscale));
    app.view.hudLayer = settings.debug ? 1 : 0;
    app.presentation.viewOptions = viewOptionsOf(options.render);
    // An input script counts as a capture for the detail choice below, but not for run.headless,
    // since a scripted run still goes through the frame loop.
    const bool capture = options.shot.has_value() || options.frameCount > 0 || options.input.has_value();
    app.presentation.detail.fixedDetail = options.renderScale;
    // Captures and scripted runs keep automatic detail off unless the options ask for it.
    app.presentation.detail.autoDetail = !capture || options.autoDetail;
    app.run.playMode = options.play;
    app.run.headless = options.shot.has_value() || options.frameCount > 0;
    app.run.active = options.active;
    app.replay.active = options.input.has_value();
}

// --shot: the first drawn frame, written as a PNG of the presentation target.
Status captureShot(ui::FrameDrawing& drawing, SdlFrame& frame, std::string_view path)
{
    drawing.prepare();
    QM_TRY(drawing.drawFrame());
    return frame.captureFrame(path);
}

// Before a headless capture of a level in play: --time's world ticks (30 a
// second, whole ticks only), then, for a zero --scroll, the view on the
// selected hero with the camera settled.
Status prepareHeadlessLevel(App& app, const Options& options)
{
    level::LevelSession& session = *app.play.level;
    // Whole seconds and the remainder are converted apart, so a large time does not overflow in
    // the multiplication. For 2050 ms this gives 2 * 30 + 50 * 30 / 1000 = 61 ticks.
    const uint64_t ticks = options.timeMs / 1000 * 30 + options.timeMs % 1000 * 30 / 1000;
    for (uint64_t i = 0; i < ticks; ++i) QM_TRY(session.tick());
    session.showExperienceGains();
    // A scroll from the command line was already applied by applyFirstEntry; returning here keeps
    // the camera steps below from moving the view away from it.
    if (options.scroll.x != 0.0f || options.scroll.y != 0.0f) return success();
    const level::PlayState* state = session.playState();
    if (state != nullptr && state->world != nullptr) {
        app.view.scroll = level::startScroll(*state, *state->world);
        if (options.heroes) ui::play::placeHeroesRow(*state->world, app.view.scroll.x, app.view.scroll.y);
    }
    // Only the camera is stepped here, without session.tick(), so the view can settle while the
    // tick count of --time stays as it is.
    for (int i = 0; i < 300; ++i) session.cameraStep();
    app.play.lastTickCount = session.tickCount();
    return success();
}

// --video: the film at (0, 60), doubled, without sound, at the moment of
// --time. The name must resolve (NoVideo) and the file open (NoFfmpeg).
Status startHeadlessVideo(App& app, std::string_view name, uint64_t timeMs)
{
    // The backend is set only when there is game content; without it the answer is the same as for
    // an unknown name.
    if (app.video.backend == nullptr) return Error::NoVideo;
    const std::optional<std::string> path = app.video.backend->resolvePath(name);
    if (!path) return Error::NoVideo;
    std::unique_ptr<video::VideoPlayer> player = app.video.backend->open(*path, 0, 60, true);
    if (player == nullptr) return Error::NoFfmpeg;
    // The player takes seconds: a time of 1500 ms advances the film by 1.5.
    player->advance(static_cast<double>(timeMs) / 1000.0);
    log::info(text::cat("video ", name, ": ", player->width(), "x", player->height(), ", frame ",
                        player->framesShown(), ", audio ", player->soundSamples(), " samples"));
    app.video.player = std::move(player);
    return success();
}

// Where the run's films lie: the game folder, or the classic game a
// project builds on.
std::optional<std::string> filmBaseOf(Io& io, const Startup& startup)
{
    // Needs startup.content to be set; runWindowed calls this only inside its content check.
    const ContentFolders& folders = startup.content->folders;
    video::FilmBaseSources sources{.gameFolder = folders.contentPath};
    std::string manifestGame;
    if (folders.project != nullptr) {
        sources.project = true;
        if (folders.classicGameFolder) sources.classicGame = *folders.classicGameFolder;
        // The name is copied into a string declared outside the branch, so it is still alive when
        // filmBase reads the sources.
        manifestGame = std::string(manifest::parse(folders.project->manifestText).game);
        sources.manifestGame = manifestGame;
        sources.projectPath = folders.contentPath;
    }
    return video::filmBase(io, sources);
}

// --frames: N frames of the level in play, one world tick apart.
Status captureFrames(App& app, SdlFrame& frame, std::string_view folder, uint32_t count)
{
    // The caller must have checked that a level is in play, since the pointer is used unchecked.
    level::LevelSession& session = *app.play.level;
    // The tick follows the capture, so picture 0 shows the level as it was handed over and picture
    // 3 shows it three ticks later. A failure ends the loop and leaves the pictures already
    // written.
    for (uint32_t i = 0; i < count; ++i) {
        app.presentation.drawing->prepare();
        QM_TRY(app.presentation.drawing->drawFrame());
        QM_TRY_ASSIGN(const std::string path, framePath(folder, i));
        QM_TRY(frame.captureFrame(path));
        QM_TRY(session.tick());
        session.cameraStep();
        app.play.lastTickCount = session.tickCount();
    }
    return success();
}

// The viewer over the game's archives: the archive named on the command line
// (or the first), the picture of --image, the level of --level and the start
// scroll held inside the picture.
struct ViewerRun {
    // Declared first and so destroyed last: the drawing and the keys are both built over these
    // entries.
    std::optional<viewer::Entries> entries;
    std::optional<viewer::ViewerDrawing> drawing;
    std::optional<viewer::BrowseKeys> keys;
};

Status openViewer(App& app, const Startup& startup, GameOutput& output, SdlFrame& frame, ViewerRun& run)
{
    const Options& options = startup.options;
    const GameContent& content = *startup.content;
    // Without an archive on the command line the first one in the list is opened.
    size_t index = 0;
    if (options.archive) {
        QM_TRY_ASSIGN(index, checkArchive(*options.archive, content.archives));
    }

    viewer::Entries& entries =
        run.entries.emplace(startup.io, content.folders.dat.handle(), output.renderer(), content.archives,
                            app.view, app.viewer);
    // Must come before openEntryLevel, which needs the levels to open one.
    entries.setLevels(app.play.level);
    // The archive's picture of a level opened over it is loaded only when the
    // level does not open: a large background is not decoded twice.
    const bool levelFirst = options.level && options.viewerEntryNumber == 0;
    QM_TRY(entries.switchEntry(index, !levelFirst));
    // The number wraps around the picture count: 7 with 5 pictures steps 2 on, and 10 steps 0. The
    // count is tested first because a remainder by zero is undefined.
    if (options.viewerEntryNumber > 0 && entries.imageCount() > 0)
        entries.stepImage(static_cast<int64_t>(options.viewerEntryNumber % entries.imageCount()));
    if (options.level) {
        // A capture that asked for a level and got none ends with the level's
        // error and writes nothing; a person at a window sees the viewer instead.
        const Status opened = entries.openEntryLevel();
        if (!opened && (options.shot || options.frameCount > 0)) return opened.error();
    }
    // A level opened directly starts at once, without the menu and the start-up videos.
    if (options.play && options.level && options.archive && app.ui.menu != nullptr) {
        app.ui.menu->open = false;
        // The queue is emptied first, so finishVideo finds no further film waiting.
        app.video.queue.clear();
        finishVideo(CutsceneParts{app.video, app.sound, app.play, app.platform}, true);
    }

    // This may be null, in which case pictureSize keeps its default value.
    const platform::Texture* picture = entries.frame(app.viewer.currentFrame);
    platform::FPoint pictureSize;
    if (picture != nullptr)
        pictureSize = {static_cast<float>(picture->width()), static_cast<float>(picture->height())};
    applyFirstEntry(app, options, content, pictureSize);

    // Reached only when the entry opened. After an earlier error the drawing and the keys stay
    // empty, and runWindowed tests both before using them.
    run.drawing.emplace(frame, output.renderer(), app.view, app.viewer, entries);
    run.keys.emplace(entries, app.viewer);
    return success();
}

Status runInteractive(App& app, Io& io, const Options& options, GameOutput& output, GameActions* actions,
                      RunConsole* console)
{
    std::optional<InputScript> script;
    if (options.input) {
        // Loaded before anything else is touched, so an unreadable script ends the run before the
        // first pass of the loop.
        QM_TRY_ASSIGN(std::string text, loadScriptText(io, *options.input));
        script.emplace(std::move(text));
    }
    // A scripted or timed run starts without the start-up films, so its time is not spent on them.
    // The slot is loaded after they are finished.
    if (options.input || options.quitAfterSeconds) {
        app.video.queue.clear();
        finishVideo(CutsceneParts{app.video, app.sound, app.play, app.platform}, true);
        if (options.loadSlot) QM_TRY(loadStartSlot(app, actions, *options.loadSlot));
    }
    // The command line's console lines run before the first frame, and after a slot loaded above,
    // so they act on the loaded game.
    if (console != nullptr) console->runLines(options.consoleLines());

    MixDump dump;
    std::optional<SdlAudioStream> stream;
    // With no audio output the stream stays empty and the loop gets a null pointer.
    if (output.audio() != nullptr) stream.emplace(*output.audio());
    FrameLoopContext context;
    context.stream = stream ? &*stream : nullptr;
    context.dump = options.mixDump ? &dump : nullptr;
    if (options.quitAfterSeconds) {
        // Both steps are checked because a wrapped sum could lie in the past and end the run at
        // once. With the clock at 2500 ms, 10 seconds give a deadline of 12500; an overflow gives
        // the largest value, which the clock will not reach in practice.
        const auto span = checked::mul<uint64_t>(*options.quitAfterSeconds, 1000);
        const auto deadline = span ? checked::add<uint64_t>(app.platform->ticksMs(), *span) : std::nullopt;
        context.deadlineMs = deadline.value_or(std::numeric_limits<uint64_t>::max());
    }

    // A start-up film began before the loop had a clock: its picture and its
    // sound (mixed from the first pass on) start with the loop.
    if (app.video.player && app.platform != nullptr) app.video.player->startMs = app.platform->ticksMs();
    const Status result = runFrameLoop(app, context, script ? &*script : nullptr);
    // The report and the sound dump are written whether or not the loop failed; its result is
    // returned after them.
    if (options.perf && app.perf.stats != nullptr) perf::printReport(*app.perf.stats);
    if (options.mixDump) writeMixDump(*options.mixDump, dump);
    return result;
}

} // namespace

// Works with or without game content: each step that needs startup.content tests it first, and the
// later steps cope with the parts left empty.
Status runWindowed(const Startup& startup)
{
    const Options& options = startup.options;
    const Settings& settings = startup.settings;
    const OutputPlan plan = planOutput(options, settings);
    // Set before the output opens, so that messages logged while opening already follow the
    // planned level.
    log::setLevel(plan.logLevel);
    // The one error returned directly: nothing has been linked into an App yet, so there is
    // nothing to shut down.
    QM_TRY_ASSIGN(std::unique_ptr<GameOutput> output, GameOutput::open(plan));

    audio::SoftwareMixer mixer;
    if (plan.sfxOff) mixer.muteEffects();
    std::unique_ptr<sound::SoundAssetSource> soundSource;
    std::optional<audio::ClipCache> soundCache;
    tunables::EmptyLookup noTunables;
    // The cast gives both arms the same base type, so the reference binds to one of the two tables
    // themselves.
    tunables::Lookup& tunableTable =
        startup.content != nullptr ? static_cast<tunables::Lookup&>(startup.content->rules.tunables()) : noTunables;
    // It collects raw pointers to locals of this function, several of them declared later and so
    // destroyed earlier. The shutdown at the end therefore has to run while they all still exist.
    App app;
    if (startup.content != nullptr) app.rules = &startup.content->rules;
    initApp(app, options, settings);
    perf::PerfStats frameStats(platform::performanceFrequency());
    app.perf.stats = &frameStats;
    app.sound.mixer = &mixer;
    app.sound.live = output->audio() != nullptr;
    // Comes before applyStartupTunables, which sets the sound placement only when sound.source is
    // there.
    if (startup.content != nullptr)
        buildSoundSource(app.sound, soundSource, options, startup.io, startup.content->folders.dat.handle());
    // Without the sound archives every lookup is a miss: the levels stay silent.
    app.sound.cache = &soundCache.emplace(soundSource.get());
    // The result is dropped on purpose: if full screen is refused, the run goes on in a window.
    if (plan.fullscreen) (void)output->window().setFullscreen(true);
    applyStartupTunables(tunableTable, app.view, app.sound, app.presentation);
    markPhase(startup.phaseDone, StartupPhase::Window);
    // The teardown slots are filled as the parts come to life, here by openAssetSources and
    // further down for the sound, and are handed to shutdown at the end.
    StartupRecords records;
    level::AssetCaches assetCaches;
    if (startup.content != nullptr) {
        openAssetSources(app, records, assetCaches, startup.io, startup.content->folders.dat.handle(),
                         &output->renderer());
        loadEntitySource(*startup.content, startup.io);
    }
    // The phase is marked even when there was no content to load, so an observer still sees the
    // steps in their order.
    markPhase(startup.phaseDone, StartupPhase::Sources);

    SdlFrame& frame = output->makeFrame(app);
    // The plain frame stands in until the screens exist. The pointer moves to them below and comes
    // back here before their textures are released.
    app.presentation.drawing = &frame;
    app.presentation.presenter = &frame;
    // The viewer never has the main menu's assets.
    InterfaceAssets interface;
    std::optional<ui::InterfaceSource> interfaceFrom;
    if (startup.content != nullptr) {
        interfaceFrom.emplace(interfaceSource(*startup.content, output->renderer(), startup.io));
        loadInterface(app, *interfaceFrom, interface);
    }
    markPhase(startup.phaseDone, StartupPhase::Interface);
    // Only play mode loads these; otherwise no menu assets are asked for.
    if (interfaceFrom && options.play) loadMenuInterface(*interfaceFrom, *startup.content, interface);
    markPhase(startup.phaseDone, StartupPhase::MenuAssets);
    std::optional<video::FilmBackend> films;
    if (startup.content != nullptr) {
        films.emplace(startup.io, output->renderer(), filmBaseOf(startup.io, startup));
        films->captionNames = captionNames(videoTable(app.rules));
        app.video.backend = &*films;
    }
    PlayStartRequest playStart{interface.menu.get(), options.shot.has_value()};
    if (app.rules != nullptr) playStart.startupVideos = startupVideos(*app.rules);
    startPlay(app, startup.io, playStart);
    if (!options.shot) platform::hideCursor();
    markPhase(startup.phaseDone, StartupPhase::PlayStart);

    // Lives until the function returns, and so past shutdown, which still needs the session inside
    // it.
    RunLevels levels;
    if (startup.content != nullptr) openRunLevels(app, startup.io, *startup.content, output->renderer(), levels);
    ViewerRun viewerRun;
    Status result;
    // A failure is kept in result and not returned, because the interface, the textures and the
    // levels made so far must still be released below.
    if (startup.content != nullptr) result = openViewer(app, startup, *output, frame, viewerRun);
    markPhase(startup.phaseDone, StartupPhase::FirstEntry);
    // The state is asked for through a callback, so it is read from the App when needed and not
    // fixed at this point.
    ui::ScreenFrame screens(frame, output->renderer(), [&app] { return frameState(app); });
    if (viewerRun.drawing) screens.viewer = &*viewerRun.drawing;
    app.presentation.drawing = &screens;
    std::optional<GameActions> gameActions;
    saves::SlotThumbnails* slotThumbnails = interface.menu ? interface.menu->slotThumbnails() : nullptr;
    NoSlotThumbnails noThumbnails;
    // Without a session there are no game actions, and the users below get a null pointer instead.
    if (levels.session)
        gameActions.emplace(app, *levels.session, saves::systemSaveFiles(),
                            slotThumbnails != nullptr ? *slotThumbnails : noThumbnails);
    AppMenuActions menuActions(app, gameActions ? &*gameActions : nullptr);
    RunInput input(app, viewerRun.keys ? &*viewerRun.keys : nullptr, &output->window(), settings, startup.location,
                   InputOptions{static_cast<uint32_t>(options.consoleLines().size()), options.dev},
                   &mixer.masterVolume, InputGameParts{&levels.battleParts, &levels.idleChatter}, &menuActions);
    RunConsole runConsole(app, ConsoleLinks{&input.gamePlay(), &levels.host.previousLevel, &mixer.masterVolume, &input.cursor,
                                              &levels.battleParts});
    SdlLoopPlatform loopPlatform(output->window(), output->presenter(), input);
    // The platform is linked only now, after startPlay may have begun a film; runInteractive sets
    // that film's start time again for this reason.
    app.platform = &loopPlatform;

    records.soundCache = [&app, &soundCache, &mixer] {
        // No voice may point at a freed sound.
        mixer.clearVoices();
        // The App's pointer is cleared before the cache is freed, so it does not dangle.
        app.sound.cache = nullptr;
        soundCache.reset();
    };
    records.mixerVoices = [&mixer] { mixer.clearVoices(); };

    if (result.ok()) {
        // Tested before a slot is loaded, so --frames needs a level from the first entry. A single
        // shot has no such need and can show the viewer's picture.
        if (options.frameCount > 0 && !app.play.inPlay()) {
            shell::logFramesWithoutLevel();
            result = Error::Usage;
        } else if (options.shot || options.frameCount > 0) {
            // The order counts: the slot may bring a level into play, the ticks then act on it,
            // the console lines change the settled state, and the film comes last. A failure skips
            // the steps that follow.
            if (options.loadSlot) result = loadStartSlot(app, gameActions ? &*gameActions : nullptr, *options.loadSlot);
            if (result.ok() && app.play.inPlay()) result = prepareHeadlessLevel(app, options);
            if (result.ok()) runConsole.runLines(options.consoleLines());
            if (result.ok() && options.video) result = startHeadlessVideo(app, *options.video, options.timeMs);
            markPhase(startup.phaseDone, StartupPhase::StartView);
            // With both a frame count and a shot given, the frames win. In the other branch the
            // count is 0, so the shot must be set, or this part would not have been entered.
            if (result.ok() && options.frameCount > 0)
                result = captureFrames(app, frame, options.framesDir.value_or(""), options.frameCount);
            else if (result.ok())
                result = captureShot(*app.presentation.drawing, frame, *options.shot);
            markPhase(startup.phaseDone, StartupPhase::Frame);
        } else {
            result = runInteractive(app, startup.io, options, *output, gameActions ? &*gameActions : nullptr,
                                    &runConsole);
        }
    }
    // The App must stop pointing at the screens before their textures go. The textures of the
    // screens, the viewer and the interface are released ahead of shutdown, which is handed the
    // output that owns the renderer.
    app.presentation.drawing = &frame;
    screens.releaseTextures();
    if (viewerRun.entries) viewerRun.entries->releaseTextures();
    interface.release(app);
    // Runs after failures as well as successes; the result is returned unchanged after it.
    shutdown(app, records, *output);
    return result;
}

} // namespace qm::app
