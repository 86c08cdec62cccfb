// Laying a saved classic level of 2,000 objects back onto its fresh World,
// beside creating that World (goal: at most 1x): x_create.
#include "classic/classes/shared_files.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/creation/world_memory.h"
#include "core/creation/world_restore.h"
#include "core/snapshots/snapshot_copy.h"
#include "core/world/world.h"
#include "fixtures/classic_objects.h"
#include "fixtures/memory_game_data.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
// Captures a level once from a freshly created World, then in each round creates another World of
// the same level and times only the laying of the snapshot onto it. RestoredLevel holds the
// level's files and everything the maker points to, so it must outlive the Worlds it creates. Each
// World is destroyed before the next is created, and all of them draw on the one WorldMemory.
constexpr uint32_t kRestoredObjects = 50;
#else
constexpr uint32_t kRestoredObjects = 2000;
#endif

struct RestoredLevel {
    rules::RulesState rules;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    WorldMaker maker;
    WorldMemory memory;
    classic::SharedFiles sharedFiles;

    RestoredLevel()
    {
        log::setLevel(0);
        maker.worldAllocator = &memory;
        maker.rules = &rules;
        maker.builder = &builder;
        maker.layers = level::worldLayers(&sharedFiles);
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts()) level.scripts.emplace(base.name, base.text);
        for (const fixtures::ClassScript& file : fixtures::largeClassicLevel("bench", kRestoredObjects)) {
            level.entries.push_back(file.name);
            level.scripts.emplace(file.name, file.text);
        }
    }

    World* create()
    {
        // What the level noted of earlier creations is dropped, so that it does not grow from
        // round to round.
        level.asked.clear();
        level.levels.clear();
        const Result<World*> made = world::create(maker, "bench", {});
        return made ? *made : nullptr;
    }
};

void BM_RestoreLevel(benchmark::State& state)
{
    RestoredLevel restored;
    World* const first = restored.create();
    if (!first) {
        state.SkipWithError("the level's World is not made");
        return;
    }
    // The snapshot has memory of its own, apart from the World's, because it is used long after
    // the first World is destroyed.
    LevelSnapshot saved = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    const Status captured = snapshot::captureLevel(saved, *first);
    world::destroy(first);
    if (!captured) {
        state.SkipWithError("the level is not captured");
        return;
    }
    // The yardstick is a creation together with its destruction.
    const double createRound = qm::bench::secondsPerRound([&] { world::destroy(restored.create()); }, 5);
    double spent = 0.0;
    for (auto _ : state) {
        // Creating and destroying the World stay outside the benchmark's own time.
        state.PauseTiming();
        World* const made = restored.create();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const Status laid = world::restore(saved.levels[0], *made);
        // Summed by hand around the restore alone, for the ratio below.
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!laid) state.SkipWithError("the restore fails");
        world::destroy(made);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRestoredObjects);
    // Ten rounds that spend 0.2 s in all, beside a creation of 0.04 s, give 0.5.
    if (state.iterations() > 0 && createRound > 0.0)
        state.counters["x_create"] = spent / static_cast<double>(state.iterations()) / createRound;
}

BENCHMARK(BM_RestoreLevel)->Unit(benchmark::kMillisecond);

} // namespace
