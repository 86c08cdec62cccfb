// The effect rows of attacks: which row an attack kind and attacker class
// take, and starting an attack's flash, sound and hit effects from them.
#pragma once

#include "core/world/effect_records.h"
#include "platform/result.h"
#include "rules/rows/row_types.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

// What the strike code passes to start an attack's effects.
struct AttackFxRequest {
    std::string_view sound;    // empty: the hit kind's sound
    Object* target = nullptr;  // may be none
    int32_t flashKind = 0;
    int32_t hitKind = 0;
};

// The first effect row for the kind and the attacker's classic id; none.
const rows::WeaponFxRow* findRow(World& world, int32_t kind, int32_t attackerClassId);

// The flash parts, the attack sound and the hit parts of an attack at the point.
void startAttack(World& world, Object& attacker, const AttackFxRequest& request, EffectPoint point);
// An attack's effects with no sound and no target, both kinds `kind`.
void startForKind(World& world, Object& object, int32_t kind, EffectPoint point);
// The fixed voltage arcs at the object's position.
void startFixed(World& world, Object& object);
// The parts of the voltage arcs: two beams between model points of the source.
std::span<const rows::EffectPart> fixedParts();

} // namespace qm::effects
