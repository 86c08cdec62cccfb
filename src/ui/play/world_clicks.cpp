/*
 * Turns a click in the level picture into a hero selection, a walk, a queued interaction, an
 * action menu or a battle move. leftClick and rightClickWorld branch on battle and on the game
 * interface flag, then hand over to useObject, which walks the party, or walkOrUse, which walks
 * the selected hero. Both check for a blocking scene, a placed hero and a busy last hero before
 * they give an order. For items and areas the walk is planned first and a single
 * PendingInteraction is left in the World, while a held item used on a party member takes effect
 * at once.
 */
#include "ui/play/world_clicks.h"

#include "battle/rules/medicine.h"
#include "core/camera/named_list.h"
#include "core/camera/projection.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "level/actors/walking.h"
#include "level/play/play_state.h"
#include "level/sim/interactions.h"
#include "level/sim/item_vars.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"
#include "ui/play/battle_clicks.h"
#include "ui/play/hero_selection.h"
#include "ui/play/party_walk.h"
#include "ui/play/pointer_picking.h"

#include <cmath>
#include <string>

namespace qm::ui::play {

namespace {

constexpr std::string_view kSelectedSound = "selecthero";
constexpr std::string_view kWalkOkSound = "setway";
constexpr std::string_view kWalkBadSound = "setway-wrong";
// The `kind` value that sends a held item to useMedicine instead of the UseItem hook.
constexpr int32_t kMedicine = 20;
constexpr float kMenuRowHeight = 14.0f;
constexpr float kMenuBandLeft = 8.0f;
constexpr float kMenuBandRight = 78.0f;
// In picture pixels: a hero this near an item's approach point may act on it without having a step
// to walk.
constexpr float kReachDistance = 40.0f;
constexpr float kPickHalfWidth = 18.0f;
constexpr float kPickAbove = 90.0f;
constexpr float kPickBelow = 6.0f;

std::string_view styled(std::string_view name, std::string_view fallback) { return name.empty() ? fallback : name; }

bool sceneBlocksPlayer(const World& world)
{
    return world.play.scriptlet.active || world.play.dialog.lineShowing || world.flags.interfaceOff;
}

// The hero is looked up by name on each click; one that is missing, has no actor host or is not
// placed gives null, and the callers then leave the click untaken.
Object* clickingHero(World& world)
{
    Object* hero = world.runtime.findObject(world.selectedHero);
    if (!hero || !hero->host || hero->host->kind != HostKind::Actor || !hero->host->actor.placed) return nullptr;
    return hero;
}

// The hero of the last interaction still busy: the click is taken and does nothing.
bool lastHeroBusy(World& world)
{
    Object* last = world.actingHero;
    if (!last || !last->host) return false;
    const bool busy = !isIdle(last->host->actor) || world.containerWindowOpen || world.openSafe ||
                      world.containerOpeningPending;
    // Forgetting the hero once idle lets later clicks skip the check; until then open container
    // and safe windows count as busy too.
    if (!busy) world.actingHero = nullptr;
    return busy;
}

void queueInteraction(World& world, Object& hero, Object& target, Object* item, uint8_t action, InteractionKind kind)
{
    // There is one slot, so a new order replaces the one still waiting.
    world.interaction = PendingInteraction{&hero, &target, item, action, kind};
    world.interactionPending = 1;
}

void clearInteraction(World& world)
{
    world.interaction = PendingInteraction{};
    world.interactionPending = 0;
}

bool heroHasSteps(const Object& actor)
{
    // True while planned steps remain, so it only tells about a new walk after planWalk has run.
    return actor.host && actor.host->actor.pathLength > actor.host->actor.pathIndex;
}

platform::FPoint areaPoint(const World& world, const Object& area)
{
    const LevelArea* outline = list::findNamed40(std::span<const LevelArea>(world.geometry.areas), objectVars::areaName(area));
    // The walk goal is the control point of the outline that bears the area's name; without such
    // an outline the default point is returned and no error is raised.
    if (!outline) return {};
    return {outline->controlPoint[0], outline->controlPoint[1]};
}

bool isExit(const Object& area) { return level::levelSwitchFlag(area) > 0; }

// The party member under the point that the click selects; true when it did.
bool selectMemberAt(World& world, Object& current, platform::FPoint point)
{
    const world::Party party = world::party(world);
    for (Object* member : party.objects()) {
        if (!member || !member->enabled || !member->host || !member->host->actor.placed) continue;
        const PicturePoint feet = projection::projectObject(world, *member);
        // The pick box hangs on the projected feet and reaches mostly upwards over the body: with
        // feet at (200, 300) it takes x from 182 to 218 and y from 210 to 306.
        if (!(std::fabs(feet.x - point.x) <= kPickHalfWidth && point.y >= feet.y - kPickAbove &&
              point.y <= feet.y + kPickBelow))
            continue;
        // The first member hit decides. A click on the hero already selected, or on one that
        // cannot be selected, gives false, so useObject goes on and treats it as a click on
        // whatever lies there.
        if (member == &current || !heroSelectable(world, *member)) return false;
        world.selectedHero.assign(member->name);
        world.sound.sounds.push_back(SoundRequest{styled(world.rules.style().interfaceSounds.selectHero, kSelectedSound)});
        return true;
    }
    return false;
}

// Targets are tried in the order item, area, party member. The result is true even when nothing
// was hit, so a click with an item in hand never turns into a plain walk.
Result<bool> useHeldItem(World& world, Object& hero, Object& item, platform::FPoint point, uint8_t action,
                         PlayCursor& cursor)
{
    if (Object* target = itemAtPointer(world, point.x, point.y)) {
        cursor.useItem = nullptr;
        queueInteraction(world, hero, *target, &item, 0, InteractionKind::Act);
        return true;
    }
    if (Object* area = areaAtPointer(world, point.x, point.y)) {
        QM_TRY_ASSIGN(const bool arrived, walkHeroTo(world, hero, areaPoint(world, *area)));
        // The item leaves the cursor only when the walk succeeds; otherwise the player still holds
        // it and can try elsewhere.
        if (arrived) {
            cursor.useItem = nullptr;
            queueInteraction(world, hero, *area, &item, action, InteractionKind::Act);
        }
        return true;
    }
    if (Object* member = heroAtPointer(world, point.x, point.y)) {
        if (varInt<"kind">(item) == kMedicine) {
            QM_TRY_ASSIGN(const bool used, battle::useMedicine(world, hero, *member, item));
            // Medicine that was not used stays on the cursor, though the click still counts as
            // taken.
            if (used) cursor.useItem = nullptr;
            return true;
        }
        // The cursor is emptied before the scripts run, so an error from either call leaves no
        // item in hand. The member's own hook comes first, and its failure skips the area hook.
        cursor.useItem = nullptr;
        const Value names[] = {Value::ofString(item.name), Value::ofString(hero.name)};
        QM_TRY(world::callByName(world.runtime, *member, "UseItem", names).error);
        QM_TRY(level::areaOnUseItem(world, *member, item, hero));
    }
    return true;
}

Status openActionMenu(ClickParts& parts, Object& area, platform::FPoint point, bool& opened)
{
    ActionMenu menu;
    for (uint8_t n = 0; n < kActionMenuRows; ++n) {
        // Row 0 is the area's main action and higher numbers are its extra ones. Ids without a
        // rule row are skipped but the number n is kept: if 0 and 2 resolve and 1 does not, the
        // menu's second row still carries action 2.
        const int32_t id = n == 0 ? level::actionId(area) : level::actionVarInt(area, n);
        const rows::ActionRow* row = level::findActionRow(parts.world.rules, id);
        if (!row) continue;
        menu.rows[menu.rowCount++] = {row->name, n};
    }
    // A menu needs a real choice; with one action or none the caller carries on with an ordinary
    // walkOrUse.
    opened = menu.rowCount >= 2 && !parts.world.flags.interfaceOff;
    if (!opened) return success();
    menu.open = 1;
    menu.at = point;
    level::ActionList& list = parts.playState.view.actionList;
    list.items.clear();
    // Filling the list may run out of memory, so `present` and the clickable menu are set only
    // after every name is in; a failure leaves neither half open.
    return catchOutOfMemory([&]() -> Status {
        for (uint8_t row = 0; row < menu.rowCount; ++row) list.items.emplace_back(menu.rows[row].name);
        list.x = point.x;
        list.y = point.y;
        list.present = 1;
        parts.actionMenu = menu;
        return success();
    });
}

// The menu lives twice, as the state clicks are tested against and as the list the view draws, and
// both must close together.
void closeActionMenu(ClickParts& parts)
{
    parts.actionMenu.open = 0;
    parts.playState.view.actionList.present = 0;
    parts.playState.view.actionList.items.clear();
}

Status battleLeftClick(ClickParts& parts, platform::FPoint point)
{
    World& world = parts.world;
    const std::optional<Tile> tile = projection::screenToTile(world, point.x, point.y);
    if (!tile) return success();
    const auto x = static_cast<int32_t>(tile->column);
    const auto y = static_cast<int32_t>(tile->row);
    // A held item takes the click before any move or attack, and stays on the cursor unless the
    // tile use reports Used.
    if (Object* item = parts.cursor.useItem) {
        QM_TRY_ASSIGN(const battle::TileUse used, battle::useMedicineOnTile(world.battle, world, *item, x, y));
        if (used == battle::TileUse::Used) parts.cursor.useItem = nullptr;
        return success();
    }
    return battleTileClick(world.battle, world, parts.turnParts, {x, y}, parts.cursor.aimMode != 0);
}

} // namespace

Status leftClick(ClickParts& parts, platform::FPoint worldPoint)
{
    World& world = parts.world;
    if (world.battle.active == 1) return battleLeftClick(parts, worldPoint);
    if (world.flags.gameInterface) {
        // The marker comes after useObject because it reads the walkPossible flag, which has to
        // belong to this click's walk.
        QM_TRY_ASSIGN(const bool taken, useObject(world, worldPoint, false, parts.cursor));
        if (taken) {
            parts.playState.followHero = 1;
            showWalkMarker(parts.playState, world, worldPoint);
        }
        return success();
    }
    if (parts.actionMenu.open) {
        const ActionMenu menu = parts.actionMenu;
        // The menu closes before the choice is looked at, so a click beside the rows merely
        // dismisses it and causes no walk.
        closeActionMenu(parts);
        // With the menu at y 100, a click at y 131 gives 31 / 14 = 2.2, row 2. The floor matters
        // above the menu: y 95 gives -1 and is refused, where a plain cast would yield row 0.
        const float rowAt = std::floor((worldPoint.y - menu.at.y) / kMenuRowHeight);
        const bool inBand = worldPoint.x >= menu.at.x + kMenuBandLeft && worldPoint.x <= menu.at.x + kMenuBandRight;
        if (inBand && rowAt >= 0.0f && rowAt < static_cast<float>(menu.rowCount)) {
            const ActionMenuRow& row = menu.rows[static_cast<size_t>(rowAt)];
            // The point passed is where the menu was opened, not where the row was clicked, so
            // that walkOrUse picks the same area again.
            QM_TRY_ASSIGN(const bool taken, walkOrUse(world, menu.at, row.action, parts.cursor));
            if (taken) parts.playState.followHero = 1;
        }
        return success();
    }
    // With an item in hand no menu opens; the click goes straight on to use the item.
    if (!parts.cursor.useItem) {
        if (Object* area = areaAtPointer(world, worldPoint.x, worldPoint.y)) {
            bool opened = false;
            QM_TRY(openActionMenu(parts, *area, worldPoint, opened));
            if (opened) return success();
        }
    }
    QM_TRY_ASSIGN(const bool taken, walkOrUse(world, worldPoint, 0, parts.cursor));
    if (taken) parts.playState.followHero = 1;
    return success();
}

Status rightClickWorld(ClickParts& parts, platform::FPoint worldPoint)
{
    World& world = parts.world;
    if (world.battle.active == 1) return success();
    if (world.flags.gameInterface) {
        QM_TRY_ASSIGN(const bool taken, useObject(world, worldPoint, true, parts.cursor));
        if (taken) showWalkMarker(parts.playState, world, worldPoint);
        return success();
    }
    QM_TRY_ASSIGN(const bool taken, walkOrUse(world, worldPoint, 0, parts.cursor));
    if (taken) parts.playState.followHero = 1;
    return success();
}

Result<bool> useObject(World& world, platform::FPoint point, bool rightClick, PlayCursor& cursor)
{
    if (sceneBlocksPlayer(world)) return false;
    Object* hero = clickingHero(world);
    if (!hero) return false;
    if (lastHeroBusy(world)) return true;
    if (cursor.useItem) return walkOrUse(world, point, 0, cursor);
    if (!rightClick && selectMemberAt(world, *hero, point)) return true;
    // From here on the click is a new order, so the old interaction is dropped even if only a walk
    // follows.
    clearInteraction(world);
    if (Object* item = itemAtPointer(world, point.x, point.y)) {
        QM_TRY_ASSIGN(const bool walking, walkPartyTo(world, *hero, approachPoint(world, *item)));
        // A left click on an item only brings the party to it; examining is queued for the right
        // click, and only when the walk was accepted.
        if (rightClick && walking) queueInteraction(world, *hero, *item, nullptr, 0, InteractionKind::Examine);
        return true;
    }
    if (Object* area = areaAtPointer(world, point.x, point.y)) {
        const int32_t action = level::actionId(*area);
        const std::string_view walkpath = [&] {
            const VarSlot* slot = getVar<"walkpath">(*area);
            return slot && slot->value.isString() ? slot->value.asString() : std::string_view();
        }();
        // An area with action -1 may name a point in `walkpath`; the party is sent there instead
        // of to the area's own control point.
        if (!rightClick && action == -1 && !walkpath.empty()) {
            QM_TRY(walkPartyToNamedPoint(world, *hero, walkpath));
            return true;
        }
        const rows::ActionRow* row = level::findActionRow(world.rules, action);
        // Rows marked walkClick act as ground: the party goes to the clicked point itself. Exits
        // are kept out so that they still reach the Exit interaction below.
        if (!rightClick && row && row->walkClick && !isExit(*area)) {
            QM_TRY(walkPartyTo(world, *hero, point));
            return true;
        }
        QM_TRY_ASSIGN(const bool walking, walkPartyTo(world, *hero, areaPoint(world, *area)));
        if (!walking) return true;
        if (!rightClick && isExit(*area) && action != 1)
            queueInteraction(world, *hero, *area, nullptr, 0, InteractionKind::Exit);
        // `examine_hidden` set to 1 suppresses examining, and so does an exit whose action is -1;
        // the party walks there all the same.
        if (rightClick && varInt<"examine_hidden">(*area) != 1 && (!isExit(*area) || action != -1))
            queueInteraction(world, *hero, *area, nullptr, 0, InteractionKind::Examine);
        return true;
    }
    // A right click on bare ground is not taken, so the caller shows no marker.
    if (rightClick) return false;
    QM_TRY(walkPartyTo(world, *hero, point));
    return true;
}

Result<bool> walkOrUse(World& world, platform::FPoint point, uint8_t actionNumber, PlayCursor& cursor)
{
    // A menu choice holds only while the area under the point still has an id of at least 1 for
    // that number; otherwise nothing is touched.
    if (actionNumber > 0) {
        const Object* area = areaAtPointer(world, point.x, point.y);
        if (!area || level::actionVarInt(*area, actionNumber) < 1) return false;
    }
    if (sceneBlocksPlayer(world)) return false;
    Object* hero = clickingHero(world);
    if (!hero) return false;
    if (lastHeroBusy(world)) return true;
    if (Object* item = cursor.useItem) return useHeldItem(world, *hero, *item, point, actionNumber, cursor);

    if (Object* item = itemAtPointer(world, point.x, point.y)) {
        const platform::FPoint approach = approachPoint(world, *item);
        QM_TRY(level::walking::planWalk(world, *hero, approach.x, approach.y));
        const PicturePoint at = projection::projectObject(world, *hero);
        // An empty path can also mean the hero is already there, so nearness counts as well: 30
        // across and 20 down is about 36, within 40. The path must be planned before this test.
        if (heroHasSteps(*hero) || std::hypot(at.x - approach.x, at.y - approach.y) < kReachDistance)
            queueInteraction(world, *hero, *item, nullptr, 0, InteractionKind::Act);
        return true;
    }
    Object* area = areaAtPointer(world, point.x, point.y);
    if (area && (level::actionId(*area) > 0 || isExit(*area))) {
        QM_TRY_ASSIGN(const bool arrived, walkHeroTo(world, *hero, areaPoint(world, *area)));
        if (arrived) queueInteraction(world, *hero, *area, nullptr, actionNumber, InteractionKind::Act);
        return true;
    }
    // A walk to open ground cancels the waiting interaction; an area without an action leaves it
    // in place.
    if (!area) clearInteraction(world);
    QM_TRY(level::walking::planWalk(world, *hero, point.x, point.y));
    return true;
}

void showWalkMarker(level::PlayState& playState, World& world, platform::FPoint worldPoint)
{
    level::ClickMarker& marker = playState.view.clickMarker;
    // The floor projection is told whether a battle is active, since the marker serves both modes.
    const WorldPoint floor = projection::screenToFloor(world, world.battle.active == 1, worldPoint.x, worldPoint.y);
    marker.present = 1;
    marker.startTick = world.tickCounter;
    marker.point = {floor.x, floor.y, floor.z};
    const bool possible = world.flags.walkPossible != 0;
    marker.colour = possible ? 1 : 0;
    const auto& sounds = world.rules.style().interfaceSounds;
    world.sound.sounds.push_back(
        SoundRequest{possible ? styled(sounds.walkOk, kWalkOkSound) : styled(sounds.walkBad, kWalkBadSound)});
}

void logClickError(Error error) { log::warn("walk: " + std::string(errorName(error))); }

} // namespace qm::ui::play
