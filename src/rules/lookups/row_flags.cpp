/*
 * Finds the 16-bit flag cell that belongs to a key. Rows near the start of the table use rowCells
 * by position; a row beyond them gets an entry in cached, and the entry's index also picks its
 * cell in entryCells. Entries are added on first request, so even reading a bit through flagBit
 * can take one up.
 */
#include "rules/lookups/row_flags.h"

#include "platform/text.h"
#include "rules/lookups/lookups.h"

#include <algorithm>

namespace qm::rules {
namespace {

bool sameResistKey(const rows::RefKey& a, const rows::RefKey& b)
{
    return a.id == b.id && text::equalsIgnoreCase(a.name, b.name);
}

} // namespace

uint16_t* rowFlagCell(RulesState& state, RowFlags& flags, const RowKey& key)
{
    // The first rows have cells by position: any match of the engine's rules,
    // or the classic id of a classic row.
    if (state.projectRules()) {
        const std::span<const rows::ResistRow> table = state.lookupTables().rows<rows::ResistRow>();
        // The first row that matches at all wins, not the strongest: a class match at position 2
        // is returned before an own-name match at 5.
        for (size_t i = 0; i < std::min<size_t>(table.size(), kFlagRowCells); ++i)
            if (resistRowPriority(state, table[i], key) > 0) return &flags.rowCells[i];
    } else {
        const std::span<const rows::ResistRow> table = classicTables().rows<rows::ResistRow>();
        for (size_t i = 0; i < std::min<size_t>(table.size(), kFlagRowCells); ++i)
            if (table[i].fighter.id == key.classicId) return &flags.rowCells[i];
    }

    const size_t count = std::min<uint64_t>(flags.cachedCount, kFlagCacheEntries);
    // The fast path: an entry of an unnamed row with the key's id.
    for (size_t i = 0; i < count; ++i)
        if (flags.cached[i].fighter.name.empty() && flags.cached[i].fighter.id == key.classicId)
            return &flags.entryCells[i];

    // The own name is left out, so objects that differ only in it share one entry.
    const ObjectRows object = objectRows(state, {key.className, {}, key.classicId});
    if (object.resist == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (sameResistKey(flags.cached[i].fighter, object.resist->fighter)) {
            // The stored row is refreshed while its cell keeps the bits already set.
            flags.cached[i] = *object.resist;
            return &flags.entryCells[i];
        }
    }
    if (count == kFlagCacheEntries) return nullptr;
    flags.cached[count] = *object.resist;
    flags.cachedCount = count + 1;
    return &flags.entryCells[count];
}

int flagBit(RulesState& state, RowFlags& flags, const RowKey& key, uint32_t bit)
{
    const uint16_t* cell = rowFlagCell(state, flags, key);
    // Bit 19 reads bit 3, as 19 mod 16 is 3.
    return cell == nullptr ? 0 : (*cell >> (bit % 16)) & 1;
}

} // namespace qm::rules
