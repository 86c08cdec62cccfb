// The rule rows of a fighter object: its AI profile for a plan (read from its
// "battle_class", "ai" and rule key), and its attack row with a weapon.
#pragma once

#include "core/battle/ai_profile.h"
#include "rules/rows/row_types.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::ai {

// The fighter's facts for choosing a profile: its battle class, its "ai"
// text (a value that is no string reads as empty) and, for an enemy, its
// rule key (others use the empty key).
FighterFacts fighterFacts(World& world, Object& fighter, bool isEnemy);

rows::AiProfileRow chooseProfile(World& world, Object& fighter, bool isEnemy, const ClassNumberOf& classNumber);
PlanProfile applyProfileHook(World& world, Object& fighter, uint8_t side, const ClassNumberOf& classNumber);

} // namespace qm::ai

namespace qm::core {

// None while the engine's own rules are off or for a generic-class fighter;
// otherwise the best attack row of the two objects' rule keys.
const rows::MonsterAttackRow* attackRow(World& world, Object& fighter, Object& weapon);

} // namespace qm::core
