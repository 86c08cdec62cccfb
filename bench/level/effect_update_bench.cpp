// One effect update over full lists (a cloud of 400 points, 4 bursts of 160
// particles, 64 flashes, 20 emitters of 100 particles, 30 trails) beside a
// plain loop adding the same velocities to the same positions: what the
// countdowns, removals, trail noise and bookkeeping cost over the motion
// itself. The lists are laid anew, untimed, before each round, so every
// round meets the same full lists.
#include "core/world/world.h"
#include "level/full_effect_lists.h"
#include "level/sim/effect_updates.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// A namespace of its own: the benchmark files are compiled in unity batches.
namespace qm::effectUpdateBench {

using fullEffects::fullLists;
using fullEffects::layAnew;

// The motion alone: each particle's position plus its velocity.
void addVelocities(EffectLists& lists)
{
    for (Emitter& emitter : lists.emitters)
        for (EmitterParticle& particle : emitter.particles) {
            particle.position.x += particle.velocity.x;
            particle.position.y += particle.velocity.y;
            particle.position.z += particle.velocity.z;
        }
    for (ParticleBurst& burst : lists.particleBursts)
        for (BurstParticle& particle : burst.particles) {
            particle.position.x += particle.velocity.x;
            particle.position.y += particle.velocity.y;
            particle.position.z += particle.velocity.z;
        }
}

uint64_t steadyNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void BM_EffectUpdate(benchmark::State& state)
{
    rules::RulesState rules;
    rules.setProjectRules(true);
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    const EffectLists full = fullLists(*std::pmr::get_default_resource());
    double updateNs = 0.0;
    double loopNs = 0.0;
    for (auto _ : state) {
        layAnew(world.effects, full);
        uint64_t start = steadyNs();
        level::effects::updateEffects(world);
        updateNs += static_cast<double>(steadyNs() - start);
        benchmark::DoNotOptimize(world.effects.emitters.data());
        layAnew(world.effects, full);
        start = steadyNs();
        addVelocities(world.effects);
        benchmark::ClobberMemory();
        loopNs += static_cast<double>(steadyNs() - start);
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["update_ns"] = updateNs / rounds;
    state.counters["loop_ns"] = loopNs / rounds;
    state.counters["ratio_to_loop"] = loopNs > 0.0 ? updateNs / loopNs : 0.0;
}
BENCHMARK(BM_EffectUpdate);

} // namespace qm::effectUpdateBench
