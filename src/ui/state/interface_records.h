// The fields of the interface records (HUD, main menu, sprite store) that the
// frame loop reads and sets. Screens own the records and their meaning; the
// App points at these parts of them, or at nothing when a record is absent.
#pragma once

#include <array>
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

struct MenuState {
    bool open = false;
    uint8_t page = 0;
    std::array<uint8_t, 10> selectedItem{}; // per page
    std::array<uint16_t, 8> scroll{};       // per scrolling page
    uint8_t extraState = 0;                 // cleared whenever the menu opens
    bool wantsTextEntry = false;
    uint64_t creditsStartMs = 0;
    uint64_t creditsOffsetMs = 0;
};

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
