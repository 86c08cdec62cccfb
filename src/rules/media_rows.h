// The music, video and picture rows' own value forms (a material's animated
// channels, which the effect rows reuse) and the music a level plays.
#pragma once

#include "rules/row_types.h"

#include <array>
#include <span>
#include <string_view>

namespace qm::rows {

// One MaterialChannel record; T() takes every default.
Result<MaterialChannel> readChannel(const Expr& value, ReadContext& context);
// A list of exactly three channels: ExpectedList, ListLength, or a channel's code.
Result<std::array<MaterialChannel, 3>> readChannels3(const Expr& value, ReadContext& context);

// The first row, in list order, that selects the level: one whose `level`
// equals the name ignoring ASCII case, or, with an empty `level`, one whose
// `prefix` occurs anywhere in the name (bytes, case kept). Null when none does.
const DistrictMusicRow* districtMusicFor(std::span<const DistrictMusicRow> rows, std::string_view levelName);

} // namespace qm::rows
