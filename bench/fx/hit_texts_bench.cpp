// A blood burst of 160 particles beside its 481 draws of the shared
// generator alone, and a floating text queued at a spot that holds 32 texts
// beside one pass over them that takes each one's end tick: what the
// effects cost over the work they cannot skip.
#include "bench_rounds.h"
#include "core/classes/world_objects.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "fx/hits/hit_effects.h"
#include "fx/texts/combat_texts.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunable_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// A namespace of its own: the benchmark files are compiled in unity batches.
namespace qm::hitTextsBench {

constexpr int kBurstDraws = 3 * 160 + 1;
constexpr int kSpotTexts = 32;

// Two bare objects: with no variables both stand at the origin, which the
// burst and the texts take as they find it.
struct Scene {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Object* victim = nullptr;
    Object* attacker = nullptr;

    Scene()
    {
        rules.setProjectRules(true);
        (void)rules.tunables().put("blood_particle_count", tunables::Value::ofInt(160));
        Class* cls = *world.runtime.makeClass("fighter", nullptr);
        ClassRecord record;
        record.initForExtension("");
        record.kind = HostKind::Actor;
        victim = *world::createObject(world, "victim", cls, record);
        attacker = *world::createObject(world, "attacker", cls, record);
    }
};

uint64_t steadyNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The burst and the bare draws take turns in every round, so that both meet
// the same machine; each is timed on its own.
void BM_BloodBurst(benchmark::State& state)
{
    Scene scene;
    World& world = scene.world;
    crt_rand::global.seed(3);
    double burstNs = 0.0;
    double drawsNs = 0.0;
    for (auto _ : state) {
        world.effects.particleBursts.clear();
        world.effects.flashes.clear();
        world.sound.sounds.clear();
        uint64_t start = steadyNs();
        benchmark::DoNotOptimize(hitfx::bloodBurst(world, *scene.victim, *scene.attacker));
        benchmark::ClobberMemory();
        burstNs += static_cast<double>(steadyNs() - start);
        start = steadyNs();
        for (int i = 0; i < kBurstDraws; ++i) benchmark::DoNotOptimize(crt_rand::global.next());
        drawsNs += static_cast<double>(steadyNs() - start);
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["burst_ns"] = burstNs / rounds;
    state.counters["draws_ns"] = drawsNs / rounds;
    state.counters["ratio_to_draws"] = drawsNs > 0.0 ? burstNs / drawsNs : 0.0;
}
BENCHMARK(BM_BloodBurst);

void BM_ShowAtACrowdedSpot(benchmark::State& state)
{
    Scene scene;
    World& world = scene.world;
    std::pmr::vector<TextEffect>& texts = world.battle.textEffects;
    for (int i = 0; i < kSpotTexts; ++i) (void)combatText::show(world, *scene.victim, "-12", 0);
    const textEffect::TextPace pace = textEffect::readPace(world.rules.tunables());
    const auto showOne = [&] {
        benchmark::DoNotOptimize(combatText::show(world, *scene.victim, "-12", 0));
        texts.pop_back();
    };
    for (auto _ : state) showOne();
    const double show = bench::secondsPerRound(showOne, 20000);
    double pass = bench::secondsPerRound([&] {
        int32_t latest = 0;
        for (const TextEffect& text : texts)
            if (text.x == 0.0f && text.y == 0.0f) latest = std::max(latest, textEffect::endTick(text, pace));
        benchmark::DoNotOptimize(latest);
    }, 20000);
    pass = std::max(pass, 1e-12);
    state.counters["show_ns"] = show * 1e9;
    state.counters["pass_ns"] = pass * 1e9;
    state.counters["ratio_to_pass"] = show / pass;
}
BENCHMARK(BM_ShowAtACrowdedSpot);

} // namespace qm::hitTextsBench
