// An object's attack zone: the number its "attack_zone" or "class" names,
// the Pattern row of that number (the tiles it hits in each direction) and,
// for the world model, the WeaponClass row of the same number.
#pragma once

#include "core/world/world_services.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>

namespace qm {
struct Object;
}

namespace qm::level {

// The object's "attack_zone" while the engine's own rules are on and it is
// above 0, else its "class".
int32_t attackZoneNumber(const rules::RulesState& rules, const Object& object);

// The Pattern row of that number, or none.
const rows::PatternRow* attackZoneRow(const rules::RulesState& rules, const Object& object);

// The world model's question, answered under the rules in force.
class AttackZones final : public AttackZoneRows {
public:
    explicit AttackZones(const rules::RulesState& rules) : rules_(&rules) {}
    const rows::WeaponClassRow* attackZoneRow(const Object& object) const override;

private:
    const rules::RulesState* rules_;
};

} // namespace qm::level
