/*
 * Turns battle list entries and published Resist rows into one UiRow shape. The list is asked
 * before the rules, except that findUiRow tries a second name in the rules first.
 */
#include "core/battle/ui_rows.h"

#include "platform/text.h"
#include "rules/lookups/lookups.h"

#include <cstdlib>

namespace qm::core {
namespace {

UiRow fromEntry(const ResistEntry& entry)
{
    return {entry.name, entry.text, entry.classicId, entry.level, entry.flags};
}

std::optional<UiRow> publishedRow(rules::RulesState& rules, std::string_view name, uint32_t classicId)
{
    const rules::ObjectRows found = rules::objectRows(rules, rules::RowKey{name, {}, classicId});
    const rows::ResistRow* row = found.resist;
    if (row == nullptr) return std::nullopt;
    UiRow out{row->fighter.name, row->note, row->fighter.id, row->armor, {}};
    for (size_t i = 0; i < rows::kResistanceCount; ++i) out.flags[i] = row->resist[i] != 0;
    return out;
}

} // namespace

std::optional<UiRow> matchRow(const ResistList& list, rules::RulesState& rules, const UiRowKey& key)
{
    for (uint32_t index = 0; index < list.count && index < ResistList::kCapacity; ++index) {
        const ResistEntry& entry = list.entries[index];
        // Id and name must both agree: an unnamed entry is no wildcard here, unlike in resists.
        if (entry.classicId == key.classicId && text::equalsIgnoreCase(entry.name, key.name)) return fromEntry(entry);
    }
    return publishedRow(rules, key.name, key.classicId);
}

std::optional<UiRow> findUiRow(const ResistList& list, rules::RulesState& rules, const UiRowKey& key)
{
    if (!key.secondName.empty()) {
        const std::optional<UiRow> row = publishedRow(rules, key.secondName, key.classicId);
        // Finding a row is not enough: one that carries another name is passed over and matchRow
        // decides.
        if (row && text::equalsIgnoreCase(row->name, key.secondName)) return row;
    }
    return matchRow(list, rules, key);
}

std::optional<int32_t> rowIndex(const ResistList& list, rules::RulesState& rules, const UiRowKey& key)
{
    const std::optional<UiRow> row = matchRow(list, rules, key);
    // Level 0 would give -1, which is no index. Levels 3 and -3 both give 2, and the lowest level,
    // -2147483648, gives 2147483647.
    if (!row || row->level == 0) return std::nullopt;
    // In 64 bits: the lowest level has no 32-bit absolute value, yet |level| - 1 fits.
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(row->level)) - 1);
}

} // namespace qm::core
