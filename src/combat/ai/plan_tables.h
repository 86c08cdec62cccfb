// What a plan prepares about the weapons and the fighters before it walks:
// the weapons the fighter plans with (its usable weapons filtered by its
// scoring's keep rule and Fighter.CanUse), and each battle fighter as a
// target.
#pragma once

#include "combat/ai/plan_record.h"

namespace qm::ai {

// Keep codes of the scoring row.
inline constexpr uint8_t kKeepAll = 0;
inline constexpr uint8_t kKeepByHealth = 1;
inline constexpr uint8_t kKeepFirst = 2;
inline constexpr uint8_t kKeepFreeArms = 3;

// Fills plan.weapons from the fighter's usable weapons, in world order.
void chooseWeapons(AiPlan& plan);

// What the plan reads of one weapon.
WeaponInfo weaponInfo(World& world, Object& fighter, Object& weapon);

// Fills plan.fighters, one per battle fighter in battle order.
void describeFighters(AiPlan& plan);

// The walk range of a fighter this turn: its override when set, else "walk_range".
int32_t walkRange(const BattleFighter& fighter);

} // namespace qm::ai
