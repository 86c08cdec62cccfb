/*
 * Moves the menu between pages and items, working only on the MenuState it is given. Sounds are
 * added to queuedSounds as bits, not played here. back and escape share goBackPage but differ
 * during text entry and on the credits page.
 */
#include "ui/state/interface_records.h"

namespace qm::ui {
namespace {

constexpr uint8_t kSaveRowsShown = 5;

bool listPage(uint8_t page) { return page == kLoadPage || page == kSavePage; }

void goBackPage(MenuState& menu)
{
    // Pages numbered below kLoadPage stay where they are, so the numeric order of the page
    // constants matters.
    if (menu.page == kSoundPage || menu.page == kGraphicsPage)
        menu.page = kOptionsPage;
    else if (menu.page >= kLoadPage)
        menu.page = menu.openedFromGame ? kInGamePage : kMainPage;
}

} // namespace

uint8_t pageItemCount(const MenuState& menu)
{
    switch (menu.page) {
    case kMainPage: return 4;
    case kInGamePage: return menu.savingAllowed ? 6 : 5;
    case kLoadPage:
    case kSavePage: return 31;
    case kOptionsPage:
    case kSoundPage: return 4;
    case kGraphicsPage: return 3;
    default: return 0;
    }
}

void moveSelection(MenuState& menu, int step)
{
    const int count = pageItemCount(menu);
    if (count == 0 || menu.page >= menu.selectedItem.size()) return;
    // A signed remainder taken to [0, count): Up from the first item reaches the last.
    const int moved = ((static_cast<int>(menu.selectedItem[menu.page]) + step) % count + count) % count;
    menu.selectedItem[menu.page] = static_cast<uint8_t>(moved);
    if (listPage(menu.page)) {
        // Scrolls just enough to keep the selection in the 5 visible rows: from first 0, moving to
        // item 5 gives 1, and wrapping up to item 30 gives 26.
        uint16_t& first = menu.scroll[menu.page];
        if (moved < first) first = static_cast<uint16_t>(moved);
        else if (moved >= first + kSaveRowsShown) first = static_cast<uint16_t>(moved - (kSaveRowsShown - 1));
    }
    menu.queuedSounds |= menu_sound::kMoved;
}

void back(MenuState& menu)
{
    if (menu.wantsTextEntry || menu.page == kCreditsPage) return;
    menu.queuedSounds |= menu_sound::kClick;
    goBackPage(menu);
}

void escape(MenuState& menu)
{
    // Text entry is cancelled without leaving the page; going back takes another call.
    if (menu.wantsTextEntry) {
        menu.wantsTextEntry = false;
        menu.typedLength = 0;
        menu.typedSlot = 0;
        menu.queuedSounds |= menu_sound::kClick;
        return;
    }
    if (menu.page == kCreditsPage) {
        menu.page = menu.creditsReturnPage;
        return;
    }
    menu.queuedSounds |= menu_sound::kClick;
    goBackPage(menu);
}

} // namespace qm::ui
