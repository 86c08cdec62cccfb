/*
 * Carries out the interaction a hero was sent to do, once that hero is idle. resolveInteraction
 * takes the single pending request from the World and routes it to an item use, the examine menu,
 * a level exit, an item action or an area action. The actions mix script functions called by name,
 * which get names as text, with trait events, which get the objects themselves. An event's answer
 * can veto the step or replace the default work, and the first script error ends the chain and is
 * returned.
 */
#include "level/sim/interactions.h"

#include "core/hooks/item_hooks.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/sim/ammo_stacks.h"
#include "level/sim/item_vars.h"
#include "platform/text.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <array>

namespace qm::level {

namespace {

// Every function an interaction calls takes the hero's name as its one text argument.
Status callWithHero(World& world, Object& object, std::string_view function, Object& hero)
{
    const Value args[] = {Value::ofString(hero.name)};
    return world::callByName(world.runtime, object, function, args).error;
}

Status callWithoutArguments(World& world, Object& object, std::string_view function)
{
    return world::callByName(world.runtime, object, function, {}).error;
}

template <HookName Name>
CallResult raiseOn(World& world, Object& object, std::span<Value> args)
{
    return world.runtime.callEvent(object, traits::hookMethod<Name>(), args);
}

// A veto event's refusal: a handler answered a false value.
bool vetoed(const CallResult& result) { return result.answered && !result.value.truthy(); }
// A handled event's answer: a handler did the work.
bool tookOver(const CallResult& result) { return result.answered && result.value.truthy(); }

// Weapons are handled like items; a target of another kind, or without a host, goes down the area
// path.
bool actsAsItem(const Object& object)
{
    return object.host && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon);
}

Status openExamineMenu(World& world, Object& target, Object& hero)
{
    world.examineMenu.open = 1;
    world.examineMenu.target = &target;
    world.examineMenu.hero = &hero;
    // The mask has a bit set for each use-item the target refuses with this hero; building it may
    // run the target's handlers.
    QM_TRY_ASSIGN(world.examineMenu.droppedRows, acceptsMask(world, target, hero));
    return success();
}

Status takeExit(World& world, Object& area)
{
    // The script function runs first, and if it fails the exit event is not raised.
    QM_TRY(callWithoutArguments(world, area, "LevelSwitch"));
    return areaOnExit(world, area);
}

Status useItemOn(World& world, Object& hero, Object& item, Object& target)
{
    // The item gets the first say: if its use hook reports the use as taken, the target is not
    // told at all. Otherwise the target's "UseItem" function runs, and then its event.
    QM_TRY_ASSIGN(const bool taken, natives::itemOnUse(world, hero, item, &target));
    if (taken) return success();
    const Value args[] = {Value::ofString(item.name), Value::ofString(hero.name)};
    QM_TRY(world::callByName(world.runtime, target, "UseItem", args).error);
    return areaOnUseItem(world, target, item, hero);
}

// Asks the hero and then the item for permission, runs the take function, merges ammunition, and
// last tells the item and then the hero. A veto ends the take quietly as a success, with nothing
// changed by this function.
Status takeItem(World& world, Object& item, Object& hero, std::string_view function)
{
    if (traits::bit<"CanCarry">(hero)) {
        std::array<Value, 1> args = {item.asValue()};
        const CallResult answer = raiseOn<"Hero.CanCarry">(world, hero, args);
        QM_TRY(answer.error);
        if (vetoed(answer)) return success();
    }
    if (traits::bit<"CanTake">(item)) {
        std::array<Value, 1> args = {hero.asValue()};
        const CallResult answer = raiseOn<"Item.CanTake">(world, item, args);
        QM_TRY(answer.error);
        if (vetoed(answer)) return success();
    }
    const Value heroName[] = {Value::ofString(hero.name)};
    const CallResult own = world::callByName(world.runtime, item, function, heroName);
    QM_TRY(own.error);
    // The shared "UniversalTake" runs only when the item's own function gave no answer, so a
    // script that answers replaces it.
    if (!own.answered) QM_TRY(callWithHero(world, item, "UniversalTake", hero));
    // Must follow the take functions, because merging looks at the item's owner. A merged item is
    // already deleted and disabled when the two events below receive it.
    mergeAmmo(world, item);
    if (traits::bit<"OnTaken">(item)) {
        std::array<Value, 1> args = {hero.asValue()};
        QM_TRY(raiseOn<"Item.OnTaken">(world, item, args).error);
    }
    if (traits::bit<"OnPickUp">(hero)) {
        std::array<Value, 1> args = {item.asValue()};
        QM_TRY(raiseOn<"Hero.OnPickUp">(world, hero, args).error);
    }
    return success();
}

} // namespace

Status resolveInteraction(World& world)
{
    if (!world.interactionPending) return success();
    // Copied because the World's record is cleared below, before the request is carried out.
    const PendingInteraction pending = world.interaction;
    Object* hero = pending.hero;
    // Only a hero who has arrived acts; one without a body never will.
    if (hero && hero->host && !isIdle(hero->host->actor)) return success();
    // Cleared before any script runs, so a request made by a handler is kept and this one cannot
    // run twice.
    world.interaction = PendingInteraction{};
    world.interactionPending = 0;
    // While a scriptlet is active the request is dropped, not put off, since it was cleared just
    // above.
    if (world.play.scriptlet.active || !hero || !pending.target) return success();

    QM_TRY_ASSIGN(world.scene.lastActingHero, arena::copyText(world.stringArena, hero->name));
    // Examining and leaving do not make the hero the acting one; an action does, even if it ends
    // up opening the examine menu below.
    if (pending.kind != InteractionKind::Examine && pending.kind != InteractionKind::Exit) world.actingHero = hero;

    Object& target = *pending.target;
    // A carried item decides the route before the interaction kind is looked at.
    if (pending.item) return useItemOn(world, *hero, *pending.item, target);
    if (pending.kind == InteractionKind::Examine) return openExamineMenu(world, target, *hero);
    if (pending.kind == InteractionKind::Exit) return takeExit(world, target);
    if (pending.actionIndex == 0 && world.playMode && actionFlagClear(world.rules, target))
        return openExamineMenu(world, target, *hero);
    if (actsAsItem(target)) return runItemAction(world, target, *hero);
    return useAreaAction(world, target, *hero, pending.actionIndex);
}

Status openContainer(World& world, Object& box, Object& hero)
{
    // Only the first listed name counts: "potion , sword" gives "potion", and a list without a
    // comma is taken whole.
    std::string_view first = varString<"itm_1">(box);
    first = text::trim(first.substr(0, first.find(',')), " ");
    // A first name that finds no object marks a box whose first opening is still due. If the hook
    // and the event leave it without an object, they run again next time.
    if (!first.empty() && !world.runtime.findObject(first)) {
        QM_TRY(callWithoutArguments(world, box, "post_init_box"));
        std::array<Value, 1> args = {hero.asValue()};
        QM_TRY(raiseOn<"Item.OnFirstOpen">(world, box, args).error);
    }
    // The window opens only after the scripts succeed; an error above leaves it as it was.
    world.containerWindowOpen = 1;
    world.containerWindow.box = &box;
    world.containerWindow.hero = &hero;
    return success();
}

Status runItemAction(World& world, Object& item, Object& hero)
{
    const rows::ActionRow* row = findActionRow(world.rules, actionId(item));
    if (!row) return success();
    std::array<Value, 2> args = {Value::ofString(row->name), hero.asValue()};
    const CallResult answer = raiseOn<"Item.OnAction">(world, item, args);
    QM_TRY(answer.error);
    // A true answer replaces the default action; a false one or none lets it go on.
    if (tookOver(answer)) return success();
    switch (row->kind) {
    case kActionCall: return callWithHero(world, item, row->name, hero);
    case kActionTake: return takeItem(world, item, hero, row->name);
    // Any row kind other than call and take opens the item as a container.
    default: return openContainer(world, item, hero);
    }
}

Status useAreaAction(World& world, Object& area, Object& hero, uint8_t n)
{
    const int32_t id = actionVarInt(area, n);
    // The row may be missing, so each test below checks it. An area with the level switch set
    // still exits without one.
    const rows::ActionRow* row = findActionRow(world.rules, id);
    // The row's on_exit switch makes a level switch's action an ordinary one.
    if (levelSwitchFlag(area) > 0 && !(row && row->onExit)) return takeExit(world, area);
    // This comes before the event, so an automatically opened box never raises Area.OnAction.
    if (boxItemCount(area) > 0 && row && row->autoOpen) return openContainer(world, area, hero);
    if (!row || row->name.empty()) return success();
    std::array<Value, 2> args = {Value::ofString(row->name), hero.asValue()};
    const CallResult answer = raiseOn<"Area.OnAction">(world, area, args);
    QM_TRY(answer.error);
    if (tookOver(answer)) return success();
    return callWithHero(world, area, row->name, hero);
}

// Asks the target about each of its use-items and sets bit n for a refusal: refusing numbers 0 and
// 2 gives 5. Without an Accepts handler nothing is refused.
Result<uint16_t> acceptsMask(World& world, Object& target, Object& hero)
{
    if (!traits::bit<"Accepts">(target)) return uint16_t{0};
    uint16_t mask = 0;
    for (uint8_t n = 0; n < kUseItemVariables; ++n) {
        std::array<char, 16> buffer{};
        const std::optional<names::NameId> id = names::find(useItemVarName(n, buffer));
        const VarSlot* slot = id ? target.varById(*id) : nullptr;
        // A variable that is unset, not text, or names no object is passed over with its bit
        // clear, and no handler is asked.
        if (!slot || !slot->value.isString()) continue;
        Object* item = world.runtime.findObject(slot->value.asString());
        if (!item) continue;
        std::array<Value, 2> args = {item->asValue(), hero.asValue()};
        const CallResult answer = raiseOn<"Area.Accepts">(world, target, args);
        QM_TRY(answer.error);
        // A handler that answers nothing refuses as a false answer does.
        if (!answer.value.truthy()) mask = static_cast<uint16_t>(mask | (1u << n));
    }
    return mask;
}

Status areaOnUseItem(World& world, Object& area, Object& item, Object& hero)
{
    std::array<Value, 2> args = {item.asValue(), hero.asValue()};
    return raiseOn<"Area.OnUseItem">(world, area, args).error;
}

Status areaOnExit(World& world, Object& area) { return raiseOn<"Area.OnExit">(world, area, {}).error; }

} // namespace qm::level
