// Battles drawn as ASCII maps for the battle tests: '#' a walk-blocked tile,
// '.' a free one, and a letter or digit where a fighter stands (a square of
// the same symbol is one fighter with that footprint; its top-left cell is
// its tile). `drawOccupancy` draws a battle back the same way.
#pragma once

#include "core/world/battle_state.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

struct MapFighter {
    char symbol = 0;
    std::array<int32_t, 2> tile{};
    uint32_t footprint = 1;
};

struct BattleMap {
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::vector<uint8_t> walkBlocks;
    std::vector<MapFighter> fighters;  // in the order their top-left cells are met, row by row
};

// Rows of equal length; a fighter's square must be filled with its symbol.
inline BattleMap parseBattleMap(std::initializer_list<std::string_view> lines)
{
    BattleMap map;
    map.rows = static_cast<uint32_t>(lines.size());
    map.columns = lines.size() == 0 ? 0 : static_cast<uint32_t>(lines.begin()->size());
    map.walkBlocks.assign(size_t{map.columns} * map.rows, 0);
    std::map<char, size_t> seen;
    uint32_t row = 0;
    for (std::string_view line : lines) {
        for (uint32_t column = 0; column < line.size() && column < map.columns; ++column) {
            const char symbol = line[column];
            if (symbol == '#') map.walkBlocks[size_t{row} * map.columns + column] = 1;
            if (symbol == '#' || symbol == '.') continue;
            const auto found = seen.find(symbol);
            if (found == seen.end()) {
                seen[symbol] = map.fighters.size();
                map.fighters.push_back({symbol, {int32_t(column), int32_t(row)}, 1});
                continue;
            }
            MapFighter& fighter = map.fighters[found->second];
            const uint32_t side = std::max<uint32_t>(column - uint32_t(fighter.tile[0]), row - uint32_t(fighter.tile[1])) + 1;
            fighter.footprint = std::max(fighter.footprint, side);
        }
        ++row;
    }
    return map;
}

// Puts the map's grid into the battle and turns it on; the fighters are
// the caller's to add (their occupancy is marked by `markFighter`).
inline void applyBattleMap(BattleState& battle, const BattleMap& map)
{
    battle.columns = map.columns;
    battle.rows = map.rows;
    battle.walkBlocks.assign(map.walkBlocks.begin(), map.walkBlocks.end());
    battle.occupancy.assign(map.walkBlocks.size(), kNoFighter);
    battle.walkField.assign(map.walkBlocks.size(), -1.0f);
    battle.fireMap.assign(map.walkBlocks.size(), 0);
    battle.gasMap.assign(map.walkBlocks.size(), 0);
    battle.active = 1;
}

// The grid with every fighter's footprint drawn with `symbols[index]` ('?'
// past the end), walls as '#', free tiles as '.'; rows end with '\n'.
inline std::string drawOccupancy(const BattleState& battle, std::string_view symbols)
{
    std::string out;
    for (uint32_t row = 0; row < battle.rows; ++row) {
        for (uint32_t column = 0; column < battle.columns; ++column) {
            const size_t cell = size_t{row} * battle.columns + column;
            const uint16_t index = cell < battle.occupancy.size() ? battle.occupancy[cell] : kNoFighter;
            if (index != kNoFighter) out += index < symbols.size() ? symbols[index] : '?';
            else out += cell < battle.walkBlocks.size() && (battle.walkBlocks[cell] & 1) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

} // namespace qm::testing
