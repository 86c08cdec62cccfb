// The battle's strike effects filled by the effects: the flash, the shots
// and the hit effects of a weapon, and what a hit shows on its victim.
#pragma once

#include "core/world/world_services.h"

namespace qm::fx {

class WeaponEffects final : public StrikeEffects {
public:
    Status flash(World& world, Object& attacker, Object* weapon, std::array<float, 3> at) override;
    Result<int32_t> launchFirstShot(World& world, Object& attacker, Object* weapon, std::array<float, 3> at) override;
    Result<int32_t> launchSecondShot(World& world, Object& attacker, Object* weapon, std::array<float, 3> at) override;
    Status hitEffects(World& world, Object& attacker, Object* weapon, std::array<float, 3> at,
                      bool secondShot) override;
    Status bloodBurst(World& world, Object& target, Object& attacker) override;
    Status flareBurst(World& world, Object& target, Object& attacker) override;
    ShockerLight shockerLight(World& world, Object* weapon) override;
};

} // namespace qm::fx
