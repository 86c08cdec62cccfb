// Cutscene videos played one after another from the App's queue: names
// become entries through the rules' video table, the next playable one
// starts, and the end of the sequence gives the level its sounds back.
#pragma once

#include "app/loop/app.h"

#include <string_view>

namespace qm::app {

// The parts of the App a cutscene touches: its queue, the mixer that plays
// its sound track, the level whose sounds it holds, and the clock that
// starts it. The parts outlive the links.
struct CutsceneParts {
    VideoState& video;
    const SoundPart& sound;
    const PlayPart& play;
    LoopPlatform* const& clock;
};

// Splits the names at commas and blanks and appends one entry per name.
void queueVideos(VideoState& video, std::string_view names);
// Starts the next playable video unless one plays.
void playNextVideo(const CutsceneParts& parts);
// Ends the current video and goes on with the queue, or ends the sequence.
void finishVideo(const CutsceneParts& parts, bool skipAll);
// Releases the player and its sound track voice.
void destroyVideo(VideoState& video, const SoundPart& sound);

} // namespace qm::app
