// The floating combat texts and the blasts of the world tick, filled by the
// effects.
#pragma once

#include "core/world/tick_services.h"
#include "core/world/world_services.h"

namespace qm::fx {

class FloatingTexts final : public CombatTexts {
public:
    Status show(World& world, Object& object, std::string_view text, uint8_t kind) override;
    Result<TextEffect> make(World& world, const Object& object, std::string_view text, uint8_t kind) override;
};

class ExplosionBlasts final : public Blasts {
public:
    void spawnExplosion(World& world, float x, float y, float z) override;
};

} // namespace qm::fx
