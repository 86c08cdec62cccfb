/*
 * Marks battle grid tiles by filling them with a flat colour. fillTile does the drawing for one
 * tile, and the other functions work out which tiles to pass to it: from a field of per-cell
 * values, from a weapon's zone pattern or from a fighter's footprint. The world must be set in the
 * play state before any call that draws, since its rules and camera place the tiles. The first
 * tile that fails ends the whole mark with its error.
 */
#include "level/view/view_overlays.h"

#include "core/camera/projection.h"
#include "core/grid/attack_zone.h"
#include "core/battle/battle_grid.h"
#include "level/view/battle_marks_state.h"
#include "core/world/world.h"
#include "level/view/view_sdl.h"
#include "level/view/view_tunables.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory_resource>
#include <vector>

namespace qm::view {
namespace {


} // namespace

// Tile (3, 5) has the corners (3, 5), (4, 5), (4, 6) and (3, 6). They run around the tile, so the
// two triangles 0-1-2 and 0-2-3 share a diagonal and cover it without overlap. Column and row are
// not checked against the grid here.
Status fillTile(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid, int32_t column,
                int32_t row, platform::FColour colour, platform::FPoint scroll)
{
    World& world = *state.world;
    static constexpr std::array<std::array<int32_t, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    std::array<platform::Vertex, 4> vertices{};
    for (size_t i = 0; i < kCorners.size(); ++i) {
        const WorldPoint point = projection::tileToWorld(world.rules, world.levelName, grid,
                                                         static_cast<float>(column + kCorners[i][0]),
                                                         static_cast<float>(row + kCorners[i][1]));
        const ProjectedPoint at = projection::project(world.camera, point);
        vertices[i] = {{at.x - scroll.x, at.y - scroll.y}, colour, {0.0f, 0.0f}};
    }
    static constexpr std::array<int, 6> kIndices{0, 1, 2, 0, 2, 3};
    return sdlChecked(renderer.geometry(nullptr, vertices, kIndices));
}

Status drawWalkRange(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid,
                     platform::FPoint scroll, const BattleState& battle, std::span<const float> field,
                     int32_t footprint, platform::FColour colour)
{
    const size_t columns = battle.columns;
    const size_t count = columns * battle.rows;
    // A count of zero also covers zero columns, so the divisions by columns below never divide by
    // zero.
    if (footprint <= 0 || count == 0) return success();
    return catchOutOfMemory([&]() -> Status {
        // Footprints of neighbouring cells overlap, so cells are marked first and filled
        // afterwards: each is drawn once, and a translucent colour is not blended twice. With 10
        // columns, cell 23 is column 3, row 2, and a footprint of 2 marks cells 23, 24, 33 and 34.
        std::pmr::vector<uint8_t> marked(count, 0, &state.scratch);
        for (size_t cell = 0; cell < std::min(count, field.size()); ++cell) {
            if (field[cell] < 0.0f) continue;
            const int64_t column = static_cast<int64_t>(cell % columns);
            const int64_t row = static_cast<int64_t>(cell / columns);
            // Clipped at the grid's edge: without this a footprint of 2 in the last column would
            // mark the first cell of the next row.
            const int64_t right = std::min<int64_t>(column + footprint, battle.columns);
            const int64_t bottom = std::min<int64_t>(row + footprint, battle.rows);
            for (int64_t j = row; j < bottom; ++j)
                for (int64_t i = column; i < right; ++i) marked[static_cast<size_t>(j) * columns + static_cast<size_t>(i)] = 1;
        }
        for (size_t cell = 0; cell < count; ++cell)
            if (marked[cell])
                QM_TRY(fillTile(state, renderer, grid, static_cast<int32_t>(cell % columns),
                                static_cast<int32_t>(cell / columns), colour, scroll));
        return success();
    });
}

Status drawEffectZone(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid,
                      platform::FPoint scroll, const BattleState& battle, const Object& weapon,
                      const AttackTile& target, float alpha)
{
    const rows::PatternRow* zone = core::attackZoneRow(state.world->rules, weapon);
    if (!zone) return success();
    const core::ZoneTiles tiles = zoneTiles(core::gridView(battle), *zone, target.direction, {target.column, target.row});
    for (uint32_t i = 0; i < tiles.count; ++i) {
        const platform::FColour colour =
            colourTunable(state.world->rules.tunables(), "cftEffectRange", colours::kEffectRange, alpha);
        QM_TRY(fillTile(state, renderer, grid, tiles.tiles[i][0], tiles.tiles[i][1], colour, scroll));
    }
    return success();
}

// The fighter's tile is the corner with the lowest column and row: a footprint of 2 at (4, 7)
// fills (4, 7), (5, 7), (4, 8) and (5, 8). Nothing is clipped to the grid.
Status drawFighterArea(level::PlayState& state, platform::Renderer& renderer, const LevelGrid& grid,
                       platform::FPoint scroll, const BattleFighter& fighter, float alpha)
{
    const auto side = static_cast<int32_t>(fighter.footprint);
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i) {
            const platform::FColour colour =
                colourTunable(state.world->rules.tunables(), "cftFighterArea", colours::kFighterArea, alpha);
            QM_TRY(fillTile(state, renderer, grid, fighter.tile[0] + i, fighter.tile[1] + j, colour, scroll));
        }
    return success();
}

} // namespace qm::view
