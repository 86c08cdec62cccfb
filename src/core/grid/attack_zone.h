// A weapon's attack zone: the Pattern row its "attack_zone" or "class"
// names, and the tiles one zone of that row covers around an aimed tile.
// The attack start, the hit roll and the attack itself all lay the zone
// with `zoneTiles`.
#pragma once

#include "core/grid/grid_view.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstdint>

namespace qm {
struct Object;
}

namespace qm::core {

inline constexpr uint32_t kZoneTileCapacity = 128;

// The object's "attack_zone" while the engine's own rules are on and it is
// above 0, else its "class".
int32_t attackZoneNumber(const rules::RulesState& rules, const Object& object);

// The Pattern row of that number under the rules in force, or none.
const rows::PatternRow* attackZoneRow(const rules::RulesState& rules, const Object& object);

// The tiles are written up to the count and read no further: a zone is
// laid out without first clearing its kilobyte of room (a zone made with {}
// is still cleared).
struct ZoneTiles {
    std::array<Tile, kZoneTileCapacity> tiles;
    uint32_t count = 0;
};

// The tiles of zone `zone` (0..3) of the row laid around `target`: each step
// (dx, dy) gives (x + dx, y + dy), kept when it lies on the grid and is not
// walk-blocked, in step order, at most 128. Another zone number gives none.
ZoneTiles zoneTiles(const GridView& grid, const rows::PatternRow& row, uint32_t zone, Tile target);
// The same tiles laid into `out`, in place.
void layZoneTiles(ZoneTiles& out, const GridView& grid, const rows::PatternRow& row, uint32_t zone, Tile target);

} // namespace qm::core
