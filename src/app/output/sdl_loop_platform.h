// The frame loop's platform on SDL: the program's clocks, the game window's
// state, text input and cursor, the event queue handed to the input handler
// in render coordinates, and the audio output stream.
#pragma once

#include "ui/state/input_handler.h"
#include "app/loop/loop_platform.h"
#include "platform/sdl/audio_stream.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/window.h"

namespace qm::app {

class SdlLoopPlatform final : public LoopPlatform {
public:
    SdlLoopPlatform(platform::Window& window, platform::Presenter& presenter, ui::InputHandler& input);

    uint64_t ticksNs() override;
    uint64_t ticksMs() override;
    uint64_t performanceCounter() override;
    uint64_t performanceFrequency() override;
    void delayPreciseNs(uint64_t ns) override;
    WindowState windowState() override;
    bool textInputActive() override;
    void setTextInput(bool on) override;
    bool cursorVisible() override;
    void hideCursor() override;
    Result<EventPass> pumpEvents() override;
    void pushEvent(const ScriptEvent& event) override;
    uint32_t keyFromName(std::string_view name) override;
    platform::FPoint renderToWindow(platform::FPoint render) override;
    Status makePath(std::string_view path) override;

private:
    platform::Window& window_;
    platform::Presenter& presenter_;
    ui::InputHandler& input_;
};

class SdlAudioStream final : public AudioStream {
public:
    explicit SdlAudioStream(platform::AudioStream& stream) : stream_(stream) {}
    int64_t queuedBytes() override { return stream_.queuedBytes(); }
    bool put(std::span<const float> samples) override { return stream_.put(samples); }
    void pauseDevice() override { (void)stream_.pause(); }
    void resumeDevice() override { (void)stream_.resume(); }

private:
    platform::AudioStream& stream_;
};

} // namespace qm::app
