// The two buttons of the inventory screen, its close bar and its skills
// button, and what their release does to the HUD's skills panel. A button
// counts only when the pointer went down and came up on the same one.
#pragma once

#include "ui/state/ui_resources.h"

#include <cstdint>

namespace qm::ui {

// The zones of the inventory screen's hit test that are buttons.
inline constexpr int kInventoryCloseZone = 8;
inline constexpr int kInventorySkillsZone = 9;

enum class PanelButton : uint8_t {
    None = 0,
    Close = 1,  // the inventory screen closes
    Skills = 2, // the skills panel opens or slides back
};

// The button of a press in `pressedZone` released in `releasedZone`.
PanelButton panelButton(int pressedZone, int releasedZone);

// What the caller still does after the skills panel's flag was changed.
struct PanelButtonSteps {
    bool refreshRanges = false; // the selected fighter's ranges, in a battle
    bool openSkills = false;    // the panel opens for the selected party member
};

// Closing slides the skills panel back (and asks for the ranges in a
// battle); the skills button slides an open panel back, or opens it for
// the selected party member when there is one.
PanelButtonSteps applyPanelButton(PanelButton button, PanelSlide& skills, bool inBattle,
                                  bool hasSelectedMember);

} // namespace qm::ui
