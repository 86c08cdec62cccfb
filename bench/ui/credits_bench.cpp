// The credits layer of 200 lines, scrolled well into the list: its lines
// laid out and drawn into the frame-sized canvas, uploaded and copied over
// the target, beside one frame of the HUD's text layer, the least times of
// interleaved batches of each compared. The renderer's queued work is
// counted by reading one pixel.
#include "ui/screens/credits_screen.h"

#include "bench_rounds.h"
#include "font_drawing.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr uint32_t kCreditsWidth = 640;
constexpr uint32_t kCreditsHeight = 480;
constexpr int kCreditsLines = 200;
// 110,833 ms: tick 3,324, some sixteen lines from line 79 on the frame.
constexpr uint64_t kCreditsScrollMs = 110833;

// 200 lines of the font's glyphs, every fifth a "role: name" title line.
std::string creditsText()
{
    std::string text;
    for (int line = 0; line < kCreditsLines; ++line) {
        if (line > 0) text += '\n';
        text += line % 5 == 0 ? "ABC: " + std::to_string(line * 37) : "CAB BA " + std::to_string(line * 1013);
    }
    return text;
}

void BM_CreditsLayer(benchmark::State& state)
{
    bench::FontDrawing bench("credits bench");
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    const std::string text = creditsText();
    Result<std::vector<classic::CreditsLine>> lines = classic::splitCreditsLines(text, 0);
    if (!lines || lines->size() != kCreditsLines) {
        state.SkipWithError("no credits lines");
        return;
    }
    std::array<BitmapFont, 10> fonts;
    fonts.fill(bench.font);
    const ui::CreditsColours colours;
    const ui::CreditsScroll scroll = ui::creditsScroll(kCreditsScrollMs);
    std::vector<uint8_t> canvas(size_t{kCreditsWidth} * kCreditsHeight * 4, 0);
    ui::TextureSlot slot;
    const ui::PixelView view{canvas, kCreditsWidth, kCreditsHeight};
    const auto frame = [&] {
        benchmark::DoNotOptimize(ui::paintCreditsLines(view, *lines, fonts, colours, scroll));
        Result<platform::Texture*> texture = ui::refreshTexture(*bench.renderer, slot, view);
        return texture.ok() && bench.renderer->copy(**texture, nullptr, nullptr).ok() && bench.finish();
    };
    // The reference: the HUD's text layer over the whole frame.
    std::vector<uint8_t> layerPixels(size_t{kCreditsWidth} * kCreditsHeight * 4, 0);
    ui::TextureSlot layerSlot;
    ui::TextLayer layer{layerPixels, kCreditsWidth, kCreditsHeight, layerSlot};
    if (!bench.renderer->setTarget(&*bench.frame) || !frame() || !bench::textLayerCycle(bench, layer)) {
        state.SkipWithError("the drawing failed");
        return;
    }
    const auto credits = [&] { benchmark::DoNotOptimize(frame()); };
    const auto reference = [&] { benchmark::DoNotOptimize(bench::textLayerCycle(bench, layer)); };
    for (auto _ : state) credits();
    const bench::RoundMinima minima = bench::interleavedMinima(credits, reference, 10);
    state.counters["credits_us"] = minima.subject * 1e6;
    state.counters["text_layer_us"] = minima.reference * 1e6;
    state.counters["x_text_layer_cycle"] = minima.ratio();
    slot.reset();
    layerSlot.reset();
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

} // namespace

BENCHMARK(BM_CreditsLayer)->Unit(benchmark::kMicrosecond);
