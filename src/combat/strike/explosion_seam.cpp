/*
 * Reports success for each explosion request, leaving battle and world unchanged.
 */
#include "combat/strike/explosion_seam.h"

namespace qm::battle {

Status explode(BattleState&, World&, uint16_t) { return success(); }

} // namespace qm::battle
