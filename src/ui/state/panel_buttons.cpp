/*
 * Turns a press and release into a button, then applies that button to the skills panel's state.
 * Steps outside the panel are returned as flags for the caller.
 */
#include "ui/state/panel_buttons.h"

namespace qm::ui {

PanelButton panelButton(InventoryZone pressedZone, InventoryZone releasedZone)
{
    if (pressedZone != releasedZone) return PanelButton::None;
    if (releasedZone == InventoryZone::Exit) return PanelButton::Close;
    if (releasedZone == InventoryZone::Skills) return PanelButton::Skills;
    return PanelButton::None;
}

PanelButtonSteps applyPanelButton(PanelButton button, PanelSlide& skills, const SlidePlaces& places, bool inBattle,
                                  std::string_view selectedMember)
{
    PanelButtonSteps steps;
    switch (button) {
    case PanelButton::Close:
        skills.targetSet = false;
        steps.refreshRanges = inBattle;
        break;
    case PanelButton::Skills:
        // Only targetSet decides here: a panel still sliding back counts as closed, so pressing
        // again reopens it, and init lets it continue from its current x.
        if (skills.targetSet) {
            skills.targetSet = false;
        } else if (!selectedMember.empty()) {
            skills.init(selectedMember, places.skillsInventoryX, places.skillsInventoryY, places.skillsRestX);
            steps.openedSkills = true;
        }
        break;
    case PanelButton::None: break;
    }
    return steps;
}

} // namespace qm::ui
