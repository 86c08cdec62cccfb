// Loading a 1,280 × 960 level's play state (the background record, the
// level's store and sprite archive, the background, both walk overlays)
// beside reading, decoding and uploading its background picture alone.
// Goal: within 1.5×.
//
// Loading a level at its picture formats' limits from small files (a
// background of 8,192 × 8,192 without tiles, a depth picture of 16,384 ×
// 16,384 in runs) beside decoding its two pictures alone. Goal: within 2×.
#include "level/play/level_load.h"

#include "bench_rounds.h"
#include "core/world/world.h"
#include "fixtures/level_writer.h"
#include "fixtures/scene_data.h"
#include "fixtures/scene_level.h"
#include "loaders/graphics/bkg_picture.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/textures/texture_set.h"
#include "platform/files.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace qm;

constexpr std::string_view kLevel = "L01";
constexpr std::string_view kPicture = "levels/L01/background.bkg";
constexpr std::string_view kBombLevel = "B01";
constexpr std::string_view kBombPicture = "levels/B01/background.bkg";
constexpr std::string_view kBombDepth = "levels/B01/background.zbf";

// The scene level on disk, a hidden window's renderer and a World of the level.
struct LoadScene {
    std::string folder;
    files::Dir dat;
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    rules::RulesState rules;
    std::unique_ptr<World> world;
    std::unique_ptr<fixtures::SceneData> provider;

    explicit LoadScene(std::string_view level)
        : folder((std::filesystem::temp_directory_path() / "qmlevel-XXXXXX").string())
    {
        if (::mkdtemp(folder.data()) == nullptr) std::abort();
        fixtures::SampleArchives archives;
        if (level == kBombLevel) fixtures::addLevelEntries(archives, level, fixtures::bombLevel());
        else fixtures::addSceneLevel(archives, level);
        if (!fixtures::writeArchives(folder, archives)) std::abort();
        auto opened = files::Dir::open(nullptr, folder);
        if (!opened) std::abort();
        dat = std::move(opened).value();
        if (!platform::initVideo()) return;
        auto made = platform::Window::create({"level load bench", 640, 480, false, false, true});
        if (!made) return;
        window.emplace(std::move(made).value());
        auto drawing = platform::Renderer::create(*window);
        if (drawing) renderer.emplace(std::move(drawing).value());

        world = std::make_unique<World>(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
        world->levelName = level;
        provider = std::make_unique<fixtures::SceneData>(dirHandleOf(dat), std::string(level));
        world->provider = provider.get();
        if (auto geometry = provider->readLevelGeometry()) world->geometry = std::move(geometry->geometry);
    }
    ~LoadScene()
    {
        world.reset();
        renderer.reset();
        window.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    level::LevelSources sources()
    {
        level::LevelSources made;
        made.io = &systemIo();
        made.renderer = &*renderer;
        made.dataFolder = dirHandleOf(dat);
        return made;
    }
};

LoadScene& scene()
{
    static LoadScene made(kLevel);
    return made;
}

// Loads the scene's level over and over as the benchmark's rounds; the
// seconds of one load, or -1 (the benchmark skipped) when it did not load.
double secondsPerLoad(benchmark::State& state, LoadScene& s)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto loaded = level::loadContents(s.sources(), *s.world);
        if (!loaded) {
            state.SkipWithError("the level did not load");
            return -1;
        }
        benchmark::DoNotOptimize(loaded->get());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(state.iterations());
}

void BM_LoadContentsOfALevel(benchmark::State& state)
{
    LoadScene& s = scene();
    if (!s.renderer) {
        state.SkipWithError("no display");
        return;
    }
    AssetStore store(systemIo());
    store.addMount(Mount::archives(dirHandleOf(s.dat)));
    // The run-once build weighs no reference: the load decodes the same pictures.
    const double reference = bench::kRunOnce ? 1.0 : bench::secondsPerRound(
        [&] {
            auto bytes = store.readFile(kPicture);
            if (!bytes) std::abort();
            auto set = TextureSet::load(*s.renderer, kPicture, *bytes, false);
            benchmark::DoNotOptimize(set.ok());
        },
        200);
    const double perLoad = secondsPerLoad(state, s);
    if (perLoad < 0) return;
    state.counters["background_alone_ms"] = reference * 1e3;
    state.counters["ratio_to_background"] = perLoad / reference;
}
BENCHMARK(BM_LoadContentsOfALevel)->Unit(benchmark::kMillisecond);

void BM_LoadContentsOfALevelAtThePictureLimits(benchmark::State& state)
{
    static LoadScene s(kBombLevel);
    if (!s.renderer) {
        state.SkipWithError("no display");
        return;
    }
    AssetStore store(systemIo());
    store.addMount(Mount::archives(dirHandleOf(s.dat)));
    // The run-once build weighs no reference: the load decodes the same pictures.
    const double reference = bench::kRunOnce ? 1.0 : bench::secondsPerRound(
        [&] {
            auto picture = store.readFile(kBombPicture);
            auto depth = store.readFile(kBombDepth);
            if (!picture || !depth) std::abort();
            auto image = bkg1::decode(*picture);
            auto depths = zbc1::decode(*depth);
            benchmark::DoNotOptimize(image.ok() && depths.ok());
        },
        3);
    const double perLoad = secondsPerLoad(state, s);
    if (perLoad < 0) return;
    state.counters["pictures_alone_ms"] = reference * 1e3;
    state.counters["ratio_to_pictures"] = perLoad / reference;
}
BENCHMARK(BM_LoadContentsOfALevelAtThePictureLimits)->Unit(benchmark::kMillisecond)->Iterations(qm::bench::rounds(3));

} // namespace
