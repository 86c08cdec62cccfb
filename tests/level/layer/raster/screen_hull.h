// The convex hull of projected points and how far a pixel centre lies
// inside it, for tests that predict which pixels a model or shadow covers.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qm::layer::hull {

struct Point {
    double x = 0, y = 0;
};

inline std::vector<Point> convexHull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Point> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Positive: the distance inside the hull's edges; negative: the distance outside it.
inline double insideDistance(const std::vector<Point>& hull, Point p)
{
    double inside = std::numeric_limits<double>::infinity();
    double outside = 0.0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point a = hull[i], b = hull[(i + 1) % hull.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length = std::hypot(ex, ey);
        const double d = (ex * (p.y - a.y) - ey * (p.x - a.x)) / length;
        inside = std::min(inside, d);
        if (d < 0) {
            const double t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (length * length), 0.0, 1.0);
            outside = std::max(outside, std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey)));
        }
    }
    return outside > 0 ? -outside : inside;
}

} // namespace qm::layer::hull
