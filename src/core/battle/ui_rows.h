// The rows the fighter card reads its grade and status icons from: an entry
// of the battle's resistance list, else the published Resist row of the key.
// Both are read only; nothing is memoised here beyond what the rule lookups
// memoise themselves.
#pragma once

#include "core/world/resist_entries.h"
#include "rules/lookups/rules_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::core {

// A name, a classic id and an optional second name (empty: none).
struct UiRowKey {
    std::string_view name;
    uint32_t classicId = 0;
    std::string_view secondName;
};

// What a matched row gives, borrowed from the list or the rules.
struct UiRow {
    std::string_view name;
    std::string_view text;
    uint32_t classicId = 0;
    int32_t level = 0;  // the index field: armour, negative for a fighter's own armour
    std::array<bool, rows::kResistanceCount> flags{};
};

// The first list entry of the key's id whose name equals the key's name
// (ASCII case ignored; an empty key name matches only an unnamed entry);
// without one, the published Resist row for the key's name and id.
std::optional<UiRow> matchRow(const ResistList& list, rules::RulesState& rules, const UiRowKey& key);

// The published Resist row for the second name and the id when its row names
// exactly that second name (ASCII case ignored); otherwise matchRow.
std::optional<UiRow> findUiRow(const ResistList& list, rules::RulesState& rules, const UiRowKey& key);

// |level| - 1 of matchRow's row; none without a row or with a level of 0.
std::optional<int32_t> rowIndex(const ResistList& list, rules::RulesState& rules, const UiRowKey& key);

} // namespace qm::core
