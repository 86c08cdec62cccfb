// Where an effect part is placed: points fixed to the attacker, directions
// across the floor and the emission points of parts and flights.
#pragma once

#include "core/world/effect_records.h"
#include "rules/rows/placement.h"

#include <array>

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

// The scale of every effect offset and size: the level object's actor scale.
float levelScale(const World& world);

// Where the attacker stands and how it faces ("angle"), read once for the
// many points of one spawn.
struct AttackerPose {
    EffectPoint position;
    float cosine = 1.0f, sine = 0.0f;  // of the facing
};
AttackerPose poseOf(const Object& attacker);

// A point fixed to the attacker: offsets forward, sideways and up, turned by
// its "angle" and scaled by `scale`.
EffectPoint launchPoint(const Object& attacker, std::array<float, 3> offsets, float scale);
EffectPoint launchPoint(const AttackerPose& attacker, std::array<float, 3> offsets, float scale);

struct FloorDirection {
    float x = 1.0f, y = 0.0f;  // a unit vector
    float length = 0.0f;
};
// The direction across the floor from one point to another; for points that
// coincide, the object's facing with length 0.
FloorDirection directionTo(const Object& object, EffectPoint from, EffectPoint to);
FloorDirection directionTo(const AttackerPose& object, EffectPoint from, EffectPoint to);

// The point of an emission for the attacker and a target point.
EffectPoint emitPoint(const World& world, const Object& attacker, const rows::Placement& emission,
                      EffectPoint target);
// The second form takes the level's scale (levelScale) worked out once.
EffectPoint emitPoint(const World& world, const AttackerPose& attacker, float scale, const rows::Placement& emission,
                      EffectPoint target);
// The height a target-side emission raises its points by (unscaled); 0 for
// the others.
float emissionHeight(const rows::Placement& emission);

} // namespace qm::effects
