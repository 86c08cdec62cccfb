// Laying out the launcher's own screens (home, and settings on each tab)
// without a window, beside measuring the texts they show with the same
// atlas: the time as a ratio, and the allocations of the frames after the
// first, which must be none.
#include "launcher/launcher.h"
#include "launcher/layout/layout.h"
#include "launcher/text/faces.h"
#include "launcher/text/font_atlas.h"
#include "loaders/io.h"

#include "bench_rounds.h"
#include "fixtures/counting_resource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm::launcher;

const text::FontAtlas& atlas()
{
    static const std::unique_ptr<text::FontAtlas> baked =
        std::move(text::FontAtlas::bake(text::embeddedFaces(), 1.0f, text::atlasSideFor(1.0f)).value());
    return *baked;
}

struct ShownText {
    std::string text;
    layout::TextConfig config;
};

// The lines a frame's text commands show, with their measuring fields.
std::vector<ShownText> shownTexts(std::span<const layout::RenderCommand> commands)
{
    std::vector<ShownText> shown;
    for (const layout::RenderCommand& command : commands) {
        if (command.kind != layout::CommandKind::Text) continue;
        layout::TextConfig config;
        config.fontId = command.fontId;
        config.fontSize = command.fontSize;
        config.letterSpacing = command.letterSpacing;
        config.wrap = layout::WrapMode::None;
        shown.push_back({std::string(command.text), config});
    }
    return shown;
}

// state.range(0): 0 the home screen, 1 to 3 the settings tabs.
void BM_LayoutLauncherScreen(benchmark::State& state)
{
    qm::fixtures::CountingResource counting;
    layout::Layout ui(atlas(), &counting);
    Launcher launcher;
    launcher.io = &qm::systemIo();
    launcher.layout = &ui;
    launcher.settingsOpen = state.range(0) > 0;
    launcher.tab = static_cast<uint8_t>(state.range(0) > 0 ? state.range(0) : 1);
    float pointerY = 100;
    auto frame = [&] {
        pointerY = pointerY > 500 ? 100 : pointerY + 7;
        launcher.pointer = {400, pointerY};
        qm::launcher::frame(launcher, {900, 620}, 0.0f);
        benchmark::DoNotOptimize(ui.commands().data());
    };
    frame();
    frame();
    const std::vector<ShownText> texts = shownTexts(ui.commands());
    const double reference = qm::bench::secondsPerRound(
        [&] {
            float total = 0;
            for (const ShownText& shown : texts) total += atlas().measure(shown.text, shown.config).width;
            benchmark::DoNotOptimize(total);
        },
        20000);
    const size_t earlier = counting.allocations;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_measure"] = spent.count() / static_cast<double>(state.iterations()) / reference;
    state.counters["later_allocations"] = static_cast<double>(counting.allocations - earlier);
    state.counters["commands"] = static_cast<double>(ui.commands().size());
}
BENCHMARK(BM_LayoutLauncherScreen)->DenseRange(0, 3);

} // namespace
