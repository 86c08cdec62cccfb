// One battle frame of the level view (the revealed grid lines of a 20 × 15
// grid, the selected hero's walk range, the 50 rings of its tile's trail and
// 40 anims' sprites) over the 1,280 × 960 background, beside the background
// alone: what the view's own work costs over the one copy every frame makes
// anyway. Each frame is read back by a pixel so that the renderer's queued
// work is counted too.
#include "core/world.h"
#include "core/world_objects.h"
#include "fixtures/model_writer.h"
#include "level/grid_reveal.h"
#include "level/model_cache.h"
#include "level/play_state.h"
#include "level/sprite_textures.h"
#include "level/texture_cache.h"
#include "level/view_draw.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"
#include "rules/rules_state.h"
#include "script/arena.h"
#include "loaders/model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace qm;

constexpr int kSprites = 40;
constexpr uint32_t kColumns = 20;
constexpr uint32_t kRows = 15;
constexpr uint32_t kBackgroundWidth = 1280;
constexpr uint32_t kBackgroundHeight = 960;

Result<RgbaImage> patterned(uint32_t width, uint32_t height)
{
    Result<RgbaImage> image = RgbaImage::blank(width, height);
    if (!image) return image;
    uint8_t* pixel = image->bytes().data();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = static_cast<uint8_t>(x);
            pixel[1] = static_cast<uint8_t>(y);
            pixel[2] = static_cast<uint8_t>(x ^ y);
            pixel[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 255);
        }
    return image;
}

// Every texture the view asks for by path: a white square.
std::optional<RgbaImage> whiteSquare(void*, std::string_view)
{
    Result<RgbaImage> image = RgbaImage::blank(16, 16);
    if (!image) return std::nullopt;
    std::fill(image->bytes().begin(), image->bytes().end(), uint8_t{255});
    return std::move(image).value();
}

// The ring model only.
Result<Model> ringOnly(void*, std::string_view name)
{
    if (name != "kwadrat") return Error::NotFound;
    const fixtures::ModelFiles files = fixtures::ringModel();
    return model::decode(files.mesh, files.animations, files.boneFrames);
}

struct ViewLevel {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    TextureCache textures{TextureAssetSource{nullptr, nullptr, &whiteSquare}};
    ModelCache models{ModelAssetSource{nullptr, &ringOnly, nullptr, nullptr}};
    std::unique_ptr<SpriteTextures> spriteTextures;
    std::unique_ptr<level::PlayState> state;
    std::string problem;

    ViewLevel()
    {
        if (!platform::initVideo()) {
            problem = "no display";
            return;
        }
        Result<platform::Window> made = platform::Window::create({"view bench", 640, 480, false, false, true});
        if (!made) {
            problem = "no window";
            return;
        }
        window = std::move(made).value();
        Result<platform::Renderer> madeRenderer = platform::Renderer::create(*window);
        if (!madeRenderer) {
            problem = "no renderer";
            return;
        }
        renderer = std::move(madeRenderer).value();
        Result<platform::Texture> target = platform::Texture::create(
            *renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Target, 640, 480);
        if (!target) {
            problem = "no target";
            return;
        }
        frame = std::move(target).value();
        state = std::make_unique<level::PlayState>();
        state->world = &world;
        Result<RgbaImage> background = patterned(kBackgroundWidth, kBackgroundHeight);
        if (!background || !state->background.addImage(*renderer, *background)) {
            problem = "no background";
            return;
        }
        addSprites();
        addBattle();
    }

    ~ViewLevel()
    {
        state.reset();
        spriteTextures.reset();
        frame.reset();
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }

    void addSprites()
    {
        world.levelName = "bench";
        Class* anim = *world.runtime.makeClass("anim", nullptr);
        for (int i = 0; i < kSprites; ++i) {
            const std::string name = "s" + std::to_string(i % 8);
            if (!state->spriteMap.contains(name)) {
                TextureSet set;
                for (uint32_t f = 0; f < 4; ++f) {
                    Result<RgbaImage> picture = patterned(48 + 8 * f, 64);
                    if (!picture || !set.addImage(*renderer, *picture)) return;
                }
                state->spriteMap.emplace(name, std::move(set));
            }
            ClassRecord record;
            record.initForExtension(".anm");
            record.kind = HostKind::Anim;
            record.drawn = 1;
            Object* object = *world::createObject(world, "a" + std::to_string(i), anim, record);
            std::pmr::memory_resource& arena = world.runtime.worldArena();
            const std::string_view sprite = *arena::copyText(arena, name);
            setVar(*object, "sprite", {Value::ofString(sprite), TypeKind::String});
            setVar(*object, "frame", {Value::ofInt(i % 4), TypeKind::Int});
            setVar(*object, "pos_x", {Value::ofInt(100 + 23 * i), TypeKind::Int});
            setVar(*object, "pos_y", {Value::ofInt(120 + 11 * i), TypeKind::Int});
        }
    }

    // A hero selected in its turn on a grid of 24-unit tiles, free but for
    // a few rocks, its walk range five tiles about it; the grid fully revealed.
    void addBattle()
    {
        spriteTextures = std::make_unique<SpriteTextures>(*renderer, models, textures);
        state->spriteTextures = spriteTextures.get();
        LevelGrid grid;
        grid.width = kColumns;
        grid.height = kRows;
        grid.xSize = 24.0f;
        grid.ySize = 24.0f;
        grid.centerX = 560.0f;
        grid.centerY = 420.0f;
        grid.cells.assign(size_t{kColumns} * kRows, 0);
        world.geometry.grid = grid;
        BattleState& battle = world.battle;
        battle.active = 1;
        battle.columns = kColumns;
        battle.rows = kRows;
        battle.cells.assign(size_t{kColumns} * kRows, 0);
        for (const size_t rock : {33u, 34u, 120u, 250u}) battle.cells[rock] = 1;
        battle.occupancy.assign(size_t{kColumns} * kRows, 0xFFFF);
        battle.walkField.assign(size_t{kColumns} * kRows, -1.0f);
        BattleFighter hero;
        hero.tile = {10, 7};
        hero.side = BattleSide::Hero;
        battle.fighters.push_back(hero);
        battle.occupancy[7 * kColumns + 10] = 0;
        battle.selectedFighter = 0;
        battle.fighterSelected = 1;
        battle.phase = BattlePhase::HeroTurn;
        for (uint32_t row = 2; row < 13; ++row)
            for (uint32_t column = 5; column < 16; ++column)
                battle.walkField[row * kColumns + column] =
                    std::abs(float(column) - 10.0f) + std::abs(float(row) - 7.0f) <= 5.0f ? 1.0f : -1.0f;
        view::gridReveal::current() = {view::gridReveal::Mode::Showing, 80};
        for (int step = 0; step < 4; ++step) {
            world.tickCounter += 200;
            if (!drawFrame()) {
                problem = "the battle frame failed";
                return;
            }
        }
    }

    void setVar(Object& object, std::string_view name, VarSlot slot)
    {
        if (Result<VarSlot*> made = object.putVar(world.runtime.worldArena(), name, slot)) **made = slot;
    }

    // The geometry a battle frame hands the renderer: four corners a
    // picture or tile, six points a grid edge, 45 lattice points for each of
    // a ring's two triangles, 48 rings (each chain's first has no size).
    size_t verticesPerFrame() const
    {
        const size_t walkTiles = static_cast<size_t>(std::count_if(
            world.battle.walkField.begin(), world.battle.walkField.end(), [](float value) { return value >= 0.0f; }));
        return 4 + 4 * kSprites + 6 * state->view.gridEdges.edges.size() + 4 * walkTiles + 48 * 2 * 45;
    }

    // The whole battle frame, or the background alone.
    void setFull(bool full)
    {
        state->showSprites = full ? 1 : 0;
        world.battle.active = full ? 1 : 0;
        if (full != world.geometry.grid.has_value()) std::swap(world.geometry.grid, heldGrid);
    }

    std::optional<LevelGrid> heldGrid;

    bool drawFrame()
    {
        if (!renderer->setTarget(&*frame)) return false;
        const bool drawn = view::drawLevel(*state, *renderer, {160.0f, 200.0f}, {320.0f, 240.0f}).ok();
        const platform::Rect corner{0, 0, 1, 1};
        const bool read = renderer->readPixels(&corner).ok();
        return renderer->setTarget(nullptr).ok() && drawn && read;
    }
};

uint64_t steadyNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The full frame and the background-only frame, timed in turns.
void BM_ViewFrame(benchmark::State& state)
{
    ViewLevel level;
    if (!level.problem.empty()) {
        state.SkipWithError(level.problem.c_str());
        return;
    }
    double fullNs = 0.0;
    double backgroundNs = 0.0;
    for (auto _ : state) {
        level.setFull(true);
        uint64_t start = steadyNs();
        if (!level.drawFrame()) {
            state.SkipWithError("a frame failed");
            return;
        }
        fullNs += static_cast<double>(steadyNs() - start);
        level.setFull(false);
        start = steadyNs();
        if (!level.drawFrame()) {
            state.SkipWithError("a frame failed");
            return;
        }
        backgroundNs += static_cast<double>(steadyNs() - start);
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_us"] = fullNs / rounds / 1000.0;
    state.counters["background_us"] = backgroundNs / rounds / 1000.0;
    state.counters["vertices"] = static_cast<double>(level.verticesPerFrame());
    state.counters["ratio_to_background"] = backgroundNs > 0.0 ? fullNs / backgroundNs : 0.0;
}

BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMicrosecond);

} // namespace
