// How far a hero's level rises for its experience, by the ExpLevel rows: it
// rises one level at a time while its experience is above the threshold of
// the row for its current level (0 when no row names that level) and its
// level is below the highest level of the rows (0 when there are none). The
// first row of a level counts.
#pragma once

#include "rules/rows/row_types.h"

#include <cstdint>
#include <span>

namespace qm::rules {

int32_t risenLevel(std::span<const rows::ExpLevelRow> rows, int32_t level, int64_t experience);

} // namespace qm::rules
