// Exactly one screen a frame: the first whose condition holds.
#include "ui/screens/screen_choice.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

struct ChoiceCase {
    const char* name;
    ScreenFacts facts;
    Screen screen;
};

// The values are positional and follow the order in which ScreenFacts declares its fields, so
// inserting or reordering a field there silently changes which facts this sets.
constexpr ScreenFacts kEverything{true, true, true, true, true, false, true, true};

// Works on its own copy, so a row can pass a braced list holding just the facts it is about.
ScreenFacts inPlay(ScreenFacts facts)
{
    facts.inPlay = true;
    return facts;
}

TEST(ScreenChoice, TheFirstScreenWhoseConditionHolds)
{
    // Most rows set facts for two screens at once, so swapping two conditions shows up as a wrong
    // winner. The transition needs both its flags, and the keypad and inventory count only with a
    // level in play; without one the viewer wins.
    const ChoiceCase cases[] = {
        {"nothing in play: the viewer", {}, Screen::Viewer},
        {"a level in play: the play view", inPlay({}), Screen::PlayView},
        {"everything at once: the transition", kEverything, Screen::Transition},
        {"a transition without its frame is passed over",
         {.transitionActive = true, .inPlay = true}, Screen::PlayView},
        {"a captured frame without a running transition",
         {.transitionCaptured = true, .inPlay = true}, Screen::PlayView},
        {"game over over the video",
         {.gameOverPicture = true, .videoPlaying = true, .menuOpen = true, .inPlay = true}, Screen::GameOver},
        {"the video over the menu", {.videoPlaying = true, .menuOpen = true}, Screen::Video},
        {"the menu over the viewer", {.menuOpen = true}, Screen::Menu},
        {"the menu over the play view", inPlay({.menuOpen = true}), Screen::Menu},
        {"the viewer over a keypad and the inventory", {.keypadShown = true, .inventoryOpen = true}, Screen::Viewer},
        {"the keypad over the inventory", inPlay({.keypadShown = true, .inventoryOpen = true}), Screen::Keypad},
        {"the inventory", inPlay({.inventoryOpen = true}), Screen::Inventory},
    };
    for (const ChoiceCase& c : cases) EXPECT_EQ(chooseScreen(c.facts), c.screen) << c.name;
}

} // namespace
} // namespace qm::ui
