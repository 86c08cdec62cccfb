#include "fx/spawn/attack_effects.h"

#include "core/world/world.h"

namespace qm::effects {

const rows::WeaponFxRow* findRow(World&, int32_t, int32_t) { return nullptr; }

void startAttack(World&, Object&, const AttackFxRequest&, EffectPoint) {}

void startForKind(World&, Object&, int32_t, EffectPoint) {}

void startFixed(World&, Object&) {}

} // namespace qm::effects
