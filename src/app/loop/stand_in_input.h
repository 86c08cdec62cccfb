// The input handler until the input subsystem brings its own: it answers the
// window's close, and Escape or a click skips the playing videos.
#pragma once

#include "app/loop/video_queue.h"
#include "ui/state/input_handler.h"

namespace qm::app {

class StandInInput final : public ui::InputHandler {
public:
    explicit StandInInput(const CutsceneParts& cutscenes) : cutscenes_(cutscenes) {}
    Result<bool> handleEvent(const platform::Event& event) override;

private:
    CutsceneParts cutscenes_;
};

} // namespace qm::app
