/*
 * Turns the frame's state flags into one screen; the order of the tests is their priority.
 */
#include "ui/screens/screen_choice.h"

namespace qm::ui {

Screen chooseScreen(const ScreenFacts& facts)
{
    // A transition still without its captured frame leaves the choice to the tests below.
    if (facts.transitionActive && facts.transitionCaptured) return Screen::Transition;
    if (facts.gameOverPicture) return Screen::GameOver;
    if (facts.videoPlaying) return Screen::Video;
    if (facts.menuOpen) return Screen::Menu;
    if (!facts.inPlay) return Screen::Viewer;
    if (facts.keypadShown) return Screen::Keypad;
    if (facts.inventoryOpen) return Screen::Inventory;
    return Screen::PlayView;
}

} // namespace qm::ui
