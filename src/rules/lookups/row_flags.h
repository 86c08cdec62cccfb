// Per-fighter flag cells that the strike code and the AI set and the HUD
// reads: one 16-bit cell per Resist row among the first 35 of the table, and
// a small cache of further Resist rows, each with its own cell. The caller
// owns the record; what the bits mean is the caller's.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

#include <array>
#include <cstdint>

namespace qm::rules {

inline constexpr uint32_t kFlagRowCells = 35;
inline constexpr uint32_t kFlagCacheEntries = 32;

struct RowFlags {
    std::array<rows::ResistRow, kFlagCacheEntries> cached{};
    uint64_t cachedCount = 0;
    std::array<uint16_t, kFlagRowCells> rowCells{};
    std::array<uint16_t, kFlagCacheEntries> entryCells{};
};

// The cell of the key's Resist row, or null when it has none (or the cache
// is full). Cache entries are keyed by the Resist row they hold (name and
// id), so rows of one classic id but different names get cells of their own.
uint16_t* rowFlagCell(RulesState& state, RowFlags& flags, const RowKey& key);

// Bit (bit mod 16) of the key's cell; 0 without a cell.
int flagBit(RulesState& state, RowFlags& flags, const RowKey& key, uint32_t bit);

} // namespace qm::rules
