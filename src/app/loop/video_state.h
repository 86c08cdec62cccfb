// The App's cutscene queue: the names waiting to play and the film that plays.
#pragma once

#include "level/play/level_session.h"
#include "video/video_player.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace qm::app {

struct VideoState {
    std::deque<level::VideoRequest> queue;
    std::unique_ptr<video::VideoPlayer> player;
    video::VideoBackend* backend = nullptr; // none: no video ever plays
    bool interrupted = false;    // a video started while a level was played
    bool quitRequested = false;  // ends the frame loop
    bool resumePending = false;
    bool creditsVideoStarted = false;
};

} // namespace qm::app
