// Opening the launcher to its first present (the window, the renderer, the
// baked fonts, the game folder's test and one frame, then closing) beside a
// bare 900 × 620 window and renderer presenting once. Goal: within 2×.
#include "launcher/art.h"
#include "launcher/launcher.h"
#include "launcher/text/faces.h"
#include "launcher/window_run.h"
#include "platform/sdl/events.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace qm;

// A window and renderer that present once; false when there is no display.
bool presentBareWindow()
{
    if (!platform::initVideo()) return false;
    bool presented = false;
    {
        Result<platform::Window> window = platform::Window::create(
            {.title = "Quillmoor", .width = 900, .height = 620, .resizable = true, .highPixelDensity = true});
        if (window) {
            Result<platform::Renderer> renderer = platform::Renderer::create(*window);
            presented = renderer && renderer->present().ok();
        }
    }
    platform::quitVideo();
    return presented;
}

// The launcher closed as its loop first waits: it has presented one frame
// by the time the loop waits again, so the close comes before the second.
bool openLauncher()
{
    Settings settings;
    launcher::RunRequest request;
    request.io = &systemIo();
    request.beforeWait = [](const launcher::Launcher&) {
        platform::Event quit;
        quit.type = platform::EventType::Quit;
        (void)platform::pushEvent(quit);
    };
    const Result<launcher::Outcome> outcome = launcher::run(request, settings);
    return outcome.ok();
}

// The fastest of a few rounds: opening a window waits on the display server,
// whose load from other programs only ever adds time.
template <class Body>
double fastestSeconds(Body body, int rounds = 5)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_OpeningToTheFirstPresent(benchmark::State& state)
{
    if (!presentBareWindow()) {
        state.SkipWithError("no display");
        return;
    }
    const double bare = fastestSeconds([] { benchmark::DoNotOptimize(presentBareWindow()); });
    for (auto _ : state) {
        if (!openLauncher()) {
            state.SkipWithError("the launcher did not open");
            return;
        }
    }
    const double launcher = fastestSeconds([] { benchmark::DoNotOptimize(openLauncher()); });
    // The launcher's own work on the way, for where the difference goes.
    state.counters["fonts_ms"] = 1e3 * fastestSeconds([] {
        benchmark::DoNotOptimize(launcher::text::FontAtlas::bakeFor(launcher::text::embeddedFaces(), 1.0f, 16384));
    });
    state.counters["key_art_ms"] = 1e3 * fastestSeconds([] { benchmark::DoNotOptimize(launcher::keyArtPixels()); });
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["launcher_ms"] = launcher * 1e3;
    state.counters["ratio"] = launcher / bare;
}
BENCHMARK(BM_OpeningToTheFirstPresent)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
