// Loading a 15 MB save of 10 levels from its slot up to the level's entry,
// beside its limit: reading the file and making the World of its current
// level (world::create) alone. The ratio to the reference is the counter
// x_reference (goal: 1.5).
#include "app/content/game_data_hooks.h"
#include "app/content/game_folder.h"
#include "app/startup/game_actions.h"
#include "app/startup/run_levels.h"
#include "bench_rounds.h"
#include "bench_window.h"
#include "core/catalogue/game_env_loader.h"
#include "core/creation/world_host.h"
#include "fixtures/sample_game.h"
#include "loaders/bench_folder.h"
#include "platform/files.h"
#include "platform/log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
// Binary units: 256 << 10 is 262,144 bytes, and the full size below, 15 << 20, is 15,728,640.
constexpr size_t kLoadSaveBytes = 256 << 10;
#else
constexpr size_t kLoadSaveBytes = 15 << 20;
#endif
// Counts the saved L01 too, so the rig adds nine. The added names are "F0" plus the number, F01 to
// F09, which keeps two digits only while this is at most 10.
constexpr uint32_t kLoadSaveLevels = 10;

// The sample game's running L01 saved to slot 1, grown with nine more
// levels of plain objects to the size.
struct LoadRig {
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    app::GameContent content;
    app::App app;
    app::RunLevels levels;
    ui::MenuState menu;
    app::NoSlotThumbnails thumbnails;
    std::optional<app::GameActions> actions;
    std::string slot;
    // Empty once the drawing is open. Otherwise the constructor stopped early, actions holds
    // nothing and slot is blank, so callers must check this first.
    std::string problem;

    LoadRig()
    {
        const std::string game = bench::scratchFolder() + "/load-save-game";
        if (!fixtures::writeSampleGame(game)) std::abort();
        problem = bench::openDrawing("load save bench", window, renderer, frame);
        if (!problem.empty()) return;
        core::ProjectGameEnvLoader loader(content.env, content.rules);
        auto folders =
            app::openGameFolder({systemIo(), content.rules, game, "", std::nullopt, false, &loader});
        if (!folders) std::abort();
        content.folders = std::move(folders).value();
        auto hooks = app::makeGameDataHooks(systemIo(), content.folders, content.env.modules, content.rules);
        if (!hooks) std::abort();
        content.gameData = std::move(hooks).value();
        app::openRunLevels(app, systemIo(), content, *renderer, levels);
        app.ui.menu = &menu;
        app.run.savesFolder = bench::scratchFolder() + "/load-save-slots";
        actions.emplace(app, *levels.session, saves::systemSaveFiles(), thumbnails);
        if (!levels.session->openLevel("L01")) std::abort();
        if (!actions->runAction({static_cast<uint8_t>(ui::GameAction::Save), 0})) std::abort();
        slot = *app.run.savesFolder + "/slot1.qmsave";
        std::string text = saves::readSaveFile(slot).value();
        // The min keeps the unsigned subtraction from wrapping when the save is already larger
        // than the goal; the share is then 0. A 100,000-byte save at the full size leaves
        // 15,628,640 bytes, or 1,736,515 for each added level.
        const size_t perLevel = (kLoadSaveBytes - std::min(kLoadSaveBytes, text.size())) / (kLoadSaveLevels - 1);
        for (uint32_t level = 1; level < kLoadSaveLevels; ++level) {
            // Measured before the header, so the header counts toward the share. The last object
            // may run past the target, and the next level starts from the real size, so the file
            // can end slightly over the goal.
            const size_t target = text.size() + perLevel;
            text += "world F0" + std::to_string(level) + "\n";
            for (uint32_t i = 0; text.size() < target; ++i)
                text += "obj thing" + std::to_string(i) + " things/thing.s item 1 0 0 0\nvar count i:" +
                        std::to_string(i) + "\nvar label s:thing number " + std::to_string(i) + "\n";
            text += "end\n";
        }
        if (!files::writeAtomic(slot, text)) std::abort();
    }
    // Takes things down in reverse order of their making: the actions built on the session, the
    // level while its renderer still exists, then texture, renderer and window. The level pointer
    // is null if the constructor returned before opening the levels.
    ~LoadRig()
    {
        actions.reset();
        if (app.play.level != nullptr) app.play.level->unloadGame();
        frame.reset();
        renderer.reset();
        window.reset();
    }
};

LoadRig& loadRig()
{
    // Built on the first call and kept until exit, so repeated calls of the benchmark function
    // share one grown save.
    static LoadRig rig;
    return rig;
}

// The limit: the file's bytes and the current level's World.
void readAndCreate(LoadRig& rig)
{
    Result<std::string> text = saves::readSaveFile(rig.slot);
    benchmark::DoNotOptimize(text);
    // Destroying the World is part of the reference time as well, and leaves each round to start
    // alike.
    Result<World*> made = world::create(rig.levels.host.maker, "L01", {});
    if (made) world::destroy(*made);
}

void BM_LoadSave(benchmark::State& state)
{
    LoadRig& rig = loadRig();
    if (!rig.problem.empty()) {
        state.SkipWithError(rig.problem.c_str());
        return;
    }
    const double reference = qm::bench::secondsPerRound([&] { readAndCreate(rig); }, 5);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!rig.actions->loadSave(0)) state.SkipWithError("the save does not load");
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Mean seconds per load over the reference: 20 loads in 3 s against 0.1 s give 0.15 / 0.1 =
    // 1.5. The guard avoids dividing by zero.
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_reference"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);

} // namespace
