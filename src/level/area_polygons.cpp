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

    IntPoint low = wholePoint(points[0]);
    IntPoint high = low;
    for (const levelText::Vec3& point : points) {
        const IntPoint p = wholePoint(point);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    if (u < low.x || v < low.y || u > high.x || v > high.y) return false;

    uint64_t crossings = 0;
    for (size_t i = 1; i <= n; ++i) {
        const IntPoint from = wholePoint(points[i - 1]);
        const IntPoint to = wholePoint(points[i % n]);
        if (from.y == to.y) continue;
        if (v == to.y && u < to.x) {
            // A vertex on the ray counts only where the outline crosses it.
            const IntPoint next = wholePoint(points[(i + 1) % n]);
            if ((from.y < v) != (next.y < v)) ++crossings;
        } else if (std::min(from.y, to.y) < v && v < std::max(from.y, to.y)) {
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
    return crossings % 2 == 1;
}

} // namespace qm::geom
