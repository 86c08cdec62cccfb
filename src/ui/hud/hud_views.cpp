/*
 * Gathers from the world what the HUD draws: portraits, the hand slot, quick-list entries and the
 * fighter card. The hand slot and the quick list start from currentHeroOf and come out empty when
 * it finds nobody. The views borrow icon pointers and names, so they must not outlive the cache,
 * objects and texts behind them. The quick list's scroll is kept twice, in the list state and on
 * the hero's host, and followHeroQuickList brings the two into line.
 */
#include "ui/hud/hud_views.h"

#include "battle/rules/battle_grid.h"
#include "core/battle/battle_queries.h"
#include "core/battle/fighter_rows.h"
#include "core/battle/ui_rows.h"
#include "core/camera/projection.h"
#include "core/catalogue/text_map.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_cards.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/row_flags.h"
#include "rules/lookups/rules_state.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"
#include "ui/assets/icon_cache.h"
#include "ui/hud/hud_numbers.h"
#include "ui/items/object_card.h"
#include "ui/text/icon_names.h"

#include <algorithm>
#include <memory>

namespace qm::ui::hud {
namespace {

// Read from the same row flags as the statuses, which use bits 1 to 7.
constexpr uint32_t kGradeBit = 9;

TextureSet* iconNamed(IconCache* icons, std::string_view name)
{
    // Null stands for no icon, and the drawing code tests for it.
    return icons != nullptr && !name.empty() ? icons->get(name) : nullptr;
}

bool battleRunning(const World& world) { return world.battle.active == 1; }

// Acted, and its walk this turn is used up.
bool exhaustedInBattle(World& world, const Object& member)
{
    const BattleFighter* fighter = core::fighterOf(world, member);
    // Having acted is not enough: a fighter with exactly 1 of its walk left is not yet exhausted,
    // one with 0.9 left is.
    return fighter != nullptr && fighter->acted != 0 && battle::walkLeft(world, *fighter) < 1.0f;
}

bool exhausted(World& world, const Object& member)
{
    if (battleRunning(world)) return exhaustedInBattle(world, member);
    // Outside a battle selectability decides, and a member without a host is never shown as
    // exhausted.
    return member.host != nullptr && !member.host->actor.canBeSelected;
}

// A weapon that recharges: its attack row or its class gives a recharge
// time, or it is recharging now.
bool recharges(World& world, Object& hero, Object& weapon)
{
    // A recharge already running settles the matter before any row is looked up.
    if (weapon.host != nullptr && weapon.host->rechargeTurns > 0) return true;
    if (const rows::MonsterAttackRow* row = core::attackRow(world, hero, weapon); row && row->rechargeTurns > 0)
        return true;
    const int32_t weaponClass = varInt<"class">(weapon);
    // Zero or less means no class; a negative number would also turn into a huge one in the
    // unsigned cast below.
    if (weaponClass <= 0) return false;
    rows::WeaponClassRow classRow;
    rules::weaponClass(world.rules, classRow, static_cast<uint32_t>(weaponClass));
    return classRow.recharge > 0;
}

} // namespace

Object* currentHeroOf(World& world)
{
    Object* hero = world.runtime.findObject(world.selectedHero);
    // Callers such as keepQuickListRow and buttonEnabled use the host of the returned hero without
    // testing it, so this check must stay.
    return hero != nullptr && hero->host != nullptr && hero->host->kind == HostKind::Actor ? hero : nullptr;
}

bool heroCanAct(World& world)
{
    Object* hero = currentHeroOf(world);
    if (hero == nullptr) return false;
    if (!battleRunning(world)) return true;
    const BattleState& battle = world.battle;
    if (battle.action.kind != BattleActionKind::None || battle.phase != BattlePhase::Player) return false;
    const BattleFighter* fighter = core::fighterOf(world, *hero);
    return fighter == nullptr || fighter->acted == 0;
}

std::vector<PartySlot> partySlots(World& world, IconCache* icons, std::span<const rows::PanelPlaceRow> rows)
{
    std::vector<PartySlot> slots;
    const world::Party party = world::party(world);
    const std::span<Object* const> members = party.objects();
    for (size_t position = 0; position < members.size(); ++position) {
        Object* member = members[position];
        if (member == nullptr) continue;
        // The type comes from the position in the party, not from the number of slots made, so an
        // empty place does not shift later members onto other buttons.
        const size_t type = rows::panel_button::kFirstPortrait + position;
        for (const rows::PanelPlaceRow& row : rows) {
            // Each row of this type makes a slot, so a member without a row has none.
            if (row.button != type) continue;
            PartySlot slot;
            slot.rect = row.rect;
            slot.portrait = iconNamed(icons, objectCard(world, *member).portrait);
            slot.exhausted = exhausted(world, *member);
            slot.current = text::equalsIgnoreCase(member->name, world.selectedHero);
            slot.hp = objectVars::hpInt(*member);
            slot.maxHp = objectVars::maxHpInt(*member);
            slots.push_back(slot);
        }
    }
    return slots;
}

HandSlot handSlotOf(World& world, IconCache* icons)
{
    HandSlot hand;
    Object* hero = currentHeroOf(world);
    if (hero == nullptr) return hand;
    const std::span<Object* const> objects = world.runtime.objects;
    Object* item = inventory::itemInPlace(objects, *hero, inventory::kInHand);
    if (item == nullptr) {
        hand.bareHands = battleRunning(world) && !traits::bit<"NoHands">(*hero);
        return hand;
    }
    hand.hasItem = true;
    hand.icon = iconNamed(icons, iconName(*item));
    hand.usable = inventory::rowAccepts(world.runtime, world.rules, *hero, *item);
    // Recharging takes precedence: a weapon that also uses ammunition shows its turns or the ready
    // mark, and its rounds are not counted.
    if (recharges(world, *hero, *item)) {
        const int32_t turns = item->host != nullptr ? item->host->rechargeTurns : 0;
        // With 2 turns left the slot shows the recharging mark and the number 2; with 0 it shows
        // the ready mark, and drawReadiness leaves the number out.
        hand.readiness = turns > 0 ? Readiness::Recharging : Readiness::Ready;
        hand.number = turns;
        return hand;
    }
    const int32_t ammunition = varInt<"ammo">(*item);
    if (ammunition > 0) {
        hand.readiness = Readiness::Ammunition;
        // Counts what this hero carries; a count of 0 is still shown, because the readiness is
        // already set.
        hand.number = inventory::countOfClass(objects, hero->name, ammunition);
    }
    return hand;
}

std::vector<QuickListEntry> quickListEntries(World& world, IconCache* icons)
{
    std::vector<QuickListEntry> entries;
    Object* hero = currentHeroOf(world);
    if (hero == nullptr) return entries;
    const auto list = std::make_unique<inventory::ItemList>();
    const uint32_t count = inventory::backpackList(world.runtime.objects, *hero, *list);
    entries.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        const inventory::ListEntry& entry = (*list)[index];
        if (entry.object == nullptr) continue;
        // The amount and the ammunition flag go together: drawQuickList hides a count of 1 unless
        // the entry is ammunition.
        entries.push_back({iconNamed(icons, iconName(*entry.object)),
                           inventory::rowAccepts(world.runtime, world.rules, *hero, *entry.object), entry.amount,
                           inventory::itemKind(*entry.object) == inventory::kAmmunitionKind});
    }
    return entries;
}

void keepQuickListRow(World& world, uint64_t row)
{
    if (Object* hero = currentHeroOf(world)) hero->host->quickListRow = row;
}

void followHeroQuickList(QuickListState& list, World& world, uint64_t entries)
{
    const Object* hero = currentHeroOf(world);
    const uint64_t kept = hero != nullptr ? hero->host->quickListRow : 0;
    // The clamped value is also written back to the hero, so a backpack that shrank corrects both
    // copies: a kept row of 5 with 6 entries becomes 2. Without a hero the scroll is 0.
    list.scroll = clampedScroll(kept, entries);
    keepQuickListRow(world, list.scroll);
}

std::optional<FighterCardView> fighterCardOf(World& world, const core::TextMap* texts, platform::FPoint levelPoint)
{
    BattleState& battle = world.battle;
    if (!battleRunning(world)) return std::nullopt;
    const std::optional<Tile> tile = projection::screenToTile(world, levelPoint.x, levelPoint.y);
    // The column needs its own test: one beyond the width would otherwise give the index of a tile
    // in the next row.
    if (!tile || tile->column >= battle.columns || tile->row >= battle.rows) return std::nullopt;
    // Tiles are numbered row by row: with 20 columns, row 3 and column 4 give 64. The row is
    // widened first so the product is computed as size_t.
    const size_t cell = size_t{tile->row} * battle.columns + tile->column;
    if (cell >= battle.occupancy.size() || battle.occupancy[cell] == kNoFighter) return std::nullopt;
    const uint16_t index = battle.occupancy[cell];
    // The occupancy holds an index into the fighters, so it is checked against their number before
    // use.
    if (index >= battle.fighters.size()) return std::nullopt;
    const BattleFighter& fighter = battle.fighters[index];
    if (fighter.removed != 0 || fighter.object == nullptr || fighter.side == BattleSide::Neutral) return std::nullopt;
    Object& object = *fighter.object;
    // A fully faded fighter is not visible, so its tile gives no card.
    if (object.host != nullptr && object.host->actor.fadeAlpha == 0) return std::nullopt;

    FighterCardView view;
    const int32_t classicId = objectVars::classicIdInt(object);
    view.name = core::textMap::getOr(texts, static_cast<uint32_t>(classicId), object.name);
    view.hp = objectVars::hpInt(object);
    view.maxHp = objectVars::maxHpInt(object);
    const rules::RowKey key = objectVars::ruleKey(world.runtime, object, world.rules);
    const core::UiRowKey rowKey{key.ownName, key.classicId, key.className};
    // The row flags live in a shared block that may be absent; the card then has neither grade nor
    // statuses but still shows name and hp.
    rules::RowFlags* flags = world.sharedBattleBlock != nullptr ? &world.sharedBattleBlock->rowFlags : nullptr;
    if (fighter.side != BattleSide::Hero && flags != nullptr &&
        rules::flagBit(world.rules, *flags, key, kGradeBit) != 0)
        view.grade = core::rowIndex(world.resists, world.rules, rowKey);
    const std::optional<core::UiRow> row = core::findUiRow(world.resists, world.rules, rowKey);
    const uint16_t* cell16 = flags != nullptr ? rules::rowFlagCell(world.rules, *flags, key) : nullptr;
    // A status shows only when the fighter's row allows it and its bit is set in the flag cell. A
    // cell of 36 has bits 2 and 5 set, so at most statuses 2 and 5 appear. The size test keeps a
    // shorter flag list from being read past its end.
    if (row && cell16 != nullptr)
        for (uint32_t status = 1; status <= kCardStatuses && status < row->flags.size(); ++status)
            view.statuses[status] = row->flags[status] && ((*cell16 >> status) & 1u) != 0;
    return view;
}

} // namespace qm::ui::hud
