// The interface resources and HUD state the App holds while the classic
// interface is loaded. It begins with the pointer label of a hero's item;
// the HUD and input parts add what they keep.
#pragma once

#include "core/world/effect_list.h"
#include "ui/state/interface_records.h"
#include "ui/state/panel_slides.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::ui {

struct UiTextures;
class IconCache;

using Colour = std::array<uint8_t, 3>;  // red, green, blue

// The two-part label that follows the pointer: the name is drawn in white,
// the second text (an item's healing or its holder's skill level) in its colour.
struct HoverLabel {
    static constexpr size_t kSecondTextCapacity = 32;
    std::array<char, kSecondTextCapacity> secondText{};
    size_t secondLength = 0;
    Colour secondColour{255, 255, 255};

    std::string_view second() const { return {secondText.data(), secondLength}; }
};

// A HUD button by its type (the panel_button values of the HUD's rows).
struct HudButtonMark {
    uint8_t type = 0;
    bool on = false; // hovered: a button was found; pressed: it is held down
};

// The quick list of the selected hero's backpack above the hand slot: open
// flag, its first visible row, and what the pointer does with it.
struct QuickListState {
    uint8_t open = 0;
    uint64_t scroll = 0;
    bool giveMode = false;
    bool thumbDragged = false;
};

// The end-of-battle report window.
struct BattleReportState {
    bool open = false;
    bool closed = false;
    uint32_t scroll = 0;
    bool thumbDragged = false;
};

// The pointer as the hover logic leaves it for the frame: the frame it asks
// for (cleared once drawn) and its hot-spot mode (0 plain, 1 and 2 special).
struct PointerState {
    uint32_t requestedFrame = 0;
    uint8_t mode = 0;
};

// The bar's per-row shutter frames and what its update saw last: filled
// once with each row's open frame, stepped once per world tick count.
struct HudBarState {
    static constexpr size_t kShutterRows = 32;
    std::array<float, kShutterRows> shutters{};
    bool shuttersFilled = false;
    uint64_t lastTick = 0;
    std::optional<bool> heroCouldAct;
    std::optional<uint8_t> hoveredButton;  // stored each frame from the bar's hit test
    std::optional<uint8_t> pressedButton;  // held by the pointer input
};

// The turn banner: the battle phase seen last, the tick it was last moved
// at, and the rising text while it runs.
struct BannerState {
    std::optional<uint8_t> lastPhase;
    uint64_t lastTick = 0;
    bool active = false;
    TextEffect banner;
};

// The picture rectangle (level picture coordinates) of the object under the
// pointer that the hover corners frame outside battles.
struct HoverBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool valid = false;
};

// Lives exactly as long as the interface's loaded textures, which it borrows.
struct UiResources {
    HudFlags flags; // the App's HUD record
    HoverLabel label;
    HoverBox hoverBox;
    PointerState pointer;
    HudBarState bar;
    BannerState banner;
    UiTextures* textures = nullptr;
    IconCache* icons = nullptr;  // portraits and item icons by name

    // What the input keeps: the HUD buttons under the pointer and held down,
    // the game-over prompt's highlight, the hidden HUD and the panels' state.
    HudButtonMark hoveredButton;
    HudButtonMark pressedButton;
    bool promptShown = false;   // the game-over prompt is up
    uint8_t promptHighlight = 0; // 0 yes, 1 no
    bool hudHidden = false;
    QuickListState quickList;
    BattleReportState report;
    // The sliding panels, kept in the interface runtime (none: no panels).
    PanelSlide* skillsPanel = nullptr;
    BattleMenuSlide* statsPanel = nullptr; // the play view's
    SlidePlaces slidePlaces;
};

// The panels as the pointer and the keys test them; false without them.
inline bool statsPanelModal(const UiResources& resources)
{
    return resources.statsPanel != nullptr && resources.statsPanel->modal;
}
inline bool inStatsPanel(const UiResources& resources, float x, float y)
{
    return resources.statsPanel != nullptr && statsPanelContains(*resources.statsPanel, resources.slidePlaces, x, y);
}
inline bool inSkillsPanel(const UiResources& resources, float x, float y)
{
    return resources.skillsPanel != nullptr &&
           skillsPanelContains(*resources.skillsPanel, resources.slidePlaces, x, y);
}

} // namespace qm::ui
