/*
 * Turns a window event into the answer whether the program should end: true for quit or close,
 * otherwise false, with Escape or a mouse button release finishing a playing video.
 */
#include "app/input_seam.h"

#include "app/app.h"

namespace qm::app {

Result<bool> StandInInput::handleEvent(App& app, const platform::Event& event)
{
    switch (event.type) {
    case platform::EventType::Quit:
    case platform::EventType::WindowCloseRequested: return true;
    case platform::EventType::KeyDown:
        if (event.key == platform::key::kEscape && app.videoPlaying()) finishVideo(app, true);
        return false;
    case platform::EventType::MouseButtonUp:
        if (app.videoPlaying()) finishVideo(app, true);
        return false;
    default: return false;
    }
}

} // namespace qm::app
