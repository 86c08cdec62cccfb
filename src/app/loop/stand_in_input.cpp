/*
 * Answers true for a quit or window close and false for all other events; Escape or a mouse button
 * release during a video ends it and clears the queue behind it.
 */
#include "app/loop/stand_in_input.h"

#include "platform/sdl/keys.h"

namespace qm::app {

Result<bool> StandInInput::handleEvent(const platform::Event& event)
{
    const bool videoPlaying = cutscenes_.video.player != nullptr;
    switch (event.type) {
    case platform::EventType::Quit:
    case platform::EventType::WindowCloseRequested: return true;
    case platform::EventType::KeyDown:
        // Without a playing video, Escape has no effect here.
        if (event.key == platform::key::kEscape && videoPlaying) finishVideo(cutscenes_, true);
        return false;
    case platform::EventType::MouseButtonUp:
        if (videoPlaying) finishVideo(cutscenes_, true);
        return false;
    default: return false;
    }
}

} // namespace qm::app
