/*
 * Carries out HUD bar clicks when the button is released. click compares the release with the
 * button marked as pressed and hands its number to act, which runs the button's action or passes a
 * party button on to partyClick. What a party click does depends on the cursor: an item being used
 * comes first, then a held item, and only an empty pointer selects the member. The stats panel,
 * skills panel and quick list live in the shared resources, so opening or selecting one thing also
 * has to adjust the others.
 */
#include "ui/play/hud_clicks.h"

#include "battle/rules/medicine.h"
#include "core/battle/battle_queries.h"
#include "core/hooks/item_hooks.h"
#include "core/objects/host.h"
#include "core/world/battle_level.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "ui/panels/level_up.h"
#include "ui/play/hero_selection.h"
#include "ui/play/hud_buttons.h"
#include "ui/play/party_actions.h"
#include "ui/play/quick_list.h"

namespace qm::ui::hud {

namespace {

constexpr uint8_t kClickInventory = 0;
constexpr uint8_t kClickGive = 1;
constexpr uint8_t kClickHand = 2;
constexpr uint8_t kClickUse = 3;
constexpr uint8_t kClickPush = 4;
constexpr uint8_t kClickNextWeapon = 5;
constexpr uint8_t kClickEndTurn = 7;
constexpr uint8_t kClickSkills = 8;
constexpr uint8_t kClickStats = 9;
// Numbers from here up are party buttons, and the member's place is the number less 16: button 18
// is member 2.
constexpr uint8_t kClickFirstParty = 16;

void queueSound(World& world, std::string_view styled, std::string_view builtIn)
{
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? builtIn : styled});
}

const rows::UiSoundsRow& sounds(World& world) { return world.rules.style().interfaceSounds; }

bool inBattle(const World& world) { return world.battle.active == 1; }

// Does not test statsPanel, so the caller must; toggleStats does this for both slideIn and
// slideOut.
void slideIn(HudClickContext& context, std::string_view hero)
{
    const SlidePlaces& places = context.resources.slidePlaces;
    context.resources.statsPanel->init(hero, true, 0, places.statsTargetX, places.statsStartY,
                                       {places.statsStartX, places.statsStartY});
    queueSound(context.world, sounds(context.world).menuSlideIn, "battle_menuslide_in");
}

void slideOut(HudClickContext& context)
{
    context.resources.statsPanel->slideOut();
    queueSound(context.world, sounds(context.world).menuSlideOut, "battle_menuslide_out");
}

// Opens the quick list in the mode, or closes it when open in that mode.
void toggleQuickList(HudClickContext& context, bool giveMode)
{
    QuickListState& list = context.resources.quickList;
    // Only a list already open in the requested mode is closed. If it is open in the other mode,
    // the code goes on and switches the mode while the list stays open.
    if (list.open != 0 && list.giveMode == giveMode) {
        list.open = 0;
        return;
    }
    list.open = 1;
    list.giveMode = giveMode;
    const SlidePlaces& places = context.resources.slidePlaces;
    // An opened quick list replaces both sliding panels: the stats panel is hidden at its start
    // place and the skills panel loses its target. Closing the list above does not bring them
    // back.
    if (context.resources.statsPanel != nullptr)
        context.resources.statsPanel->hide({places.statsStartX, places.statsStartY}, places.statsTargetX);
    loadQuickListScroll(list, context.world);
    if (context.resources.skillsPanel != nullptr) context.resources.skillsPanel->targetSet = false;
}

void toggleSkillsPanel(HudClickContext& context)
{
    PanelSlide* slide = context.resources.skillsPanel;
    if (slide == nullptr) return;
    // targetSet doubles as the panel's open flag. toggleQuickList clears it and partyClick tests
    // it to see whether the panel needs the new hero.
    if (slide->targetSet) {
        slide->targetSet = false;
        queueSound(context.world, sounds(context.world).menuSlideOut, "battle_menuslide_out");
        return;
    }
    const SlidePlaces& places = context.resources.slidePlaces;
    slide->init(context.world.selectedHero, places.skillsTargetX, places.skillsY, places.skillsRestX);
    queueSound(context.world, sounds(context.world).menuSlideIn, "battle_menuslide_in");
}

void toggleStats(HudClickContext& context)
{
    BattleMenuSlide* slide = context.resources.statsPanel;
    if (slide == nullptr) return;
    if (slide->slidIn) slideOut(context);
    else slideIn(context, context.world.selectedHero);
}

Status act(HudClickContext& context, uint8_t type)
{
    World& world = context.world;
    switch (type) {
    case kClickInventory: return context.actions.openInventory();
    case kClickGive: {
        const Object* hero = play::currentHeroObject(world);
        // Only a current hero with the NoHands mark is refused; with no current hero the list
        // still opens.
        if (hero != nullptr && hasNoHandsMark(*hero)) return success();
        toggleQuickList(context, true);
        return success();
    }
    case kClickUse: toggleQuickList(context, false); return success();
    case kClickPush: context.cursor.pushMode = context.cursor.pushMode != 0 ? 0 : 1; return success();
    case kClickNextWeapon: return inBattle(world) ? play::nextWeapon(world.battle, world) : success();
    case kClickEndTurn:
        // The battle action service is optional, so without it, or outside a battle, the button
        // does nothing and still reports success.
        if (!inBattle(world) || world.services.battleActions == nullptr) return success();
        return world.services.battleActions->endHeroTurn(world.battle, world);
    case kClickSkills: toggleSkillsPanel(context); return success();
    case kClickStats: toggleStats(context); return success();
    default: break;
    }
    // The comparison keeps the subtraction from going below 0. Lower numbers without a case of
    // their own end as a plain success.
    if (type >= kClickFirstParty) return partyClick(context, type - kClickFirstParty);
    return success();
}

} // namespace

Status click(HudClickContext& context, ButtonLookup button)
{
    World& world = context.world;
    if (inBattle(world) && world.battle.phase == BattlePhase::Counter) return success();
    const HudButtonMark pressed = context.resources.pressedButton;
    Status result;
    // The release must land on the button that took the press, so sliding off to another button
    // cancels the click. The hand slot is left out here and has no case in act.
    if (button && pressed.on && pressed.type == *button && *button != kClickHand &&
        ui::hud::buttonEnabled(world, *button)) {
        queueSound(world, sounds(world).selectHero, "selecthero");
        result = act(context, *button);
    }
    // Cleared whether or not the button acted, and also when act failed, so an old press cannot
    // pair with a later release.
    context.resources.pressedButton = {};
    return result;
}

Status partyClick(HudClickContext& context, uint32_t member)
{
    World& world = context.world;
    const world::Party party = world::party(world);
    const std::span<Object* const> members = party.objects();
    if (member >= members.size() || members[member] == nullptr) return success();
    Object& target = *members[member];
    PlayCursor& cursor = context.cursor;
    // A used item takes precedence over a held one. It stays on the pointer when the use is
    // refused or fails, and is cleared only once it was really used, so the player can try another
    // member.
    if (cursor.useItem != nullptr) {
        Object* hero = play::currentHeroObject(world);
        if (hero == nullptr) return success();
        if (inBattle(world)) {
            // In battle the medicine goes to the tile where the member's fighter stands, so a
            // member without a fighter cannot be treated this way.
            const BattleFighter* fighter = core::fighterOf(world, target);
            if (fighter == nullptr) return success();
            QM_TRY_ASSIGN(const battle::TileUse used, battle::useMedicineOnTile(world.battle, world, *cursor.useItem,
                                                                                fighter->tile[0], fighter->tile[1]));
            if (used == battle::TileUse::Used) cursor.useItem = nullptr;
            return success();
        }
        QM_TRY_ASSIGN(const bool used, battle::useMedicine(world, *hero, target, *cursor.useItem));
        if (used) cursor.useItem = nullptr;
        return success();
    }
    if (cursor.heldItem != nullptr) return giveHeldItem(context, target);
    if (!battleLevel::isCombatLevel(world) && !play::heroSelectable(world, target)) return success();
    QM_TRY(play::selectHero(world, target.name));
    const SlidePlaces& places = context.resources.slidePlaces;
    // Panels that are already open are started again for the new hero; closed ones stay closed.
    if (PanelSlide* skills = context.resources.skillsPanel; skills != nullptr && skills->targetSet)
        skills->init(target.name, places.skillsTargetX, places.skillsY, places.skillsRestX);
    // While points are being distributed the panel is left alone, because levelUpPress changes the
    // hero that the panel names.
    if (BattleMenuSlide* stats = context.resources.statsPanel; stats != nullptr && stats->slidIn && !stats->distributing)
        stats->init(target.name, true, 0, places.statsTargetX, places.statsStartY,
                    {places.statsStartX, places.statsStartY});
    context.actions.followCamera();
    return success();
}

Status giveHeldItem(HudClickContext& context, Object& target)
{
    World& world = context.world;
    PlayCursor& cursor = context.cursor;
    Object* giver = play::currentHeroObject(world);
    if (cursor.heldItem == nullptr || giver == nullptr) return success();
    Object& item = *cursor.heldItem;
    // Distance matters only in a battle and between two different heroes. A target with the
    // NoHands mark skips the test and is left to the hook below.
    if (&target != giver && !hasNoHandsMark(target) && inBattle(world) &&
        !battle::fightersAdjacent(world.battle.fighters, giver, &target))
        return battle::showOutOfRange(world.battle, world, *giver);
    if (!natives::itemCanGive(world, item, *giver, target)) return success();
    // The pointer lets go before the dialog is tried, since from here the item is either in the
    // dialog's care or handed over at once. The refusals above return earlier and leave it on the
    // pointer.
    cursor.heldItem = nullptr;
    // The dialog is asked for only when the giver holds another such item. If it opens, the
    // transfer is finished there; if it returns false, as the base class does, this one item is
    // given directly.
    if (battle::ownerHoldsAnother(world, item) &&
        context.actions.openCountDialog(*giver, target, item, battle::heldCount(world, *giver, item)))
        return success();
    battle::giveTo(world, *giver, target, item);
    queueSound(world, sounds(world).give, "invgive");
    return success();
}

void toggleStatsPanel(HudClickContext& context)
{
    BattleMenuSlide* slide = context.resources.statsPanel;
    if (slide == nullptr || context.cursor.useItem != nullptr || context.cursor.heldItem != nullptr || slide->modal)
        return;
    toggleStats(context);
}

void levelUpPress(HudClickContext& context, platform::FPoint point)
{
    World& world = context.world;
    BattleMenuSlide* slide = context.resources.statsPanel;
    Object* hero = play::currentHeroObject(world);
    if (slide == nullptr || !slide->modal || !slide->distributing || !slide->shown || hero == nullptr) return;
    // Queued before the hit test, so a press that misses the arrows and the accept button is heard
    // as well.
    queueSound(world, sounds(world).setPoints, "upgrade_setpoints");
    const std::optional<LevelUpHit> hit = levelUpHitAt(*slide, point.x, point.y);
    if (!hit) return;
    // The hero named by the panel gets the points, even if another hero is selected now. The
    // selected hero stands in only when that name finds no object.
    Object* shown = world.runtime.findObject(slide->heroName);
    Object& panelHero = shown != nullptr ? *shown : *hero;
    switch (hit->kind) {
    case LevelUpHit::Kind::Minus: pressLevelUpArrow(world, panelHero, *slide, hit->row, false); return;
    case LevelUpHit::Kind::Plus: pressLevelUpArrow(world, panelHero, *slide, hit->row, true); return;
    case LevelUpHit::Kind::Accept:
        acceptLevelUp(panelHero, *slide);
        queueSound(world, sounds(world).give, "invgive");
        return;
    }
}

} // namespace qm::ui::hud

namespace qm::ui::play {

Object* currentHeroObject(World& world)
{
    // selectedHero is a name, so the object is looked up afresh at each call. Callers must handle
    // null, which also covers a name that belongs to something other than an actor.
    Object* hero = world.runtime.findObject(world.selectedHero);
    return hero != nullptr && hero->host != nullptr && hero->host->kind == HostKind::Actor ? hero : nullptr;
}

} // namespace qm::ui::play

namespace qm::ui {

bool hasNoHandsMark(const Object& object) { return traits::bit<"NoHands">(object); }

} // namespace qm::ui
