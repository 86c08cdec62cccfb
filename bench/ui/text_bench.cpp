// The interface's text costs, each beside its floor measured in the same run:
// a text layer's frame (clear, 200 shadowed glyphs, upload, one copy) beside
// uploading and copying the same buffer alone; a cached label found beside
// hashing its key's bytes; a label made anew (not drawn) beside making a
// texture of the same picture. The renderer's queued work is counted by reading one pixel.
#include "ui/text/glyph_raster.h"
#include "ui/text/label_cache.h"
#include "ui/text/label_key.h"
#include "ui/text/text_layer.h"

#include "bench_rounds.h"
#include "font_drawing.h"
#include "fixtures/font_writer.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr uint32_t kLayerWidth = 640;
constexpr uint32_t kLayerHeight = 480;
constexpr uint32_t kHudHeight = 68;

// A hidden window, its renderer and a 640 × 480 target, with a font of the
// digits and "A" to "C".
struct TextBench : bench::FontDrawing {
    TextBench() : FontDrawing("text bench") {}
};

// One frame of a text layer of the height: cleared, 200 glyphs in 20 shadowed
// lines, uploaded and copied over the target.
void layerCycle(benchmark::State& state, uint32_t height)
{
    TextBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    std::vector<uint8_t> pixels(size_t{kLayerWidth} * height * 4, 0);
    ui::TextureSlot slot;
    ui::TextLayer layer{pixels, kLayerWidth, height, slot};
    const platform::FRect whole{0.0f, 0.0f, static_cast<float>(kLayerWidth), static_cast<float>(height)};
    const auto cycle = [&] { return bench::textLayerCycle(bench, layer); };
    if (!bench.renderer->setTarget(&*bench.frame) || !cycle()) {
        state.SkipWithError("the cycle failed");
        return;
    }
    // The floor: the same buffer uploaded into the same texture and copied.
    const double reference = bench::secondsPerRound([&] {
        benchmark::DoNotOptimize(slot->update(nullptr, pixels.data(), static_cast<int>(kLayerWidth * 4)).ok() &&
                                 bench.renderer->copy(*slot, nullptr, &whole).ok() && bench.finish());
    });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(cycle());
    qm::bench::reportRatio(state, start, reference, "x_upload_and_copy");
    slot.reset();
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

void BM_TextLayerCycle(benchmark::State& state) { layerCycle(state, kLayerHeight); }
void BM_HudLayerCycle(benchmark::State& state) { layerCycle(state, kHudHeight); }

// A label found in a full cache: its key hashed and its slot found (the
// copy onto the target is the renderer's and left out). Beside hashing the
// key's bytes alone.
void BM_LabelCacheHit(benchmark::State& state)
{
    TextBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    ui::UiRuntime runtime;
    const ui::LabelFont label{&bench.font, ui::FontRole::Label};
    static_cast<void>(bench.renderer->setTarget(&*bench.frame));
    for (int n = 0; n < 96; ++n)
        static_cast<void>(ui::drawCachedText(ui::labelCacheOf(runtime), *bench.renderer, label, std::to_string(n * 7),
                                             {177, 177, 149}, {}));
    const std::string text = "63";  // one of the later ones, past the middle of the slots
    std::string keyBytes = text + std::string("\xb1\xb1\x95", 3) + std::string(17, '\x01');
    const auto hash = [&] {
        benchmark::DoNotOptimize(
            ui::wyhash({reinterpret_cast<const uint8_t*>(keyBytes.data()), keyBytes.size()}, 2));
    };
    const auto find = [&] {
        benchmark::DoNotOptimize(ui::findCachedText(ui::labelCacheOf(runtime), label, text, {177, 177, 149}, false));
    };
    for (auto _ : state) find();
    state.counters["x_hash"] = bench::interleavedMinima(find, hash, 20000).ratio();
    // How much of it the key alone takes: its parts gathered and hashed.
    const auto key = [&] { benchmark::DoNotOptimize(ui::cachedTextKey(text, {177, 177, 149}, label, false)); };
    state.counters["key_x_hash"] = bench::interleavedMinima(key, hash, 20000).ratio();
    static_cast<void>(bench.finish());
    for (ui::CachedTextureSlot& slot : runtime.labels.slots) slot = ui::CachedTextureSlot{};
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

// The text's picture as the cache makes it, shadowed in the colour.
Result<RgbaImage> labelPicture(const BitmapFont& font, std::string_view text, ui::TextColour colour)
{
    QM_TRY_ASSIGN(RgbaImage picture, RgbaImage::blank(ui::textWidth(font, text) + 2, font.lineHeight + 2));
    ui::drawShadowed(font, {picture.bytes(), picture.width, picture.height}, 0, 0, text, colour);
    return picture;
}

// A label not in the cache: rasterised, uploaded, the oldest slot given up
// for it. Beside making a texture of the same picture. As with the hit, the
// copy onto the target is the renderer's and left out: drawn, each round
// would also wait for the previous round's copy to be carried out, which
// making a texture alone never does.
//
// x_from_rgba: one text in a new colour each round, so that each label takes
// over the texture of the one it replaces. fresh_x_from_rgba: a short and a
// long text in turns of 96 rounds, so that the texture given up never holds
// the new label and one is made; beside making textures of the two pictures
// in the same turns.
void BM_LabelCacheMiss(benchmark::State& state)
{
    TextBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    ui::UiRuntime runtime;
    const ui::LabelFont label{&bench.font, ui::FontRole::Label};
    const std::string text = "12 ABC 345";
    const std::string shortText = "1";
    const std::string longText = "12 ABC 345 12 ABC 345";
    Result<RgbaImage> picture = labelPicture(bench.font, text, {177, 177, 149});
    Result<RgbaImage> shortPicture = labelPicture(bench.font, shortText, {177, 177, 149});
    Result<RgbaImage> longPicture = labelPicture(bench.font, longText, {177, 177, 149});
    if (!picture || !shortPicture || !longPicture) {
        state.SkipWithError("no picture");
        return;
    }
    static_cast<void>(bench.renderer->setTarget(&*bench.frame));
    const auto make = [&] { benchmark::DoNotOptimize(texture::fromRgba(*bench.renderer, *picture).ok()); };
    // Each round a colour not drawn before: always a miss.
    uint64_t round = 0;
    const auto missWith = [&](std::string_view line) {
        ++round;
        const ui::TextColour colour{static_cast<uint8_t>(round), static_cast<uint8_t>(round >> 8),
                                    static_cast<uint8_t>(round >> 16)};
        benchmark::DoNotOptimize(
            ui::cachedTextPicture(ui::labelCacheOf(runtime), *bench.renderer, label, line, colour, true).ok());
    };
    const auto miss = [&] { missWith(text); };
    for (auto _ : state) miss();
    state.counters["x_from_rgba"] = bench::interleavedMinima(miss, make, 50).ratio();
    const auto longTurn = [](uint64_t count) { return (count / ui::kCachedTextureSlots) % 2 == 1; };
    const auto freshMiss = [&] { missWith(longTurn(round) ? std::string_view(longText) : shortText); };
    uint64_t made = 0;
    const auto makeInTurn = [&] {
        const RgbaImage& turn = longTurn(made++) ? *longPicture : *shortPicture;
        benchmark::DoNotOptimize(texture::fromRgba(*bench.renderer, turn).ok());
    };
    // Whole turns from here on, after one of each that leaves every slot
    // holding a label of its turn.
    while (round % (2 * ui::kCachedTextureSlots) != 0) miss();
    for (size_t n = 0; n < 2 * ui::kCachedTextureSlots; ++n) freshMiss();
    state.counters["fresh_x_from_rgba"] =
        bench::interleavedMinima(freshMiss, makeInTurn, static_cast<int>(2 * ui::kCachedTextureSlots)).ratio();
    static_cast<void>(bench.finish());
    for (ui::CachedTextureSlot& slot : runtime.labels.slots) slot = ui::CachedTextureSlot{};
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

BENCHMARK(BM_TextLayerCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudLayerCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelCacheHit)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LabelCacheMiss)->Unit(benchmark::kMicrosecond);

} // namespace
