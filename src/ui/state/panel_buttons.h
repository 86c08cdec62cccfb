// The two buttons of the inventory screen, its close bar and its skills
// button, and what their release does to the HUD's skills panel. A button
// counts only when the pointer went down and came up on the same one.
#pragma once

#include "ui/state/inventory_ui.h"
#include "ui/state/ui_resources.h"

#include <cstdint>
#include <string_view>

namespace qm::ui {

enum class PanelButton : uint8_t {
    None = 0,
    Close = 1,  // the inventory screen closes
    Skills = 2, // the skills panel opens or slides back
};

// The button of a press in `pressedZone` released in `releasedZone`: the
// screen's Exit zone is the close bar, its Skills zone the skills button.
PanelButton panelButton(InventoryZone pressedZone, InventoryZone releasedZone);

// What a button did to the skills panel, and what the caller still does.
struct PanelButtonSteps {
    bool refreshRanges = false; // the selected fighter's ranges, in a battle
    bool openedSkills = false;  // the panel opened for the selected party member
};

// Closing slides the skills panel back (and asks for the ranges in a
// battle); the skills button slides an open panel back, or opens it over
// the inventory screen for the selected party member (empty: none).
PanelButtonSteps applyPanelButton(PanelButton button, PanelSlide& skills, const SlidePlaces& places, bool inBattle,
                                  std::string_view selectedMember);

} // namespace qm::ui
