/*
 * Decides whether a point is inside a polygon by walking the outline once and counting the edges
 * that cross a ray running from the point towards larger x. A sliding window of three vertices
 * (from, to, next) goes round the outline, so that a vertex lying on the ray can be judged by its
 * neighbours on both sides.
 */
#include "level/area_polygons.h"

#include "platform/checked.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm::geom {
namespace {

int64_t whole(float value) { return checked::truncate64(value); }

struct IntPoint {
    int64_t x = 0;
    int64_t y = 0;
};

IntPoint wholePoint(const levelText::Vec3& point) { return {whole(point[0]), whole(point[1])}; }

} // namespace

bool pointInPolygon(float x, float y, std::span<const levelText::Vec3> points)
{
    const size_t n = points.size();
    if (n == 0) return false;
    const int64_t u = whole(x);
    const int64_t v = whole(y);

    // One pass: the bounding box and the crossings together, each vertex
    // converted once. Outside the box the answer is no, whatever the count.
    IntPoint from = wholePoint(points[0]);
    IntPoint to = wholePoint(points[n > 1 ? 1 : 0]);
    IntPoint low = from;
    IntPoint high = from;
    uint64_t crossings = 0;
    // With one point, all three window vertices are the same, no edge has height, and the answer
    // is no.
    size_t after = n > 2 ? 2 : 0;  // the vertex after `to`, cyclically
    for (size_t i = 1; i <= n; ++i) {
        const IntPoint next = wholePoint(points[after]);
        after = after + 1 == n ? 0 : after + 1;
        low = {std::min(low.x, to.x), std::min(low.y, to.y)};
        high = {std::max(high.x, to.x), std::max(high.y, to.y)};
        // Level edges are skipped; the slope below would divide by zero for them.
        if (from.y != to.y) {
            if (v == to.y && u < to.x) {
                // A vertex on the ray counts only where the outline crosses it.
                if ((from.y < v) != (next.y < v)) ++crossings;
            } else if (std::min(from.y, to.y) < v && v < std::max(from.y, to.y)) {
                // Solves the edge for x at height v, then drops the fraction. For the edge (0,0)
                // to (10,4) at v = 1, k is 2.5 and the crossing 2: u = 1 counts it, u = 2 does
                // not.
                const double k = (static_cast<double>(to.x) - static_cast<double>(from.x)) /
                                 (static_cast<double>(to.y) - static_cast<double>(from.y));
                const double exact = k * static_cast<double>(v) +
                                     (static_cast<double>(from.x) - static_cast<double>(from.y) * k);
                const int64_t crossing = whole(static_cast<float>(exact));
                if (u < crossing) {
                    if (from.x == to.x) {
                        if (crossing == to.x) ++crossings;
                    } else if (crossing >= std::min(from.x, to.x) && crossing < std::max(from.x, to.x)) {
                        ++crossings;
                    }
                }
            }
        }
        from = to;
        to = next;
    }
    // The box is complete only now, after `to` has been every vertex once.
    if (u < low.x || v < low.y || u > high.x || v > high.y) return false;
    return crossings % 2 == 1;
}

} // namespace qm::geom
