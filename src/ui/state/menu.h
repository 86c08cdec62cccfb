// The game's menu as data: the eight pages and their item tables, the text
// of each item, where each item stands on the 640 × 480 frame, the item and
// slider arrow under the pointer, the slider step, and what choosing an item
// does. The frame draws with these; the input feeds keys and clicks to them.
#pragma once

#include "core/catalogue/text_map.h"
#include "loaders/graphics/font_metrics.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/interface_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::ui {

// What a menu item, the save and load pages or the game-over prompt ask the
// game to do.
enum class GameAction : uint8_t {
    None = 0,
    NewGame = 1,
    Resume = 2,
    EndGame = 3,
    Quit = 4,
    Save = 5,
    Load = 6,
    RetryBattle = 7,
};

// A game action and its argument (the slot of a save or load).
struct MenuAction {
    uint8_t action = 0; // a GameAction; 0: none
    int32_t argument = 0;
    GameAction game() const { return static_cast<GameAction>(action); }
};

inline constexpr uint8_t kActionEndGame = static_cast<uint8_t>(GameAction::EndGame);
inline constexpr uint8_t kActionSave = static_cast<uint8_t>(GameAction::Save);
inline constexpr uint8_t kActionRetryBattle = static_cast<uint8_t>(GameAction::RetryBattle);

namespace item_kind {
inline constexpr uint8_t kGameAction = 0;
inline constexpr uint8_t kOpenPage = 1;
inline constexpr uint8_t kBack = 2;
inline constexpr uint8_t kVolume = 3;
inline constexpr uint8_t kSwitch = 4;
inline constexpr uint8_t kGamma = 5;
inline constexpr uint8_t kSlotRow = 6;
} // namespace item_kind

inline constexpr int64_t kNoTextId = 4294967294;

struct MenuItem {
    std::string_view label;  // the built-in English label
    uint64_t argument = 0;   // the page to open, the volume channel or the slot
    uint64_t action = 0;     // a GameAction for kind 0
    uint8_t kind = 0;
    int64_t textId = kNoTextId; // the classic text of the label
};

// Where the options pages read and change the option values.
struct MenuLinks {
    std::array<float*, 3> volumes{}; // sound effects, music, voices
    bool* shadows = nullptr;
    float* gamma = nullptr;          // percent
};

// The MainMenu row's placement, the tunables applied.
struct MenuMetrics {
    float startY = 220.0f;
    float hSpace = 47.0f;
};

// The width the menu font gives a text: per byte (A-Z folded to a-z) the
// glyph's width less 6, or the blank advance for a byte without a glyph.
float menuTextWidth(const TextureFontLayout& font, std::string_view text);

// The operations over one menu state. The font and texts are borrowed
// (either may be none: no width, built-in texts).
class Menu {
public:
    Menu(MenuState& state, const TextureFontLayout* font, const core::TextMap* texts, const MenuLinks& links,
         const MenuMetrics& metrics = {})
        : state_(state), font_(font), texts_(texts), links_(links), metrics_(metrics)
    {
    }

    // The current page's items; none on the credits page.
    std::span<const MenuItem> items() const;
    // The classic text of the id when it has one, else the default.
    std::string_view text(int64_t id, std::string_view fallback) const;
    // What the item shows; the label alone when that would pass 95 bytes.
    std::string itemText(const MenuItem& item) const;
    float hSpace() const { return metrics_.hSpace; }
    float pageOffset() const;
    float itemY(size_t index) const;
    // The index of the item under the frame point (of the five live rows on
    // the slot pages); none between items and on the credits page.
    std::optional<size_t> itemAt(platform::FPoint point) const;
    // The left and right arrows of the selected item when it is a slider.
    std::optional<std::array<platform::FRect, 2>> sliderArrows() const;
    // One step of the selected slider by the held arrow, else the arrow key;
    // a switch flips on an arrow key.
    void stepSlider();
    MenuAction applyAction(const MenuItem& item, uint64_t nowMs = 0);
    // The item under the point becomes its page's selection and is applied.
    MenuAction clickItem(platform::FPoint point, uint64_t nowMs = 0);

    float textWidth(std::string_view text) const { return font_ != nullptr ? menuTextWidth(*font_, text) : 0.0f; }
    // The selected item of the current page, none when out of range.
    const MenuItem* selected() const;

private:
    MenuState& state_;
    const TextureFontLayout* font_;
    const core::TextMap* texts_;
    MenuLinks links_;
    MenuMetrics metrics_;
};

} // namespace qm::ui
