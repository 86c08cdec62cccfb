// What the frame loop needs of the platform, as small interfaces: clocks and
// the precise delay, the window's state, text input and cursor, the event
// queue, the audio stream, and the steps that read back and present the
// picture. SdlLoopPlatform, SdlAudioStream and SdlFrame beside it implement
// them over SDL; tests use fakes with a fake clock.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm::app {

struct WindowState {
    bool inputFocus = true;
    bool hidden = false;
    bool minimized = false;
    bool occluded = false;
};

// What one pass of event handling saw.
struct EventPass {
    bool anyEvent = false;
    bool quit = false;
};

// An event that the input script queues for the input handler, with its
// position already in window points.
struct ScriptEvent {
    enum class Kind : uint8_t { Motion, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp };
    Kind kind = Kind::Motion;
    platform::FPoint window;
    uint8_t button = 0; // 1 left, 3 right
    uint8_t clicks = 0;
    float wheelY = 0.0f;
    uint32_t key = 0;
};

class LoopPlatform {
public:
    virtual ~LoopPlatform() = default;

    virtual uint64_t ticksNs() = 0;
    virtual uint64_t ticksMs() = 0;
    virtual uint64_t performanceCounter() = 0;
    virtual uint64_t performanceFrequency() = 0;
    virtual void delayPreciseNs(uint64_t ns) = 0;

    virtual WindowState windowState() = 0;
    virtual bool textInputActive() = 0;
    virtual void setTextInput(bool on) = 0;
    virtual bool cursorVisible() = 0;
    virtual void hideCursor() = 0;

    // Polls every waiting event and hands each to the input handler; stops at
    // the first handler error or quit.
    virtual Result<EventPass> pumpEvents() = 0;
    // Queues an event behind those waiting, stamped with the window's id.
    virtual void pushEvent(const ScriptEvent& event) = 0;
    virtual uint32_t keyFromName(std::string_view name) = 0;
    // Logical picture coordinates to window points, for the presentation in force.
    virtual platform::FPoint renderToWindow(platform::FPoint render) = 0;
    // Creates the folder and its parents.
    virtual Status makePath(std::string_view path) = 0;
};

// The audio output stream: stereo 32-bit float frames at 44,100 Hz, drained
// by the device's own thread.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Bytes waiting in the stream; negative on failure.
    virtual int64_t queuedBytes() = 0;
    virtual bool put(std::span<const float> samples) = 0;
    virtual void pauseDevice() = 0;
    virtual void resumeDevice() = 0;
};

// Pixels of the render target: rows of width × 4 bytes R, G, B, A.
struct TargetPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The steps of a pass that touch the renderer after the frame is drawn.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    // The whole current target, for the gamma pass.
    virtual Result<TargetPixels> readTarget() = 0;
    // Draws the pixels over the whole target, unblended.
    virtual Status drawOverTarget(const TargetPixels& pixels) = 0;
    // Writes the current target as a PNG file.
    virtual Status captureFrame(std::string_view path) = 0;
    // Draws the presentation target into the window by the scaling setting.
    virtual Status presentTarget() = 0;
    // Writes the window as presented (the logical presentation off meanwhile).
    virtual Status captureWindow(std::string_view path) = 0;
    virtual Status presentToScreen() = 0;
};

} // namespace qm::app
