// Which one screen a frame shows: the first of the level transition, game
// over, the cutscene video, the menu, the viewer, the keypad and the
// inventory whose condition holds, else the play view.
#pragma once

#include <cstdint>

namespace qm::ui {

enum class Screen : uint8_t { Transition, GameOver, Video, Menu, Viewer, Keypad, Inventory, PlayView };

// What the choice reads of the application's state.
struct ScreenFacts {
    bool transitionActive = false;
    bool transitionCaptured = false; // the transition holds its captured frame
    bool gameOverPicture = false;    // the interface resources hold a game-over picture
    bool videoPlaying = false;
    bool menuOpen = false;
    bool inPlay = false;
    bool keypadShown = false;    // the keypad record exists and the World has a keypad object
    bool inventoryOpen = false;  // the inventory record exists and is open
};

Screen chooseScreen(const ScreenFacts& facts);

} // namespace qm::ui
