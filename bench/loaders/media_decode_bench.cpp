// Picture decoding throughput in bytes per second of RGBA output: a run-coded
// 640 × 480 sprite frame, a 4,096 × 4,096 background, a 4,096 × 4,096 depth
// picture and a 256 × 256 3df mip chain of each format, each beside a fresh
// buffer of the same size filled by memcpy (ratio_to_memcpy, target at most
// 3); and a 10,000-vertex model with 100 bone frames beside a memcpy of its files.
#include "bench_rounds.h"
#include "fixtures/model_writer.h"
#include "fixtures/sprite_writer.h"
#include "fixtures/tex3df_writer.h"
#include "loaders/graphics/bkg_picture.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/graphics/model.h"
#include "loaders/graphics/sprite.h"
#include "loaders/graphics/tex3df.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Makes a fresh buffer of `bytes` and fills it by memcpy: the least that any
// decoder handing out a new picture of that size can cost.
void copyOnce(size_t bytes)
{
    static std::vector<uint8_t> source;
    if (source.size() < bytes) source.assign(bytes, 0x5A);
    std::unique_ptr<uint8_t, decltype(&std::free)> out(static_cast<uint8_t*>(std::malloc(bytes)), &std::free);
    std::memcpy(out.get(), source.data(), bytes);
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
}

// Runs the decode, then reports its output rate and the least time of a
// decode beside the least of the copy of as many bytes, over batches of
// each taken in turn: other work on a shared machine falls on both alike.
template <class Decode>
void measure(benchmark::State& state, size_t outputBytes, Decode decode)
{
    for (auto _ : state) {
        auto result = decode();
        if (!result) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    // Short batches of about 2 MB of output, at least one round, and many of
    // them, up to some 256 MB in all: on a busy machine only a short batch
    // often runs alone on its core, and the least one is the one that did.
    const size_t bytes = std::max<size_t>(outputBytes, 1);
    const size_t perBatch = std::clamp<size_t>((size_t{2} << 20) / bytes, 1, 50);
    const size_t batches = std::clamp<size_t>((size_t{256} << 20) / (perBatch * bytes), 12, 200);
    const qm::bench::RoundMinima least =
        qm::bench::interleavedMinima([&] { benchmark::DoNotOptimize(decode()); }, [&] { copyOnce(outputBytes); },
                                     static_cast<int>(perBatch), static_cast<int>(batches));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * outputBytes));
    state.counters["decode_ns"] = least.subject * 1e9;
    state.counters["memcpy_ns"] = least.reference * 1e9;
    state.counters["ratio_to_memcpy"] = least.ratio();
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
    // Set beside a memcpy of its files, its input.
    measure(state, inputBytes, [&] { return qm::model::decode(files.mesh, files.animations, files.boneFrames); });
}
BENCHMARK(BM_Model10000Vertices100Frames)->Unit(benchmark::kMicrosecond);

} // namespace
