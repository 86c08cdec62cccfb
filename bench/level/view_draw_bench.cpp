// One frame of the level view with 40 anims' sprites over the 1,280 × 960
// background, beside the background alone: what the view's own work costs
// over the one copy every frame makes anyway.
#include "level/view_level.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qm;
using bench::ViewLevel;

// The full frame and the background-only frame, timed in turns.
void BM_ViewFrame(benchmark::State& state)
{
    ViewLevel level;
    if (!level.problem.empty()) {
        state.SkipWithError(level.problem.c_str());
        return;
    }
    (void)bench::timeInTurns(
        state, level, [&] { level.state->showSprites = 1; }, [&] { level.state->showSprites = 0; });
}

BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMicrosecond);

} // namespace
