/*
 * Works out from the options, settings and environment how a run shows and sounds, then opens SDL
 * video, the window, the renderer and, if wanted, the playback stream to match. The plan is plain
 * data, so the four-argument form can be called without reading the environment or touching a
 * device. Opening fills one object step by step, and an early return lets its destructor undo what
 * was made so far. Teardown runs stream, renderer, window, SDL, and may be repeated.
 */
#include "app/output/game_output.h"

#include "platform/window_icon.h"
#include "platform/env.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"

namespace qm::app {

OutputPlan planOutput(const Options& options, const Settings& settings, bool envMute, bool envNoSfx)
{
    OutputPlan plan;
    // A mix dump alone is not a capture here: its window stays visible with vsync on, and only the
    // audio device is left closed.
    const bool capture = options.shot.has_value() || options.frameCount > 0 || options.input.has_value();
    // A shot or an input replay fixes the level at 2. Otherwise the setting's low two bits are
    // kept, so a stored 5 would give 1.
    plan.logLevel = (options.shot || options.input) ? 2 : static_cast<uint8_t>(static_cast<uint8_t>(settings.log) & 3);
    plan.width = options.window.width;
    plan.height = options.window.height;
    plan.hidden = capture;
    plan.vsync = !capture;
    plan.fullscreen = settings.fullscreen && !options.shot;
    plan.muted = envMute || options.mute;
    plan.sfxOff = envNoSfx || options.noSfx;
    plan.openAudio = !plan.muted && !capture && !options.mixDump;
    return plan;
}

OutputPlan planOutput(const Options& options, const Settings& settings)
{
    return planOutput(options, settings, env::present("QUILLMOOR_MUTE"), env::present("QUILLMOOR_NO_SFX"));
}

Result<std::unique_ptr<GameOutput>> GameOutput::open(const OutputPlan& plan)
{
    std::unique_ptr<GameOutput> output(new GameOutput());
    if (!platform::initVideo()) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    // Set only once video is up: after a failed init the destructor finds the flag false and skips
    // the quit.
    output->sdlRunning_ = true;

    platform::WindowOptions options;
    options.title = "Quillmoor viewer";
    options.width = plan.width;
    options.height = plan.height;
    options.resizable = true;
    options.highPixelDensity = true;
    options.hidden = plan.hidden;
    Result<platform::Window> window = platform::Window::create(options);
    if (!window) {
        log::sdlError(platform::lastError());
        return Error::Sdl; // the destructor quits SDL
    }
    output->window_.emplace(std::move(*window));
    Result<platform::Renderer> renderer = platform::Renderer::create(*output->window_);
    if (!renderer) return Error::Sdl;
    output->renderer_.emplace(std::move(*renderer));
    output->presenter_ = std::make_unique<platform::Presenter>(*output->renderer_);

    const std::vector<uint8_t> icon = icon::windowPixels();
    output->window_->setIcon(icon::kWindowSide, icon::kWindowSide, icon);

    if (!output->renderer_->setLogicalPresentation(platform::kFrameWidth, platform::kFrameHeight,
                                                   platform::LogicalPresentation::IntegerScale) ||
        !output->renderer_->setDrawBlendMode(platform::BlendMode::Blend)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    (void)output->renderer_->setVSync(plan.vsync);

    if (plan.openAudio) {
        if (!platform::initAudio()) {
            // Audio trouble only warns: the run goes on without a stream, and audio() returns
            // null.
            log::audioWarning(platform::lastError());
        } else if (Result<platform::AudioStream> stream = platform::AudioStream::openDefaultPlayback(); !stream) {
            log::audioWarning(platform::lastError());
        } else {
            output->stream_.emplace(std::move(*stream));
            (void)output->stream_->resume();
        }
    }
    return output;
}

GameOutput::~GameOutput()
{
    destroyAudioStream();
    destroyRenderer();
    destroyWindow();
    quitSdl();
}

// Needs a successful open, as the renderer and presenter are dereferenced. A second call destroys
// the earlier frame, so references to it go stale.
SdlFrame& GameOutput::makeFrame(App& app)
{
    frame_ = std::make_unique<SdlFrame>(app, *renderer_, *presenter_);
    return *frame_;
}

void GameOutput::destroyAudioStream() { stream_.reset(); }

void GameOutput::destroyRenderer()
{
    // The frame goes first because its destructor still calls the renderer to unbind its target.
    frame_.reset();
    presenter_.reset();
    renderer_.reset();
}

void GameOutput::destroyWindow() { window_.reset(); }

void GameOutput::quitSdl()
{
    if (!sdlRunning_) return;
    // Cleared before the quit, so an explicit call followed by the destructor shuts SDL down once.
    sdlRunning_ = false;
    platform::quitAll();
}

} // namespace qm::app
