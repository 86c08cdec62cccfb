/*
 * Decides whether a fighter may walk and spreads its walk budget over the battle grid. walkField
 * is a best-first search: it starts with the whole budget on the fighter's tile, always expands
 * the tile with the most left, and asks open about each tile it would enter. It does not call
 * canWalk, so a caller that cares about stuns or locks asks that separately.
 */
#include "core/battle/battle_walk_field.h"

#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace qm::core {

// A fighter without an object is judged by its acted flag and stun counters alone.
bool canWalk(const BattleFighter& fighter)
{
    if (fighter.acted || fighter.sleepTurns > 0 || fighter.freezeTurns > 0) return false;
    if (const Object* object = fighter.object) {
        if (varInt<"move_locked">(*object) != 0) return false;
        if (traits::bit<"Immobile">(*object)) return false;
    }
    return true;
}

namespace {

// Coordinates are signed and 64-bit so that a step off an edge is refused here instead of landing
// in a neighbouring row. An occupancy of 0xFFFF is an empty cell. Cells beyond the end of either
// array count as free.
bool open(const BattleState& battle, int64_t column, int64_t row, uint16_t fighter)
{
    if (column < 0 || row < 0 || column >= battle.columns || row >= battle.rows) return false;
    const size_t cell = static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
    if (cell < battle.walkBlocks.size() && (battle.walkBlocks[cell] & 1) != 0) return false;
    if (cell < battle.occupancy.size() && battle.occupancy[cell] != 0xFFFF && battle.occupancy[cell] != fighter)
        return false;
    return true;
}

} // namespace

void walkField(const BattleState& battle, std::span<float> field, std::array<int32_t, 2> start, uint16_t fighter,
               float budget, float diagonalCost)
{
    const size_t columns = battle.columns;
    if (field.size() != columns * battle.rows) return;
    std::fill(field.begin(), field.end(), -1.0f);
    // The negated comparison also refuses a NaN budget. On refusal the field stays all -1, the
    // start tile included.
    if (!open(battle, start[0], start[1], fighter) || !(budget >= 0.0f)) return;

    // Largest budget left first: a tile is settled the first time it is taken.
    using Entry = std::pair<float, size_t>;
    std::priority_queue<Entry> queue;
    const size_t first = static_cast<size_t>(start[1]) * columns + static_cast<size_t>(start[0]);
    field[first] = budget;
    queue.push({budget, first});
    static constexpr std::array<std::array<int32_t, 2>, 8> kSteps{
        {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};
    while (!queue.empty()) {
        const auto [left, cell] = queue.top();
        queue.pop();
        // A tile is queued again whenever a better way to it is found, so older entries with less
        // budget are skipped here.
        if (left < field[cell]) continue;
        const int64_t column = static_cast<int64_t>(cell % columns);
        const int64_t row = static_cast<int64_t>(cell / columns);
        for (const auto& [dx, dy] : kSteps) {
            const bool diagonal = dx != 0 && dy != 0;
            if (!open(battle, column + dx, row + dy, fighter)) continue;
            // Both side tiles at the corner must be open, so a walker cannot slip diagonally past
            // an obstacle.
            if (diagonal && (!open(battle, column + dx, row, fighter) || !open(battle, column, row + dy, fighter)))
                continue;
            // With 3 left and a diagonal cost of 1.5, a side step leaves 2 and a diagonal 1.5. The
            // cost must not be negative: the budget would grow along a path and the search order
            // would no longer hold.
            const float next = left - (diagonal ? diagonalCost : 1.0f);
            const size_t to = static_cast<size_t>(row + dy) * columns + static_cast<size_t>(column + dx);
            // Exactly 0 left still counts as reached. Unreached tiles hold -1, so a first arrival
            // always beats them; refusing equal values keeps tiles from queueing each other
            // endlessly.
            if (next < 0.0f || next <= field[to]) continue;
            field[to] = next;
            queue.push({next, to});
        }
    }
}

} // namespace qm::core
