// The game's window, renderer and audio output: SDL's video part, a
// resizable window (hidden for captures) with its icon, the OpenGL renderer
// with the 640 × 480 logical frame, vsync unless the run is a capture, and the
// default playback stream unless the run is muted or a capture.
#pragma once

#include "app/loop/app.h"
#include "app/config/options.h"
#include "app/output/sdl_frame.h"
#include "app/config/settings.h"
#include "app/output/shutdown.h"
#include "platform/result.h"
#include "platform/sdl/audio_stream.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/window.h"

#include <memory>
#include <optional>

namespace qm::app {

// What the options, settings and environment ask of the output.
struct OutputPlan {
    uint8_t logLevel = 1;
    int width = 1280;
    int height = 960;
    bool hidden = false;
    // A capture's hidden window has no display to wait for, and SDL would
    // stand in for vsync there by sleeping out each frame: captures and
    // input replays run unpaced.
    bool vsync = true;
    bool fullscreen = false;
    bool muted = false;   // --mute or QUILLMOOR_MUTE present
    bool sfxOff = false;  // --no-sfx or QUILLMOOR_NO_SFX present
    bool openAudio = false;
};

// A capture (--shot, --frames, --input, and --mix-dump, whose sound goes to
// its file) opens no audio device.
OutputPlan planOutput(const Options& options, const Settings& settings, bool envMute, bool envNoSfx);
// The same with QUILLMOOR_MUTE and QUILLMOOR_NO_SFX read from the environment:
// present with any value, even an empty one, counts.
OutputPlan planOutput(const Options& options, const Settings& settings);

class GameOutput final : public RunOutput {
public:
    // Fails with Sdl after its "SDL: " line, having closed what it opened.
    static Result<std::unique_ptr<GameOutput>> open(const OutputPlan& plan);
    ~GameOutput() override;

    platform::Window& window() { return *window_; }
    platform::Renderer& renderer() { return *renderer_; }
    platform::Presenter& presenter() { return *presenter_; }
    platform::AudioStream* audio() { return stream_ ? &*stream_ : nullptr; }

    // The frame steps of this renderer, owned here so that their textures go before it.
    SdlFrame& makeFrame(App& app);

    void destroyAudioStream() override;
    void destroyRenderer() override;
    void destroyWindow() override;
    void quitSdl() override;

private:
    GameOutput() = default;

    std::optional<platform::Window> window_;
    std::optional<platform::Renderer> renderer_;
    std::unique_ptr<platform::Presenter> presenter_;
    std::optional<platform::AudioStream> stream_;
    std::unique_ptr<SdlFrame> frame_;
    bool sdlRunning_ = false;
};

} // namespace qm::app
