// The steps of the effect update, one a group of lists, in the order the
// update runs them. Only the effect update's files include this.
#pragma once

#include "core/world/effect_list.h"

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace qm {
struct World;
}

namespace qm::level::effects {

// The tunables the steps read, read once per update.
struct EffectTunables {
    float morphPulseFloor = 0.6f;   // "morf_gr"
    int64_t morphIntensityStep = 14;  // "morf_add"
    float gravity = 700.0f;         // "gravity"
    int64_t particleRestTime = 40;  // "particle_rest_time"
};

inline constexpr float kTickSeconds = 0.033333335f;

// Runs `step` on every entry and keeps, in order, those it answers true for.
template <class Entry, class Step>
void stepAndKeep(std::pmr::vector<Entry>& list, Step step)
{
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!step(list[i])) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

// Aims each emitter whose owner is present along its owner's model points.
void aimEmitters(World& world);
// Puts each projectile still waiting to launch at the midpoint of its
// owner's two launch points.
void placeLaunchingProjectiles(World& world);

void stepClouds(std::pmr::vector<CloudPuff>& clouds, bool engineRules);
void stepParticleBursts(std::pmr::vector<ParticleBurst>& bursts, const EffectTunables& tunables);
void stepEmitters(std::pmr::vector<Emitter>& emitters);

// Flies the projectiles, feeds their trails and lights them.
void stepProjectiles(EffectLists& lists, const EffectTunables& tunables, bool engineRules);
void stepTrails(std::pmr::vector<AfterImage>& trails, uint64_t effectTick);

// Beams, ribbons and mesh effects: their delays, growth and ends.
void stepBeams(std::pmr::vector<Beam>& beams);
void stepRibbons(std::pmr::vector<Ribbon>& ribbons);
void stepMeshEffects(std::pmr::vector<MeshEffect>& meshes);
// A channel's next value: stepped, kept within its bounds, wrapped.
float stepChannelValue(const AnimatedChannel& channel);

} // namespace qm::level::effects
