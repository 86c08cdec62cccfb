/*
 * Solves a constant-gravity flight from the launch angle, using the straight distance in three
 * dimensions as the horizontal run. Unusable inputs are replaced before they reach a division or a
 * square root.
 */
#include "fx/flight/ballistic_arc.h"

#include <cmath>

namespace qm::effects {
namespace {

constexpr float kLeastLift = 0.0001f;
constexpr float kLeastDistance = 0.001f;

// The value when it is a finite number above 0, else the default.
float arcPositiveOr(float value, float fallback) { return std::isfinite(value) && value > 0.0f ? value : fallback; }

float arcDistance(rows::Vec3 from, rows::Vec3 to)
{
    const float x = to.x - from.x, y = to.y - from.y, z = to.z - from.z;
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

Arc solveArc(const ArcRequest& request)
{
    const float moveScale = arcPositiveOr(request.moveScale, kDefaultMoveScale);
    const float gravity = arcPositiveOr(request.gravity, kDefaultGravity);
    const float tangent = arcPositiveOr(std::tan(request.angle), std::tan(kDefaultLaunchAngle));
    const float straight = arcDistance(request.start, request.end);
    const float d = straight / moveScale;
    const float h = (request.start.z - request.end.z) / moveScale;
    float lift = d * tangent + h;
    // Keeps the time above 0, since the vertical speed divides by it.
    if (!(lift > kLeastLift)) lift = kLeastLift;  // also for a lift that is not a number

    Arc arc;
    arc.time = std::sqrt(2.0f * lift / gravity);
    // Solves the height equation for the launch speed. With d 100, tangent 1, h 0 and gravity 200,
    // the time is 1 and both speeds are 100.
    arc.verticalSpeed = gravity * arc.time / 2.0f - h / arc.time;
    arc.horizontalSpeed = arc.verticalSpeed / tangent;
    // Points closer than this keep the default direction, +x.
    if (straight > kLeastDistance)
        arc.direction = {(request.end.x - request.start.x) / straight, (request.end.y - request.start.y) / straight,
                         (request.end.z - request.start.z) / straight};
    return arc;
}

rows::Vec3 straightDirection(rows::Vec3 start, rows::Vec3 end)
{
    const float straight = arcDistance(start, end);
    // Written as a negation so that a NaN distance also takes the fixed direction.
    if (!(straight > 0.0f)) return {1.0f, 0.0f, 0.0f};
    return {(end.x - start.x) / straight, (end.y - start.y) / straight, (end.z - start.z) / straight};
}

} // namespace qm::effects
