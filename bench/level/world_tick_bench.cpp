// One world tick over a level of 300 objects, 60 of them actors, with no
// script handlers, beside the 120 hook calls (Fighter.CanPush and
// Hero.CanSelect per actor) that it makes, timed alone: what the rest of the
// tick costs over the script answers it must ask for anyway.
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "level/sim/world_tick.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using namespace qm;

constexpr int kObjects = 300;
constexpr int kActors = 60;

struct TickWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};

    TickWorld()
    {
        Class* actorClass = *world.runtime.makeClass("man", nullptr);
        Class* itemClass = *world.runtime.makeClass("box", nullptr);
        for (int i = 0; i < kObjects; ++i) {
            const bool actor = i % (kObjects / kActors) == 0;
            ClassRecord record;
            record.initForExtension(actor ? ".act" : ".itm");
            const std::string name = (actor ? "a" : "i") + std::to_string(i);
            (void)*world::createObject(world, name, actor ? actorClass : itemClass, record);
        }
    }
};

void hookCalls(World& world)
{
    for (Object* object : world.runtime.objects) {
        if (!object->host || object->host->kind != HostKind::Actor) continue;
        benchmark::DoNotOptimize(hooks::fighterCanPush(world.runtime, *object));
        benchmark::DoNotOptimize(hooks::heroCanSelect(world.runtime, *object));
    }
}

uint64_t steadyNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The tick and the hook calls alone, timed in turns so that both meet the
// same machine load.
void BM_WorldTick(benchmark::State& state)
{
    TickWorld level;
    World& world = level.world;
    (void)level::tick(world);  // the actor list is filled once
    double tickNs = 0.0;
    double hooksNs = 0.0;
    for (auto _ : state) {
        uint64_t start = steadyNs();
        benchmark::DoNotOptimize(level::tick(world));
        tickNs += static_cast<double>(steadyNs() - start);
        start = steadyNs();
        hookCalls(world);
        hooksNs += static_cast<double>(steadyNs() - start);
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["tick_ns"] = tickNs / rounds;
    state.counters["ticks_per_second"] = tickNs > 0.0 ? 1e9 * rounds / tickNs : 0.0;
    state.counters["hooks_alone_ns"] = hooksNs / rounds;
    state.counters["ratio_to_hooks"] = hooksNs > 0.0 ? tickNs / hooksNs : 0.0;
}
BENCHMARK(BM_WorldTick);

} // namespace
