// The targets of a beam, emitter or ribbon: one point, or every fighter in
// the running attack's zone, taken as they stand or linked nearest first.
#pragma once

#include "core/world/effect_records.h"
#include "fx/spawn/placement.h"
#include "rules/rows/placement.h"

#include <cstdint>
#include <vector>

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

struct BeamSegment {
    EffectPoint from;
    EffectPoint to;
    uint32_t delay = 0;
};

// The segments of an emission from the source point. "each_hit" and "chain"
// take the fighters standing in the zone of the battle's running attack
// (none outside one), each raised by the emission's height; "chain" links
// them from the source, nearest first, with its limit and link delay. Every
// other emission gives one segment from the source to its point for the
// target point.
std::vector<BeamSegment> beamTargets(const World& world, const AttackerPose& attacker,
                                     const rows::Placement& emission, EffectPoint source, EffectPoint target);

} // namespace qm::effects
