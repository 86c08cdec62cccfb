// The game constants of the Value rows (kill reward, critical and rage
// multipliers, bonuses, level points ...), read in one place: the first row
// of the constant in the lookup tables in force, else the engine's default.
#pragma once

#include "rules/rows/game_constant.h"

#include <cstdint>

namespace qm::rules {

class RulesState;

// What the engine uses for a constant that no Value row sets.
int32_t defaultGameConstant(rows::GameConstant constant);
// The value of the first Value row of the constant in the tables in force;
// the default when none sets it.
int32_t gameConstant(const RulesState& rules, rows::GameConstant constant);

} // namespace qm::rules
