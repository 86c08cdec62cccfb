// The upload of 64 dirty rectangles covering 30 % of a 1,280 × 960 layer
// into its streaming texture, beside a memcpy of the same bytes. Needs a
// display (xvfb-run); without one it reports nothing.
#include "bench_rounds.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/layer_upload.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace qm;
using namespace qm::layer;

constexpr uint32_t kUploadWidth = 1280;
constexpr uint32_t kUploadHeight = 960;

// 8 × 8 rectangles of 88 × 66 pixels: 64 × 5,808 = 30.25 % of the layer.
std::vector<PixelRect> dirtyRects()
{
    std::vector<PixelRect> rects;
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t column = 0; column < 8; ++column)
            rects.push_back({column * 160 + 10, row * 120 + 7, column * 160 + 98, row * 120 + 73});
    return rects;
}

void BM_UploadDirtyRects(benchmark::State& state)
{
    if (!platform::initVideo()) {
        state.SkipWithError("no display");
        return;
    }
    {
        auto window = platform::Window::create({"upload bench", 320, 240, false, false, true});
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        auto renderer = platform::Renderer::create(*window);
        if (!renderer) {
            state.SkipWithError("no renderer");
            return;
        }
        auto texture = platform::Texture::create(*renderer, platform::TextureFormat::Rgba,
                                                 platform::TextureAccess::Streaming, kUploadWidth, kUploadHeight);
        if (!texture) {
            state.SkipWithError("no texture");
            return;
        }
        std::vector<uint32_t> pixels(size_t{kUploadWidth} * kUploadHeight, 0x80402010u);
        const std::vector<PixelRect> rects = dirtyRects();
        const auto once = [&] {
            for (const PixelRect& rect : rects) (void)upload(*texture, pixels.data(), kUploadWidth, rect);
        };
        for (auto _ : state) once();
        uint64_t bytes = 0;
        for (const PixelRect& rect : rects) bytes += uint64_t{rect.maxX - rect.minX} * (rect.maxY - rect.minY) * 4;
        std::vector<uint8_t> from(bytes, 1), to(bytes);
        // The upload beside the memcpy in interleaved batches: on a shared
        // machine the least times of each compare their own costs.
        const bench::RoundMinima least = bench::interleavedMinima(once, [&] {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
        }, 5, 40);
        state.counters["vs_memcpy"] = least.ratio();
        state.counters["upload_us"] = least.subject * 1e6;
        state.counters["memcpy_us"] = least.reference * 1e6;
        state.counters["covered"] = static_cast<double>(bytes) / (double{kUploadWidth} * kUploadHeight * 4);
    }
    platform::quitVideo();
}
BENCHMARK(BM_UploadDirtyRects)->Unit(benchmark::kMicrosecond);

} // namespace
