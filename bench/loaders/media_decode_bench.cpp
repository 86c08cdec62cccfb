// Picture decoding throughput in bytes per second of RGBA output: a run-coded
// 640 × 480 sprite frame, a 4,096 × 4,096 background, a 4,096 × 4,096 depth
// picture and a 256 × 256 3df mip chain of each format, each beside a fresh
// buffer of the same size filled by memcpy (ratio_to_memcpy, target at most
// 3); and a 10,000-vertex model with 100 bone frames beside a memcpy of its files.
#include "fixtures/model_writer.h"
#include "fixtures/sprite_writer.h"
#include "fixtures/tex3df_writer.h"
#include "loaders/graphics/bkg_picture.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/graphics/model.h"
#include "loaders/graphics/sprite.h"
#include "loaders/graphics/tex3df.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds to make a fresh buffer of `bytes` and fill it by memcpy: the
// least that any decoder handing out a new picture of that size can cost.
// The best of several batches, so that a busy machine disturbs it least.
double memcpyNs(size_t bytes)
{
    static std::vector<uint8_t> source;
    if (source.size() < bytes) source.assign(bytes, 0x5A);
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        int rounds = 0;
        const auto start = Clock::now();
        std::chrono::duration<double, std::nano> spent{};
        do {
            std::unique_ptr<uint8_t, decltype(&std::free)> out(static_cast<uint8_t*>(std::malloc(bytes)), &std::free);
            std::memcpy(out.get(), source.data(), bytes);
            benchmark::DoNotOptimize(out.get());
            benchmark::ClobberMemory();
            ++rounds;
            spent = Clock::now() - start;
        } while (spent.count() < 20e6 && rounds < 10000);
        const double perRound = spent.count() / rounds;
        if (batch == 0 || perRound < best) best = perRound;
    }
    return best;
}

// Runs the decode, then reports its output rate and its time beside memcpy's.
template <class Decode>
void measure(benchmark::State& state, size_t outputBytes, Decode decode)
{
    const auto start = Clock::now();
    for (auto _ : state) {
        auto result = decode();
        if (!result) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    const double perCallNs = spent.count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const double referenceNs = memcpyNs(outputBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * outputBytes));
    state.counters["memcpy_ns"] = referenceNs;
    state.counters["ratio_to_memcpy"] = perCallNs / referenceNs;
}

const std::vector<uint8_t>& spriteFile()
{
    static const std::vector<uint8_t> bytes = [] {
        const auto frame = qm::fixtures::encodeRunFrame(640, 480, qm::fixtures::samplePicture(640, 480, 17));
        return qm::fixtures::spriteFile(std::span(&frame, 1));
    }();
    return bytes;
}

void BM_SpriteRunFrame640x480(benchmark::State& state)
{
    const auto frames = qm::spr1::parseFrames(spriteFile());
    if (!frames) return state.SkipWithError("bad sprite");
    const qm::SpriteFrame frame = frames->front();
    measure(state, 640 * 480 * 4, [&] { return qm::spr1::decodeFrame(frame); });
}
BENCHMARK(BM_SpriteRunFrame640x480)->Unit(benchmark::kMicrosecond);

void BM_Background4096(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = qm::fixtures::sampleBkg(4096, 4096, 256);
    measure(state, size_t{4096} * 4096 * 4, [&] { return qm::bkg1::decode(bytes); });
}
BENCHMARK(BM_Background4096)->Unit(benchmark::kMillisecond);

void BM_DepthPicture4096(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = qm::fixtures::zbfFile(
        4096, 4096, qm::fixtures::encodeDepthStream(qm::fixtures::sampleDepths(4096, 4096, 23)));
    measure(state, size_t{4096} * 4096 * 4, [&] { return qm::zbc1::decodeGrey(bytes); });
}
BENCHMARK(BM_DepthPicture4096)->Unit(benchmark::kMillisecond);

constexpr std::string_view kFormats[] = {"p8", "argb4444", "yiq", "rgb565", "argb1555", "i8", "a8", "ai88", "argb8888"};

void BM_Tex3dfMipChain256(benchmark::State& state)
{
    const std::string_view word = kFormats[state.range(0)];
    state.SetLabel(std::string(word));
    const std::vector<uint8_t> bytes = qm::fixtures::tex3dfSample(word, 256);
    size_t outputBytes = 0;
    for (size_t side = 256; side >= 1; side /= 2) outputBytes += side * side * 4;
    measure(state, outputBytes, [&] { return qm::tex3df::decodeMips(bytes); });
}
BENCHMARK(BM_Tex3dfMipChain256)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

void BM_Model10000Vertices100Frames(benchmark::State& state)
{
    static const qm::fixtures::ModelFiles files = qm::fixtures::sampleModel(10000, 100, 40, 4);
    const size_t inputBytes = files.mesh.size() + files.animations.size() + files.boneFrames.size();
    const auto start = Clock::now();
    for (auto _ : state) {
        auto model = qm::model::decode(files.mesh, files.animations, files.boneFrames);
        if (!model) return state.SkipWithError("bad model");
        benchmark::DoNotOptimize(model);
    }
    const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    const double perCallNs = spent.count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const double referenceNs = memcpyNs(inputBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputBytes));
    state.counters["memcpy_ns"] = referenceNs;
    state.counters["ratio_to_memcpy"] = perCallNs / referenceNs;
}
BENCHMARK(BM_Model10000Vertices100Frames)->Unit(benchmark::kMicrosecond);

} // namespace
