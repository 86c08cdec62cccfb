// A weapon class number by its name: the classes a weapon block names and
// the attack zones it names share one numbering, so the WeaponClass rows
// are searched first and the Pattern rows after them.
#pragma once

#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::rules {

// The number of the first WeaponClass row, then Pattern row, whose name
// equals `name` ignoring ASCII case, in the lookup tables in force.
std::optional<uint32_t> weaponClassNumber(const RulesState& state, std::string_view name);

} // namespace qm::rules
