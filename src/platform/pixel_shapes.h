// Small helpers for pictures the program draws itself (its icons): smoothed
// coverage from a signed distance, and the distance to a segment.
#pragma once

#include <algorithm>
#include <cmath>

namespace qm::icon {

// How much of a pixel lies inside an edge `distanceInside` units away.
inline float coverage(float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f); }

// Distance from p to the segment a–b.
inline float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float lengthSquared = vx * vx + vy * vy;
    const float t = lengthSquared > 0.0f ? std::clamp(((px - ax) * vx + (py - ay) * vy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace qm::icon
