#include "ui/play/battle_clicks.h"

namespace qm::ui::play {

Status battleTileClick(BattleState&, World&, battle::TurnParts&, BattleTile, bool) { return success(); }
Status rightClickBattle(PlayCursor&, BattleState&, World&) { return success(); }
Status battleAttack(BattleState&, World&, battle::TurnParts&, uint16_t, Object*, const AttackTile&) { return success(); }
Result<bool> push(BattleState&, World&, BattleTile) { return false; }
std::optional<AttackTile> aimTileOfFighter(const BattleState&, uint16_t) { return std::nullopt; }
bool canUseObstacle(const BattleState&, uint16_t) { return false; }
void lookAtTile(World&, const BattleFighter&, BattleTile) {}

} // namespace qm::ui::play
