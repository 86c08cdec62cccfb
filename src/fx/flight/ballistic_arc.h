// The arc a thrown projectile flies to land on its target: the flight time
// and launch speeds for a launch angle under gravity.
#pragma once

#include "rules/reader/convert.h"

namespace qm::effects {

inline constexpr float kDefaultLaunchAngle = 0.9f;  // radians
inline constexpr float kDefaultGravity = 700.0f;
inline constexpr float kDefaultMoveScale = 1.0f;

struct ArcRequest {
    rows::Vec3 start;
    rows::Vec3 end;
    float angle = kDefaultLaunchAngle;
    float gravity = kDefaultGravity;
    float moveScale = kDefaultMoveScale;  // distances are divided by it
};

struct Arc {
    float time = 0.0f;  // seconds
    float verticalSpeed = 0.0f;
    float horizontalSpeed = 0.0f;
    rows::Vec3 direction{1.0f, 0.0f, 0.0f};  // x and y over the straight distance, z its rise
};

// The arc from start to end. A move scale or gravity that is 0, below 0 or
// not a finite number takes its default, and so does an angle whose tangent
// is not above 0; the time is never below sqrt(2 x 0.0001 / g), so points
// that coincide still give a flight, along +x.
Arc solveArc(const ArcRequest& request);

// The unit vector from start to end; (1, 0, 0) for points that coincide.
rows::Vec3 straightDirection(rows::Vec3 start, rows::Vec3 end);

} // namespace qm::effects
