// The attack flame's look from the tunables: its half-size rule and the two
// colours it runs between; an object's own settings beat the table's.
#pragma once

#include "rules/lookups/row_key.h"

#include <array>

namespace qm::rules {
class RulesState;
}

namespace qm::effects {

struct FlameStyle {
    float scale = 1.6f;
    float add = 8.0f;     // a whole number
    float range = 160.0f; // a whole number
    std::array<float, 3> colour1{255.0f, 160.0f, 0.0f};  // 0..255
    std::array<float, 3> colour2{60.0f, 60.0f, 255.0f};

    // `attack_flame_scale`, `_add`, `_range`, `_col` and `_col2`: the key's
    // per-object override when `objectKey` is set and its kind fits, else the
    // tunable when its kind fits (its use noted), else the default. A colour
    // under a number or a number under a colour counts as absent.
    static FlameStyle load(rules::RulesState& rules, const rules::RowKey& key, bool objectKey);
};

} // namespace qm::effects
