#include "ui/play/walk_search.h"

namespace qm::ui::play {

WalkSearch makeWalkSearch(const BattleState&, WalkTile target)
{
    WalkSearch search;
    search.target = target;
    return search;
}
void prepareWalkSearch(WalkSearch&) {}
float walkSearch(WalkSearch& search, uint32_t, WalkTile, float) { return search.bestRemaining; }
Status battleWalkTo(BattleState&, World&, uint16_t, WalkTile) { return success(); }

} // namespace qm::ui::play
