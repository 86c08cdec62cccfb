/*
 * Decides which objects count as actors or items and which of them are drawn, by reading host,
 * script variables and battle state. The kind tests run first since they also prove the host
 * non-null. The scanned lists are a shortcut that forEachActor and forEachItem take when
 * available, falling back to the full object list.
 */
#include "level/layer/models/layer_objects.h"

#include "core/battle/abilities_row.h"
#include "core/battle/battle_queries.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "script/runtime/object.h"

namespace qm::layer {
namespace {

bool hostOfKind(const Object& object, HostKind kind) { return object.host != nullptr && object.host->kind == kind; }

bool itemKind(const Object& object)
{
    return hostOfKind(object, HostKind::Item) || hostOfKind(object, HostKind::Weapon);
}

// The three flags with which the battle exempts a fighter from the fighter
// list; the battle code owns their meaning and sets none of them yet.
bool exemptFromFighterList(const Host&) { return false; }

bool actorKind(const Object& object) { return hostOfKind(object, HostKind::Actor); }

} // namespace

const BattleFighter* fighterOf(const World& world, const Object& object)
{
    if (world.battle.active != 1) return nullptr;
    for (const BattleFighter& fighter : world.battle.fighters)
        if (fighter.object == &object) return &fighter;
    return nullptr;
}

bool drawnActor(World& world, Object& object)
{
    if (!actorKind(object) || object.enabled == 0) return false;
    const Host& host = *object.host;
    // Only the lowest bit of deleted is tested; other bits do not hide the actor.
    if (host.actor.placed == 0 || host.actor.riderLink.on != 0 || (host.deleted & 1) != 0) return false;
    // The abilities row is looked up only for an object that has both variables.
    if (getVar<"battle_class">(object) != nullptr && getVar<"footprint_tiles">(object) != nullptr &&
        core::fighterAbilitiesRow(world.runtime, world.rules, object, core::classNumberOf(world)).monitor)
        return false;
    // An actor without a walk range skips this test, so it stays drawn during a battle even though
    // it is in no fighter list.
    if (world.battle.active == 1 && objectVars::walkRange(object) != nullptr && !exemptFromFighterList(host) &&
        fighterOf(world, object) == nullptr)
        return false;
    return true;
}

bool lyingItem(const Object& object)
{
    return itemKind(object) && (object.host->deleted & 1) == 0 && object.enabled != 0 &&
           objectVars::placeInt(object) == 0;
}

bool actorHost(const Object& object) { return actorKind(object); }
bool itemHost(const Object& object) { return itemKind(object); }

const std::pmr::vector<Object*>* scannedActors(const World& world)
{
    // With 100 objects and a scan position of 98, two objects may be absent from the list, so null
    // sends the caller to the full walk.
    return world.actorScanPosition == world.runtime.objects.size() ? &world.actors : nullptr;
}

const std::pmr::vector<Object*>* scannedItems(const World& world)
{
    return world.actorScanPosition == world.runtime.objects.size() ? &world.clockedItems : nullptr;
}

const std::vector<Object*>& allObjects(const World& world) { return world.runtime.objects; }

} // namespace qm::layer
