// Tunables set for one object: the Setting rows that name a weapon class or
// a classic weapon id override the named tunable for the objects they match.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/tunables/tunables_lookup.h"

#include <optional>
#include <string_view>

namespace qm::rules {
class RulesState;
}

namespace qm::tunables {

// The value of the first best-matching override of `name` in the lookup
// tables in force, or none. An override naming a class matches the key's
// object name (best), its class name or a class the catalogue counts as the
// same; one naming only a classic id matches that id (weakest). The first of
// equal matches wins. Never fails.
std::optional<Value> forObject(const rules::RulesState& rules, std::string_view name, const rules::RowKey& key);

} // namespace qm::tunables
