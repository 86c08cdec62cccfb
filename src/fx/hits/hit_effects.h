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

// Blood particles ("blood_particle_count", 15; at most 160 under the
// engine's rules, 40 under the classic ones) from the wound toward the
// attacker, a red light and the blood sound at the victim. Nothing for a
// victim whose "explosive" is set. Never fails: what does not fit is dropped.
Status bloodBurst(World& world, Object& victim, Object& attacker);
// Flare particles ("flare_particle_count", 40) from before the victim toward
// the attacker, and the blood-list sound. Never fails.
Status flareBurst(World& world, Object& victim, Object& attacker);
// The shocker hit's shocked time, light range and level for the weapon: the
// weapon's own settings of "attack_shocker_shocked_timeout",
// "attack_shocker_light_range" and "attack_shocker_light_level" when it has
// any, else the tunables (30, 600, 500).
StrikeEffects::ShockerLight shockerLight(World& world, Object* weapon);

} // namespace qm::hitfx
