// The band job beside a memcpy of the colour and depth buffers, its scaling
// over pool sizes, and an empty pass at seven workers.
#include "bench_rounds.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"
#include "platform/env.h"
#include "platform/thread_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace qm::layer;

// 8 models × 1,500 textured triangles over a fifth of a 640 × 480 target (at
// scale s), each about 42 pixels, or `size` times as wide and high.
void submitScene(LayerTarget& target, const Texels& texture, float size = 1.0f)
{
    const float s = static_cast<float>(target.scale);
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const std::array<VertexColour, 3> lit{{{0.9f, 0.9f, 0.9f}, {0.8f, 0.8f, 0.8f}, {1.0f, 1.0f, 1.0f}}};
    const std::array<TexCoord, 3> uv{{{0, 0}, {1, 0}, {0, 1}}};
    for (int model = 0; model < 8; ++model) {
        const float cx = (60.0f + 70.0f * model) * s, cy = 240.0f * s;
        for (int i = 0; i < 1500; ++i) {
            const float x = cx + (next() - 0.5f) * 100.0f * s, y = cy + (next() - 0.5f) * 240.0f * s;
            const float z = 10.0f + next();
            const float w = s * size;
            (void)target.addTriangle(texture, {}, {{{x, y, z}, {x + 9 * w, y + 2 * w, z}, {x + 3 * w, y + 10 * w, z}}}, uv,
                                     lit);
        }
    }
}

struct Scene {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 64 * 4, 200);
    LayerTarget target;
    explicit Scene(uint32_t scale, float size = 1.0f)
    {
        (void)target.create(scale, 640, 480, heapAllocator());
        target.deferring = true;
        submitScene(target, {pixels.data(), 64, 64}, size);
    }
    ~Scene() { target.deinit(heapAllocator()); }
    void frame(const RasterPool& pool)
    {
        std::fill_n(target.depth.data, target.depth.count, std::numeric_limits<float>::infinity());
        runBands(pool, target);
    }
    // The seconds of the band job alone (its index and its pass), the depth
    // reset before it untimed: on the pool that reset would be a serial share
    // the job does not have.
    double bandSeconds(const RasterPool& pool)
    {
        std::fill_n(target.depth.data, target.depth.count, std::numeric_limits<float>::infinity());
        return qm::bench::secondsOfOne([&] { runBands(pool, target); });
    }
};

void BM_BandJobOneThread(benchmark::State& state)
{
    Scene scene(1);
    const RasterPool pool(nullptr);
    std::vector<uint8_t> from(640 * 480 * 8, 1), to(640 * 480 * 8);
    const double copy = qm::bench::fastestRound([&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    });
    for (auto _ : state) scene.frame(pool);
    uint64_t covered = 0;
    for (uint64_t i = 0; i < scene.target.colour.count; ++i) covered += scene.target.colour.data[i] != 0;
    const double one = qm::bench::fastestRound([&] { scene.frame(pool); }, 10);
    state.counters["vs_memcpy"] = one / copy;
    state.counters["ns_per_covered_px"] = one * 1e9 / static_cast<double>(std::max<uint64_t>(covered, 1));
    state.counters["ns_per_triangle"] = one * 1e9 / static_cast<double>(std::max<uint64_t>(scene.target.itemCount, 1));
}
BENCHMARK(BM_BandJobOneThread)->Unit(benchmark::kMillisecond);

// The same 12,000 triangles at a tenth of the width and height, most of them
// covering a pixel or none: what queuing and setting up a triangle costs
// beside its pixels.
void BM_BandJobTinyTriangles(benchmark::State& state)
{
    Scene scene(1, 0.1f);
    const RasterPool pool(nullptr);
    for (auto _ : state) scene.frame(pool);
    const double one = qm::bench::fastestRound([&] { scene.frame(pool); }, 10);
    state.counters["ns_per_triangle"] = one * 1e9 / static_cast<double>(std::max<uint64_t>(scene.target.itemCount, 1));
}
BENCHMARK(BM_BandJobTinyTriangles)->Unit(benchmark::kMillisecond);

// Pools of 0, 1, 3 and 7 workers, and (−1) as many as the App makes for the
// processors this process may run on.
void BM_BandJobScaling(benchmark::State& state)
{
    const auto workers = state.range(0) < 0 ? qm::ThreadPool::workersFor(qm::env::logicalCpuCount())
                                            : static_cast<unsigned>(state.range(0));
    Scene scene(2);
    qm::ThreadPool threads(workers);
    const RasterPool pool(&threads);
    const RasterPool alone(nullptr);
    for (auto _ : state) scene.frame(pool);
    // Rounds on the calling thread alone and on the pool taken in turn, so
    // that the machine's other work falls on both alike; the least of each.
    double single = std::numeric_limits<double>::max(), shared = single;
    for (int round = 0; round < qm::bench::rounds(20); ++round) {
        single = std::min(single, scene.bandSeconds(alone));
        shared = std::min(shared, scene.bandSeconds(pool));
    }
    state.counters["speedup"] = single / shared;
    state.counters["threads"] = workers + 1;
}
BENCHMARK(BM_BandJobScaling)->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_EmptyPassSevenWorkers(benchmark::State& state)
{
    qm::ThreadPool threads(7);
    const RasterPool pool(&threads);
    Scene scene(1);
    const double band = qm::bench::fastestRound([&] { scene.frame(RasterPool(nullptr)); }, 3);
    BandJob empty;
    empty.target = &scene.target;
    const auto once = [&] {
        empty.nextBand.store(0);
        pool.runPass(bandJob, &empty);
    };
    // The process CPU time of a pass, the workers' included, on average over
    // passes run one after another.
    const double cpuStart = qm::bench::processSeconds();
    for (auto _ : state) once();
    const double cpu = qm::bench::processSeconds() - cpuStart;
    state.counters["process_cpu_us"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["vs_band_job"] = qm::bench::fastestRound(once, 200) / band;
}
BENCHMARK(BM_EmptyPassSevenWorkers)->Unit(benchmark::kMicrosecond);

} // namespace
