#include "core/camera/area_polygons.h"

#include "platform/checked.h"

#include <algorithm>
#include <cstdint>

namespace qm::geom {
namespace {

// Where the edge from `from` to `to` meets the line y = v, in whole numbers:
// the slope and offset in double precision, the point rounded to single
// precision, then truncated.
int64_t crossingX(const WholePoint& from, const WholePoint& to, int64_t v)
{
    const double k = (static_cast<double>(to.x) - static_cast<double>(from.x)) /
                     (static_cast<double>(to.y) - static_cast<double>(from.y));
    const double exact = k * static_cast<double>(v) + (static_cast<double>(from.x) - static_cast<double>(from.y) * k);
    return checked::truncate64(static_cast<float>(exact));
}

} // namespace

bool pointInPolygon(float x, float y, const AreaOutline& outline)
{
    const std::span<const WholePoint> points = outline.points;
    const size_t n = points.size();
    if (n == 0) return false;
    const int64_t u = checked::truncate64(x);
    const int64_t v = checked::truncate64(y);
    if (u < outline.low.x || v < outline.low.y || u > outline.high.x || v > outline.high.y) return false;

    // Crossings of the ray toward increasing x, edge by edge from each point
    // to the next; horizontal edges never count.
    bool inside = false;
    const WholePoint* from = &points[n - 1];
    for (size_t i = 0; i < n; ++i) {
        const WholePoint& to = points[i];
        const bool fromBelow = from->y < v;
        if (v == to.y) {
            // A vertex on the ray counts only where the outline crosses it.
            if (from->y != v && u < to.x) {
                const WholePoint& next = points[i + 1 == n ? 0 : i + 1];
                inside ^= fromBelow != (next.y < v);
            }
        } else if (fromBelow != (to.y < v) && from->y != v) {
            const int64_t crossing = crossingX(*from, to, v);
            if (u < crossing) {
                // A vertical edge counts where the crossing is its own x.
                const int64_t left = std::min(from->x, to.x);
                const int64_t right = from->x == to.x ? left + 1 : std::max(from->x, to.x);
                inside ^= crossing >= left && crossing < right;
            }
        }
        from = &to;
    }
    return inside;
}

} // namespace qm::geom
