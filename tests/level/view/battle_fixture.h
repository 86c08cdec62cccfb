// A battle for the view's tests: the grid's cells, occupancy and walk field
// laid out, fighters placed on tiles.
#pragma once

#include "core/world/battle_state.h"

#include <array>
#include <cstdint>

namespace qm::testing {

// A running battle of columns × rows free, empty cells, nothing reachable.
inline void openBattle(BattleState& battle, uint32_t columns, uint32_t rows)
{
    battle.active = 1;
    battle.columns = columns;
    battle.rows = rows;
    battle.walkBlocks.assign(size_t{columns} * rows, 0);
    battle.occupancy.assign(size_t{columns} * rows, 0xFFFF);
    battle.walkField.assign(size_t{columns} * rows, -1.0f);
}

// A fighter of the side standing on the tile (column, row); its index.
inline uint16_t placeFighter(BattleState& battle, std::array<int32_t, 2> tile, BattleSide side, uint8_t footprint = 1)
{
    BattleFighter fighter;
    fighter.tile = tile;
    fighter.side = side;
    fighter.footprint = footprint;
    battle.fighters.push_back(fighter);
    const auto index = static_cast<uint16_t>(battle.fighters.size() - 1);
    battle.occupancy[size_t(tile[1]) * battle.columns + size_t(tile[0])] = index;
    return index;
}

} // namespace qm::testing
