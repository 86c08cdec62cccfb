// The hand stance of an actor follows the weapon it holds: in battle one
// stance for one hand and one for both, outside battle the plain one. Fills
// the World's `WeaponStance`.
#pragma once

#include "core/world/world_services.h"

#include <cstdint>

namespace qm::battle {

inline constexpr uint8_t kPlainStance = 0;
inline constexpr uint8_t kOneHandStance = 1;
inline constexpr uint8_t kBattleStance = 7;        // one hand
inline constexpr uint8_t kBattleTwoHandStance = 8;

// Sets the actor's stance from its weapon (none: empty hands): 7, or 8 for a
// weapon whose "two_handed" is not 0, on a battle level; 0 elsewhere. Only a
// stance of 0, 1, 7 or 8 changes (a sleeper's 6 stays). When the stance
// really changes while the actor's animation has ended and it has no queued
// action, no wait and no walk, it picks a new idle.
void updateWeaponStance(World& world, Object& actor, Object* weapon);

class Stance final : public WeaponStance {
public:
    void updateWeaponStance(World& world, Object& actor, Object* weapon) override
    {
        battle::updateWeaponStance(world, actor, weapon);
    }
};

} // namespace qm::battle
