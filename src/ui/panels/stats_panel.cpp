#include "ui/panels/stats_panel.h"

#include "core/world/world.h"

namespace qm::ui {

Status drawStatsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                      const core::TextMap* texts, BattleMenuSlide& slide)
{
    static_cast<void>(renderer);
    static_cast<void>(texts);
    stepStatsSlide(slide, world.tickCounter, resources.slidePlaces.statsHiddenX);
    return success();
}

} // namespace qm::ui
