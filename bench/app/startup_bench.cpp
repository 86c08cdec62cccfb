// The start-up to the first frame ("--start location:L01 --shot", in
// process) on the sample game and on the large game (100 levels, 200
// archives, 3,000 class scripts in common/other.dat that include three
// others each), with the large game's time as a ratio of the sample's (goal:
// 1.5 at most); and the phases before the window on both games: the game
// folder, the viewer archive list, and the asset sources with the entity
// source.
#include "app/archive_list.h"
#include "app/game.h"
#include "app/run.h"
#include "app/startup_sources.h"
#include "bench_rounds.h"
#include "fixtures/large_game.h"
#include "fixtures/sample_game.h"
#include "loaders/bench_folder.h"
#include "platform/log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

bool startToFirstFrame(GameKind kind)
{
    const std::string shot = bench::scratchFolder() + "/first.png";
    const char* args[] = {"quillmoor", gamePath(kind).c_str(), "--start", "location:L01", "--shot", shot.c_str()};
    return app::run(args).status.ok();
}

void StartupToFirstFrame(benchmark::State& state)
{
    const GameKind kind = static_cast<GameKind>(state.range(0));
    log::setLevel(0);
    if (!startToFirstFrame(Sample) || !startToFirstFrame(kind)) {
        state.SkipWithError("the run failed (no display?)");
        return;
    }
    const double sample = bench::secondsPerRound([] { startToFirstFrame(Sample); }, 3);
    double best = 1e300;
    for (auto _ : state) best = std::min(best, bench::secondsOfOne([&] { benchmark::DoNotOptimize(startToFirstFrame(kind)); }));
    state.counters["x_sample"] = best / sample;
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
    if (!phases.openFolder(static_cast<GameKind>(state.range(0)))) {
        state.SkipWithError("no game folder");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(app::buildArchiveList(systemIo(), phases.content.folders.dat.handle()));
}
BENCHMARK(ArchiveListPhase)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

void SourcesPhase(benchmark::State& state)
{
    log::setLevel(0);
    Phases phases;
    if (!phases.openFolder(static_cast<GameKind>(state.range(0)))) {
        state.SkipWithError("no game folder");
        return;
    }
    for (auto _ : state) {
        app::App app;
        app::StartupRecords records;
        level::AssetCaches caches;
        app::openAssetSources(app, records, caches, systemIo(), phases.content.folders.dat.handle(), nullptr);
        app::loadEntitySource(phases.content, systemIo());
    }
}
BENCHMARK(SourcesPhase)->Arg(Sample)->Arg(Large)->Unit(benchmark::kMillisecond);

} // namespace
