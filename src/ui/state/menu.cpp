/*
 * Turns one menu state into rows, positions and actions. items() picks a constant table by page,
 * and a row's index in that table ties together its text, its height and the page's stored
 * selection. Pointer hits and slider arrows are both measured from itemText and itemY, so a change
 * to either moves them too. A click finds its row, stores it as the selection and passes it to
 * applyAction, which changes the shared MenuState or returns an action for the caller to carry
 * out. Option values stay with their owner and are reached through pointers that may be null.
 */
#include "ui/state/menu.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

using namespace item_kind;

constexpr MenuItem kMainItems[] = {
    {"new game", 0, 1, kGameAction, 300},
    {"load", kLoadPage, 0, kOpenPage, 307},
    {"options", kOptionsPage, 0, kOpenPage, 302},
    {"exit game", 0, 4, kGameAction, 304},
};
// The save row shifts those below it: index 3 is save here but options in the shorter table, and
// selections are stored by index.
constexpr MenuItem kInGameSavingItems[] = {
    {"resume", 0, 2, kGameAction, 323},       {"new game", 0, 1, kGameAction, 300},
    {"load", kLoadPage, 0, kOpenPage, 307},   {"save", kSavePage, 0, kOpenPage, 301},
    {"options", kOptionsPage, 0, kOpenPage, 302}, {"exit game", 0, 4, kGameAction, 304},
};
constexpr MenuItem kInGameItems[] = {
    {"resume", 0, 2, kGameAction, 323},
    {"new game", 0, 1, kGameAction, 300},
    {"load", kLoadPage, 0, kOpenPage, 307},
    {"options", kOptionsPage, 0, kOpenPage, 302},
    {"exit game", 0, 4, kGameAction, 304},
};
constexpr MenuItem kOptionsItems[] = {
    {"graphics options", kGraphicsPage, 0, kOpenPage, 310},
    {"sound options", kSoundPage, 0, kOpenPage, 309},
    {"credits", kCreditsPage, 0, kOpenPage, 303},
    {"back", 0, 0, kBack, 306},
};
// The arguments index links_.volumes, which holds effects before music, so the first row carries 1
// and the second 0.
constexpr MenuItem kSoundItems[] = {
    {"music volume", 1, 0, kVolume, 316},
    {"sfx volume", 0, 0, kVolume, 317},
    {"voice volume", 2, 0, kVolume, 328},
    {"back", 0, 0, kBack, 306},
};
constexpr MenuItem kGraphicsItems[] = {
    {"shadows", 0, 0, kSwitch, 312},
    {"gamma", 0, 0, kGamma, 322},
    {"back", 0, 0, kBack, 306},
};

// A slot's row index equals its slot number, which lets lastSlot serve directly as a selection;
// the back row follows at index 30. Labels stay empty because itemText builds them from the state.
constexpr std::array<MenuItem, kSlotCount + 1> slotItems()
{
    std::array<MenuItem, kSlotCount + 1> items{};
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) items[slot] = {"", slot, 0, kSlotRow, kNoTextId};
    items[kSlotCount] = {"back", 0, 0, kBack, 306};
    return items;
}
constexpr std::array<MenuItem, kSlotCount + 1> kSlotItems = slotItems();

constexpr size_t kLiveSlotRows = 5;
// The 31 slot page rows less the 5 live ones: first row 26 shows rows 26 to 30, ending with back.
constexpr size_t kMaxFirstRow = 26;
constexpr size_t kMenuTextCapacity = 96;
constexpr float kFrameWidth = 640.0f;
constexpr float kArrowSize = 32.0f;
constexpr float kItemReach = 32.0f; // the pointer may stand this far beside an item's text

bool slotPage(uint8_t page) { return page == kLoadPage || page == kSavePage; }

uint8_t foldMenuByte(char byte)
{
    // A plain char may be signed; without this step bytes above 127 could become negative glyph
    // indices.
    const auto code = static_cast<uint8_t>(byte);
    return code >= 'A' && code <= 'Z' ? static_cast<uint8_t>(code + ('a' - 'A')) : code;
}

// Halves away from zero, as the menu shows and steps its values.
long roundedPercent(float value) { return std::lround(value); }

} // namespace

float menuTextWidth(const TextureFontLayout& font, std::string_view text)
{
    constexpr float kGlyphOverlap = 6.0f;
    float width = 0.0f;
    for (const char byte : text) {
        const TextureFontGlyph& glyph = font.glyphs[foldMenuByte(byte)];
        width += glyph.present ? glyph.width - kGlyphOverlap : font.blankAdvance;
    }
    return width;
}

// The spans view constant tables, so an item pointer taken from them stays valid after the page
// changes.
std::span<const MenuItem> Menu::items() const
{
    switch (state_.page) {
    case kMainPage: return kMainItems;
    case kInGamePage:
        if (state_.savingAllowed) return kInGameSavingItems;
        return kInGameItems;
    case kLoadPage:
    case kSavePage: return kSlotItems;
    case kOptionsPage: return kOptionsItems;
    case kSoundPage: return kSoundItems;
    case kGraphicsPage: return kGraphicsItems;
    default: return {};
    }
}

std::string_view Menu::text(int64_t id, std::string_view fallback) const
{
    // kNoTextId lies above INT32_MAX, so rows without a classic text take the fallback before any
    // look-up.
    if (id < 0 || id > INT32_MAX || texts_ == nullptr) return fallback;
    const core::TextSlice* found = texts_->find(static_cast<uint32_t>(id));
    if (found == nullptr || found->view().empty()) return fallback;
    return found->view();
}

std::string Menu::itemText(const MenuItem& item) const
{
    const std::string_view label = text(item.textId, item.label);
    std::string shown;
    switch (item.kind) {
    case kVolume: {
        const float* volume = item.argument < links_.volumes.size() ? links_.volumes[item.argument] : nullptr;
        shown = volume != nullptr ? std::string(label) + "    " + std::to_string(roundedPercent(*volume * 100.0f))
                                  : std::string(label);
        break;
    }
    case kGamma:
        shown = links_.gamma != nullptr ? std::string(label) + "    " + std::to_string(roundedPercent(*links_.gamma))
                                        : std::string(label);
        break;
    case kSwitch: {
        const std::string_view value = links_.shadows == nullptr ? std::string_view{}
                                       : *links_.shadows         ? text(327, "enabled")
                                                                 : text(326, "disabled");
        shown = std::string(label) + ": " + std::string(value);
        break;
    }
    case kSlotRow: {
        const size_t slot = item.argument;
        // The name being typed wins over the slot's saved name, so edits show at once. A free slot
        // shows its number counted from 1: slot 7 reads "empty 8".
        if (state_.wantsTextEntry && state_.typedSlot == slot)
            shown.assign(state_.typedName.data(), std::min<size_t>(state_.typedLength, kSaveNameCapacity));
        else if (slot < kSlotCount && !state_.slotNames[slot].empty())
            shown = state_.slotNames[slot];
        else
            shown = std::string(text(311, "empty")) + " " + std::to_string(slot + 1);
        break;
    }
    default: shown = label; break;
    }
    if (shown.size() >= kMenuTextCapacity) return std::string(label);
    return shown;
}

// With the default metrics the main page starts at y 220, options and the slot pages at 267, sound
// and graphics at 314.
float Menu::pageOffset() const
{
    switch (state_.page) {
    case kLoadPage:
    case kSavePage:
    case kOptionsPage: return hSpace();
    case kSoundPage:
    case kGraphicsPage: return 2.0f * hSpace();
    default: return 0.0f;
    }
}

float Menu::itemY(size_t index) const
{
    const size_t first = slotPage(state_.page) ? std::min<size_t>(state_.scroll[state_.page], kMaxFirstRow) : 0;
    // Both indices become floats before subtracting, since a row above the first visible one would
    // wrap as size_t. On the load page scrolled to 10, row 12 stands at 220 + 47 + 2 × 47 = 361.
    return metrics_.startY + pageOffset() + (static_cast<float>(index) - static_cast<float>(first)) * hSpace();
}

std::optional<size_t> Menu::itemAt(platform::FPoint point) const
{
    const std::span<const MenuItem> list = items();
    size_t first = 0;
    size_t last = list.size();
    if (slotPage(state_.page)) {
        const size_t lastFirst = list.size() > kLiveSlotRows ? list.size() - kLiveSlotRows : 0;
        first = std::min<size_t>(state_.scroll[state_.page], lastFirst);
        last = std::min(list.size(), first + kLiveSlotRows);
    }
    // The index returned counts from the top of the table, not from the first visible row.
    for (size_t index = first; index < last; ++index) {
        const float width = textWidth(itemText(list[index]));
        const float y = itemY(index);
        const float left = std::floor((kFrameWidth - width) / 2.0f);
        // A text 100 wide starts at 270 and is hit from x 238 to 402. An item at y 220 takes 181
        // to 228; the next begins at 228 too, and that shared edge goes to the upper one because
        // it is tested first.
        if (point.x >= left - kItemReach && point.x <= left + width + kItemReach && point.y >= y + 8.0f - hSpace() &&
            point.y <= y + 8.0f)
            return index;
    }
    return std::nullopt;
}

const MenuItem* Menu::selected() const
{
    const std::span<const MenuItem> list = items();
    if (state_.page >= state_.selectedItem.size()) return nullptr;
    const size_t index = state_.selectedItem[state_.page];
    // The stored index may exceed the table, and the credits page has no items; both give null.
    return index < list.size() ? &list[index] : nullptr;
}

std::optional<std::array<platform::FRect, 2>> Menu::sliderArrows() const
{
    const MenuItem* item = selected();
    if (item == nullptr || (item->kind != kVolume && item->kind != kGamma)) return std::nullopt;
    const float width = textWidth(itemText(*item));
    const float start = std::floor((kFrameWidth - width) / 2.0f);
    // itemText puts four spaces before the value and this measures three, so the left arrow, 32
    // wide from 23 before this point, covers the gap. For a text 200 wide the right arrow starts
    // at 220 + 200 + 7 = 427.
    const float valueX = start + textWidth(std::string(text(item->textId, item->label)) + "   ");
    const float y = itemY(state_.selectedItem[state_.page]);
    return std::array<platform::FRect, 2>{platform::FRect{valueX - 23.0f, y - kArrowSize, kArrowSize, kArrowSize},
                                          platform::FRect{start + width + 7.0f, y - kArrowSize, kArrowSize, kArrowSize}};
}

void Menu::stepSlider()
{
    // A slider arrow held with the pointer takes precedence over the arrow key.
    const int step = state_.heldArrow != 0 ? state_.heldArrow : state_.sliderDirection;
    if (step == 0 || state_.page == kCreditsPage) return;
    const MenuItem* item = selected();
    if (item == nullptr) return;
    if (item->kind == kVolume) {
        float* volume = item->argument < links_.volumes.size() ? links_.volumes[item->argument] : nullptr;
        if (volume == nullptr) return;
        // Rounding to a whole percent first stops float error from building up over many steps: a
        // stored 0.29 counts as 29 and steps to 30.
        double value = std::round(double{*volume} * 100.0) + step;
        // clamp would pass a NaN through, so it is replaced before the range is applied.
        value = std::isnan(value) ? 100.0 : std::clamp(value, 0.0, 100.0);
        *volume = static_cast<float>(value / 100.0);
        state_.optionsChanged = true;
    } else if (item->kind == kGamma) {
        if (links_.gamma == nullptr) return;
        // Gamma is already in percent and moves by 5 a step; 398 stepped up stops at 400.
        double value = double{*links_.gamma} + 5.0 * step;
        value = std::isnan(value) ? 400.0 : std::clamp(value, 0.0, 400.0);
        *links_.gamma = static_cast<float>(value);
        state_.optionsChanged = true;
    } else if (item->kind == kSwitch && state_.sliderDirection != 0) {
        (void)applyAction(*item);
        // Clearing the direction makes one key press flip the switch once, not again on every
        // later step.
        state_.sliderDirection = 0;
    }
}

// Only game actions and slot rows can return an action; the other kinds change the state or the
// linked options and return an empty one. nowMs matters only for opening the credits, which store
// it as their start time.
MenuAction Menu::applyAction(const MenuItem& item, uint64_t nowMs)
{
    switch (item.kind) {
    case kGameAction:
        state_.queuedSounds |= menu_sound::kClick;
        return {static_cast<uint8_t>(item.action), static_cast<int32_t>(item.argument)};
    case kOpenPage: {
        state_.queuedSounds |= menu_sound::kClick;
        // The mask keeps the page within 0 to 7, inside the per-page arrays.
        const auto page = static_cast<uint8_t>(item.argument & 7);
        if (page == kCreditsPage) {
            state_.open = true;
            // Opening the credits from themselves records the main page, so they never name
            // themselves as the page to return to.
            state_.creditsReturnPage = state_.page == kCreditsPage ? 0 : state_.page;
            state_.creditsStartMs = nowMs;
            state_.page = kCreditsPage;
            return {};
        }
        state_.creditsReturnPage = state_.page;
        state_.page = page;
        // Opening a page abandons a name that was being typed.
        state_.wantsTextEntry = false;
        state_.typedLength = 0;
        state_.typedSlot = 0;
        if (slotPage(page) && state_.lastSlotValid) {
            state_.selectedItem[page] = state_.lastSlot;
            // Reopening on slot 28 selects row 28 but scrolls only to 26, the last full view.
            state_.scroll[page] = static_cast<uint16_t>(std::min<size_t>(state_.lastSlot, kMaxFirstRow));
        }
        return {};
    }
    case kBack: back(state_); return {};
    case kSwitch:
        if (links_.shadows != nullptr) {
            *links_.shadows = !*links_.shadows;
            state_.optionsChanged = true;
            state_.queuedSounds |= menu_sound::kClick;
        }
        return {};
    case kSlotRow: {
        const auto slot = static_cast<uint8_t>(std::min<uint64_t>(item.argument, kSlotCount - 1));
        if (state_.page == kLoadPage) {
            // The sound is queued for a free slot as well, though only a named slot returns a
            // load.
            state_.queuedSounds |= menu_sound::kAccept;
            if (!state_.slotNames[slot].empty()) return {static_cast<uint8_t>(GameAction::Load), slot};
            return {};
        }
        if (state_.page != kSavePage) return {};
        // The first choice of a slot starts typing; choosing it again while typing returns the
        // save. Choosing another slot moves the typing there.
        if (state_.wantsTextEntry && state_.typedSlot == slot) return {static_cast<uint8_t>(GameAction::Save), slot};
        state_.wantsTextEntry = true;
        state_.queuedSounds |= menu_sound::kClick;
        state_.typedSlot = slot;
        const std::string& name = state_.slotNames[slot];
        // Typing starts from the slot's present name, cut to 15 bytes. Only typedLength bounds it:
        // older bytes may remain behind it in the array, and no terminator is written.
        state_.typedLength = static_cast<uint8_t>(std::min(name.size(), kSaveNameCapacity));
        std::copy_n(name.begin(), state_.typedLength, state_.typedName.begin());
        return {};
    }
    default: return {};
    }
}

MenuAction Menu::clickItem(platform::FPoint point, uint64_t nowMs)
{
    if (state_.page == kCreditsPage) return {};
    const std::optional<size_t> index = itemAt(point);
    if (!index) return {};
    // The selection is stored before the action runs, because opening a page changes state_.page
    // and the index would land on the wrong page.
    state_.selectedItem[state_.page] = static_cast<uint8_t>(*index);
    return applyAction(items()[*index], nowMs);
}

} // namespace qm::ui
