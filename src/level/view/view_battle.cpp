/*
 * Draws the marks that lie over the level's floor, projecting grid points through the world's
 * camera and subtracting the scroll. `drawBattleMarks` first settles the frame's state (tile under
 * the pointer, hover record, selected fighter, attack mode, pulse) in one `Marks` value, then runs
 * the steps that read it, so that order matters. The ring drawers share `ringTexture` and `ring`,
 * which rely on `state.spriteTextures`. Drawing also changes state: the hover record, the attack
 * mode, the grid reveal and the click marker move on here. A failed step ends its function and
 * hands its Status up.
 */
#include "level/view/view_battle.h"

#include "core/battle/battle_queries.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/view/battle_marks_state.h"
#include "level/view/grid_lines.h"
#include "level/view/grid_reveal.h"
#include "level/textures/image_textures.h"
#include "level/models/model_cache.h"
#include "level/textures/sprite_textures.h"
#include "level/view/view_overlays.h"
#include "level/view/view_rings.h"
#include "level/view/view_sdl.h"
#include "level/view/view_tunables.h"
#include "platform/text.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cmath>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

namespace qm::view {
namespace {

// The cell map the grid and its debug colours show: the battle's while it
// covers its grid, else the placed grid's own.
struct CellMap {
    // Row by row: the cell of (column, row) is at row * columns + column. The span owns nothing.
    std::span<const uint8_t> cells;
    uint32_t columns = 0;
    uint32_t rows = 0;
};

// Takes the battle's map only when it has cells and `walkBlocks` holds at least columns * rows of
// them, else the grid's own cells. If those are too few as well, the map is empty: its rows are 0,
// so a loop over it draws nothing. The result views the world's storage and must not be kept
// across a change to it.
CellMap cellMap(const World& world, const LevelGrid& grid)
{
    const BattleState& battle = world.battle;
    // One factor is widened before the product, so the count is not worked out in 32 bits.
    const size_t count = size_t{battle.columns} * battle.rows;
    if (count != 0 && battle.walkBlocks.size() >= count) return {std::span(battle.walkBlocks).first(count), battle.columns, battle.rows};
    const size_t own = size_t{grid.width} * grid.height;
    if (grid.cells.size() < own) return {};
    return {std::span(grid.cells).first(own), grid.width, grid.height};
}

platform::FPoint onFrame(const Camera& camera, WorldPoint point, platform::FPoint scroll)
{
    const ProjectedPoint at = projection::project(camera, point);
    return {at.x - scroll.x, at.y - scroll.y};
}

// The texture name of the rules in force, or the built-in one.
std::string_view textureName(std::string_view fromRules, std::string_view builtIn)
{
    return fromRules.empty() ? builtIn : fromRules;
}

// Names in this row may be empty, so callers pass them through `textureName` with a built-in name.
const rows::UiEffectsRow& effectNames(World& world) { return world.rules.style().interfaceEffects; }

// The named texture, else the ring model's own.
const platform::Texture* ringTexture(level::PlayState& state, std::string_view name)
{
    if (platform::Texture* texture = state.spriteTextures->namedTexture(name)) return texture;
    // From here on the fallback needs the image textures and the ring model; lacking either gives
    // null, which `ring` accepts as its texture.
    if (!state.imageTextures) return nullptr;
    const CachedModel* model = state.spriteTextures->models().get(kRingModel);
    if (!model) return nullptr;
    // The model's own texture name wins. An empty one is replaced by that of the first part, and
    // stays empty when the model has no parts.
    std::string_view texture = model->model.textureName;
    if (texture.empty() && !model->model.parts.empty()) texture = model->model.parts.front().textureName;
    return state.imageTextures->get(model, texture, state.world->rules.version());
}

// Draws one `kRingModel` ring at a world point, with the pose left at its defaults but for the
// size. It dereferences `state.spriteTextures` and `state.world`, so callers must have checked
// both.
Status ring(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll,
            const platform::Texture* texture, WorldPoint point, float size, platform::FColour colour)
{
    const RingView view{&state.scratch, state.world->camera, scroll};
    RingPose pose;
    pose.size = size;
    return drawRing(state.spriteTextures->models(), renderer, view, kRingModel, texture, point, pose, colour);
}

// Ring sizes are multiplied by this, so they follow the actor scale of the current level.
float levelScale(const World& world) { return projection::actorScale(world.currentLevel); }

// One frame's battle marks: what the steps share.
struct Marks {
    // The references must outlive the steps; the value is built on the stack of `drawBattleMarks`
    // and ends with it. The members with defaults are filled in there before the first step runs.
    level::PlayState& state;
    platform::Renderer& renderer;
    platform::FPoint scroll;
    World& world;
    const LevelGrid& grid;
    BattleState& battle;
    tunables::Lookup& tunables;
    // Set only while the pointer is not captured and its tile lies on the battle's grid.
    std::optional<GridTile> hoveredTile;
    // Null when there is no selection. `drawItemCross` and `drawSelectedTrail` dereference it
    // without a test, so `drawBattleMarks` tests it before calling them.
    const BattleFighter* selected = nullptr;
    bool heroesAct = false;
    // The alpha of this frame's tile fills, taken once so that they swell and fade in step.
    float pulse = 0.0f;

    platform::FColour colour(std::string_view name, tunables::Rgb fallback, float alpha) const
    {
        return colourTunable(tunables, name, fallback, alpha);
    }
    Status fill(int32_t column, int32_t row, platform::FColour colour) const
    {
        return fillTile(state, renderer, grid, column, row, colour, scroll);
    }
};

// Puts a textured square on each free neighbour tile, turned so that the top edge of the texture
// points away from the tile the neighbours surround. The corners are projected one by one, so the
// square lies flat on the grid.
Status drawTurnArrows(Marks& marks)
{
    platform::Texture* texture = marks.state.spriteTextures->namedTexture(
        textureName(effectNames(marks.world).facingArrow, "facingArrow.3df"));
    if (!texture) return success();
    QM_TRY(sdlChecked(texture->setBlendMode(spriteBlendMode(1))));
    const float tick = static_cast<float>(marks.world.tickCounter);
    // Half the square's side, in tiles. The sine swings it between 0.25 and 0.35: at sin = 1 it is
    // 0.5 - (0.1 + 0.15) = 0.25, at sin = -1 it is 0.5 - 0.15 = 0.35.
    const float p = 0.5f - ((std::sin(tick) + 1.0f) * 0.1f * 0.5f + 0.15f);
    // Indexed by the side number of `freeNeighbourTiles`, as column and row steps, so the two
    // orders must agree.
    static constexpr std::array<std::array<float, 2>, 4> kDirections{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    static constexpr std::array<platform::FPoint, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    static constexpr std::array<int, 6> kIndices{0, 1, 2, 0, 2, 3};
    const auto tiles = freeNeighbourTiles(marks.battle);
    for (size_t side = 0; side < tiles.size(); ++side) {
        if (!tiles[side]) continue;
        const auto [dx, dy] = kDirections[side];
        std::array<platform::Vertex, 4> vertices{};
        for (size_t i = 0; i < kCorners.size(); ++i) {
            // s runs across the arrow and q along its direction. For side 1, direction (1, 0), the
            // texture corner (0, 0) has s = -p and q = p and lands at column + 0.5 + p, row + 0.5
            // - p.
            const float s = (kCorners[i].x - 0.5f) * 2.0f * p;
            const float q = (0.5f - kCorners[i].y) * 2.0f * p;
            const WorldPoint point = projection::gridPoint(marks.grid, tiles[side]->column + 0.5f - dy * s + dx * q,
                                                tiles[side]->row + 0.5f + dx * s + dy * q);
            vertices[i] = {onFrame(marks.world.camera, point, marks.scroll), {}, kCorners[i]};
        }
        QM_TRY(sdlChecked(marks.renderer.geometry(texture, vertices, kIndices)));
    }
    return success();
}

// Fills the selected fighter's tile and its four side neighbours, leaving out those off the grid
// or blocked for walking. The caller makes sure that a fighter is selected.
Status drawItemCross(Marks& marks)
{
    static constexpr std::array<std::array<int32_t, 2>, 5> kOffsets{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (const auto& [dx, dy] : kOffsets) {
        // Worked out in 64 bits, so a step from an extreme tile cannot overflow; the cast back to
        // 32 bits comes only after `onGrid` has passed the tile.
        const int64_t column = int64_t{marks.selected->tile[0]} + dx;
        const int64_t row = int64_t{marks.selected->tile[1]} + dy;
        if (!onGrid(marks.battle, column, row) || walkBlocked(marks.battle, column, row)) continue;
        QM_TRY(marks.fill(static_cast<int32_t>(column), static_cast<int32_t>(row),
                          marks.colour("cftTilePGCross", colours::kTilePGCross, marks.pulse)));
    }
    return success();
}

// Shows one walk range at most. An enemy hovered for 16 ticks or more takes the place of the
// selected fighter; if no field can be had for it, the selected fighter's range is drawn after
// all.
Status drawWalkRanges(Marks& marks)
{
    const level::HoverState& hover = marks.state.view.hover;
    // The hover record holds an index, not a pointer, so it is checked against the fighters before
    // use.
    if (hover.active && hover.ticks >= 16 && hover.fighter < marks.battle.fighters.size() &&
        marks.battle.fighters[hover.fighter].side == BattleSide::Enemy) {
        if (const auto field = hoverWalkField(marks.state.view.hoverWalkField, marks.battle, hover.fighter)) {
            platform::FColour colour = colourEnemyWalkRange(marks.tunables);
            // The pulse replaces the alpha of the tuned colour, so an alpha set in the tunables
            // has no effect here.
            colour.a = marks.pulse;
            return drawWalkRange(marks.state, marks.renderer, marks.grid, marks.scroll, marks.battle, *field,
                                 marks.battle.fighters[hover.fighter].footprint, colour);
        }
    }
    if (!marks.selected) return success();
    platform::FColour colour = colourPlayerWalkRange(marks.tunables);
    colour.a = marks.pulse;
    return drawWalkRange(marks.state, marks.renderer, marks.grid, marks.scroll, marks.battle, marks.battle.walkField,
                         marks.selected->footprint, colour);
}

// Returns the first entry on the tile or null. The pointer leads into the caller's list and lasts
// only as long as that list is unchanged.
const AttackTile* attackEntry(std::span<const AttackTile> list, GridTile tile)
{
    for (const AttackTile& entry : list)
        if (entry.column == tile.column && entry.row == tile.row) return &entry;
    return nullptr;
}

// Fills every aim tile, then adds the weapon's effect zone if the pointer is on one of them.
// Without a hovered tile, a selection or a weapon, only the fills appear.
Status drawAttackRange(Marks& marks)
{
    // The percentage scales the pulse: at 50 with a pulse of 0.4 the tile gets alpha 50 * 0.01 *
    // 0.4 = 0.2.
    for (const AttackTile& entry : marks.battle.aimTiles)
        QM_TRY(marks.fill(entry.column, entry.row,
                          marks.colour("cftAttackRange", colours::kAttackRange,
                                       static_cast<float>(entry.percentage) * 0.01f * marks.pulse)));
    if (!marks.hoveredTile || !marks.selected || !marks.selected->weapon) return success();
    const AttackTile* entry = attackEntry(marks.battle.aimTiles, *marks.hoveredTile);
    if (!entry) return success();
    return drawEffectZone(marks.state, marks.renderer, marks.grid, marks.scroll, marks.battle, *marks.selected->weapon,
                          *entry, marks.pulse);
}

// Action 0 shows the acting fighter's walk field alone. Any other action shows the attack list and
// the fighter's own area, and action 2 with a weapon adds the effect zone around the turn's
// target.
Status drawEnemyTurn(Marks& marks)
{
    const EnemyTurn& turn = marks.battle.enemyTurn;
    // An index past the fighters means there is nobody to show, which is not an error.
    if (turn.actingFighter >= marks.battle.fighters.size()) return success();
    const BattleFighter& acting = marks.battle.fighters[turn.actingFighter];
    const float alpha = marks.pulse + 0.1f;
    if (turn.action == 0)
        return drawWalkRange(marks.state, marks.renderer, marks.grid, marks.scroll, marks.battle,
                             marks.battle.aiWalkField, acting.footprint,
                             marks.colour("cftAiWalkRange", colours::kAiWalkRange, alpha));
    for (const AttackTile& entry : marks.battle.aiAttackList)
        QM_TRY(marks.fill(entry.column, entry.row, marks.colour("cftAiAttackRange", colours::kAiAttackRange, alpha)));
    QM_TRY(drawFighterArea(marks.state, marks.renderer, marks.grid, marks.scroll, acting, alpha));
    if (turn.action == 2 && turn.weapon)
        return drawEffectZone(marks.state, marks.renderer, marks.grid, marks.scroll, marks.battle, *turn.weapon,
                              turn.target, alpha);
    return success();
}

// Four anti-aliased lines around the hovered free tile, on the level's floor.
Status drawFreeTileFrame(Marks& marks)
{
    const GridTile tile = *marks.hoveredTile;
    static constexpr std::array<std::array<int32_t, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    std::array<platform::FPoint, 4> corners{};
    // The corners go through `tileToWorld`, which is given the rules and the level name, not
    // through `gridPoint` as the other marks here do.
    for (size_t i = 0; i < corners.size(); ++i)
        corners[i] = onFrame(marks.world.camera,
                             projection::tileToWorld(marks.world.rules, marks.world.levelName, marks.grid,
                                                     static_cast<float>(tile.column + kCorners[i][0]),
                                                     static_cast<float>(tile.row + kCorners[i][1])),
                             marks.scroll);
    const platform::FColour colour = marks.colour("cftFreeTileFrame", colours::kFreeTileFrame, 1.0f);
    // Room for four lines of 6 vertices and 12 indices. Skipped lines leave no gap, as `lines`
    // counts only those written.
    std::array<platform::Vertex, 24> vertices{};
    std::array<int, 48> indices{};
    size_t lines = 0;
    // Four triangles over two strips side by side: vertices 0 to 2 lie across the start of the
    // line, 3 to 5 across its end, and 1 and 4 are on the centre line.
    static constexpr std::array<int, 12> kLine{0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2};
    // Clear at both rims and full in the middle, so the blend across the strip gives the soft
    // edge. These values replace the alpha of the tuned colour.
    static constexpr std::array<float, 3> kAlpha{0.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < corners.size(); ++i) {
        const platform::FPoint from = corners[i];
        const platform::FPoint to = corners[(i + 1) % corners.size()];
        const float length = std::hypot(to.x - from.x, to.y - from.y);
        // A side that projects to almost nothing is skipped, since the division below would blow
        // up. Written as a negated test, it also skips a NaN length.
        if (!(length >= 0.001f)) continue;
        const platform::FPoint d{(to.x - from.x) / length, (to.y - from.y) / length};
        const platform::FPoint m{-d.y, d.x};
        // Each line is drawn half a pixel longer at both ends. From (10, 5) to (20, 5), d is (1,
        // 0) and m is (0, 1), so the strip runs from x 9.5 to 20.5, with its rims at y 4 and 6.
        const platform::FPoint start{from.x - d.x / 2, from.y - d.y / 2};
        const platform::FPoint end{to.x + d.x / 2, to.y + d.y / 2};
        const std::array<platform::FPoint, 2> ends{start, end};
        for (size_t e = 0; e < 2; ++e)
            for (int k = 0; k < 3; ++k) {
                platform::FColour shade = colour;
                shade.a = kAlpha[k];
                vertices[lines * 6 + e * 3 + k] = {
                    {ends[e].x + (k - 1) * m.x, ends[e].y + (k - 1) * m.y}, shade, {0.0f, 0.0f}};
            }
        // Indices are shifted by the vertices already written: the second line uses 6 to 11.
        for (size_t k = 0; k < kLine.size(); ++k) indices[lines * 12 + k] = static_cast<int>(lines * 6) + kLine[k];
        ++lines;
    }
    if (lines == 0) return success();
    return sdlChecked(marks.renderer.geometry(nullptr, std::span(vertices).first(lines * 6),
                                         std::span(indices).first(lines * 12)));
}

// Runs two trails of 24 rings each around the edge of the selected fighter's tile, on opposite
// sides. The place of each ring follows from the tick counter alone, so nothing is kept between
// frames.
Status drawSelectedTrail(Marks& marks)
{
    const platform::Texture* texture =
        ringTexture(marks.state, textureName(effectNames(marks.world).selectMarker, "sel.3df"));
    const std::array<int32_t, 2> tile = marks.selected->tile;
    // In order around the tile, so that neighbours in the array, the last and the first included,
    // share an edge.
    const std::array<WorldPoint, 4> corners{projection::gridPoint(marks.grid, tile[0], tile[1]),
                                            projection::gridPoint(marks.grid, tile[0] + 1.0f, tile[1]),
                                            projection::gridPoint(marks.grid, tile[0] + 1.0f, tile[1] + 1.0f),
                                            projection::gridPoint(marks.grid, tile[0], tile[1] + 1.0f)};
    const float scale = levelScale(marks.world);
    const platform::FColour colour = marks.colour("cftSelectedTileFX", colours::kSelectedTileFX, 1.0f);
    // An offset of 2 edges is half a lap. A trail spans 23 * 0.08 = 1.84 edges, so the two do not
    // overlap.
    for (const double offset : {0.0, 2.0})
        for (int i = 1; i < 25; ++i) {
            // u counts edges: 0.08 a tick makes 12.5 ticks an edge and 50 a lap. At tick 100 with
            // i = 5 it is 8.4, so the ring is 0.4 along the edge from corner 0; the second trail
            // has 10.4 and is on the edge from corner 2.
            const double u = static_cast<double>(marks.world.tickCounter + static_cast<uint64_t>(i)) * 0.08 + offset;
            const double whole = std::floor(u);
            const int64_t k = ((static_cast<int64_t>(whole) % 4) + 4) % 4;
            const float t = static_cast<float>(u - whole);
            const WorldPoint& from = corners[static_cast<size_t>(k)];
            const WorldPoint& to = corners[static_cast<size_t>((k + 1) % 4)];
            const WorldPoint point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                   from.z + (to.z - from.z) * t};
            // Rings grow towards the head, which is the highest i: 0.12 at i = 1 and 36 at i = 24,
            // before the level's scale.
            const float size = static_cast<float>(i * (i + 1)) * 0.12f * 0.5f * scale;
            QM_TRY(ring(marks.state, marks.renderer, marks.scroll, texture, point, size, colour));
        }
    return success();
}

} // namespace

Status drawWalkGridDebug(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    // Only the exact value 1 turns the picture on.
    if (state.view.showWalkGrid != 1 || !state.world || !state.world->geometry.grid) return success();
    const LevelGrid& grid = *state.world->geometry.grid;
    const CellMap map = cellMap(*state.world, grid);
    for (uint32_t row = 0; row < map.rows; ++row)
        for (uint32_t column = 0; column < map.columns; ++column) {
            // Bit 0 marks a blocked cell, drawn red; other bits are ignored here.
            const bool blocked = (map.cells[size_t{row} * map.columns + column] & 1) != 0;
            const platform::FColour colour = blocked ? platform::FColour{1.0f, 0.2f, 0.2f, 0.3f}
                                                     : platform::FColour{0.2f, 1.0f, 0.3f, 0.25f};
            QM_TRY(fillTile(state, renderer, grid, static_cast<int32_t>(column), static_cast<int32_t>(row), colour,
                            scroll));
        }
    return success();
}

// Brings the reveal up to date and draws the edges it leaves in `state.view.gridEdges` as one
// batch.
Status drawGridLines(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    if (!state.world || !state.world->geometry.grid) return success();
    World& world = *state.world;
    const LevelGrid& grid = *world.geometry.grid;
    const CellMap map = cellMap(world, grid);
    gridReveal::Reveal& reveal = gridReveal::current();
    // Must run before the early returns below, so that the reveal also moves on in frames where
    // nothing is drawn, and before the edges are read.
    QM_TRY(gridReveal::update(reveal, state.view.gridEdges, map.cells, map.columns, map.rows, world.tickCounter));
    const std::vector<level::GridEdge>& edges = state.view.gridEdges.edges;
    if (reveal.mode == gridReveal::Mode::Hidden || edges.empty() || !state.spriteTextures) return success();
    platform::Texture* texture =
        state.spriteTextures->namedTexture(textureName(effectNames(world).grid, "combatGrid.3df"));
    if (!texture) return success();
    QM_TRY(sdlChecked(texture->setBlendMode(spriteBlendMode(1))));

    const GridLineStyle style{numberTunable(world.rules.tunables(), "grid_width", 0.2f),
                              tunables::readColour(world.rules.tunables(), "grid_color", colours::kGrid)};
    return catchOutOfMemory([&]() -> Status {
        // Both lists live in the frame's scratch memory, which `drawLevel` releases when the next
        // frame starts, so they must not outlast this call.
        std::pmr::vector<platform::Vertex> vertices(&state.scratch);
        std::pmr::vector<int> indices(&state.scratch);
        vertices.reserve(edges.size() * 6);
        indices.reserve(edges.size() * 12);
        appendGridLines(edges, grid, world.camera, scroll, style, vertices, indices);
        // Having edges does not mean having lines to draw, so an empty batch is dropped here.
        if (indices.empty()) return success();
        return sdlChecked(renderer.geometry(texture, vertices, indices));
    });
}

// Works out the frame's shared values first and draws afterwards. Later marks cover earlier ones,
// and the first that fails leaves the rest undrawn.
Status drawBattleMarks(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll,
                       platform::FPoint pointer)
{
    if (!state.world || !state.world->geometry.grid || state.world->battle.active != 1) return success();
    World& world = *state.world;
    level::ViewRecord& view = state.view;
    Marks marks{state, renderer, scroll, world, *world.geometry.grid, world.battle, world.rules.tunables(), {}};

    std::optional<uint16_t> hovered;
    if (!view.pointerCaptured) {
        // The pointer is in frame coordinates; adding the scroll turns it back into a point of the
        // level picture.
        if (const auto tile = projection::screenToTile(world, scroll.x + pointer.x, scroll.y + pointer.y)) {
            marks.hoveredTile = GridTile{static_cast<int32_t>(tile->column), static_cast<int32_t>(tile->row)};
            if (!onGrid(marks.battle, marks.hoveredTile->column, marks.hoveredTile->row)) marks.hoveredTile.reset();
            else hovered = hoverableFighter(marks.battle, *marks.hoveredTile);
        }
    }
    // Called even with nothing hovered, so that the record learns of it. It comes before the steps
    // because `drawWalkRanges` reads its ticks and the area below its fighter.
    updateHover(view.hover, view.hoverWalkField, hovered, world.tickCounter);
    marks.heroesAct = heroesMayAct(marks.battle, view.pointerCaptured != 0);
    marks.selected = selectedFighter(marks.battle);
    // Depends on `heroesAct`, and is stored in the view before the mode tests below, so a change
    // shows in the same frame.
    view.attackMode = nextAttackMode(marks.battle, marks.heroesAct, view.attackMode);
    marks.pulse = tilePulse(marks.tunables, world.tickCounter);

    if (marks.heroesAct && marks.battle.facingPick && state.spriteTextures) QM_TRY(drawTurnArrows(marks));
    if (view.itemTargetMode && marks.selected) QM_TRY(drawItemCross(marks));
    // Any attack mode other than 0 hides the walk ranges, but only mode 1 draws the attack range.
    if (!view.attackMode && !marks.battle.facingPick && !view.itemTargetMode) QM_TRY(drawWalkRanges(marks));
    if (view.attackMode == 1) QM_TRY(drawAttackRange(marks));
    if (marks.battle.phase == BattlePhase::Enemy && marks.battle.enemyTurn.actingRecorded)
        QM_TRY(drawEnemyTurn(marks));
    if (view.hover.active && view.hover.fighter < marks.battle.fighters.size())
        QM_TRY(drawFighterArea(state, renderer, marks.grid, scroll, marks.battle.fighters[view.hover.fighter],
                               marks.pulse));
    if (marks.hoveredTile && !walkBlocked(marks.battle, marks.hoveredTile->column, marks.hoveredTile->row))
        QM_TRY(drawFreeTileFrame(marks));
    if (marks.heroesAct && marks.selected && !marks.selected->removed && state.spriteTextures)
        QM_TRY(drawSelectedTrail(marks));
    return success();
}

// Draws the ring at the size its age calls for and ends the marker when `clickMarkerSize` gives
// none. The marker is therefore cleared by drawing.
Status drawClickMarker(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    level::ClickMarker& marker = state.view.clickMarker;
    if (!marker.present || !state.spriteTextures || !state.world) return success();
    World& world = *state.world;
    // A start later than the counter counts as age 0; the unsigned subtraction would otherwise
    // give a huge age.
    const uint64_t ticks = world.tickCounter >= marker.startTick ? world.tickCounter - marker.startTick : 0;
    const std::optional<float> size = clickMarkerSize(ticks);
    if (!size) {
        marker.present = 0;
        return success();
    }
    // Bit 0 chooses green over red.
    const platform::FColour colour =
        (marker.colour & 1) ? platform::FColour{0.1f, 0.4f, 0.0f, 1.0f} : platform::FColour{0.4f, 0.1f, 0.0f, 1.0f};
    const platform::Texture* texture = ringTexture(state, textureName(effectNames(world).clickMarker, "disturb.3df"));
    return ring(state, renderer, scroll, texture, {marker.point[0], marker.point[1], marker.point[2]},
                *size * levelScale(world), colour);
}

// Looks for the speaker among the actors by name on every call and rings the first match. No match
// means no ring, without an error.
Status drawSpeakerRing(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    if (!state.world || !state.spriteTextures) return success();
    World& world = *state.world;
    const ShownLine& line = world.play.dialog.line;
    if (!line.showing) return success();
    const Object* speaker = nullptr;
    for (const Object* actor : world.actors) {
        if (!actor->host || !actor->enabled || (actor->host->deleted & 1) || !actor->host->actor.placed) continue;
        const int32_t id = objectVars::classicIdInt(*actor);
        // The line may name the actor directly or by the catalogue text of its id. Only ids above
        // 0 are looked up, which also keeps the cast to unsigned from wrapping.
        if (text::equalsIgnoreCase(actor->name, line.speaker) ||
            (id > 0 && text::equalsIgnoreCase(world.rules.catalogue().textById(static_cast<uint32_t>(id)), line.speaker))) {
            speaker = actor;
            break;
        }
    }
    if (!speaker) return success();
    // A speaker who has been removed from the running battle gets no ring.
    if (world.battle.active == 1)
        if (const BattleFighter* fighter = core::fighterOf(world, *speaker); fighter && fighter->removed)
            return success();
    // Brightness between 0.7 and 1.0, timed by the frame clock and not by the tick counter. At 0.7
    // the green part is 0.4 * 0.7 = 0.28.
    const float p = std::fabs(std::sin(static_cast<float>(state.clock.frameTime) / 1000.0f * 1.5f)) * 0.3f + 0.7f;
    const platform::Texture* texture = ringTexture(state, textureName(effectNames(world).clickMarker, "disturb.3df"));
    return ring(state, renderer, scroll, texture, objectVars::position(*speaker), 350.0f * levelScale(world),
                {0.2f * p, 0.4f * p, 0.2f * p, 1.0f});
}

} // namespace qm::view
