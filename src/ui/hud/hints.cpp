/*
 * Finds the text for whatever the pointer rests on, a bar button or a quick-list row. buttonHint
 * filters by the hover state and the caller's enabled test, then sends the code to the party, hand
 * or panel lookup, with the panel lookup as the hand's fallback. The results are string views that
 * own nothing, so they hold only while the text, name or label behind them does.
 */
#include "ui/hud/hints.h"

#include "core/catalogue/text_map.h"
#include "core/catalogue/ui_text_keys.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "ui/hud/bar_layout.h"
#include "ui/hud/hud_numbers.h"
#include "ui/items/item_label.h"

#include <algorithm>

namespace qm::ui::hud {
namespace {

constexpr uint8_t kHandButton = 2;
constexpr uint8_t kFirstPartyButton = 16;

// The selected hero when it is an actor.
Object* selectedActor(World& world)
{
    Object* hero = world.runtime.findObject(world.selectedHero);
    // The selected name may match nothing, or an object that is no actor; both give null.
    return hero != nullptr && hero->host != nullptr && hero->host->kind == HostKind::Actor ? hero : nullptr;
}

std::optional<std::string_view> handHint(UiResources& resources, World& world, const core::TextMap* texts)
{
    Object* hero = selectedActor(world);
    if (hero == nullptr) return std::nullopt;
    Object* item = inventory::itemInPlace(world.runtime.objects, *hero, inventory::kInHand);
    // Only in a battle; elsewhere an empty hand yields no label, and buttonHint goes on to the
    // panel row's hint.
    if (item == nullptr && world.battle.active == 1) item = inventory::looseWeapon(world.runtime.objects);
    if (item == nullptr) return std::nullopt;
    const std::optional<std::string_view> label = heroStatsLabel(resources, *hero, *item, texts);
    // An empty label counts as none, so that the fallback applies here too.
    if (label && !label->empty()) return label;
    return std::nullopt;
}

std::optional<std::string_view> panelHint(uint8_t code, const core::TextMap* texts,
                                          std::span<const rows::PanelPlaceRow> rows)
{
    const auto scanned = rows.first(std::min(rows.size(), kMaxButtonRows));
    const auto row = std::find_if(scanned.begin(), scanned.end(),
                                  [&](const rows::PanelPlaceRow& r) { return r.button == code; });
    // Only the first matching row counts: if its key or text is missing, a later row with the same
    // code is not tried.
    if (row == scanned.end() || texts == nullptr || texts->empty()) return std::nullopt;
    const std::optional<uint32_t> id = core::uiTexts::idOfKey(row->hint);
    if (!id) return std::nullopt;
    const core::TextSlice text = core::textMap::get(texts, *id);
    if (text.data == nullptr) return std::nullopt;
    return text.view();
}

std::optional<std::string_view> partyHint(uint8_t code, World& world, const core::TextMap* texts)
{
    const world::Party members = world::party(world);
    // Code 18 is slot 2. The code must be 16 or more, which buttonHint has checked.
    const uint32_t slot = code - kFirstPartyButton;
    if (slot >= members.count) return std::nullopt;
    // The slot must hold a member; buttonEnabled checks this for portrait types.
    const Object& member = *members.members[slot];
    if (texts != nullptr && !texts->empty()) {
        const core::TextSlice text = core::textMap::get(texts, static_cast<uint32_t>(objectVars::classicIdInt(member)));
        if (text.data != nullptr) return text.view();
    }
    return member.name;
}

} // namespace

std::optional<std::string_view> buttonHint(UiResources& resources, World& world, const core::TextMap* texts,
                                           std::span<const rows::PanelPlaceRow> rows, const ButtonEnabled& enabled)
{
    // Cleared ahead of every early return, so a second text left by an earlier item label cannot
    // appear beside this hint.
    resources.label.secondLength = 0;
    if (!resources.bar.hoveredButton) return std::nullopt;
    const uint8_t code = *resources.bar.hoveredButton;
    if (!enabled(code)) return std::nullopt;
    if (code >= kFirstPartyButton) return partyHint(code, world, texts);
    if (code == kHandButton) {
        if (const std::optional<std::string_view> hand = handHint(resources, world, texts)) return hand;
    }
    return panelHint(code, texts, rows);
}

std::optional<std::string_view> quickListRowHint(UiResources& resources, World& world, const core::TextMap* texts,
                                                 float x, float y)
{
    const std::optional<uint64_t> index = quickListRowAt(resources.quickList, x, y);
    if (!index) return std::nullopt;
    Object* hero = selectedActor(world);
    if (hero == nullptr) return std::nullopt;
    inventory::ItemList entries;
    const uint32_t count = inventory::backpackList(world.runtime.objects, *hero, entries);
    // The index is the scroll plus the row, so in a short backpack it can lie past the end; the
    // count is tested before the entry is read.
    if (*index >= count || entries[*index].object == nullptr) return std::nullopt;
    return heroStatsLabel(resources, *hero, *entries[*index].object, texts);
}

} // namespace qm::ui::hud
