// The colour of an effect from a named colour-cycle row (a Material row):
// five channels stepped from their start, with bounds, wrap and a turn of
// the step, plus how the effect blends and fades.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::rules {
class RulesState;
}

namespace qm::level {

struct CycleColour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    float fade = 0.0f;         // the fifth channel: how far the effect has faded
    uint8_t blendCode = 0;     // 0 additive, 1 alpha, 2 screen
    uint8_t blendPresent = 0;  // 1: a row was found and its blend code holds
    uint8_t fadeMode = 0;      // 1: the alpha is multiplied by 1 - fade
};

// The row's colour after `steps` steps out of `total`. Each channel starts at
// its start value; each step adds the step, clamps to the maximum then the
// minimum (where set), wraps by the modulo (where not 0; a negative value
// wraps into [0, modulo)), and turns the step round when the channel's turn
// point (where not 0) equals max(total - step number, 0). Without a row:
// opaque white, no fade, flags clear.
CycleColour colorCycle(const rules::RulesState& rules, std::string_view rowName, uint32_t steps, uint32_t total);

} // namespace qm::level
