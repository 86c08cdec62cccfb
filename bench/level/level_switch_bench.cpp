// Re-entering a kept level: a round trip aa -> bb -> aa of the level switch,
// whose two levels come back from the kept Worlds and play states, beside
// making aa's World fresh and entering it. Goal: a re-entry within 0.25× of
// the fresh level.
#include "level/flow/level_switch.h"

#include "bench_rounds.h"
#include "core/creation/world_host.h"
#include "core/world/world.h"
#include "fixtures/archive_writer.h"
#include "fixtures/switch_memory_levels.h"
#include "platform/files.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace qm;

// The two levels on disk and in memory, a hidden window's renderer, and a
// World host with its play slot and entry parts.
struct SwitchScene {
    std::string folder;
    files::Dir dat;
    std::optional<platform::Window> window;
    // Stays empty when video, window or renderer could not be made, so it is tested before a Run
    // is wired.
    std::optional<platform::Renderer> renderer;
    rules::RulesState rules;
    fixtures::MemoryLevelsBuilder builder;

    // One play session. After wire, enter holds pointers into this same object, so a Run must stay
    // where it is: a copy or move would leave them aimed at the old one.
    struct Run {
        WorldHost host;
        level::PlaySlot slot;
        platform::FPoint scroll;
        float zoom = 1.0f;
        level::ViewCamera camera;
        uint64_t lastSeenTick = 0, idleChatter = 0, viewerIndex = 0;
        level::EnterContext enter;

        // The order matters: the current and kept play states are released first, so none is left
        // when the host is taken down.
        ~Run()
        {
            slot.inPlay = false;
            slot.state.reset();
            slot.kept.clear();
            world::deinit(host);
        }
    };

    SwitchScene() : folder((std::filesystem::temp_directory_path() / "qmswitch-XXXXXX").string())
    {
        // mkdtemp writes the unique name over the six X's in place, so folder holds the real path
        // from here on.
        if (::mkdtemp(folder.data()) == nullptr) std::abort();
        for (const std::string_view name : {"aa", "bb"}) {
            if (!fixtures::writeArchive(folder + "/" + std::string(name) + "/sprite.dat",
                                        std::vector<fixtures::ArchiveFile>{}))
                std::abort();
            builder.levels.emplace(std::string(name), fixtures::switchMemoryLevel(name));
        }
        auto opened = files::Dir::open(nullptr, folder);
        if (!opened) std::abort();
        dat = std::move(opened).value();
        // From here a failure returns instead of aborting: without a display the renderer stays
        // empty and the benchmark skips itself.
        if (!platform::initVideo()) return;
        auto made = platform::Window::create({"level switch bench", 640, 480, false, false, true});
        if (!made) return;
        window.emplace(std::move(made).value());
        auto drawing = platform::Renderer::create(*window);
        if (drawing) renderer.emplace(std::move(drawing).value());
    }
    ~SwitchScene()
    {
        // The renderer was created from the window, so it goes first.
        renderer.reset();
        window.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Ties the Run to the scene's rules, builder, renderer and folder as well as to its own slot
    // and view values. The scene must outlive the Run, and the renderer must exist, since it is
    // dereferenced here.
    void wire(Run& run)
    {
        run.host.maker.rules = &rules;
        run.host.maker.builder = &builder;
        run.host.maker.layers = {nullptr, &fixtures::prepareWithHero};
        run.enter.slot = &run.slot;
        run.enter.viewerIndex = &run.viewerIndex;
        run.enter.scroll = &run.scroll;
        run.enter.zoom = &run.zoom;
        run.enter.camera = &run.camera;
        run.enter.lastSeenTick = &run.lastSeenTick;
        run.enter.idleChatter = &run.idleChatter;
        run.enter.sources.io = &systemIo();
        run.enter.sources.renderer = &*renderer;
        run.enter.sources.dataFolder = dirHandleOf(dat);
    }

    // Makes the level's World fresh and enters it.
    bool open(Run& run, std::string_view name)
    {
        const Result<World*> made = world::restart(run.host, name, WorldOptions{}, nullptr);
        if (!made) return false;
        run.enter.world = *made;
        return level::enter(run.enter, false).ok();
    }
};

void BM_ReenterAKeptLevel(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the files, window and renderer are made once.
    static SwitchScene scene;
    if (!scene.renderer) {
        state.SkipWithError("no display");
        return;
    }
    // Each round builds a whole Run, opens aa and destroys the Run at the lambda's end, so the
    // reference includes the teardown.
    const double fresh = bench::secondsPerRound(
        [&] {
            SwitchScene::Run run;
            scene.wire(run);
            if (!scene.open(run, "aa")) std::abort();
        },
        50);
    SwitchScene::Run run;
    scene.wire(run);
    // Both levels kept once before the measure.
    if (!scene.open(run, "aa") || !level::switchTo(run.host, run.enter, "bb").ok() ||
        !level::switchTo(run.host, run.enter, "aa").ok()) {
        state.SkipWithError("the levels did not switch");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A round starts and ends in aa, so the next one begins from the same level.
        if (!level::switchTo(run.host, run.enter, "bb").ok() || !level::switchTo(run.host, run.enter, "aa").ok()) {
            state.SkipWithError("a switch failed");
            return;
        }
        benchmark::DoNotOptimize(run.host.current);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // An iteration holds two switches, hence the 2.0: 100 iterations in 0.4 s give 0.4 / 200 = 2
    // ms a re-entry, a ratio of 0.2 against a fresh level of 10 ms.
    const double perReentry = spent.count() / (2.0 * static_cast<double>(state.iterations()));
    state.counters["fresh_level_ms"] = fresh * 1e3;
    state.counters["reentry_ms"] = perReentry * 1e3;
    state.counters["reentry_ratio_to_fresh"] = perReentry / fresh;
}
BENCHMARK(BM_ReenterAKeptLevel)->Unit(benchmark::kMillisecond);

} // namespace
