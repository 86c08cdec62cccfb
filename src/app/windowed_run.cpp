/*
 * Carries a windowed run from start to shutdown: plan the output, open it, fill an App with
 * settings and borrowed pointers, then take a screenshot or run the frame loop. The mixer,
 * statistics and loop platform are locals of runWindowed that the App points to, so they have to
 * stay alive until shutdown has returned.
 */
#include "app/windowed_run.h"

#include "app/frame_loop.h"
#include "app/game_output.h"
#include "app/input_seam.h"
#include "app/mix_dump_file.h"
#include "app/sdl_loop_platform.h"
#include "app/stand_in_mixer.h"
#include "platform/checked.h"
#include "platform/env.h"
#include "platform/log.h"
#include "platform/sdl/clock.h"

#include <limits>

namespace qm::shell {

void logFramesWithoutLevel() { log::error("--frames needs a level: pass an archive and --level"); }

} // namespace qm::shell

namespace qm::app {
namespace {

void initApp(App& app, const Options& options, const Settings& settings)
{
    app.settings.fpsLimit = options.fpsCap.value_or(settings.fpsLimit);
    app.settings.fpsBackground = settings.fpsBackground;
    app.settings.pauseBackground = settings.pauseBackground;
    app.presentation.scaling = static_cast<uint8_t>(settings.scaling);
    // A screenshot, a frame count or scripted input makes the run a capture; automatic detail is
    // then off unless the options ask for it.
    const bool capture = options.shot.has_value() || options.frameCount > 0 || options.input.has_value();
    app.presentation.detail.fixedDetail = options.renderScale;
    app.presentation.detail.autoDetail = !capture || options.autoDetail;
    app.run.playMode = options.play;
    app.run.headless = options.shot.has_value() || options.frameCount > 0;
    app.run.active = options.active;
    app.replay.active = options.input.has_value();
}

// --shot: the first drawn frame, written as a PNG of the presentation target.
Status captureShot(SdlFrame& frame, std::string_view path)
{
    frame.prepare();
    QM_TRY(frame.drawFrame());
    return frame.captureFrame(path);
}

Status runInteractive(App& app, const Options& options, GameOutput& output)
{
    std::optional<InputScript> script;
    if (options.input) {
        QM_TRY_ASSIGN(std::string text, loadScriptText(*options.input));
        script.emplace(std::move(text));
    }
    if (options.input || options.quitAfterSeconds) {
        // The queue is emptied and any current video ended before the loop, so scripted input and
        // the time limit do not begin behind a cutscene.
        app.video.queue.clear();
        finishVideo(app, true);
    }
    if (app.ui.console != nullptr)
        for (std::string_view line : options.consoleLines()) (void)app.ui.console->runLine(line);

    MixDump dump;
    std::optional<SdlAudioStream> stream;
    if (output.audio() != nullptr) stream.emplace(*output.audio());
    FrameLoopContext context;
    context.stream = stream ? &*stream : nullptr;
    context.dump = options.mixDump ? &dump : nullptr;
    if (options.quitAfterSeconds) {
        // Seconds become a deadline on the platform clock: 5 seconds from tick 1200 gives 6200. If
        // the product or the sum overflows, the deadline is the largest value instead of a
        // wrapped, early one.
        const auto span = checked::mul<uint64_t>(*options.quitAfterSeconds, 1000);
        const auto deadline = span ? checked::add<uint64_t>(app.platform->ticksMs(), *span) : std::nullopt;
        context.deadlineMs = deadline.value_or(std::numeric_limits<uint64_t>::max());
    }

    // The status is held back so that the report and the mix dump are still written after a failed
    // loop.
    const Status result = runFrameLoop(app, context, script ? &*script : nullptr);
    if (options.perf && app.perf.stats != nullptr) perf::printReport(*app.perf.stats);
    if (options.mixDump) writeMixDump(*options.mixDump, dump);
    return result;
}

} // namespace

Status runWindowed(const Startup& startup)
{
    const Options& options = startup.options;
    const Settings& settings = startup.settings;
    const OutputPlan plan =
        planOutput(options, settings, env::present("QUILLMOOR_MUTE"), env::present("QUILLMOOR_NO_SFX"));
    log::setLevel(plan.logLevel);
    // A failure here returns before the App exists, so shutdown is not run.
    QM_TRY_ASSIGN(std::unique_ptr<GameOutput> output, GameOutput::open(plan));

    StandInMixer mixer;
    if (plan.sfxOff) mixer.muteEffects();
    App app;
    initApp(app, options, settings);
    perf::PerfStats frameStats(platform::performanceFrequency());
    app.perf.stats = &frameStats;
    app.sound.mixer = &mixer;
    // Without an audio output this stays false, and playNextVideo then starts no sound track.
    app.sound.live = output->audio() != nullptr;
    if (plan.fullscreen) (void)output->window().setFullscreen(true);

    SdlFrame& frame = output->makeFrame(app);
    app.presentation.drawing = &frame;
    app.presentation.presenter = &frame;
    StandInInput input;
    SdlLoopPlatform loopPlatform(output->window(), output->presenter(), input);
    app.platform = &loopPlatform;

    StartupRecords records;
    records.mixerVoices = [&mixer] { mixer.clearVoices(); };

    Status result;
    // The usage error is stored, not returned, so this branch reaches shutdown like the other two.
    if (options.frameCount > 0 && !app.play.inPlay()) {
        shell::logFramesWithoutLevel();
        result = Error::Usage;
    } else if (options.shot) {
        result = captureShot(frame, *options.shot);
    } else {
        result = runInteractive(app, options, *output);
    }
    shutdown(app, records, *output);
    return result;
}

} // namespace qm::app
