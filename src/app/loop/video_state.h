// The App's cutscene queue: the rules' video table, the names waiting to
// play, and the film that plays.
#pragma once

#include "level/play/level_session.h"
#include "video/video_player.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qm::app {

// One row of the rules' video table.
struct VideoRow {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    bool doubleHeight = false;
    bool caption = false;
};

// The classic game's table, used without project rules.
std::vector<VideoRow> classicVideoTable();

struct VideoState {
    std::deque<level::VideoRequest> queue;
    std::unique_ptr<video::VideoPlayer> player;
    std::vector<VideoRow> table = classicVideoTable();
    video::VideoBackend* backend = nullptr; // none: no video ever plays
    bool interrupted = false;    // a video started while a level was played
    bool quitRequested = false;  // ends the frame loop
    bool resumePending = false;
    bool creditsVideoStarted = false;
};

} // namespace qm::app
