// The plan's walk over every path the budget allows, each reached tile
// scored and the best path kept. Two walks give the same plan, hook calls
// and log lines: the faithful one follows every path anew (the grid's own
// exhaustive search), the memoised one follows each distinct subtree once.
#pragma once

#include "combat/ai/plan_record.h"
#include "platform/result.h"

namespace qm::ai {

// Follows the paths from `start` with `budget` and keeps the best in
// plan.best. Errors: OutOfMemory.
Status searchFaithful(AiPlan& plan, core::Tile start, float budget, PlanCounters* counters);

// The same, each subtree once: what a subtree adds to the plan depends only
// on its tile, its depth, the budget left and the strike carried into it,
// so a subtree met again with all four equal gives its best path at once.
// The tile scores' first uses (and with them every hook call) come in the
// faithful order: a skipped subtree's tiles were all reached before.
// Errors: OutOfMemory.
Status searchMemoised(AiPlan& plan, core::Tile start, float budget, PlanCounters* counters);

// The benchmarks' floor: the fighter's walk field from `start`, then every
// reachable tile scored once as a path of its own. Errors: none so far.
Status scoreReachable(AiPlan& plan, core::Tile start, float budget, PlanCounters* counters);

} // namespace qm::ai
