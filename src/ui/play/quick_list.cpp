/*
 * Moves the quick list's first row and carries out a pick. The number of rows is counted from the
 * backpack at each use, since items may have gone since the last one, and the scroll is limited to
 * that count. Scroll changes are passed to keepQuickListRow, and loadQuickListScroll brings the
 * hero's row back, so it has to run before the list is scrolled for a newly opened hero.
 */
#include "ui/play/quick_list.h"

#include "battle/rules/turn_cycle.h"
#include "core/objects/host.h"
#include "core/objects/item_cards.h"
#include "core/objects/item_lists.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "ui/hud/hud_numbers.h"
#include "ui/hud/hud_views.h"
#include "ui/play/hud_clicks.h"
#include "ui/play/inventory_input.h"

#include <algorithm>

namespace qm::ui::hud {
namespace {

constexpr uint64_t kQuickListPage = 16;
constexpr float kQuickBarLeft = 164.0f;
constexpr float kQuickBarRight = 176.0f;
constexpr float kQuickBarTop = 210.0f;
constexpr float kQuickBarBottom = 387.0f;
constexpr float kQuickThumbTrack = 146.0f;
constexpr float kQuickThumbTop = 211.0f;
constexpr float kQuickThumbHeight = 29.0f;

// With four rows shown, 10 entries give 6; the comparison keeps shorter lists from wrapping below
// zero.
uint64_t lastFirstRow(uint64_t count) { return count > kQuickListRows ? count - kQuickListRows : 0; }

} // namespace

uint64_t quickListCount(World& world)
{
    Object* hero = play::currentHeroObject(world);
    if (hero == nullptr) return 0;
    inventory::ItemList entries;
    return inventory::backpackList(world.runtime.objects, *hero, entries);
}

void loadQuickListScroll(QuickListState& list, World& world)
{
    const Object* hero = play::currentHeroObject(world);
    list.scroll = hero != nullptr ? hero->host->quickListRow : 0;
}

bool quickListScrollBar(QuickListState& list, World& world, float x, float y)
{
    if (list.open == 0 || x < kQuickBarLeft || x > kQuickBarRight || y < kQuickBarTop || y > kQuickBarBottom)
        return false;
    const uint64_t count = quickListCount(world);
    // The press still counts as taken when all rows fit. Past this point last is at least 1, so
    // the division below is sound.
    if (count <= kQuickListRows) return true;
    const uint64_t last = count - kQuickListRows;
    list.scroll = std::min(list.scroll, last);
    // With 24 entries last is 20; scroll 5 puts the thumb at 5 / 20 × 146 + 211 = 247.5, reaching
    // to 276.5. A press at y 300 then pages to min(21, 20) = 20.
    const float thumb = static_cast<float>(list.scroll) / static_cast<float>(last) * kQuickThumbTrack + kQuickThumbTop;
    if (y < thumb)
        list.scroll = list.scroll > kQuickListPage ? list.scroll - kQuickListPage : 0;
    else if (y <= thumb + kQuickThumbHeight)
        list.thumbDragged = true;
    else
        list.scroll = std::min(list.scroll + kQuickListPage, last);
    keepQuickListRow(world, list.scroll);
    return true;
}

void scrollQuickList(QuickListState& list, World& world, int step)
{
    const uint64_t last = lastFirstRow(quickListCount(world));
    if (step < 0)
        list.scroll = list.scroll > 0 ? std::min(list.scroll - 1, last) : 0;
    else if (step > 0)
        list.scroll = std::min(list.scroll + 1, last);
    keepQuickListRow(world, list.scroll);
}

Status pickQuickListRow(QuickListState& list, World& world, PlayCursor& cursor, uint64_t row)
{
    Object* hero = play::currentHeroObject(world);
    if (hero == nullptr) return success();
    inventory::ItemList entries;
    const uint32_t count = inventory::backpackList(world.runtime.objects, *hero, entries);
    // The row counts from the start of the whole list, so the caller must already have added the
    // scroll.
    if (row >= count || entries[row].object == nullptr) return success();
    Object& item = *entries[row].object;
    const std::string_view styled = world.rules.style().interfaceSounds.itemChoose;
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? std::string_view("Itemchoose") : styled});
    list.open = 0;
    if (list.giveMode) {
        cursor.heldItem = &item;
        return success();
    }
    // Happens before the acceptance test, so an item the hero cannot use still goes to the hand;
    // give mode has returned and leaves the hand alone.
    inventoryUi::equipHand(world, *hero, item);
    const bool inBattle = world.battle.active == 1;
    if (inventory::rowAccepts(world.runtime, world.rules, *hero, item)) {
        if (inBattle && item.host != nullptr && item.host->kind == HostKind::Weapon)
            cursor.aimMode = 1;
        else
            cursor.useItem = &item;
    }
    if (!inBattle) return success();
    // Runs even when the item was refused, because the hand has changed either way.
    return battle::refreshSelectedRanges(world.battle, world);
}

} // namespace qm::ui::hud
