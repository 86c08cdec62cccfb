// Console.addLine of 100,000 mixed lines (help-style entries, plain lines
// and 200-character lines) into a console already holding its 1,000 lines,
// beside its reference: computing the same cuts into one reused buffer. The
// ratio to the reference is the counter x_reference (goal: 1.5).
#include "bench_rounds.h"
#include "console/console.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
constexpr size_t kLines = 1000;
#else
constexpr size_t kLines = 100000;
#endif

const std::vector<std::string>& mixedLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        const std::string help = "exp [hero] [n]" + std::string(16, ' ') +
                                 "set experience (default: level threshold, next hit levels up)";
        const std::string plain = "traveller hero tile 2,2 bg 66,174 id 0 hp 25";
        std::string wide(200, 'w');
        for (size_t i = 0; i < wide.size(); i += 9) wide[i] = ' ';
        for (size_t i = 0; i < kLines; ++i) made.push_back(i % 3 == 0 ? help : i % 3 == 1 ? plain : wide);
        return made;
    }();
    return lines;
}

void referenceCuts(const std::vector<std::string>& lines, std::string& buffer)
{
    for (const std::string& text : lines)
        console::cutLine(text, [&](const console::LinePiece& piece) {
            buffer.assign(text, 0, piece.nameLength);
            if (piece.column) buffer.resize(30, ' ');
            buffer.append(text, piece.offset, piece.length);
            benchmark::DoNotOptimize(buffer.data());
        });
}

void BM_ConsoleAddLine(benchmark::State& state)
{
    const std::vector<std::string>& lines = mixedLines();
    std::string buffer;
    buffer.reserve(256);
    const double reference = bench::secondsPerRound([&] { referenceCuts(lines, buffer); }, 5);
    ui::ConsoleInput input;
    console::Console console(input);
    for (size_t i = 0; i < console::kOutputLines; ++i) (void)console.addLine("filler");
    double spent = 0.0;
    for (auto _ : state) {
        spent += bench::secondsOfOne([&] {
            for (const std::string& text : lines) (void)console.addLine(text);
        });
        benchmark::DoNotOptimize(console.lineCount());
    }
    state.counters["x_reference"] = spent / static_cast<double>(state.iterations()) / reference;
    state.counters["lines"] = static_cast<double>(console.lineCount());
}
BENCHMARK(BM_ConsoleAddLine)->Unit(benchmark::kMillisecond);

} // namespace
