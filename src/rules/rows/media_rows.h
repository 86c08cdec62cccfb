// The music, video and picture rows' own value forms (a material's animated
// channels, which the effect rows reuse) and the music a level plays.
#pragma once

#include "rules/rows/row_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm::rows {

// One MaterialChannel record; T() takes every default.
Result<MaterialChannel> readChannel(const Expr& value, ReadContext& context);
// A list of exactly three channels: ExpectedList, ListLength, or a channel's code.
Result<std::array<MaterialChannel, 3>> readChannels3(const Expr& value, ReadContext& context);

// The music a level may play, in the order it is tried: the level's own name,
// then the `track` of the first row that selects the level, when that row
// sets one (an empty `track` set on purpose counts). A row selects the level
// when its `level` equals the name ignoring ASCII case, or, with an empty
// `level`, when its `prefix` occurs anywhere in the name (bytes, case kept).
struct MusicCandidates {
    std::array<std::string_view, 2> names;
    uint8_t count = 0;
};
MusicCandidates levelMusicRow(std::span<const DistrictMusicRow> rows, std::string_view levelName);

} // namespace qm::rows
