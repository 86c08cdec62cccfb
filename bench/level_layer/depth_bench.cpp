// The background's depth keys beside a memcpy of the same keys (a cache hit,
// and a miss in the fixed view and under a camera at 852 × 480), and the depth
// fit of 4,096 points beside one std::sort of 4,096 floats.
#include "fixtures/depth_fixtures.h"
#include "level/layer/raster/depth_fit.h"
#include "level/layer/raster/depth_keys.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace qm;

// Times two pieces of depth work and reports each as a ratio to a plain operation of similar size,
// so that the figures carry over between machines. keysBench fills one key buffer again and again
// through one cache, and its flag decides whether the scroll stays put or changes before each
// call. The depth fit runs on a picture and points made through the same camera. The benchmark
// library's own loop comes first in each case; the ratio then comes from separate rounds timed the
// same way as the reference.
constexpr uint32_t kWidth = 852;
constexpr uint32_t kHeight = 480;

// The largest value is 20000 + 799 * 40 + 96 = 52,056, so the cast to 16 bits loses nothing.
DepthPicture benchPicture()
{
    DepthPicture p;
    p.width = 1200;
    p.height = 800;
    p.depths.resize(size_t{p.width} * p.height);
    // As a rendered floor gives them: nearer down the picture, with some relief.
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            p.depths[size_t{y} * p.width + x] = static_cast<uint16_t>(20000 + y * 40 + (x * 37 + y * 11) % 97);
    return p;
}

double memcpySeconds()
{
    // As many floats as there are keys: 852 * 480 = 408,960. Both vectors are written when made,
    // so the first touch of their memory falls outside the timed rounds.
    std::vector<float> from(size_t{kWidth} * kHeight, 1.0f), to(from.size());
    return bench::secondsPerRound([&] {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        // Nothing reads the copy, so without this the compiler could drop it.
        benchmark::DoNotOptimize(to.data());
    }, 200);
}

void keysBench(benchmark::State& state, layer::DepthMode mode, bool hit)
{
    const DepthPicture picture = benchPicture();
    std::vector<float> keys(size_t{kWidth} * kHeight);
    // One cache serves both loops below. It starts empty on each run of the benchmark, so even
    // with hit set the first call has to make the keys.
    layer::BackgroundKeysCache cache;
    const double reference = memcpySeconds();
    float scroll = 10.0f;
    for (auto _ : state) {
        // Goes 10, 11, 10 and so on, so each call differs from the one before it. Both values are
        // exact as floats, which makes the == test reliable.
        if (!hit) scroll = scroll == 10.0f ? 11.0f : 10.0f;
        benchmark::DoNotOptimize(layer::backgroundKeys({keys, kWidth, kWidth, kHeight}, scroll, 20.0f, mode, &picture, cache));
    }
    const double seconds = bench::secondsPerRound([&] {
        if (!hit) scroll = scroll == 10.0f ? 11.0f : 10.0f;
        layer::backgroundKeys({keys, kWidth, kWidth, kHeight}, scroll, 20.0f, mode, &picture, cache);
    }, 100);
    state.counters["ratio_to_memcpy"] = seconds / reference;
}

void BM_KeysCacheHit(benchmark::State& state) { keysBench(state, layer::DepthMode::camera(900.0f, 600.0f, 1.0f), true); }
void BM_KeysMissFixedView(benchmark::State& state)
{
    keysBench(state, layer::DepthMode::fixedView({200.0f, 57088.0f, 27904.0f}), false);
}
void BM_KeysMissCamera(benchmark::State& state) { keysBench(state, layer::DepthMode::camera(900.0f, 600.0f, 1.0f), false); }

Camera fitCamera() { return fixtures::depthFitCamera(); }

void BM_DepthFitSolve(benchmark::State& state)
{
    const Camera camera = fitCamera();
    DepthPicture picture;
    picture.width = 640;
    picture.height = 480;
    picture.depths.resize(640 * 480);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            // Projecting the unprojected pixel again gives the depth the camera itself sees there,
            // so picture and camera agree.
            const float depth = -projection::project(camera, projection::unproject(camera, float(x), float(y), 0.0f)).nearness;
            // Nearer points get larger values: a depth of 1,000 gives 40,000 plus a relief of 0 to
            // 28. A depth of 3,010 gives at most -172 and is clamped to 0; casting a float outside
            // the 16-bit range would be undefined.
            picture.depths[y * 640 + x] = static_cast<uint16_t>(std::clamp((3000.0f - depth) * 20.0f + float((x * 7 + y * 13) % 29), 0.0f, 65535.0f));
        }
    std::vector<WorldPoint> points;
    // Rows run from 200 to 479, inside the picture. Column and row repeat together after 4,480
    // steps, the least common multiple of 640 and 280, so the 4,096 pixels are distinct.
    for (uint32_t i = 0; i < 4096; ++i)
        points.push_back(projection::unproject(camera, float(i % 640), 200.0f + float((i * 37) % 280), 0.0f));
    std::vector<float> unsorted(4096);
    // A fixed scatter that is the same on each run: 0, 56132, 12261 and so on. The values stay
    // below 100,003, which a float holds exactly.
    for (size_t i = 0; i < unsorted.size(); ++i) unsorted[i] = static_cast<float>((i * 2654435761u) % 100003);
    std::vector<float> scratch(4096);
    const double reference = bench::secondsPerRound([&] {
        // Each round must start from the unsorted values, or later rounds would sort sorted input.
        // The copy is part of the reference time.
        scratch = unsorted;
        std::sort(scratch.begin(), scratch.end());
        benchmark::DoNotOptimize(scratch.data());
    }, 200);
    for (auto _ : state) benchmark::DoNotOptimize(depthFit::solve(camera, points, picture));
    const double seconds = bench::secondsPerRound([&] { benchmark::DoNotOptimize(depthFit::solve(camera, points, picture)); }, 100);
    state.counters["ratio_to_sort"] = seconds / reference;
}

BENCHMARK(BM_KeysCacheHit);
BENCHMARK(BM_KeysMissFixedView);
BENCHMARK(BM_KeysMissCamera);
BENCHMARK(BM_DepthFitSolve);

} // namespace
