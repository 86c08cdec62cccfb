// Experience a hero earns by its strikes: the pending amount granted with
// the weapon's bonus, its hook, text and log line, the level-ups it brings,
// and the practice of the weapon skill a hit adds to.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <array>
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

// The practice each skill level needs in total to rise, by min(level, 10).
inline constexpr std::array<int32_t, 11> kSkillThresholds = {0, 2, 4, 6, 9, 12, 15, 19, 23, 28, 1000000};

// One more practice with the weapon (its "classic_id"): the hero's entry is
// found or appended at level 1; a level of 0 or less never rises. Reaching
// the level's threshold raises the level by one, floats "Weapon skill
// increased" (kind 6) and raises Hero.OnSkillUp(weapon, level).
// Errors: OutOfMemory when the list cannot grow, those of the text and hook.
Status practiceSkill(World& world, Object& hero, Object& weapon);

} // namespace qm::battle
