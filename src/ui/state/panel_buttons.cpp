#include "ui/state/panel_buttons.h"

namespace qm::ui {

PanelButton panelButton(int pressedZone, int releasedZone)
{
    if (pressedZone != releasedZone) return PanelButton::None;
    if (releasedZone == kInventoryCloseZone) return PanelButton::Close;
    if (releasedZone == kInventorySkillsZone) return PanelButton::Skills;
    return PanelButton::None;
}

PanelButtonSteps applyPanelButton(PanelButton button, PanelSlide& skills, bool inBattle,
                                  bool hasSelectedMember)
{
    PanelButtonSteps steps;
    switch (button) {
    case PanelButton::Close:
        skills.targetSet = false;
        steps.refreshRanges = inBattle;
        break;
    case PanelButton::Skills:
        if (skills.targetSet) skills.targetSet = false;
        else steps.openSkills = hasSelectedMember;
        break;
    case PanelButton::None: break;
    }
    return steps;
}

} // namespace qm::ui
