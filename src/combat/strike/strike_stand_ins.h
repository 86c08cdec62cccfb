// The battle operations the strike hands on to that are built beside it:
// dealing damage and its consequences, experience, fighter states, blasts,
// and spawned objects. Until those land, these stand in with the
// plainest behaviour: damage is shown, written and logged; experience of a
// hero is granted as it stands; no state, blast or spawn happens.
#pragma once

#include "combat/blast/explosions.h"
#include "core/world/battle_state.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {
struct World;
}

namespace qm::battle {

// What a dealt strike leaves for its consequences.
struct StrikeOutcome {
    uint16_t attacker = 0;
    uint16_t target = 0;
    Object* weapon = nullptr;
    int32_t amount = 0;       // dealt
    int32_t healthBefore = 0;
    int32_t bonus = 0;        // the back or side bonus inside the amount
    int32_t beforeArmour = 0;  // the amount after the bonus, before the armour cut
    bool resisted = false;
};

Status dealDamage(BattleState& battle, World& world, uint16_t fighter, int32_t amount, int32_t bonus);
Status strikeConsequences(BattleState& battle, World& world, const StrikeOutcome& outcome);
// Whether the fighter had pending experience.
Result<bool> gainExperience(BattleState& battle, World& world, uint16_t fighter, Object* weapon, bool noGain);
// Whether a resistance stopped the state.
Result<bool> applyState(BattleState& battle, World& world, uint16_t fighter, uint8_t state);
// The object made, none when nothing was made.
Result<Object*> spawnObject(World& world, std::string_view baseName, std::string_view archetype, int32_t countdown,
                            std::array<float, 3> at);

} // namespace qm::battle
