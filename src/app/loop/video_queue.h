// Cutscene videos played one after another from the App's queue: names
// become entries through the rules' video table, the next playable one
// starts, and the end of the sequence gives the level its sounds back.
#pragma once

#include "app/loop/app.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The video table: the ExeVideo rows of the rules in force (the classic rows
// under the classic rules, and without any).
std::span<const rows::ExeVideoRow> videoTable(rules::RulesState* rules);
// The table's names marked for a caption.
std::vector<std::string> captionNames(std::span<const rows::ExeVideoRow> table);

// Splits the names at commas and blanks and appends one entry per name: a
// name found in the table (ASCII case ignored, first row) takes the row's
// name, place and doubling; any other plays at (0, 0).
void queueVideos(VideoState& video, std::span<const rows::ExeVideoRow> table, std::string_view names);
// Starts the next playable video unless one plays.
void playNextVideo(const CutsceneParts& parts);
// Ends the current video and goes on with the queue, or ends the sequence.
void finishVideo(const CutsceneParts& parts, bool skipAll);
// Releases the player and its sound track voice.
void destroyVideo(VideoState& video, const SoundPart& sound);

} // namespace qm::app
