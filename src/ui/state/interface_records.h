// The fields of the interface records (HUD, main menu, sprite store) that the
// frame loop reads and sets. Screens own the records and their meaning; the
// App points at these parts of them, or at nothing when a record is absent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::ui {

struct HudFlags {
    bool modalPanelOpen = false;
    bool snapshotRequest = false; // a lost battle or game over wants the screen kept
    bool experienceShown = false;
    bool experienceCloseRequest = false;
    uint32_t transitionPeriod = 0; // frames between transition steps; 0 = none
};

inline constexpr uint8_t kCreditsPage = 4;

inline constexpr uint8_t kMainPage = 0;
inline constexpr uint8_t kInGamePage = 1;
inline constexpr uint8_t kLoadPage = 2;
inline constexpr uint8_t kSavePage = 3;
inline constexpr uint8_t kOptionsPage = 5;
inline constexpr uint8_t kSoundPage = 6;
inline constexpr uint8_t kGraphicsPage = 7;
inline constexpr size_t kSaveNameCapacity = 15;
inline constexpr uint32_t kSlotCount = 30;

// Sounds the menu's steps queue; the input plays them after each key or click.
namespace menu_sound {
inline constexpr uint8_t kClick = 1;
inline constexpr uint8_t kMoved = 2; // the selection moved: "menu_open"
inline constexpr uint8_t kAccept = 4; // a load slot was chosen
} // namespace menu_sound

struct MenuState {
    bool open = false;
    uint8_t page = 0;
    std::array<uint8_t, 10> selectedItem{}; // per page
    std::array<uint16_t, 8> scroll{};       // per scrolling page
    uint8_t extraState = 0;                 // cleared whenever the menu opens
    bool wantsTextEntry = false;            // a save name is being typed
    uint64_t creditsStartMs = 0;
    uint64_t creditsOffsetMs = 0;

    // The save name being typed, in the menu font's single-byte code page.
    std::array<char, kSaveNameCapacity> typedName{};
    uint8_t typedLength = 0;
    uint8_t typedSlot = 0;
    bool savingAllowed = false;  // the in-game page has its save item
    bool openedFromGame = false; // back from a deeper page returns to the in-game page
    uint8_t creditsReturnPage = 0;
    int8_t sliderDirection = 0;  // -1, 0 or +1 while a slider key is held
    int8_t heldArrow = 0;        // -1 or +1 while a slider arrow is held down
    bool optionsChanged = false; // the options file is written when the change ends
    uint8_t queuedSounds = 0;    // menu_sound bits

    // The slot list: each slot's label (empty for a free slot) and the slot
    // whose file was changed last. Their thumbnails are the screens' textures.
    std::array<std::string, kSlotCount> slotNames;
    uint8_t newestSlot = 0;
    bool hasNewest = false;
    // The slot saved or loaded last: the slot pages open on it.
    uint8_t lastSlot = 0;
    bool lastSlotValid = false;
};

// Items on the current page: none on the credits page.
uint8_t pageItemCount(const MenuState& menu);
// The menu's steps of the selection and of going back a page.
void moveSelection(MenuState& menu, int step);
void back(MenuState& menu);
void escape(MenuState& menu);

struct SpriteStoreFlags {
    bool busy = false;
};

// Texts of the rules that the loop plays: empty means none.
struct MediaNames {
    std::string creditsVideo;
    std::string creditsMusic;
    std::string menuMusic;
    std::string transitionSound = "screenoff4";
};

} // namespace qm::ui
