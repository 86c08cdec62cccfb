// What a strike's hit shows on its victim: blood or sparks thrown toward the
// attacker, with their light and sound, and a shocker's light.
#pragma once

#include "core/world/world_services.h"
#include "platform/result.h"

namespace qm {
struct Object;
struct World;
}

namespace qm::hitfx {

// Blood particles, a red light and the blood sound at the victim.
Status bloodBurst(World& world, Object& victim, Object& attacker);
// Flare particles and the blood-list sound at the victim.
Status flareBurst(World& world, Object& victim, Object& attacker);
// The shocker hit's timeout, light range and level for the weapon.
StrikeEffects::ShockerLight shockerLight(World& world, Object* weapon);

} // namespace qm::hitfx
