/*
 * Finds the Pattern row a weapon's variables name and lays one of its zones around a target tile.
 * The number is settled first, the row looked up by it, and the row then handed back by the caller
 * for the laying.
 */
#include "core/grid/attack_zone.h"

#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

namespace qm::core {

int32_t attackZoneNumber(const rules::RulesState& rules, const Object& object)
{
    const int32_t zone = varInt<"attack_zone">(object);
    // With attack_zone 7 and class 3 the number is 7 under project rules and 3 otherwise.
    return rules.projectRules() && zone > 0 ? zone : varInt<"class">(object);
}

const rows::PatternRow* attackZoneRow(const rules::RulesState& rules, const Object& object)
{
    const int32_t number = attackZoneNumber(rules, object);
    for (const rows::PatternRow& row : rules.lookupTables().rows<rows::PatternRow>())
        if (row.classicId == number) return &row;
    return nullptr;
}

ZoneTiles zoneTiles(const GridView& grid, const rows::PatternRow& row, uint32_t zone, Tile target)
{
    ZoneTiles out;
    layZoneTiles(out, grid, row, zone, target);
    return out;
}

void layZoneTiles(ZoneTiles& out, const GridView& grid, const rows::PatternRow& row, uint32_t zone, Tile target)
{
    // Restarting the count lets one `out` be used again for zone after zone.
    out.count = 0;
    if (zone >= rows::kPatternZoneCount) return;
    for (const rows::ZoneOffset& step : row.effects[zone]) {
        if (out.count == kZoneTileCapacity) break;
        const int64_t x = int64_t{target[0]} + step.dx;
        const int64_t y = int64_t{target[1]} + step.dy;
        // The grid test comes first because a cell index has meaning only on the grid. Skipped
        // steps use up no room.
        if (!grid.onGrid(x, y) || grid.blocked(grid.cell(x, y))) continue;
        out.tiles[out.count++] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }
}

} // namespace qm::core
