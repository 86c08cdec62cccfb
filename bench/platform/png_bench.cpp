// png::write of one 640 × 480 frame beside a plain copy of the same bytes,
// the lower bound for anything that has to touch every pixel (x_memcpy), and
// beside zlib at its default level compressing the frame's unfiltered rows,
// what a plain PNG writer spends (x_zlib_default, with its zlib_default_bytes).
#include "platform/png.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

// A picture with flat areas, gradients and noise, like a drawn game frame.
std::vector<uint8_t> framePixels()
{
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    uint32_t state = 1;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[(size_t{y} * kWidth + x) * 4];
            state = state * 214013u + 2531011u;
            const uint8_t noise = static_cast<uint8_t>((state >> 16) & 0x0F);
            const bool sky = y < kHeight / 3;
            p[0] = static_cast<uint8_t>(sky ? 40 : (x / 4) + noise);
            p[1] = static_cast<uint8_t>(sky ? 60 : (y / 2) + noise);
            p[2] = static_cast<uint8_t>(sky ? 120 + y / 4 : (x ^ y) & 0x3F);
            p[3] = 255;
        }
    }
    return pixels;
}

const std::vector<uint8_t>& frame()
{
    static const std::vector<uint8_t> pixels = framePixels();
    return pixels;
}

// Seconds per copy of the frame, measured once for the ratio.
double memcpySeconds()
{
    static const double seconds = [] {
        const std::vector<uint8_t>& source = frame();
        std::vector<uint8_t> target(source.size());
        constexpr int kRounds = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kRounds;
    }();
    return seconds;
}

// The best of several rounds of zlib's default level over the frame's rows,
// each behind filter byte 0, and the size of its stream.
struct ZlibReference {
    double seconds = 0;
    size_t bytes = 0;
};

ZlibReference zlibDefaultLevel()
{
    const std::vector<uint8_t>& pixels = frame();
    const size_t rowBytes = size_t{kWidth} * 4;
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < kHeight; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + static_cast<ptrdiff_t>(y * rowBytes),
                    pixels.begin() + static_cast<ptrdiff_t>((y + 1) * rowBytes));
    }
    std::vector<uint8_t> out(compressBound(rows.size()));
    ZlibReference best;
    for (int round = 0; round < 5; ++round) {
        uLongf size = out.size();
        const auto start = std::chrono::steady_clock::now();
        const int rc = compress2(out.data(), &size, rows.data(), rows.size(), Z_DEFAULT_COMPRESSION);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(out.data());
        if (rc != Z_OK) return {};
        if (round == 0 || spent.count() < best.seconds) best.seconds = spent.count();
        best.bytes = size;
    }
    return best;
}

void BM_MemcpyFrame(benchmark::State& state)
{
    const std::vector<uint8_t>& source = frame();
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MemcpyFrame);

void BM_PngWriteFrame(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = frame();
    const qm::png::Image image{pixels, kWidth, kHeight};
    qm::VectorSink sink;
    size_t fileSize = 0;
    const double reference = memcpySeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sink.clear();
        if (!qm::png::write(sink, image).ok()) {
            state.SkipWithError("png::write failed");
            break;
        }
        fileSize = sink.bytes().size();
        benchmark::DoNotOptimize(sink.bytes().data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const ZlibReference zlib = zlibDefaultLevel();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels.size()));
    state.counters["file_bytes"] = static_cast<double>(fileSize);
    state.counters["zlib_default_bytes"] = static_cast<double>(zlib.bytes);
    if (state.iterations() > 0 && zlib.seconds > 0.0) {
        state.counters["x_zlib_default"] = spent.count() / static_cast<double>(state.iterations()) / zlib.seconds;
    }
    if (state.iterations() > 0 && reference > 0.0) {
        state.counters["x_memcpy"] = spent.count() / static_cast<double>(state.iterations()) / reference;
    }
}
BENCHMARK(BM_PngWriteFrame)->Unit(benchmark::kMillisecond);

} // namespace
