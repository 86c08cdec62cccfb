/*
 * Answers the battle view's questions from the battle state, which it only reads; what lasts
 * between frames sits in the caller's hover state and walk field. updateHover and hoverWalkField
 * share that field: the first clears its valid flag when the hover changes, and the second fills
 * it again when asked. The other functions keep nothing.
 */
#include "level/view/battle_marks_state.h"

#include "core/battle/battle_grid.h"
#include "core/grid/walk_field.h"
#include "core/objects/object_vars.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

namespace qm::view {
namespace {

constexpr uint16_t kNoFighter = 0xFFFF;

// Row by row: with 10 columns, column 3 of row 2 is cell 23.
size_t cellOf(const BattleState& battle, int64_t column, int64_t row)
{
    return static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
}

} // namespace

bool onGrid(const BattleState& battle, int64_t column, int64_t row)
{
    return column >= 0 && row >= 0 && column < battle.columns && row < battle.rows;
}

// Call onGrid first: with 10 columns, column 10 of row 2 would read cell 30, the first tile of row
// 3. A cell past the end of the list counts as not blocked.
bool walkBlocked(const BattleState& battle, int64_t column, int64_t row)
{
    const size_t cell = cellOf(battle, column, row);
    return cell < battle.walkBlocks.size() && (battle.walkBlocks[cell] & 1) != 0;
}

const BattleFighter* selectedFighter(const BattleState& battle)
{
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return nullptr;
    return &battle.fighters[battle.selected];
}

std::optional<uint16_t> hoverableFighter(const BattleState& battle, GridTile tile)
{
    if (!onGrid(battle, tile.column, tile.row)) return std::nullopt;
    const size_t cell = cellOf(battle, tile.column, tile.row);
    if (cell >= battle.occupancy.size()) return std::nullopt;
    const uint16_t index = battle.occupancy[cell];
    if (index == kNoFighter || index >= battle.fighters.size()) return std::nullopt;
    const BattleFighter& fighter = battle.fighters[index];
    if (fighter.removed || fighter.side == BattleSide::Neutral || fighter.notShown) return std::nullopt;
    if (fighter.object && traits::bit<"StartsUnseen">(*fighter.object)) return std::nullopt;
    return index;
}

void updateHover(level::HoverState& hover, level::HoverWalkField& field, std::optional<uint16_t> hovered,
                 uint64_t tick)
{
    // True when hovering starts or stops, or moves straight from one fighter to another.
    if (hovered.has_value() != (hover.active != 0) || (hovered && *hovered != hover.fighter)) {
        // When hovering stops, the last fighter's index stays and only active tells that it no
        // longer counts.
        hover.fighter = hovered.value_or(hover.fighter);
        hover.active = hovered ? 1 : 0;
        hover.startTick = tick;
        field.valid = 0;
    }
    // A tick earlier than the start gives 0, where the unsigned subtraction would wrap to a huge
    // count.
    hover.ticks = tick >= hover.startTick ? tick - hover.startTick : 0;
}

bool heroesMayAct(const BattleState& battle, bool pointerCaptured)
{
    const bool heroPhase = battle.phase == BattlePhase::Player || battle.phase == BattlePhase::Counter;
    return heroPhase && battle.action.kind == BattleActionKind::None && !pointerCaptured;
}

uint8_t nextAttackMode(const BattleState& battle, bool heroesAct, uint8_t attackMode)
{
    const BattleFighter* selected = selectedFighter(battle);
    if (!selected || !heroesAct || selected->removed) return 0;
    // Decided before the acted, sleep and freeze checks, so none of them turns the mode off in the
    // counter phase.
    if (battle.phase == BattlePhase::Counter) return 1;
    if (selected->acted || selected->sleepTurns > 0 || selected->freezeTurns > 0) return 0;
    return attackMode;
}

std::optional<std::span<const float>> hoverWalkField(level::HoverWalkField& record, const BattleState& battle,
                                                     uint16_t fighter)
{
    if (fighter >= battle.fighters.size()) return std::nullopt;
    const size_t count = size_t{battle.columns} * battle.rows;
    // Comparing the size as well drops a field made for a grid with another number of cells.
    if (record.values.size() == count && record.valid && record.fighter == fighter)
        return std::span<const float>(record.values);
    const Status filled = catchOutOfMemory([&]() -> Status {
        // Cleared before the resize, so running out of memory cannot leave a half-made field
        // marked valid.
        record.valid = 0;
        record.values.resize(count);
        const BattleFighter& walker = battle.fighters[fighter];
        // The budget stays 0 for a fighter that has acted or cannot walk. Otherwise the override
        // wins over the object's walk_range, and with neither it is 0 too.
        float budget = 0.0f;
        if (!walker.acted && core::canWalk(walker))
            budget = static_cast<float>(walker.hasWalkRangeOverride ? walker.walkRangeOverride
                                        : walker.object         ? varInt<"walk_range">(*walker.object)
                                                                : 0);
        core::walkField(core::gridView(battle), record.values, walker.tile, walker.footprint, fighter, budget,
                        core::kEnemyDiagonalCost);
        return success();
    });
    if (!filled) return std::nullopt;
    record.fighter = fighter;
    record.valid = 1;
    return std::span<const float>(record.values);
}

std::array<std::optional<GridTile>, 4> freeNeighbourTiles(const BattleState& battle)
{
    std::array<std::optional<GridTile>, 4> tiles;
    const BattleFighter* selected = selectedFighter(battle);
    if (!selected) return tiles;
    // Each side keeps its own slot: for a fighter on tile (0, 0), slots 0 and 3 stay none because
    // they lie off the grid.
    static constexpr std::array<std::array<int32_t, 2>, 4> kSides{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    for (size_t side = 0; side < kSides.size(); ++side) {
        const int64_t column = int64_t{selected->tile[0]} + kSides[side][0];
        const int64_t row = int64_t{selected->tile[1]} + kSides[side][1];
        if (!onGrid(battle, column, row)) continue;
        if (walkBlocked(battle, column, row)) continue;
        tiles[side] = GridTile{static_cast<int32_t>(column), static_cast<int32_t>(row)};
    }
    return tiles;
}

std::optional<float> clickMarkerSize(uint64_t ticks)
{
    int32_t size = 30;
    int32_t step = 24;
    // It turns once, so it falls below 0 within a few dozen ticks.
    for (uint64_t tick = 0; tick < ticks && size >= 0; ++tick) {
        size += step;
        // The size is tested after growing, so it overshoots: 150 at tick 5, 174 at tick 6, then
        // down to 6 at tick 13 and none from tick 14.
        if (size > 150 && step > 0) step = -step;
    }
    if (size < 0) return std::nullopt;
    return static_cast<float>(size);
}

} // namespace qm::view
