#include "console/battle_moves.h"

#include "core/world/world.h"

namespace qm::console {

Status runBattleMove(CommandContext& context)
{
    (void)context;
    return success();
}

} // namespace qm::console
