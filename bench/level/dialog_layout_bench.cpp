// The dialog box's layout of a line of 40 rows' worth (of which it keeps 32)
// beside one pass that sums the glyph widths of the whole line: the layout
// measures each row once, so it should stay within a few such passes.
#include "fixtures/dialog_samples.h"
#include "level/scenes/dialog_text.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

uint64_t sumWidths(const qm::GlyphWidths& widths, const std::string& line)
{
    uint64_t width = 0;
    for (const char byte : line) {
        const uint32_t glyph = widths[static_cast<uint8_t>(byte)];
        width += glyph == 0 ? 0 : glyph - 1;
    }
    return width;
}

void BM_DialogWidthSum(benchmark::State& state)
{
    const qm::GlyphWidths widths = qm::fixtures::dialogWidths();
    const std::string line = qm::fixtures::dialogRowsText(40);
    for (auto _ : state) {
        benchmark::DoNotOptimize(line.data());
        benchmark::DoNotOptimize(sumWidths(widths, line));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void BM_DialogLayout(benchmark::State& state)
{
    const qm::GlyphWidths widths = qm::fixtures::dialogWidths();
    const std::string line = qm::fixtures::dialogRowsText(40);
    const auto sumOnce = [&] {
        benchmark::DoNotOptimize(line.data());
        benchmark::DoNotOptimize(sumWidths(widths, line));
    };
    const double reference = qm::bench::secondsPerRound(sumOnce, 20000);
    qm::DialogText text;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        qm::level::dialogText::layout(text, &widths, line);
        benchmark::DoNotOptimize(text.pages.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_sum"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_DialogWidthSum)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DialogLayout)->Unit(benchmark::kNanosecond);

} // namespace
