// The projections beside the same formulas written inline, and the area
// polygon test beside a plain even-odd test on floats: what the careful
// whole-number rules cost over the obvious code. The area's outline is
// made once, as reading the level does.
#include "core/camera/projection.h"
#include "core/camera/area_polygons.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace qm;

constexpr int kPoints = 4096;

// The three axes are unit length and perpendicular, which the round trip relies on to get its
// point back. The view slopes down one unit for two ahead.
Camera sceneCamera()
{
    Camera camera;
    camera.eye = {0.0f, 0.06f, -0.11f};
    camera.forward = {0.0f, -0.4472136f, 0.8944272f};
    camera.right = {-1.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 0.8944272f, 0.4472136f};
    camera.focalX = 320.0f;
    camera.focalY = 320.0f;
    camera.centre = {320.0f, 240.0f};
    camera.scale = 0.0057f;
    camera.on = 1;
    return camera;
}

std::vector<PicturePoint> picturePoints()
{
    std::vector<PicturePoint> points;
    // x sweeps the picture's width and y steps through 250 to 479, below the centre at 240, so
    // each ray points down, clear of the horizon. For i = 100 the point is (100, 250 + 700 % 230)
    // = (100, 260).
    for (int i = 0; i < kPoints; ++i)
        points.push_back({static_cast<float>(i % 640), 250.0f + static_cast<float>((i * 7) % 230)});
    return points;
}

float dot(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The two formulas as a drawing loop would write them for a copy of the camera.
float inlineRoundTrips(const Camera& c, const std::vector<PicturePoint>& points)
{
    float sum = 0.0f;
    for (const PicturePoint& p : points) {
        // Picture y grows downward while the up axis grows upward, so v is taken the other way
        // round: the point (480, 400) gives u = 0.5 and v = -0.5.
        const float u = (p.x - c.centre[0]) / c.focalX;
        const float v = (c.centre[1] - p.y) / c.focalY;
        std::array<float, 3> ray{};
        for (int i = 0; i < 3; ++i) ray[i] = c.forward[i] + u * c.right[i] + v * c.up[i];
        // Meets the ray with the plane 2 world units above the floor, 0.0114 after scaling. A
        // nearly level ray would divide by almost zero, so it takes t = 0 and lands on the eye.
        const float t = std::fabs(ray[1]) > 1e-6f ? (2.0f * c.scale + c.floorZ - c.eye[1]) / ray[1] : 0.0f;
        std::array<float, 3> w{};
        for (int i = 0; i < 3; ++i) w[i] = c.eye[i] + t * ray[i];
        // Back to world units (x, y on the floor, z up), and into the camera's space again.
        const float x = w[0] / c.scale;
        const float y = w[2] / c.scale;
        const float z = w[1] / c.scale;
        const std::array<float, 3> d{x * c.scale - c.eye[0], z * c.scale - c.eye[1], y * c.scale - c.eye[2]};
        // The clamp keeps the divisions below finite for a point at or behind the eye.
        const float depth = std::max(dot(c.forward, d), 1e-4f);
        sum += c.centre[0] + c.focalX * dot(c.right, d) / depth + c.centre[1] - c.focalY * dot(c.up, d) / depth;
    }
    return sum;
}

// The same trip through the engine's functions. The height 2.0 must match the one in
// inlineRoundTrips, or the two timings compare different work.
float engineRoundTrips(const Camera& camera, const std::vector<PicturePoint>& points)
{
    float sum = 0.0f;
    for (const PicturePoint& p : points) {
        const ProjectedPoint back = projection::project(camera, projection::unproject(camera, p.x, p.y, 2.0f));
        sum += back.x + back.y;
    }
    return sum;
}

void BM_InlineProjectUnproject(benchmark::State& state)
{
    const Camera camera = sceneCamera();
    const std::vector<PicturePoint> points = picturePoints();
    for (auto _ : state) benchmark::DoNotOptimize(inlineRoundTrips(camera, points));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ProjectUnproject(benchmark::State& state)
{
    const Camera camera = sceneCamera();
    const std::vector<PicturePoint> points = picturePoints();
    // Measured before the clock starts, so the reference adds nothing to the spent time. An
    // x_inline of 3 means the engine takes three times as long as the inline formulas.
    const double reference = bench::secondsPerRound([&] { benchmark::DoNotOptimize(inlineRoundTrips(camera, points)); });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(engineRoundTrips(camera, points));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kPoints);
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_inline"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

// A twelve-point outline, as door and exit areas are drawn.
std::vector<levelText::Vec3> twelvePoints()
{
    std::vector<levelText::Vec3> points;
    for (int i = 0; i < 12; ++i) {
        // The step is a twelfth of a full turn, and the alternating radii make a concave
        // six-pointed star around (400, 300), starting at (600, 300).
        const float angle = static_cast<float>(i) * 0.5235988f;
        const float radius = (i % 2 == 0) ? 200.0f : 120.0f;
        points.push_back({400.0f + radius * std::cos(angle), 300.0f + radius * std::sin(angle), 0.0f});
    }
    return points;
}

// Flips the answer for each edge crossed to the right of the point. For (400, 330) in the star,
// the right edge lies at x = 552 and flips it, the left one at 248 does not, so the point is
// inside.
bool plainEvenOdd(float x, float y, const std::vector<levelText::Vec3>& points)
{
    bool inside = false;
    // j trails i and starts at the last point, which brings in the closing edge. With no points
    // the loop never runs and the answer is false.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto& a = points[i];
        const auto& b = points[j];
        // The first comparison rejects level edges, so the division never meets a zero height, and
        // a corner shared by two edges is not counted twice.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    }
    return inside;
}

template <class Test>
int countInside(Test test)
{
    int inside = 0;
    // Spreads x over 150 to 649 and y over 50 to 549, a box wider than the star, so both answers
    // occur. For i = 100 the point is (450, 450).
    for (int i = 0; i < kPoints; ++i)
        inside += test(static_cast<float>(150 + (i * 13) % 500), static_cast<float>(50 + (i * 29) % 500)) ? 1 : 0;
    return inside;
}

void BM_PlainEvenOdd(benchmark::State& state)
{
    const std::vector<levelText::Vec3> outline = twelvePoints();
    const auto test = [&](float x, float y) { return plainEvenOdd(x, y, outline); };
    for (auto _ : state) benchmark::DoNotOptimize(countInside(test));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PointInPolygon(benchmark::State& state)
{
    const std::vector<levelText::Vec3> points = twelvePoints();
    const AreaOutline outline = levelFiles::areaOutline(points);
    // Both tests run through countInside on the same points and shape, so x_plain compares just
    // the tests themselves.
    const auto plain = [&](float x, float y) { return plainEvenOdd(x, y, points); };
    const auto engine = [&](float x, float y) { return geom::pointInPolygon(x, y, outline); };
    const double reference = bench::secondsPerRound([&] { benchmark::DoNotOptimize(countInside(plain)); });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(countInside(engine));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kPoints);
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_plain"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_InlineProjectUnproject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectUnproject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEvenOdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointInPolygon)->Unit(benchmark::kMicrosecond);

} // namespace
