// The smoothing groups of a 20,000-vertex mesh by the hash of exact position
// bits beside the plain scan of every earlier vertex. The mesh is a grid of
// 5,000 positions, each used by four vertices with their own u and v, as the
// corners of neighbouring quads are, in a scattered order.
#include "level/models/smoothing_groups.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <vector>

namespace {

using qm::smoothing::VertexBits;

constexpr uint32_t kVertices = 20000;
constexpr uint32_t kPositions = 5000;

std::vector<VertexBits> quadMesh()
{
    std::vector<VertexBits> vertices;
    vertices.reserve(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i) {
        const uint32_t at = (i * 7919u) % kPositions;
        const float x = static_cast<float>(at % 100) * 0.25f;
        const float y = static_cast<float>(at / 100) * 0.5f;
        const float z = static_cast<float>((at * 31u) % 7) * 0.125f;
        vertices.push_back({std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z),
                            std::bit_cast<uint32_t>(static_cast<float>(i % 2)),
                            std::bit_cast<uint32_t>(static_cast<float>(i / 2 % 2))});
    }
    return vertices;
}

void BM_SmoothingGroupsByScan(benchmark::State& state)
{
    const std::vector<VertexBits> mesh = quadMesh();
    for (auto _ : state) benchmark::DoNotOptimize(qm::smoothing::groupsByScan(mesh));
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_SmoothingGroups(benchmark::State& state)
{
    const std::vector<VertexBits> mesh = quadMesh();
    const double reference =
        qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(qm::smoothing::groupsByScan(mesh)); }, 3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(qm::smoothing::groups(mesh));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kVertices);
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_scan"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_SmoothingGroupsByScan)->Unit(benchmark::kMillisecond)->Iterations(qm::bench::rounds(3));
BENCHMARK(BM_SmoothingGroups)->Unit(benchmark::kMicrosecond);

} // namespace
