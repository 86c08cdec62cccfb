// The game constants of the "Value" rows: the value of the first row of the
// constant in the tables in force, else the engine's default for it.
#pragma once

#include "rules/lookups/rules_state.h"
#include "rules/rows/game_constant.h"

#include <cstdint>

namespace qm::rules {

// The constant's value; its default (skill_step 10, crit_pm 1200, rage_pm
// 2000, side_bonus 2, back_bonus 4, kill_exp_pm 200, counter_step 10, ...)
// when no row sets it. Never fails.
int32_t gameConstant(const RulesState& rules, rows::GameConstant constant);

} // namespace qm::rules
