/*
 * Raises a level step by step against the ExpLevel rows and never lowers the one given.
 */
#include "rules/lookups/exp_levels.h"

#include <algorithm>

namespace qm::rules {
namespace {

int64_t thresholdOf(std::span<const rows::ExpLevelRow> rows, int32_t level)
{
    const auto row = std::ranges::find(rows, level, &rows::ExpLevelRow::level);
    return row == rows.end() ? 0 : row->exp;
}

} // namespace

int32_t risenLevel(std::span<const rows::ExpLevelRow> rows, int32_t level, int64_t experience)
{
    int32_t highest = 0;
    // With thresholds 100, 300 and 600 for levels 1 to 3, experience 350 takes level 1 to 3, the
    // highest; exactly 300 stops at 2.
    if (!rows.empty()) highest = std::ranges::max(rows, {}, &rows::ExpLevelRow::level).level;
    while (level < highest && experience > thresholdOf(rows, level)) ++level;
    return level;
}

} // namespace qm::rules
