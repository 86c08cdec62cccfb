// A hero's weapon skills as the strike reads and trains them: one entry per
// weapon classic id (the first of an id counts), held in the World's memory
// and grown by copying when a new weapon is first practised.
#pragma once

#include "core/objects/host.h"
#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// Practice totals a skill of level L needs to rise, by min(L, 10).
inline constexpr int32_t kSkillThresholds[11] = {0, 2, 4, 6, 9, 12, 15, 19, 23, 28, 1000000};

// The object's first entry of the id; none without a host or an entry.
const WeaponSkill* findWeaponSkill(const Object& object, int32_t classicId);

// One practice of the hero's skill with the weapon: the entry is found or
// appended at level 1; a level of 0 or less trains no further; the count
// rises and, at the threshold of its level, the level rises with "Weapon
// skill increased" over the hero and Hero.OnSkillUp(weapon, level).
// Errors: OutOfMemory (the list cannot grow), those of the text and hook.
Status practiseSkill(World& world, Object& hero, Object& weapon);

} // namespace qm::battle
