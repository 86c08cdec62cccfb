// The level's music: the first of its candidates that is stored (the level's
// own name, then its district's track, else the level's music name), played
// as the one looping voice of the music group in the level's audio record.
// Only the level's own music name lets the enemies' turn swap in its variant.
#pragma once

#include "level/play/level_audio.h"
#include "platform/result.h"
#include "rules/rows/row_types.h"

#include <span>
#include <string_view>

namespace qm::level {

// Replaces the record's music voice with the chosen music. When nothing is
// chosen or the sound does not load, the music playing goes on and the
// answer is success. Errors: the mixer's (OutOfMemory), after the old music
// voice was removed.
Status playMusic(LevelAudio& audio, std::span<const rows::DistrictMusicRow> districtRows, std::string_view levelName,
                 std::string_view levelMusic);

} // namespace qm::level
