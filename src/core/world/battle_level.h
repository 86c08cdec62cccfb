// Whether a level is a battle level, each way the engine asks it.
#pragma once

namespace qm {
struct Object;
struct World;
}

namespace qm::battleLevel {

// The object's class, or a parent, is the classic battle level class; false
// for none.
bool isCombatLevelObject(const Object* level);

// The World's level object is a battle level (actor states, the held-weapon
// stance, combat effects in the layer).
bool isCombatLevel(const World& world);

// The level takes the battle scale at creation: project content asks the
// class, classic content whether the level object has an "iscombat" variable.
bool takesBattleScale(const World& world, bool projectContent);

} // namespace qm::battleLevel
