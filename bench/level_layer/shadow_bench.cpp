// The shadow mask job and the shadow job with all 64 groups active, one
// thread, at scales 1 to 4, each beside a memset of the colour buffer.
#include "bench_rounds.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace qm::layer;

struct ShadowScene {
    LayerTarget target;
    std::vector<ShadowTriangle> triangles;
    std::vector<uint8_t> counts = std::vector<uint8_t>(256 * 256, 3);
    explicit ShadowScene(uint32_t scale)
    {
        (void)target.create(scale, 640, 480, heapAllocator());
        // 64 shadows, one a group, spread over the mask.
        for (int i = 0; i < 64; ++i) {
            const float x = static_cast<float>((i % 8) * 60 + 20), y = static_cast<float>((i / 8) * 60 + 20);
            triangles.push_back({{x, y, x + 50.0f, y + 10.0f, x + 15.0f, y + 45.0f}});
        }
        target.shadowTris = triangles;
        for (size_t g = 0; g < target.shadowGroups.size(); ++g) target.shadowGroups[g] = {static_cast<float>(g), 1};
        for (uint64_t i = 0; i < target.colour.count; ++i) target.colour.data[i] = 0xFF808080u;
    }
    ~ShadowScene() { target.deinit(heapAllocator()); }
};

double memsetColour(ShadowScene& scene)
{
    std::vector<uint32_t> to(scene.target.colour.count);
    return qm::bench::fastestRound([&] {
        std::memset(to.data(), 0x40, to.size() * 4);
        benchmark::DoNotOptimize(to.data());
    });
}

void BM_ShadowMaskJob(benchmark::State& state)
{
    ShadowScene scene(static_cast<uint32_t>(state.range(0)));
    const RasterPool alone(nullptr);
    FrameArena arena(heapAllocator());
    const auto once = [&] {
        std::memset(scene.target.mask.data, 0, scene.target.mask.count);
        ShadowMaskJob job;
        job.target = &scene.target;
        arena.reset();
        (void)sortIntoStrips(job, arena);
        alone.runPass(shadowMaskJob, &job);
    };
    for (auto _ : state) once();
    state.counters["vs_memset"] = qm::bench::fastestRound(once, 20) / memsetColour(scene);
}
BENCHMARK(BM_ShadowMaskJob)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The shadow job with every count 3, or over the count map the 64 shadows'
// mask gives (each cell the sum of its 2 × 2 texels) as the pass makes it,
// where much of the target lies outside every shadow.
void weighShadowJob(benchmark::State& state, bool fromMask)
{
    ShadowScene scene(static_cast<uint32_t>(state.range(0)));
    const RasterPool alone(nullptr);
    ShadowMaskJob mask;
    mask.target = &scene.target;
    alone.runPass(shadowMaskJob, &mask);
    const uint8_t* texels = scene.target.mask.data;
    for (uint32_t r = 0; fromMask && r < kShadowCells; ++r)
        for (uint32_t c = 0; c < kShadowCells; ++c)
            scene.counts[r * kShadowCells + c] =
                static_cast<uint8_t>(texels[2 * r * kMaskSide + 2 * c] + texels[2 * r * kMaskSide + 2 * c + 1] +
                                     texels[(2 * r + 1) * kMaskSide + 2 * c] + texels[(2 * r + 1) * kMaskSide + 2 * c + 1]);
    ShadowJob job;
    const auto once = [&] {
        job.reset(scene.target, scene.counts.data());
        alone.runPass(shadowJob, &job);
    };
    for (auto _ : state) once();
    state.counters["vs_memset"] = qm::bench::fastestRound(once, 20) / memsetColour(scene);
}

void BM_ShadowJob(benchmark::State& state) { weighShadowJob(state, false); }
BENCHMARK(BM_ShadowJob)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void BM_ShadowJobFromMask(benchmark::State& state) { weighShadowJob(state, true); }
BENCHMARK(BM_ShadowJobFromMask)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

} // namespace
