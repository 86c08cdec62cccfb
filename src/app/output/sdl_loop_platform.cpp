/*
 * Answers the frame loop's platform calls with the SDL wrappers, most of them by a plain forward.
 * Input takes one path: pushEvent puts scripted events on the platform's queue, and pumpEvents
 * drains that queue, converts each event through the presenter and hands it to the input handler.
 * The window, presenter and input handler are held by reference, so they must outlive this object.
 */
#include "app/output/sdl_loop_platform.h"

#include "platform/files.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"

namespace qm::app {

SdlLoopPlatform::SdlLoopPlatform(platform::Window& window, platform::Presenter& presenter, ui::InputHandler& input)
    : window_(window), presenter_(presenter), input_(input)
{
}

uint64_t SdlLoopPlatform::ticksNs() { return platform::ticksNs(); }
uint64_t SdlLoopPlatform::ticksMs() { return platform::ticksMs(); }
uint64_t SdlLoopPlatform::performanceCounter() { return platform::performanceCounter(); }
uint64_t SdlLoopPlatform::performanceFrequency() { return platform::performanceFrequency(); }
void SdlLoopPlatform::delayPreciseNs(uint64_t ns) { platform::delayPreciseNs(ns); }

WindowState SdlLoopPlatform::windowState()
{
    // One read of the flags feeds all four fields, so they describe the same moment.
    const uint32_t flags = window_.flags();
    WindowState state;
    state.inputFocus = (flags & platform::window_flag::kInputFocus) != 0;
    state.hidden = (flags & platform::window_flag::kHidden) != 0;
    state.minimized = (flags & platform::window_flag::kMinimized) != 0;
    state.occluded = (flags & platform::window_flag::kOccluded) != 0;
    return state;
}

bool SdlLoopPlatform::textInputActive() { return platform::textInputActive(window_); }

void SdlLoopPlatform::setTextInput(bool on)
{
    if (on)
        platform::startTextInput(window_);
    else
        platform::stopTextInput(window_);
}

bool SdlLoopPlatform::cursorVisible() { return platform::cursorVisible(); }
void SdlLoopPlatform::hideCursor() { platform::hideCursor(); }

Result<EventPass> SdlLoopPlatform::pumpEvents()
{
    EventPass pass;
    platform::Event event;
    // Runs until the queue is empty or the handler asks to quit. The conversion has to come before
    // the handler, which expects render coordinates.
    while (platform::pollEvent(event)) {
        pass.anyEvent = true;
        presenter_.convertEvent(event);
        // A handler error leaves the function here, and the events behind it stay queued.
        QM_TRY_ASSIGN(const bool quit, input_.handleEvent(event));
        if (quit) {
            // Events after the quitting one are not handled in this pass.
            pass.quit = true;
            break;
        }
    }
    return pass;
}

void SdlLoopPlatform::pushEvent(const ScriptEvent& scripted)
{
    using Kind = ScriptEvent::Kind;
    platform::Event event;
    // The position stays in window coordinates, because pumpEvents converts it when the event
    // comes off the queue; converting here as well would apply the scaling twice.
    event.windowId = window_.id();
    event.x = scripted.window.x;
    event.y = scripted.window.y;
    switch (scripted.kind) {
    case Kind::Motion: event.type = platform::EventType::MouseMotion; break;
    case Kind::ButtonDown:
    case Kind::ButtonUp:
        event.type = scripted.kind == Kind::ButtonDown ? platform::EventType::MouseButtonDown
                                                       : platform::EventType::MouseButtonUp;
        event.down = scripted.kind == Kind::ButtonDown;
        event.button = scripted.button;
        event.clicks = scripted.clicks;
        break;
    case Kind::Wheel:
        event.type = platform::EventType::MouseWheel;
        // The wheel does not keep the position filled in above: x and y return to zero and the
        // amount travels in wheelY.
        event.x = 0.0f;
        event.y = 0.0f;
        event.wheelY = scripted.wheelY;
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        event.type = scripted.kind == Kind::KeyDown ? platform::EventType::KeyDown : platform::EventType::KeyUp;
        event.down = scripted.kind == Kind::KeyDown;
        event.key = scripted.key;
        break;
    }
    // A full queue drops the event, as the platform's own queue would.
    (void)platform::pushEvent(event);
}

uint32_t SdlLoopPlatform::keyFromName(std::string_view name) { return platform::keyFromName(name); }

platform::FPoint SdlLoopPlatform::renderToWindow(platform::FPoint render) { return presenter_.renderToWindow(render); }

Status SdlLoopPlatform::makePath(std::string_view path) { return files::makePath(path); }

} // namespace qm::app
