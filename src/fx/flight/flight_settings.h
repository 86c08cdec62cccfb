// The tunables a projectile launch reads, each with a compiled default, and
// overridden per weapon by the Setting rows that name the weapon.
#pragma once

#include "rules/lookups/row_key.h"

#include <cstdint>
#include <string_view>

namespace qm::rules {
class RulesState;
}

namespace qm::effects {

// Reads tunables for one weapon: its own override when `key` is given and an
// int or float override exists, else the tunable, else the default. A colour
// counts as unset everywhere.
class FlightSettings {
public:
    FlightSettings(rules::RulesState& rules, const rules::RowKey* key) : rules_(rules), key_(key) {}

    float readFloat(std::string_view name, float fallback) const;
    // A float truncated toward zero (NaN and out-of-range values as 0).
    int32_t readInt(std::string_view name, int32_t fallback) const;

private:
    rules::RulesState& rules_;
    const rules::RowKey* key_;
};

} // namespace qm::effects
