// The inventory screen's close bar and skills button: a press must end on
// the button it began on, and each result moves the skills panel as asked.
#include "ui/state/panel_buttons.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TEST(PanelButtons, OnlyAPressAndReleaseOnTheSameButtonCounts)
{
    const struct {
        int pressed;
        int released;
        PanelButton button;
    } cases[] = {
        {8, 8, PanelButton::Close}, {9, 9, PanelButton::Skills}, {8, 9, PanelButton::None},
        {9, 8, PanelButton::None},  {3, 3, PanelButton::None},   {-1, 8, PanelButton::None},
    };
    for (const auto& c : cases) EXPECT_EQ(panelButton(c.pressed, c.released), c.button) << c.pressed << " " << c.released;
}

TEST(PanelButtons, ResultsSlideTheSkillsPanel)
{
    const struct {
        PanelButton button;
        bool targetSet;
        bool battle;
        bool member;
        bool targetAfter;
        bool refresh;
        bool open;
    } cases[] = {
        {PanelButton::Close, true, false, true, false, false, false},
        {PanelButton::Close, true, true, true, false, true, false},
        {PanelButton::Skills, true, false, true, false, false, false},
        {PanelButton::Skills, false, false, true, false, false, true},
        {PanelButton::Skills, false, true, false, false, false, false},
        {PanelButton::None, true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        PanelSlide skills;
        skills.targetSet = c.targetSet;
        const PanelButtonSteps steps = applyPanelButton(c.button, skills, c.battle, c.member);
        EXPECT_EQ(skills.targetSet, c.targetAfter);
        EXPECT_EQ(steps.refreshRanges, c.refresh);
        EXPECT_EQ(steps.openSkills, c.open);
    }
}

} // namespace
} // namespace qm::ui
