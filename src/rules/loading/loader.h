// Loading a project's rules: every source parsed, rows derived from its data
// blocks and read from its module-level row calls into tables that start
// empty, checked, and published. Only running out of memory stops a load;
// anything wrong in the sources is a warning line and a skipped source or row.
#pragma once

#include "platform/result.h"
#include "rules/lookups/rules_state.h"

#include <span>

namespace qm::rules {

// Errors: OutOfMemory (whatever was published before it stays published).
Status load(RulesState& state, std::span<const Source> sources);

} // namespace qm::rules
