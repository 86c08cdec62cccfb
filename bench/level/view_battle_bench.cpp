// One battle frame of the level view (the revealed grid, a walk range, the
// selected tile's 50-ring trail and the free tile frame on the heroes' turn;
// the enemy's attack tiles, footprint and weapon's effect zone on its turn)
// with the 40 sprites, beside the background alone. Reports the vertices the
// battle marks add to each frame.
#include "fixtures/model_writer.h"
#include "level/view/grid_reveal.h"
#include "level/models/model_cache.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "level/view_level.h"
#include "rules/rows/row_tables.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <bit>

#include <vector>

namespace {

using namespace qm;

constexpr uint32_t kColumns = 20;
constexpr uint32_t kRows = 14;
constexpr float kTileSide = 32.0f;
constexpr int kRange = 4;  // the walk range: tiles within 4 steps of the fighter

// Every texture a white 8 × 8 square; the ring model "kwadrat" of the fixtures
// at its own scale 1, as a game's selection ring has: at scale 0 a ring is drawn
// 24 times its size, so the click marker (150 × the actor scale) would span the
// frame and the trail's 48 quads would cover it twice over.
struct BattleSources {
    fixtures::ModelFiles ring = fixtures::ringModel();
    TextureCache textures{TextureAssetSource{
        nullptr, nullptr, [](void*, std::string_view) -> std::optional<RgbaImage> {
            Result<RgbaImage> image = RgbaImage::blank(8, 8);
            if (!image) return std::nullopt;
            std::fill(image->bytes().begin(), image->bytes().end(), uint8_t{255});
            return std::move(image).value();
        }}};
    ModelCache models{ModelAssetSource{
        this, [](void* context, std::string_view) -> Result<Model> {
            const fixtures::ModelFiles& files = static_cast<BattleSources*>(context)->ring;
            Result<Model> ring = model::decode(files.mesh, files.animations, files.boneFrames);
            if (ring) ring->value = std::bit_cast<uint32_t>(1.0f);
            return ring;
        },
        nullptr, nullptr}};
};

struct BattleLevel : bench::ViewLevel {
    BattleSources sources;
    std::optional<SpriteTextures> sprites;
    std::optional<LevelGrid> grid;
    std::vector<rows::ZoneOffset> zone;
    std::vector<rows::PatternRow> patterns;
    rows::RowTables tables;
    uint32_t walkTiles = 0;

    BattleLevel()
    {
        if (!problem.empty()) return;
        sprites.emplace(*renderer, sources.models, sources.textures);
        state->spriteTextures = &*sprites;
        Camera& camera = world.camera;
        camera = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 1, 1, {0, 0}, 1, 0, 1};
        grid.emplace();
        grid->width = kColumns;
        grid->height = kRows;
        grid->xSize = grid->ySize = kTileSide;
        grid->centerX = 200;
        grid->centerY = 250;
        grid->cells.assign(size_t{kColumns} * kRows, 0);
        BattleState& battle = world.battle;
        battle.columns = kColumns;
        battle.rows = kRows;
        battle.walkBlocks = std::pmr::vector<uint8_t>(grid->cells.begin(), grid->cells.end());
        battle.occupancy.assign(size_t{kColumns} * kRows, 0xFFFF);
        battle.walkField.assign(size_t{kColumns} * kRows, -1.0f);
        battle.fighters.resize(2);
        battle.fighters[0].tile = {8, 6};
        battle.fighters[1].tile = {14, 7};
        battle.fighters[1].side = BattleSide::Enemy;
        battle.selected = 0;
        battle.hasSelected = 1;
        for (int row = 0; row < int(kRows); ++row)
            for (int column = 0; column < int(kColumns); ++column)
                if (std::abs(column - 8) + std::abs(row - 6) <= kRange) {
                    battle.walkField[size_t(row) * kColumns + size_t(column)] = 1.0f;
                    ++walkTiles;
                }
        // The enemy's weapon hits a 5 × 5 square around its target.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) zone.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy)});
        rows::PatternRow pattern;
        pattern.classicId = 3;
        pattern.effects[0] = zone;
        patterns.push_back(pattern);
        tables.set<rows::PatternRow>(patterns);
        (void)rules.publishLookup(tables);
        Class* gunClass = *world.runtime.makeClass("gun", nullptr);
        Object* gun = *world::createObject(world, "gun", gunClass, ClassRecord{});
        setVar(*gun, "class", {Value::ofInt(3), TypeKind::Int});
        battle.enemyTurn.weapon = gun;
        battle.enemyTurn.target = {6, 6, 0, 100};
        battle.enemyTurn.actingFighter = 1;
        battle.enemyTurn.actingRecorded = 1;
        battle.enemyTurn.action = 2;
        for (int i = 0; i < 8; ++i) battle.aiAttackList.push_back({6 + i % 4, 4 + i / 4, 0, 100});
        world.geometry.grid = grid;
        // The reveal shown to its end.
        view::gridReveal::current() = {view::gridReveal::Mode::Showing, 80};
        battle.active = 1;
        for (int i = 0; i < 4; ++i) {
            world.tickCounter += 200;
            (void)drawFrame();
        }
    }

    void battleFrame(BattlePhase phase)
    {
        world.geometry.grid = grid;
        world.battle.active = 1;
        world.battle.phase = phase;
        state->showSprites = 1;
    }

    void backgroundFrame()
    {
        world.geometry.grid.reset();
        world.battle.active = 0;
        state->showSprites = 0;
    }
};

// The vertices of the battle marks each frame adds: six a revealed side,
// four a filled tile, 6 a ring (its two triangles drawn whole: the camera looks
// straight down, so the floor maps affinely) and 24 for the free tile frame
// under the pointer.
double battleVertices(const BattleLevel& level, BattlePhase phase)
{
    const double grid = 6.0 * static_cast<double>(level.state->view.gridEdges.edges.size());
    const double walk = 4.0 * level.walkTiles;
    if (phase == BattlePhase::Player) return grid + walk + 48 * 6.0 + 24.0;
    return grid + walk + 4.0 * (level.world.battle.aiAttackList.size() + 1 + level.zone.size()) + 24.0;
}

void BM_BattleFrame(benchmark::State& state)
{
    BattleLevel level;
    if (!level.problem.empty()) {
        state.SkipWithError(level.problem.c_str());
        return;
    }
    const auto phase = static_cast<BattlePhase>(state.range(0));
    if (!bench::timeInTurns(
            state, level, [&] { level.battleFrame(phase); }, [&] { level.backgroundFrame(); }))
        return;
    state.counters["battle_vertices"] = battleVertices(level, phase);
    level.backgroundFrame();
    level.state->spriteTextures = nullptr;
    level.sprites->releaseTextures();
}

// 1: the heroes' turn with the trail; 2: the enemy's turn with its effect zone.
BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
