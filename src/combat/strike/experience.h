// Experience a hero earns by its strikes: the pending amount granted with
// the weapon's bonus, its hook, text and log line, and the level-ups it
// brings.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

// Grants the fighter's pending `strikeExperience` (plus the weapon's
// "bonus_experience"): Hero.ExperienceGain may change it, a negative amount
// grants 0; "  <name>: +<n> exp" is logged, "<n> exp" floats (kind 3) and
// the amount goes into "experience" and `battleExperience`. Every level
// threshold the experience now passes raises "level" by one and adds
// "level_points" unspent points; one "Level up" text (kind 4), one log line
// and one Hero.OnLevelUp follow, with the final level. With `noGain` or a
// removed fighter the pending sum is kept and nothing is granted. Gives
// whether anything was pending (for a non-hero: whether the amount is above
// 0, granting nothing). Errors: those of the hooks and the floating texts.
Result<bool> gainExperience(BattleState& battle, World& world, uint16_t fighter, Object* weapon, bool noGain);

} // namespace qm::battle
