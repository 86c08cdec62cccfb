// The player's clicks in battle: the left click on a tile (facing, hero
// selection, obstacles, attacks and walks), the right click, the refused
// attacks, the push and the walk to a tile.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"
#include "ui/state/play_cursor.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qm {
struct World;
}

namespace qm::battle {
class TurnParts;
}

namespace qm::ui::play {

using BattleTile = std::array<int32_t, 2>;  // column, row; may lie off the grid

// The left click on a battle tile.
Status battleTileClick(BattleState& battle, World& world, battle::TurnParts& parts, BattleTile tile,
                       bool aimMode);
// The right click in battle: gives up a counter-attack, else clears the
// facing pick, else toggles the aim mode.
Status rightClickBattle(PlayCursor& cursor, BattleState& battle, World& world);
// The attack after its refusals ("Recharging", then "No ammo"), which float
// over the fighter and leave it as it was.
Status battleAttack(BattleState& battle, World& world, battle::TurnParts& parts, uint16_t fighter, Object* weapon,
                    const AttackTile& aim);
// The selected fighter pushes the fighter on the neighbour tile one tile on;
// true when the push started.
Result<bool> push(BattleState& battle, World& world, BattleTile tile);

// The first aim tile on the grid whose cell holds the fighter.
std::optional<AttackTile> aimTileOfFighter(const BattleState& battle, uint16_t fighter);
// A neutral obstacle with an action beside the selected hero that has not acted.
bool canUseObstacle(const BattleState& battle, uint16_t fighter);
// Turns the fighter's object toward the tile's centre ("angle").
void lookAtTile(World& world, const BattleFighter& fighter, BattleTile tile);

} // namespace qm::ui::play
