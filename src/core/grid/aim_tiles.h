// The aim tiles of a weapon: the tiles it can be fired at from a tile, each
// with the zone laid around it and the share of the damage it deals there.
#pragma once

#include "core/grid/grid_view.h"
#include "rules/rows/row_types.h"

#include <cstdint>
#include <span>

namespace qm::core {

struct AimTile {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t zone = 0;        // 0..3
    uint8_t percentage = 0;  // of the weapon's damage
    friend bool operator==(const AimTile&, const AimTile&) = default;
};

inline constexpr uint32_t kAimTileCapacity = 512;  // the selected fighter's list and the enemies' display

// The weapon-class kinds that aim by a rule of their own instead of the pattern.
inline constexpr uint8_t kSatelliteKind = 1;
inline constexpr uint8_t kTimeBombKind = 2;

struct AimQuery {
    Tile from{};
    uint16_t mover = kFreeCell;
    uint8_t weaponKind = 0;       // the kind of the weapon's class row
    bool stopAtOccupants = true;  // a ray ends at the first tile another fighter holds
    bool secondTile = false;      // also write the second tile of a two-tile row
};

// Writes the aim tiles into `out` (at most its size) and gives their count:
// - satellite: every tile not walk-blocked, row by row, zone 0 at 100 percent;
// - time bomb: the free, open straight neighbours below, above, right, left;
// - otherwise the row's ray steps from `from`: a start step writes its tile
//   when on the grid and open; a continue step only while the ray goes on,
//   so a ray ends at (and includes) the first occupied tile, or before a
//   blocked or off-grid one; two shift steps pick the second tile of a
//   two-tile row (one column right, or one row down).
uint32_t aimTiles(const GridView& grid, const rows::PatternRow& row, const AimQuery& query, std::span<AimTile> out);

} // namespace qm::core
