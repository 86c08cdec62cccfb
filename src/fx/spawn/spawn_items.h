// Turns a list of effect parts into records in the World's effect lists.
#pragma once

#include "core/world/effect_records.h"
#include "rules/rows/effect_parts.h"

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

// Spawns every part in list order for the attacker at the point; `target`
// may be none. A record that does not fit is dropped; the others still spawn.
void spawnItems(World& world, Object& attacker, rows::EffectParts parts, EffectPoint point, Object* target);

} // namespace qm::effects
