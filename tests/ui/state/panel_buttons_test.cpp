// The inventory screen's close bar and skills button: a press must end on
// the button it began on, and each result moves the skills panel as asked.
#include "ui/state/panel_buttons.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

using Zone = InventoryZone;

// The result depends on both ends of the click, the zone pressed and the zone released.
TEST(PanelButtons, OnlyAPressAndReleaseOnTheSameButtonCounts)
{
    // Armour pressed and released gives nothing, as that zone is no button. A press that began
    // outside every zone and ends on the close bar does not close either.
    const struct {
        Zone pressed;
        Zone released;
        PanelButton button;
    } cases[] = {
        {Zone::Exit, Zone::Exit, PanelButton::Close},     {Zone::Skills, Zone::Skills, PanelButton::Skills},
        {Zone::Exit, Zone::Skills, PanelButton::None},    {Zone::Skills, Zone::Exit, PanelButton::None},
        {Zone::Armour, Zone::Armour, PanelButton::None},  {Zone::None, Zone::Exit, PanelButton::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panelButton(c.pressed, c.released), c.button)
            << static_cast<int>(c.pressed) << " " << static_cast<int>(c.released);
}

TEST(PanelButtons, ResultsSlideTheSkillsPanel)
{
    // The skills button toggles the panel: a set target is cleared, a cleared one is set, but
    // opening needs a member name, so the empty one leaves it closed. Close clears the target and
    // asks for a range refresh only in battle. With no button the panel is left as it was.
    const struct {
        PanelButton button;
        bool targetSet;
        bool battle;
        std::string_view member;
        bool targetAfter;
        bool refresh;
        bool opened;
    } cases[] = {
        {PanelButton::Close, true, false, "Hero", false, false, false},
        {PanelButton::Close, true, true, "Hero", false, true, false},
        {PanelButton::Skills, true, false, "Hero", false, false, false},
        {PanelButton::Skills, false, false, "Hero", true, false, true},
        {PanelButton::Skills, false, true, "", false, false, false},
        {PanelButton::None, true, true, "Hero", true, false, false},
    };
    const SlidePlaces places;
    for (const auto& c : cases) {
        PanelSlide skills;
        skills.targetSet = c.targetSet;
        const PanelButtonSteps steps = applyPanelButton(c.button, skills, places, c.battle, c.member);
        EXPECT_EQ(skills.targetSet, c.targetAfter);
        EXPECT_EQ(steps.refreshRanges, c.refresh);
        EXPECT_EQ(steps.openedSkills, c.opened);
        // Place and name are checked only where the panel was opened; the other cases end here.
        if (!c.opened) continue;
        // Over the inventory screen, sliding in from the rest x.
        EXPECT_EQ(skills.heroName, c.member);
        EXPECT_TRUE(skills.enabled);
        // Opening sets the start and the goal of the slide together: x begins at the rest place
        // and targetX holds the inventory place.
        EXPECT_EQ(skills.x, places.skillsRestX);
        EXPECT_EQ(skills.targetX, places.skillsInventoryX);
        EXPECT_EQ(skills.y, places.skillsInventoryY);
    }
}

} // namespace
} // namespace qm::ui
