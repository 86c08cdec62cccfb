// Full effect lists for the benchmarks of the effect update and the tick: a
// cloud of 400 points, 4 bursts of 160 particles, 64 flashes, 20 emitters of
// 100 particles and 30 trails, all living far longer than any run.
#pragma once

#include "core/world/world.h"

#include <cstdint>
#include <memory_resource>
#include <utility>

namespace qm::fullEffects {

inline constexpr uint32_t kLongLife = 1000000;

inline EffectLists fullLists(std::pmr::memory_resource& memory)
{
    EffectLists lists(memory);
    CloudPuff cloud;
    cloud.life = kLongLife;
    cloud.pointLimit = kCloudPoints;
    cloud.pointCount = kCloudPoints;
    lists.clouds.push_back(cloud);
    for (int b = 0; b < 4; ++b) {
        ParticleBurst burst;
        burst.count = kBurstParticles;
        for (uint32_t i = 0; i < kBurstParticles; ++i)
            burst.particles[i] = {{float(i), float(b), 500.0f}, {0.5f, -0.25f, 3.0f}, 1.0f, 0, {}, 0};
        lists.particleBursts.push_back(burst);
    }
    for (int f = 0; f < 64; ++f)
        lists.flashes.push_back({{float(f), 0.0f, 100.0f}, 1.0f, 0.5f, 0.25f, 300.0f, kLongLife});
    for (int e = 0; e < 20; ++e) {
        Emitter emitter(&memory);
        emitter.life = static_cast<int32_t>(kLongLife);
        emitter.spawnLimit = 100;
        emitter.spawned = 100;
        emitter.particleLifetime = kLongLife;
        emitter.gravity = 0.1f;
        emitter.drag = 0.02f;
        for (int p = 0; p < 100; ++p)
            emitter.particles.push_back({{float(p), float(e), 50.0f}, {1.0f, 0.5f, 2.0f}, 0});
        lists.emitters.push_back(std::move(emitter));
    }
    for (int t = 0; t < 30; ++t) {
        AfterImage trail;
        trail.projectileId = t;
        trail.count = kTrailSlots;
        trail.noiseAmplitude = 0.01f;
        trail.noiseScale = 1.0f;
        lists.afterImages.push_back(trail);
    }
    return lists;
}

// Copies the full lists over the ones an update has aged or shortened.
inline void layAnew(EffectLists& lists, const EffectLists& full)
{
    lists.clouds = full.clouds;
    lists.particleBursts = full.particleBursts;
    lists.flashes = full.flashes;
    lists.emitters = full.emitters;
    lists.afterImages = full.afterImages;
}

} // namespace qm::fullEffects
