// Whether a fighter resists a kind of harm, as the battle's strike and state
// code asks it: its Resist row, or the resistances the fighter set-up entered
// for it in the World. No text, no log, no flag is touched.
#pragma once

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::core {

// Resistance numbers: 1 fire, 2 electricity, 3 decoy, 4 energy, 5 freeze,
// 6 sleep, 7 gas, 8 flammable.
inline constexpr uint32_t kResistFire = 1;
inline constexpr uint32_t kResistEnergy = 4;

// True when the object's Resist row (by its rule key) lists the resistance,
// or when the World's resist list holds an entry of the object's classic id
// (and class name, when the entry names one) with that resistance's flag.
bool resists(World& world, Object& object, uint32_t resistance);

} // namespace qm::core
