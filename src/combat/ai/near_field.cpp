/*
 * Fills one layer of an AI plan with the walking cost outward from a named fighter, so that lower
 * values mean nearer places. Tiles where the planning fighter would touch or overlap that fighter
 * are the starting points, and costs spread from them over tiles where its footprint fits. Tiles
 * not reached stay at infinity.
 */
#include "combat/ai/near_field.h"

#include "core/grid/search_paths.h"
#include "platform/text.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::ai {

namespace {


constexpr float kNearTolerance = 0.0001f;

} // namespace

void buildNearField(AiPlan& plan)
{
    // Stays 0 when no name is set or no present fighter bears it; the layer is then left
    // unwritten, so readers must check this flag first.
    plan.hasNearField = 0;
    const std::string_view near = plan.profile.scoring.near;
    if (near.empty()) return;
    const BattleFighter* anchor = nullptr;
    for (const BattleFighter& fighter : plan.battle->fighters) {
        if (fighter.removed || !fighter.object || !text::equalsIgnoreCase(fighter.object->name, near)) continue;
        anchor = &fighter;
        break;
    }
    if (!anchor) return;
    plan.hasNearField = 1;
    const std::span<float> field = plan.layer(kAiNearLayer);
    std::fill(field.begin(), field.end(), std::numeric_limits<float>::infinity());
    // Signed 64-bit values let a step off the left or top edge become -1 and be refused by onGrid
    // before the cast.
    const int64_t columns = plan.grid.columns();
    const int64_t rows = plan.grid.rows();
    const int64_t side = plan.self.footprint;
    const int64_t anchorSide = anchor->footprint;
    const int64_t ax = anchor->tile[0];
    const int64_t ay = anchor->tile[1];
    const auto fits = [&](int64_t x, int64_t y) {
        return plan.grid.onGrid(x, y) &&
               core::footprintFits(plan.grid, {static_cast<int32_t>(x), static_cast<int32_t>(y)},
                                   plan.self.footprint, plan.mover);
    };
    // With side 2 and a one-tile anchor at column 5, columns 3 to 6 qualify, and each start costs
    // 1.
    for (int64_t y = 0; y < rows; ++y)
        for (int64_t x = 0; x < columns; ++x)
            if (fits(x, y) && x + side >= ax && x <= ax + anchorSide && y + side >= ay && y <= ay + anchorSide)
                field[plan.grid.cell(x, y)] = static_cast<float>(side - 1);
    // Sweeps repeat until none lowers a cost, since a cheaper route may run against the scan
    // order.
    for (bool changed = true; changed;) {
        changed = false;
        for (int64_t y = 0; y < rows; ++y) {
            for (int64_t x = 0; x < columns; ++x) {
                const float here = field[plan.grid.cell(x, y)];
                if (!std::isfinite(here)) continue;
                for (const core::SearchStep& step : core::kSearchSteps) {
                    const int64_t nx = x + step.dx;
                    const int64_t ny = y + step.dy;
                    if (!fits(nx, ny)) continue;
                    float& there = field[plan.grid.cell(nx, ny)];
                    // Gains of 0.0001 or less are ignored, so float rounding does not prompt
                    // further sweeps.
                    if (there - kNearTolerance > here + step.cost) {
                        there = here + step.cost;
                        changed = true;
                    }
                }
            }
        }
    }
}

} // namespace qm::ai
