// The layer's model step: 8 skinned actors of 1,520 triangles (20 nodes) and
// 4 items of 200, two lights, the fixed view, shadows, a new frame of their
// animations each round; beside one memcpy of the colour and depth buffers.
// Reports the process CPU time of a whole frame (models, band job, shadow
// mask and shadow job) and the main thread's model step (skin, light,
// project, submit) as ratios to that memcpy, and the frame's wall time over
// pool sizes at scale 2.
#include "bench_rounds.h"
#include "fixtures/model_writer.h"
#include "level/layer/models/model_emit.h"
#include "level/layer/models/shadow_casts.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/shadow_raster.h"
#include "level/models/model_cache.h"
#include "loaders/graphics/model.h"
#include "platform/thread_pool.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace qm;
using namespace qm::layer;

CachedModel crowd()
{
    const fixtures::ModelFiles files = fixtures::crowdModel();
    return modelCache::prepare(model::decode(files.mesh, files.animations, files.boneFrames).value()).value();
}

// A closed 50-sided drum: 200 triangles, no nodes.
CachedModel drum()
{
    Model model;
    model.value = std::bit_cast<uint32_t>(1.0f);
    ModelPart mesh;
    const auto at = [](float x, float y, float z) {
        return std::array<uint32_t, 5>{std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z), 0, 0};
    };
    constexpr uint32_t kSides = 50;
    for (uint32_t ring = 0; ring < 2; ++ring)
        for (uint32_t side = 0; side < kSides; ++side) {
            const float a = 6.2831855f * static_cast<float>(side) / kSides;
            mesh.vertices.push_back(at(20 * std::cos(a), 30.0f * static_cast<float>(ring), 20 * std::sin(a)));
        }
    mesh.vertices.push_back(at(0, 0, 0));
    mesh.vertices.push_back(at(0, 30, 0));
    for (uint32_t side = 0; side < kSides; ++side) {
        const uint32_t a = side, b = (side + 1) % kSides, c = a + kSides, d = b + kSides;
        mesh.triangles.push_back({a, c, b});
        mesh.triangles.push_back({b, c, d});
        mesh.triangles.push_back({2 * kSides, a, b});
        mesh.triangles.push_back({2 * kSides + 1, d, c});
    }
    model.parts.push_back(std::move(mesh));
    return modelCache::prepare(std::move(model)).value();
}

struct ModelScene {
    CachedModel actor = crowd();
    CachedModel item = drum();
    FrameArena arena{heapAllocator()};
    LayerTarget target;
    std::array<LayerLight, 2> lights{{{200, 240, 80, 1.0f, 0.8f, 0.6f, 400}, {500, 300, 60, 0.3f, 0.4f, 1.0f, 300}}};
    uint32_t tick = 0;
    std::array<ModelDraw, 12> draws{};
    std::array<SkinnedModel, 8> skins{};  // the actors' this frame, for their shadows

    explicit ModelScene(uint32_t scale)
    {
        (void)target.create(scale, 640, 480, heapAllocator());
        target.lights = lights;
        target.ambient = {0.3f, 0.3f, 0.3f};
        target.directional = {0.5f, 0.5f, 0.5f};
        for (size_t i = 0; i < draws.size(); ++i) {
            ModelDraw& draw = draws[i];
            const bool isActor = i < 8;
            draw.x = 150.0f + 55.0f * static_cast<float>(i % 8);
            draw.y = isActor ? 200.0f + 20.0f * static_cast<float>(i % 3) : 320.0f;
            draw.yaw = 0.3f * static_cast<float>(i);
            draw.scale = isActor ? 0.15f * 4.0f : 0.5f;
            draw.alpha = 1.0f;
            draw.writeDepth = true;
            draw.valid = true;
        }
    }
    ~ModelScene() { target.deinit(heapAllocator()); }

    // The main thread's part: every model skinned, lit, projected and
    // queued; the actors' skinned vertices are kept for their shadows.
    void models()
    {
        arena.reset();
        target.resetRects();
        target.itemCount = 0;
        target.deferring = true;
        ++tick;
        for (size_t i = 0; i < draws.size(); ++i) {
            draws[i].frame = (tick + static_cast<uint32_t>(i)) % 10;
            if (i >= skins.size()) {
                (void)drawModel(target, arena, Camera{}, {&item, {}, false}, draws[i]);
                continue;
            }
            const PosedModel posed{&actor, {}, false};
            skins[i] = skinModel(arena, posed, draws[i]).value();
            (void)drawModel(target, arena, Camera{}, posed, draws[i], &skins[i]);
        }
    }

    void frame(const RasterPool& pool)
    {
        std::fill_n(target.depth.data, target.depth.count, std::numeric_limits<float>::infinity());
        std::memset(target.mask.data, 0, target.mask.count);
        target.shadowGroups = {};
        models();
        target.deferring = false;
        runBands(pool, target);
        castShadows();
        (void)rasterShadows(target, arena, pool, Camera{}, 0.6f, 0.0f);
    }

    // The actors' shadows from their skinned vertices into the target's list.
    void castShadows()
    {
        ShadowList list(arena);
        static bool casting[1] = {true};
        for (size_t i = 0; i < skins.size(); ++i)
            (void)castShadow(target, list, Camera{}, {320, 100, 900}, {&actor, skins[i].vertices, casting, &draws[i]});
    }
};

// One memcpy of the colour and depth buffers at 640 × 480.
struct BufferCopy {
    std::vector<uint8_t> from = std::vector<uint8_t>(640 * 480 * 8, 1);
    std::vector<uint8_t> to = std::vector<uint8_t>(640 * 480 * 8);
    void operator()()
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
};

void BM_ModelFrameDetail1(benchmark::State& state)
{
    ModelScene scene(1);
    const auto workers = static_cast<unsigned>(state.range(0));
    ThreadPool threads(workers);
    const RasterPool pool(&threads);
    BufferCopy copyBuffers;
    const double copy = bench::fastestRound([&] { copyBuffers(); });
    for (auto _ : state) scene.frame(pool);
    constexpr int kRounds = 20;
    double cpu = 0.0;
    for (int i = 0; i < bench::rounds(kRounds); ++i) {
        const double cpuStart = bench::processSeconds();
        scene.frame(pool);
        const double spent = bench::processSeconds() - cpuStart;
        if (i == 0 || spent < cpu) cpu = spent;
    }
    // The step beside the memcpy in interleaved batches: on a shared machine
    // the least times of each compare their own costs.
    const bench::RoundMinima step = bench::interleavedMinima([&] { scene.models(); }, [&] { copyBuffers(); }, 5, 40);
    state.counters["cpu_vs_memcpy"] = cpu / copy;
    state.counters["frame_cpu_us"] = cpu * 1e6;
    state.counters["model_step_vs_memcpy"] = step.ratio();
    state.counters["model_step_us"] = step.subject * 1e6;
    state.counters["memcpy_us"] = step.reference * 1e6;
}
BENCHMARK(BM_ModelFrameDetail1)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

// The frame's shadow triangles sorted into the mask's strips, beside the memcpy.
void BM_ShadowStripSort(benchmark::State& state)
{
    ModelScene scene(1);
    scene.models();
    scene.castShadows();
    FrameArena arena(heapAllocator());
    const auto sort = [&] {
        arena.reset();
        ShadowMaskJob job;
        job.target = &scene.target;
        (void)sortIntoStrips(job, arena);
        benchmark::DoNotOptimize(job.stripTris);
    };
    BufferCopy copyBuffers;
    for (auto _ : state) sort();
    const bench::RoundMinima least = bench::interleavedMinima(sort, [&] { copyBuffers(); }, 5, 40);
    state.counters["vs_memcpy"] = least.ratio();
    state.counters["triangles"] = static_cast<double>(scene.target.shadowTris.size());
}
BENCHMARK(BM_ShadowStripSort)->Unit(benchmark::kMicrosecond);

void BM_ModelFrameDetail2(benchmark::State& state)
{
    ModelScene scene(2);
    const auto workers = static_cast<unsigned>(state.range(0));
    ThreadPool threads(workers);
    const RasterPool pool(&threads);
    for (auto _ : state) scene.frame(pool);
    const double serial = bench::fastestRound([&] { scene.models(); }, 10);
    const double whole = bench::fastestRound([&] { scene.frame(pool); }, 10);
    state.counters["serial_share"] = serial / whole;
}
BENCHMARK(BM_ModelFrameDetail2)->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
