// The checker's block-field lookup over the engine's class schema: whether a
// data-block kind exists, has engine fields, and how a field of it is written.
// It is handed to the checker only while the engine's own rules are in force.
#pragma once

#include "script/checker/checker_hooks.h"

#include <string_view>

namespace qm::natives {

// No such kind for a kind word outside the 19 block kinds (exact bytes);
// anything goes for the seven kinds without a schema; otherwise the schema
// field of that name (ASCII case-insensitive), or no such field.
FieldInfo kindField(std::string_view kind, std::string_view field);

// Installs kindField as the hooks' block-field lookup while `engineRules`
// (the project's own rules are in force); clears the lookup otherwise.
void installKindField(CheckHooks& hooks, bool engineRules);

} // namespace qm::natives
