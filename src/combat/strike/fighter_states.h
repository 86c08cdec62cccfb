// Fighter states (burn, freeze, gas, soak, defend, sleep, bite) put on a
// fighter after its resistance is tested, the fire and gas of the tiles it
// stands on, and the freeing of a fighter's square of the occupancy map.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <array>
#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

enum class FighterState : uint8_t { Burn = 1, Freeze = 2, Gas = 3, Soak = 4, Defend = 5, Sleep = 6, Bite = 8 };

// The resistance a state is tested against (fire 1, freeze 5, gas 7,
// flammable 8, sleep 6); 0 for defend, bite and unknown numbers.
uint8_t resistanceOfState(uint8_t state);

// Puts the state on the fighter unless a resistance stops it; true when one
// did. A neutral fighter takes only burn, and only when it is explodable.
// The duration is the first StateEffect row's turns (0 without one), one
// more while `enemySideActive` is set; soaking a burning fighter restarts
// its burn at the burn row's plain turns instead. Sleep also spends the
// walk (its range and a hero's bonus) and the action, and takes the sleep
// stance unless the fighter defends. Logs "  <name>: state <s>".
// Errors: those of the resistance's floating text.
Result<bool> applyState(BattleState& battle, World& world, uint16_t fighter, uint8_t state);

// Burn when fire lies under any cell of the fighter's footprint, then gas
// when gas does; never with the enemies' extra turn. A removed or lifted
// fighter is passed over. Errors: those of applyState.
Status applyTileHazards(BattleState& battle, World& world, uint16_t fighter);

// Frees every occupancy cell of the n × n square from the tile; cells off
// the grid are skipped, n = 0 frees nothing.
void clearFootprint(BattleState& battle, std::array<int32_t, 2> tile, uint32_t footprint);

} // namespace qm::battle
