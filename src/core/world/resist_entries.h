// The resistances of a battle's fighters as the battle code reads them: per
// fighter class and classic id a text, an armour level and the eight resist
// flags, from the Resist rule row or from a classic fighter's "resist" text.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::core {

struct ResistEntry {
    std::string_view name;  // the class name, lower-cased and interned; may be empty
    std::string_view text;  // borrowed from the rule row or the fighter
    uint32_t classicId = 0;
    int32_t level = 0;
    // fire, electricity, decoy, energy, freeze, tranq, gas, flammable
    std::array<bool, rows::kResistanceCount> flags{};
};

struct ResistList {
    static constexpr uint32_t kCapacity = 32;
    std::array<ResistEntry, kCapacity> entries{};
    uint32_t count = 0;
};

// Enters the resistances of the key: unless `keepEveryId`, the classic
// fighter ids 100 to 139 (but 103, 104, 111, 112 and 134) are passed over.
// The key's Resist row gives the text, level and flags; a given `text`
// replaces them with the flags its words name (split at blanks, commas and
// semicolons; "fire", "elect", "cold", "sleep", "poison", "flame" and their
// kin, in any case); with `level` given the level is minus it held to 0..3.
// An entry of the same id and name (ignoring case) is overwritten, else one
// is appended while the list has room. Errors: OutOfMemory (interning the name).
Status addResistEntry(ResistList& list, rules::RulesState& rules, const rules::RowKey& key,
                      std::optional<std::string_view> text, std::optional<int32_t> level, bool keepEveryId);

} // namespace qm::core
