// The start-up to the first frame ("--start location:L01 --shot", in
// process) on the sample game and on the large game (100 levels, 200
// archives, 3,000 class scripts in common/other.dat that include three
// others each), with the large game's time as a ratio of the sample's (goal:
// 1.5 at most) and each phase of the run timed apart inside the run itself
// (milliseconds a run): the game folder, the start option and archive list,
// the window, the asset and entity sources, the interface assets with the
// main menu's, the play start, the first entry, the start view, the frame
// and the teardown. Some phases are also timed alone, over and over: the
// game folder, the viewer archive list, the asset sources with the entity
// source, and the main menu's assets.
#include "app/content/archive_list.h"
#include "app/startup/game.h"
#include "app/output/game_output.h"
#include "app/startup/menu_assets.h"
#include "app/startup/run.h"
#include "app/startup/startup_sources.h"
#include "bench_rounds.h"
#include "fixtures/large_game.h"
#include "fixtures/sample_game.h"
#include "loaders/bench_folder.h"
#include "platform/log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace qm;

enum GameKind { Sample = 0, Large = 1 };

const std::string& gamePath(GameKind kind)
{
    static const std::string sample = [] {
        const std::string path = bench::scratchFolder() + "/sample";
        if (!fixtures::writeSampleGame(path)) std::abort();
        return path;
    }();
    static const std::string large = [] {
        const std::string path = bench::scratchFolder() + "/large";
        if (!fixtures::writeLargeGame(path)) std::abort();
        return path;
    }();
    return kind == Sample ? sample : large;
}

// The counter of each phase, in the run's order (the names sort in it too),
// and the teardown after the last.
constexpr std::array<const char*, 11> kPhaseCounters = {
    "a_folder_ms", "b_start_ms", "c_window_ms", "d_sources_ms", "e_interface_ms", "f_menu_ms",
    "g_play_ms",   "h_entry_ms", "i_view_ms",   "j_frame_ms",   "k_teardown_ms"};
static_assert(kPhaseCounters.size() == static_cast<size_t>(app::StartupPhase::Frame) + 2);

// The milliseconds each phase took, summed over the runs.
struct PhaseTimes {
    using Clock = std::chrono::steady_clock;
    std::array<double, kPhaseCounters.size()> ms{};
    Clock::time_point last;

    void add(size_t slot)
    {
        const Clock::time_point now = Clock::now();
        ms[slot] += std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
    }
};

bool startToFirstFrame(GameKind kind, PhaseTimes* times = nullptr)
{
    const std::string shot = bench::scratchFolder() + "/first.png";
    const char* args[] = {"quillmoor", gamePath(kind).c_str(), "--start", "location:L01", "--shot", shot.c_str()};
    app::RunHooks hooks;
    if (times != nullptr) {
        hooks.phaseDone = [times](app::StartupPhase phase) { times->add(static_cast<size_t>(phase)); };
        times->last = PhaseTimes::Clock::now();
    }
    const bool ok = app::run(args, hooks).status.ok();
    if (times != nullptr) times->add(kPhaseCounters.size() - 1);
    return ok;
}

void StartupToFirstFrame(benchmark::State& state)
{
    const GameKind kind = static_cast<GameKind>(state.range(0));
    log::setLevel(0);
    if (!startToFirstFrame(Sample) || !startToFirstFrame(kind)) {
        state.SkipWithError("the run failed (no display?)");
        return;
    }
    // The best of three sample runs, beside the best of the measured ones.
    double sample = 1e300;
    for (int i = 0; i < bench::rounds(3); ++i) sample = std::min(sample, bench::secondsOfOne([] { startToFirstFrame(Sample); }));
    double best = 1e300;
    PhaseTimes times;
    for (auto _ : state)
        best = std::min(best, bench::secondsOfOne([&] { benchmark::DoNotOptimize(startToFirstFrame(kind, &times)); }));
    state.counters["x_sample"] = best / sample;
    for (size_t i = 0; i < kPhaseCounters.size(); ++i)
        state.counters[kPhaseCounters[i]] = benchmark::Counter(times.ms[i], benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartupToFirstFrame)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

// The content the phases build, as runGame builds it.
struct Phases {
    app::GameContent content;
    core::ProjectGameEnvLoader loader{content.env, content.rules};

    bool openFolder(GameKind kind)
    {
        auto folders = app::openGameFolder(
            app::GameFolderRequest{systemIo(), content.rules, gamePath(kind), "", std::nullopt, false, &loader});
        if (!folders) return false;
        content.folders = std::move(*folders);
        return true;
    }

    // The benchmark's game, or false after skipping the benchmark.
    bool openFor(benchmark::State& state)
    {
        if (openFolder(static_cast<GameKind>(state.range(0)))) return true;
        state.SkipWithError("no game folder");
        return false;
    }
};

void GameFolderPhase(benchmark::State& state)
{
    const GameKind kind = static_cast<GameKind>(state.range(0));
    for (auto _ : state) {
        Phases phases;
        if (!phases.openFolder(kind)) state.SkipWithError("no game folder");
    }
}
BENCHMARK(GameFolderPhase)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

void ArchiveListPhase(benchmark::State& state)
{
    Phases phases;
    if (!phases.openFor(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(app::buildArchiveList(systemIo(), phases.content.folders.dat.handle()));
}
BENCHMARK(ArchiveListPhase)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

void SourcesPhase(benchmark::State& state)
{
    log::setLevel(0);
    Phases phases;
    if (!phases.openFor(state)) return;
    for (auto _ : state) {
        app::App app;
        app::StartupRecords records;
        level::AssetCaches caches;
        app::openAssetSources(app, records, caches, systemIo(), phases.content.folders.dat.handle(), nullptr);
        app::loadEntitySource(phases.content, systemIo());
    }
}
BENCHMARK(SourcesPhase)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

void MenuAssetsPhase(benchmark::State& state)
{
    log::setLevel(0);
    Phases phases;
    if (!phases.openFor(state)) return;
    app::loadEntitySource(phases.content, systemIo());
    app::OutputPlan plan;
    plan.hidden = true;
    Result<std::unique_ptr<app::GameOutput>> output = app::GameOutput::open(plan);
    if (!output) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    const auto language = static_cast<uint8_t>(phases.content.catalogue.texts().language);
    for (auto _ : state) {
        std::unique_ptr<app::GameAssetsPlay> menu = app::loadMenuAssets(
            (*output)->renderer(), systemIo(), phases.content.folders.dat.handle(), phases.content.rules, language);
        if (menu == nullptr) state.SkipWithError("no main menu assets");
        benchmark::DoNotOptimize(menu);
    }
}
BENCHMARK(MenuAssetsPhase)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

} // namespace
