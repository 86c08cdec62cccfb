// The case-insensitive folder walk resolving a 3-component path through
// folders of 2,000 entries each, where every component differs in case from
// the name on disk, beside one open of the same file by its exact name.
#include "bench_folder.h"
#include "loaders/store/folder_walk.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Builds a chain of crowded folders and measures how much longer finding a file by walking them
// takes than opening it by its exact name. walkRoot() writes the tree once, rootDir() opens its
// top and keeps it open, and both walks share a single measured open time as their divisor. One
// walk asks with a different case in each component, the other with the names as they are on disk,
// so the two ratios show what the difference in case costs.
constexpr int kEntriesPerFolder = 2000;

// root/Level_Data/Sprites_Set/Entry_1999.spr, each folder with 1,999 siblings;
// the wanted names come last in creation order.
const std::string& walkRoot()
{
    static const std::string root = [] {
        const std::string base = qm::bench::scratchFolder() + "/walk";
        const char* const chain[] = {"Level_Data", "Sprites_Set", "Entry_1999.spr"};
        std::string folder = base;
        for (int depth = 0; depth < 3; ++depth) {
            // Each pass makes a folder, fills it with 1,999 empty files and then steps down to the
            // next name in the chain. After the third pass the path names Entry_1999.spr, which is
            // written below as a file and so becomes the 2,000th entry.
            if (!qm::files::makePath(folder).ok()) std::abort();
            for (int i = 0; i < kEntriesPerFolder - 1; ++i) {
                char name[32];
                std::snprintf(name, sizeof(name), "/Other_%04d.dat", i);
                if (!qm::files::writeWhole(folder + name, {}).ok()) std::abort();
            }
            folder += std::string("/") + chain[depth];
        }
        if (!qm::files::writeWhole(folder, {}).ok()) std::abort();
        return base;
    }();
    return root;
}

qm::DirHandle rootDir()
{
    // Opening the folder first builds the tree through walkRoot(). The static keeps it open for as
    // long as the handle is in use.
    static const qm::files::Dir folder = [] {
        auto opened = qm::files::Dir::open(nullptr, walkRoot());
        if (!opened) std::abort();
        return std::move(opened).value();
    }();
    return qm::dirHandleOf(folder);
}

// Must match the chain in walkRoot(), and is also the answer expected from the walk.
constexpr std::string_view kExactPath = "Level_Data/Sprites_Set/Entry_1999.spr";
// Differs in its separators as well as in case, yet the walk must give back the spelling on disk
// with forward slashes.
constexpr std::string_view kOtherCasePath = "level_data\\SPRITES_SET\\entry_1999.SPR";

void openExact()
{
    auto file = qm::systemIo().openFile(rootDir(), kExactPath);
    if (!file) std::abort();
    // Closed each time, or thousands of rounds would use up the process's file handles.
    qm::systemIo().closeFile(*file);
}

// Callers must have called rootDir() already. Otherwise the first timed open would include writing
// some 6,000 files.
double exactOpenSeconds()
{
    static const double seconds = [] {
        constexpr int kRounds = 2000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) openExact();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kRounds;
    }();
    return seconds;
}

void BM_ExactCaseOpen(benchmark::State& state)
{
    // Builds and opens the tree before the timed loop starts.
    rootDir();
    for (auto _ : state) openExact();
}
BENCHMARK(BM_ExactCaseOpen);

void BM_WalkOtherCase(benchmark::State& state)
{
    const qm::DirHandle dir = rootDir();
    const qm::SafePath path = qm::SafePath::check(kOtherCasePath).value();
    const double reference = exactOpenSeconds();
    qm::WalkBuffer buffer;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto found = qm::fs::resolveNoCase(qm::systemIo(), dir, path, buffer);
        // Comparing with the exact path proves that the walk restored the case of all three
        // components. The comparison is part of the measured time, but is small beside reading
        // folders.
        if (!found || *found != kExactPath) state.SkipWithError("the walk did not find the file");
        benchmark::DoNotOptimize(found);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Time per walk over time per open: 50 would mean that one walk costs as much as 50 opens.
    state.counters["walk_over_open"] = (spent.count() / static_cast<double>(state.iterations())) / reference;
}
BENCHMARK(BM_WalkOtherCase);

void BM_WalkExactCase(benchmark::State& state)
{
    const qm::DirHandle dir = rootDir();
    const qm::SafePath path = qm::SafePath::check(kExactPath).value();
    const double reference = exactOpenSeconds();
    qm::WalkBuffer buffer;
    const auto start = std::chrono::steady_clock::now();
    // Same folders and same buffer use as the walk above, so the two results can be compared
    // directly.
    for (auto _ : state) benchmark::DoNotOptimize(qm::fs::resolveNoCase(qm::systemIo(), dir, path, buffer));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["walk_over_open"] = (spent.count() / static_cast<double>(state.iterations())) / reference;
}
BENCHMARK(BM_WalkExactCase);

} // namespace
