/*
 * Opens the play view's stats panel for a member's gain and reports its state to the HUD; its
 * functions share the one panel at kPlayViewStats.
 */
#include "ui/panels/experience_panel.h"

namespace qm::ui {

void StatsExperiencePanel::open(World&, std::string_view memberName, int32_t amount, float targetX, float top)
{
    // The slot is read at each call, so an interface loaded after construction is picked up.
    if (runtime_ == nullptr) return;
    runtime_->statsPanels[kPlayViewStats].init(memberName, true, amount, targetX, top,
                                               {places_.statsStartX, places_.statsStartY});
}

bool showsExperienceAmount(const UiRuntime& runtime) { return runtime.statsPanels[kPlayViewStats].distributing; }

void followStatsPanel(UiRuntime& runtime, HudFlags& hud)
{
    BattleMenuSlide& panel = runtime.statsPanels[kPlayViewStats];
    if (hud.experienceCloseRequest && panel.distributing) {
        hud.experienceCloseRequest = false;
        panel.distributing = false;
        panel.points = 0;
        panel.slideOut();
    }
    // Copied after the close request is handled, so experienceShown already drops in the frame of
    // the request.
    hud.modalPanelOpen = panel.modal;
    hud.experienceShown = panel.distributing;
}

} // namespace qm::ui
