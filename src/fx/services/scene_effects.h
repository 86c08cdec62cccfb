// The effects a scene starts on an actor, filled by the effects: a weapon's
// effects by attack kind, the voltage arcs and the scene rocket.
#pragma once

#include "core/world/world_services.h"

namespace qm::fx {

class SceneEffects final : public EffectSpawns {
public:
    Status startForKind(World& world, Object& actor, int32_t attackKind, std::array<float, 3> at) override;
    Status startFixed(World& world, Object& actor) override;
    Result<int32_t> spawnRocket(World& world, Object& actor, const RocketLaunch& launch) override;
};

} // namespace qm::fx
