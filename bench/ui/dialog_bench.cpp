// The dialog box drawn for a new line (its text picture built: pixels,
// label, two rows, texture) beside making a texture of a 530 × 63 picture
// and copying it once, and a frame that reuses the picture beside filling
// the box and copying the picture, the least times of interleaved batches
// compared; a 600-byte
// description wrapped beside the same glyphs drawn shadowed on one line.
// The renderer's queued work is counted by reading one pixel.
#include "ui/dialogs/dialog_box.h"
#include "ui/text/glyph_raster.h"

#include "bench_rounds.h"
#include "font_drawing.h"
#include "fixtures/font_writer.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr size_t kDescriptionBytes = 600;

struct DialogBench : bench::FontDrawing {
    DialogBench() : FontDrawing("dialog bench") {}
};

// Words of the font's glyphs and blanks, `bytes` long.
std::string sampleWords(size_t bytes)
{
    static constexpr std::string_view kWords[] = {"12 ", "ABC ", "3045 ", "BA ", "678 ", "C9 "};
    std::string text;
    for (size_t n = 0; text.size() < bytes; ++n) text += kWords[n % std::size(kWords)];
    text.resize(bytes);
    return text;
}

ui::SceneView dialogLine(std::string_view text, uint32_t lineIndex)
{
    ui::SceneView scene;
    scene.dialogShown = true;
    scene.speaker = "ABC";
    scene.text = text;
    const auto half = static_cast<uint32_t>(text.size() / 2);
    scene.rows = {ui::LineRow{0, half}, ui::LineRow{half + 1, static_cast<uint32_t>(text.size())}};
    scene.rowCount = 2;
    scene.lineCount = 2;
    scene.lineIndex = lineIndex;
    return scene;
}

// The line's bytes are the argument: 90 make two short rows, 240 two rows
// that run to the box's right edge.
void BM_DialogPictureRebuild(benchmark::State& state)
{
    DialogBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    static_cast<void>(bench.renderer->setTarget(&*bench.frame));
    const std::string text = sampleWords(static_cast<size_t>(state.range(0)));
    const ui::SceneLook look{.font = &bench.font};
    ui::DialogPicture picture;
    Result<RgbaImage> blank = RgbaImage::blank(ui::kDialogPictureWidth, ui::kDialogPictureHeight);
    if (!blank) {
        state.SkipWithError("no picture");
        return;
    }
    const platform::FRect box{ui::kDialogBoxX, 348.0f, ui::kDialogPictureWidth, ui::kDialogPictureHeight};
    // The floor of a frame with a new line: a texture made of a picture of
    // the box's size and copied once, the queued work done.
    const auto reference = [&] {
        Result<platform::Texture> made = texture::fromRgba(*bench.renderer, *blank);
        benchmark::DoNotOptimize(made.ok() && bench.renderer->copy(*made, nullptr, &box).ok() && bench.finish());
    };
    // Each round another line index: a new key, so the picture is built again.
    uint32_t round = 0;
    const auto rebuild = [&] {
        const ui::SceneView scene = dialogLine(text, (++round) & 1);
        benchmark::DoNotOptimize(ui::drawSceneOverlay(*bench.renderer, scene, look, picture).ok() && bench.finish());
    };
    for (auto _ : state) rebuild();
    const bench::RoundMinima made = bench::interleavedMinima(rebuild, reference, 20);
    state.counters["rebuild_us"] = made.subject * 1e6;
    state.counters["made_and_copied_us"] = made.reference * 1e6;
    state.counters["x_made_and_copied"] = made.ratio();

    // A frame that keeps the picture beside its floor: the box filled and
    // the kept picture copied where it lies.
    const ui::SceneView kept = dialogLine(text, 0);
    static_cast<void>(ui::drawSceneOverlay(*bench.renderer, kept, look, picture));
    const platform::FRect place{box.x + static_cast<float>(picture.area.x), box.y + static_cast<float>(picture.area.y),
                                static_cast<float>(picture.area.width), static_cast<float>(picture.area.height)};
    const auto floor = [&] {
        benchmark::DoNotOptimize(bench.renderer->setDrawBlendMode(platform::BlendMode::Blend).ok() &&
                                 bench.renderer->setDrawColour({0, 0, 0, 180}).ok() &&
                                 bench.renderer->fillRect(box).ok() &&
                                 bench.renderer->copy(*picture.texture, nullptr, &place).ok() && bench.finish());
    };
    const auto reuse = [&] {
        benchmark::DoNotOptimize(ui::drawSceneOverlay(*bench.renderer, kept, look, picture).ok() && bench.finish());
    };
    const bench::RoundMinima reused = bench::interleavedMinima(reuse, floor, 20);
    state.counters["reuse_us"] = reused.subject * 1e6;
    state.counters["reuse_x_fill_and_copy"] = reused.ratio();
    static_cast<void>(bench.finish());
    picture.release();
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

void BM_DrawWrapped(benchmark::State& state)
{
    DialogBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    const std::string description = sampleWords(kDescriptionBytes);
    // A box of 234 pixels, as the inventory's details, tall enough for every line.
    std::vector<uint8_t> boxPixels(size_t{240} * 480 * 4, 0);
    const ui::PixelView box{boxPixels, 240, 480};
    const uint32_t lineWidth = ui::textWidth(bench.font, description) + 4;
    std::vector<uint8_t> linePixels(size_t{lineWidth} * 16 * 4, 0);
    const ui::PixelView line{linePixels, lineWidth, 16};
    const double reference = bench::secondsPerRound(
        [&] { ui::drawShadowed(bench.font, line, 0, 0, description, {210, 210, 192}); }, 2000);
    benchmark::DoNotOptimize(linePixels.data());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ui::drawWrapped(box, bench.font, 0, 0, description, {210, 210, 192}, 234, 480);
        benchmark::DoNotOptimize(boxPixels.data());
    }
    qm::bench::reportRatio(state, start, reference, "x_one_shadowed_line");
}

} // namespace

BENCHMARK(BM_DialogPictureRebuild)->Unit(benchmark::kMicrosecond)->Arg(90)->Arg(240);
BENCHMARK(BM_DrawWrapped)->Unit(benchmark::kMicrosecond);
