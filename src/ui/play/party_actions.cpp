#include "ui/play/party_actions.h"

namespace qm::ui::play {

Status defend(BattleState&, World&) { return success(); }
Status nextWeapon(BattleState&, World&) { return success(); }

} // namespace qm::ui::play
