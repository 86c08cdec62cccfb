// One frame of the level view with 40 anims' sprites over the 1,280 × 960
// background, beside the background alone: what the view's own work costs
// over the one copy every frame makes anyway.
#include "level/view_level.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qm;
using bench::steadyNs;
using bench::ViewLevel;

// The full frame and the background-only frame, timed in turns.
void BM_ViewFrame(benchmark::State& state)
{
    ViewLevel level;
    if (!level.problem.empty()) {
        state.SkipWithError(level.problem.c_str());
        return;
    }
    double fullNs = 0.0;
    double backgroundNs = 0.0;
    for (auto _ : state) {
        level.state->showSprites = 1;
        uint64_t start = steadyNs();
        if (!level.drawFrame()) {
            state.SkipWithError("a frame failed");
            return;
        }
        fullNs += static_cast<double>(steadyNs() - start);
        level.state->showSprites = 0;
        start = steadyNs();
        if (!level.drawFrame()) {
            state.SkipWithError("a frame failed");
            return;
        }
        backgroundNs += static_cast<double>(steadyNs() - start);
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_us"] = fullNs / rounds / 1000.0;
    state.counters["background_us"] = backgroundNs / rounds / 1000.0;
    state.counters["ratio_to_background"] = backgroundNs > 0.0 ? fullNs / backgroundNs : 0.0;
}

BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMicrosecond);

} // namespace
