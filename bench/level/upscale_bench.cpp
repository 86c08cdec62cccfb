// The xBR enlargement of a 640 × 480 picture at 4x beside a nearest-neighbour
// enlargement to the same size: what the edge rules cost over copying blocks.
// The picture is interface art: flat panels, a gradient, round and slanted
// shapes, and a band of noise for detailed drawing.
#include "level/view/upscale.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

using namespace qm;

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kFactor = 4;

uint32_t interfaceColour(uint32_t x, uint32_t y, uint32_t& seed)
{
    if (y >= 400) {  // detailed band
        seed = seed * 1103515245u + 12345u;
        return rgba::pack(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF, 255);
    }
    const int dx = static_cast<int>(x) - 200;
    const int dy = static_cast<int>(y) - 200;
    if (dx * dx + dy * dy < 120 * 120) return rgba::pack(200, 40, 40, 255);
    if ((x + 2 * y) % 160 < 40) return rgba::pack(40, 60, 200, 255);
    if (x > 480 && y < 120) return 0;  // a transparent corner
    return rgba::pack(30 + y / 4, 30 + y / 4, 60, 255);
}

RgbaImage interfacePicture()
{
    auto image = RgbaImage::blank(kWidth, kHeight);
    uint32_t seed = 7;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            rgba::store(image->pixels.data() + (size_t{y} * kWidth + x) * 4, interfaceColour(x, y, seed));
    return std::move(image).value();
}

// Each source pixel copied into an N × N block.
RgbaImage nearestEnlargement(const RgbaImage& image, uint32_t n)
{
    auto out = RgbaImage::forOverwrite(image.width * n, image.height * n);
    const size_t stride = size_t{image.width} * n * 4;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = out->pixels.data() + size_t{y} * n * stride;
        const uint8_t* source = image.pixels.data() + size_t{y} * image.width * 4;
        for (uint32_t x = 0; x < image.width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, source + size_t{x} * 4, 4);
            rgba::fill(row + size_t{x} * n * 4, pixel, n);
        }
        for (uint32_t j = 1; j < n; ++j) std::memcpy(row + j * stride, row, stride);
    }
    return std::move(out).value();
}

void BM_NearestEnlargement(benchmark::State& state)
{
    const RgbaImage image = interfacePicture();
    for (auto _ : state) benchmark::DoNotOptimize(nearestEnlargement(image, kFactor).pixels.data());
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_XbrEnlargement(benchmark::State& state)
{
    const RgbaImage image = interfacePicture();
    const double reference =
        bench::secondsPerRound([&] { benchmark::DoNotOptimize(nearestEnlargement(image, kFactor).pixels.data()); });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(upscale::xbr(image, kFactor)->pixels.data());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_nearest"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

} // namespace

BENCHMARK(BM_NearestEnlargement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XbrEnlargement)->Unit(benchmark::kMillisecond);
