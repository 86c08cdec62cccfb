/*
 * Brings the objects a party carries into a World and fits them to what the level already holds.
 * Each record is matched by name or made anew, then gets its saved variables, skills and component
 * values. Only when the whole list is in are the old subscriptions swapped for the carried ones,
 * new heroes put beside the leader, roles synced and leftover belongings taken away, since those
 * steps read the flags and lists built up before them. An error ends the work midway and leaves
 * the earlier arrivals in the World. Looking up actors by name is a separate service that also
 * counts names nobody has.
 */
#include "core/creation/level_population.h"

#include "core/world/battle_state.h"
#include "core/classes/block_objects.h"
#include "core/classes/class_loading.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/camera/projection.h"
#include "core/objects/saved_values.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm::world {
namespace {

// Heroes made by one arrival that are put beside the leader.
constexpr uint32_t kNewHeroCapacity = 12;
// The rings of cells around the leader that a new hero may stand on.
constexpr int64_t kFirstRing = 2;
// A ring is the border of a square, so with 8-pixel cells the centres tried lie 16 to 48 pixels
// from the centre of the leader's cell along the longer axis.
constexpr int64_t kLastRing = 6;
constexpr float kCellPixels = 8.0f;
// A cell this near a placed party member (in picture pixels) is taken.
constexpr float kMemberClearance = 16.0f;
// Holds cell numbers within 32-bit range before the conversion to an integer, and leaves room to
// add or subtract a ring.
constexpr float kCellBound = 1e9f;

// Only the lowest bit of heroFlags says hero; the setter below keeps the other seven, so 0x06
// turned on becomes 0x07 and turned off again 0x06.
bool heroFlag(const Host& host) { return (host.heroFlags & 1) != 0; }
void setHeroFlag(Host& host, bool on) { host.heroFlags = static_cast<uint8_t>((host.heroFlags & ~1u) | (on ? 1u : 0u)); }

// Asked before a message is put together, so that no text is built when warnings are not shown.
bool warningsLogged() { return log::level() >= static_cast<uint8_t>(log::LogLevel::Warn); }

// The host a carried object that the World lacks is made with.
ClassRecord carriedTemplate(const CarriedObject& carried)
{
    ClassRecord record{};
    // The kind is the low four bits alone: a stored 0x12 gives kind 2.
    record.kind = static_cast<HostKind>(static_cast<uint8_t>(carried.kind) & 0x0F);
    record.drawn = 1;
    record.obstacle = 0;
    record.heroFlags = carried.heroFlag & 1;
    record.hero = carried.heroFlagSet;
    // A former hero (heroFlagSet without the flag bit) is still made as a fighter, though bringIn
    // leaves it disabled.
    record.fighter = ((carried.heroFlag & 1) != 0 || carried.heroFlagSet != 0) ? 1 : 0;
    record.fromClassFile = 0;
    // The mark stays off while the object is made; bringIn sets it on the host afterwards.
    record.carried = 0;
    record.setOnInit = {1, 1};
    return record;
}

// The object of a carried class: by its classic path where project
// archetypes stand for class files, else by its class name, the generated
// source entered first. None when the class cannot be had: a warning has
// been given or a load problem counted.
Result<Object*> makeCarried(World& world, const CarriedObject& carried, const ClassRecord& record)
{
    if (world.archetypeResolver) {
        QM_TRY_ASSIGN(const bool admitted, admitClassName(world, carried.classPath));
        if (!admitted) return nullptr;
        QM_TRY_ASSIGN(Object* const made, objectForClassicPath(world, carried.name, carried.classPath, &record));
        // A missing object is no error here: the problem is counted and the caller gets none, so
        // one bad record does not stop the level.
        if (!made) QM_TRY(countLoadProblem(world, "class ", carried.classPath));
        return made;
    }
    QM_TRY_ASSIGN(const bool admitted, admitClassName(world, carried.className));
    if (!admitted) return nullptr;
    if (!carried.generatedSource.empty()) {
        QM_TRY(catchOutOfMemory([&]() -> Status {
            // The map holds views, so name and source are copied into the World's arena first; the
            // carried record may end before the World does.
            QM_TRY_ASSIGN(const std::string_view name, arena::copyText(world.stringArena, carried.className));
            QM_TRY_ASSIGN(const std::string_view source, arena::copyText(world.stringArena, carried.generatedSource));
            world.generatedSources.insert_or_assign(name, source);
            return success();
        }));
    }
    // A class that cannot be loaded costs only this object. The error becomes a warning, and only
    // a failure of the warning itself is passed on.
    const Result<Class*> cls = world.runtime.classicClass(carried.className);
    if (!cls) {
        QM_TRY(warnClass(world, carried.className, cls.error()));
        return nullptr;
    }
    return createObject(world, carried.name, *cls, record);
}

// The object of a carried record with its flags settled, or none when the
// record is passed over.
struct Arrival {
    Object* object = nullptr;
    bool newHero = false;
};

// Sorts a record into one of three ends: passed over, matched to an object the level has, or made
// anew. Passed-over records return an empty Arrival, which keeps their saved state from being
// restored.
Result<Arrival> bringIn(World& world, const CarriedObject& carried)
{
    const bool hero = (carried.heroFlag & 1) != 0;
    Object* const found = world.runtime.findObject(carried.name);
    // This test must come before the one on removed below: a former hero who was also removed
    // still has to lose the hero flag here and be marked deleted.
    if (found && carried.heroFlagSet != 0 && !hero) {
        // A hero who left the party in the previous level stays behind here.
        if (found->host && heroFlag(*found->host)) {
            setHeroFlag(*found->host, false);
            found->enabled = 0;
            if (carried.removed == 1) found->host->deleted = 1;
        }
        return Arrival{};
    }
    if (carried.removed != 0) return Arrival{};
    if (found) {
        if (Host* const host = found->host) {
            host->carried = 1;
            host->deleted = 0;
            setHeroFlag(*host, hero);
        }
        // Only non-heroes are switched on; a hero the level already has keeps the enabled state it
        // has there.
        if (!hero) found->enabled = 1;
        return Arrival{found, false};
    }

    const ClassRecord record = carriedTemplate(carried);
    QM_TRY_ASSIGN(Object* const made, makeCarried(world, carried, record));
    // Without a host there is nothing to hold the flags set below, so such an object is not
    // reported as arrived.
    if (!made || !made->host) return Arrival{};
    Arrival arrival{made, false};
    if (hero || carried.heroFlagSet != 0) {
        // Runs before the caller restores the saved variables, so that saved values win over those
        // the initialisation sets. Objects that were never heroes skip this step.
        QM_TRY(initObject(world, *made));
        arrival.newHero = hero && made->host->kind == HostKind::Actor;
    }
    Host& host = *made->host;
    host.carried = 1;
    host.deleted = 0;
    setHeroFlag(host, hero);
    // A hero comes in enabled, a former hero disabled, and anything that was never a hero enabled.
    made->enabled = hero ? 1 : (carried.heroFlagSet != 0 ? 0 : 1);
    return arrival;
}

// Each group's values go to the first component of its name that the
// fighter set-up did not attach; a group without one is dropped.
Status restoreComponents(World& world, Object& object, const CarriedObject& carried)
{
    for (const CarriedComponentValues& group : carried.components) {
        for (Object* component : object.components) {
            // Of two components with the same name only the first is reached, so two groups of
            // that name both write to it and the later one wins where they overlap.
            if (component->aiSetup || component->name != group.component) continue;
            QM_TRY(restoreVars(world.runtime, world.levelName, *component, group.variables));
            break;
        }
    }
    return success();
}

bool listed(std::span<Object* const> objects, const Object* object)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Re-makes the carried subscriptions one by one. A missing subscriber or a refused subscription is
// dropped with a warning; only running out of memory ends the loop.
Status resubscribe(World& world, std::span<const CarriedSubscription> subscriptions)
{
    Runtime& runtime = world.runtime;
    for (const CarriedSubscription& carried : subscriptions) {
        Object* const subscriber = findLocal(runtime, carried.subscriber);
        if (!subscriber) {
            if (warningsLogged())
                log::warn(text::cat("party: no ", carried.subscriber, " to hear ", carried.event, " (dropped)"));
            continue;
        }
        const Result<bool> added = runtime.subscribe(*subscriber, carried.event, carried.method);
        if (added) continue;
        if (added.error() == Error::OutOfMemory) return added.error();
        if (warningsLogged())
            log::warn(text::cat("party: ", carried.subscriber, " cannot hear ", carried.event, " with ",
                                carried.method, ": ", errorName(added.error()), " (dropped)"));
    }
    return success();
}

// True only for an object with a host, so callers that have checked this may use the host without
// another test.
bool placed(const Object& object) { return object.host && object.host->actor.placed != 0; }

// The party member a new hero joins: the selected hero, else the first
// placed member of the party.
Object* leaderFor(World& world, const Party& party, const Object& hero)
{
    Object* const selected = world.runtime.findObject(world.selectedHero);
    // The selected hero need not be enabled or in the party to lead; the members tried next must
    // be enabled.
    if (selected && selected != &hero && selected->host && selected->host->kind == HostKind::Actor && placed(*selected))
        return selected;
    for (Object* member : party.objects())
        if (member != &hero && member->enabled == 1 && placed(*member)) return member;
    return nullptr;
}

int64_t cellOf(float picture)
{
    // The factor is one over the cell size: 20 gives 2.5 and so cell 2. Rounding down rather than
    // towards zero puts -3 in cell -1, which is off the map, and not in cell 0.
    return checked::truncateLow32(std::clamp(std::floor(picture * 0.125f), -kCellBound, kCellBound));
}

bool floorCell(const WalkMap& map, int64_t column, int64_t row)
{
    if (column < 0 || row < 0 || column >= map.width || row >= map.height) return false;
    // Cells are stored row by row: with a width of 40, column 3 of row 2 is index 83. A cell
    // beyond the end of a short list counts as no floor.
    const uint64_t index = static_cast<uint64_t>(row) * map.width + static_cast<uint64_t>(column);
    return index < map.cells.size() && (map.cells[index].flags & 1) != 0;
}

PicturePoint cellCentre(int64_t column, int64_t row)
{
    return {(static_cast<float>(column) + 0.5f) * kCellPixels, (static_cast<float>(row) + 0.5f) * kCellPixels};
}

// Whether a placed party member other than the hero stands near the point.
bool crowded(const World& world, const Party& party, const Object& hero, PicturePoint point)
{
    for (const Object* member : party.objects()) {
        if (member == &hero || !placed(*member)) continue;
        const ProjectedPoint at = projection::project(world.camera, objectVars::position(*member));
        // Distance is measured in the picture, not in the world. A member exactly 16 pixels away
        // does not block the cell, nor does one whose projection is not finite.
        const float distance = std::hypot(at.x - point.x, at.y - point.y);
        if (std::isfinite(distance) && distance < kMemberClearance) return true;
    }
    return false;
}

// The first free floor cell on the rings around (cx, cy), nearest ring
// first, row by row.
std::optional<PicturePoint> freeCell(const World& world, const WalkMap& map, const Party& party, const Object& hero,
                                     int64_t cx, int64_t cy)
{
    for (int64_t ring = kFirstRing; ring <= kLastRing; ++ring) {
        for (int64_t row = cy - ring; row <= cy + ring; ++row) {
            for (int64_t column = cx - ring; column <= cx + ring; ++column) {
                // Keeps only the outline of the square, as its inside belongs to smaller rings.
                // Ring 2 spans 5 by 5 cells and tries 16 of them; around cell (10, 10) it begins
                // at (8, 8), then (9, 8).
                const bool border = row == cy - ring || row == cy + ring || column == cx - ring || column == cx + ring;
                if (!border || !floorCell(map, column, row)) continue;
                const PicturePoint centre = cellCentre(column, row);
                if (party.count != 0 && crowded(world, party, hero, centre)) continue;
                return centre;
            }
        }
    }
    return std::nullopt;
}

const WalkMap* heightMapFor(const World& world, const Object& leader)
{
    // A leader on the battle floor uses the second height map, or the ordinary one when the level
    // has no second. The leader must have a host, which leaderFor ensures by returning placed
    // objects only.
    if (leader.host->actor.onBattleFloor == 1 && world.geometry.walk2) return &*world.geometry.walk2;
    return world.geometry.walk ? &*world.geometry.walk : nullptr;
}

// Puts a hero made here on a free floor cell beside the party's leader;
// without a leader, a height map or a free cell it stays where it is.
void placeBesideLeader(World& world, Object& hero)
{
    const Party party = world::party(world);
    Object* const leader = leaderFor(world, party, hero);
    if (!leader) return;
    const WalkMap* const map = heightMapFor(world, *leader);
    if (!map) return;
    const PicturePoint at = projection::projectObject(world, *leader);
    const std::optional<PicturePoint> cell = freeCell(world, *map, party, hero, cellOf(at.x), cellOf(at.y));
    if (!cell) return;
    hero.host->actor.onBattleFloor = leader->host->actor.onBattleFloor;
    // From here on the hero takes up room if the party lists it, so the next new hero is steered
    // to a different cell.
    hero.host->actor.placed = 1;
    // The cell was found in picture coordinates, so it is turned back into a floor point on the
    // same height map the search used.
    const WorldPoint floor = projection::screenToFloorOnGrid(world, *map, cell->x, cell->y);
    objectVars::setPosition(hero, floor.x, floor.y, floor.z);
    objectVars::storeCoordinate(objectVars::angle(hero), objectVars::asFloat(objectVars::angle(*leader)));
    world.services.animation->pickIdle(hero);
}

bool ownedByHero(const Runtime& runtime, std::string_view ownerName)
{
    const Object* const owner = runtime.findObject(ownerName);
    return owner && owner->host && (heroFlag(*owner->host) || owner->host->hero == 1);
}

bool carries(std::span<const CarriedObject> carried, std::string_view name)
{
    // Names are compared without regard to case, so a different spelling of a carried name still
    // counts as carried.
    return std::any_of(carried.begin(), carried.end(),
                       [&](const CarriedObject& one) { return text::equalsIgnoreCase(one.name, name); });
}

// Items and weapons the party's heroes own that did not come along: they
// stay with the party, so the level's copies go.
void removeStaleBelongings(World& world, std::span<const CarriedObject> carried)
{
    const Runtime& runtime = world.runtime;
    for (Object* object : runtime.objects) {
        Host* const host = object->host;
        if (!host || heroFlag(*host) || (host->deleted & 1) != 0) continue;
        if (host->kind != HostKind::Item && host->kind != HostKind::Weapon) continue;
        const VarSlot* const ownerSlot = objectVars::owner(*object);
        const std::string_view owner =
            ownerSlot && ownerSlot->value.isString() ? ownerSlot->value.asString() : std::string_view();
        const int32_t place = objectVars::placeInt(*object);
        // Place 200 qualifies whoever the owner is; any other positive place needs an owner who is
        // a hero, and zero or below leaves the object alone.
        if (place != 200 && !(place > 0 && ownedByHero(runtime, owner))) continue;
        // The owner must have come along and the object must not have. A weapon in place 3 whose
        // hero is in the carried list goes if it is missing from that list itself; with an empty
        // list nothing is removed.
        if (carried.empty() || !carries(carried, owner) || carries(carried, object->name)) continue;
        // The object is marked and disabled but stays in the list, so the loop over the Runtime's
        // objects remains valid.
        host->deleted = 1;
        object->enabled = 0;
    }
}

Status populate(const PartyCarry& carry, World& world, std::vector<Object*>& arrived)
{
    std::vector<Object*> newHeroes;
    for (const CarriedObject& carried : carry.objects) {
        QM_TRY_ASSIGN(const Arrival arrival, bringIn(world, carried));
        if (!arrival.object) continue;
        // New heroes past the twelfth are still restored and listed as arrived, but are not put
        // beside the leader.
        if (arrival.newHero && newHeroes.size() < kNewHeroCapacity) newHeroes.push_back(arrival.object);
        QM_TRY(restoreObjectState(world, *arrival.object, carried.variables, carried.weaponSkills, carried.skillValue));
        QM_TRY(restoreComponents(world, *arrival.object, carried));
        arrived.push_back(arrival.object);
    }
    // The carried subscriptions take the place of those the objects had here.
    world.runtime.subscriptions.retainIf([&](const Subscription& subscription) {
        const Object* const component = subscription.component;
        return !component || component->aiSetup || !listed(arrived, component->owner);
    });
    QM_TRY(resubscribe(world, carry.subscriptions));
    // Waits until every record is restored, so the leader's position no longer changes during the
    // search. A new hero that is already placed keeps its position.
    for (Object* hero : newHeroes)
        if (hero->enabled == 1 && !placed(*hero)) placeBesideLeader(world, *hero);
    QM_TRY(syncRoles(world, world.battle.active == 1 ? &world.battle : nullptr));
    removeStaleBelongings(world, carry.objects);
    return success();
}

} // namespace

// Makes the object only: initialisation, the carried mark and the saved state are left to others.
// When populateLevel later meets the same record it finds the object by name, so it does not treat
// it as a new hero.
Result<Object*> makeCarriedObject(World& world, const CarriedObject& carried)
{
    return makeCarried(world, carried, carriedTemplate(carried));
}

Status populateLevel(const PartyCarry& carry, World& world)
{
    return catchOutOfMemory([&]() -> Status {
        std::vector<Object*> arrived;
        return populate(carry, world, arrived);
    });
}

Result<Object*> findActor(World& world, std::string_view name)
{
    if (Object* const object = world.runtime.findObject(name)) {
        // An object that has the name but is disabled or no actor gives none without being counted
        // as missing.
        const bool actor = object->host && object->host->kind == HostKind::Actor && object->enabled == 1;
        return actor ? object : nullptr;
    }
    return catchOutOfMemory([&]() -> Result<Object*> {
        if (const auto found = world.missingNames.find(name); found != world.missingNames.end()) {
            ++found->second;
            return nullptr;
        }
        // The map keeps a view of the name, so the text is copied once, at the first miss. Three
        // lookups of an unknown name leave one copy and a count of 3.
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, name));
        world.missingNames.emplace(kept, 1);
        return nullptr;
    });
}

Status restoreObjectState(World& world, Object& object, std::span<const SavedVariable> variables,
                          std::span<const WeaponSkill> skills, int32_t skillValue)
{
    QM_TRY(restoreVars(world.runtime, world.levelName, object, variables));
    if (!object.host) return success();
    // The saved skills replace those the host has and are not merged with them, so an empty list
    // leaves it with none.
    object.host->weaponSkills.clear();
    for (const WeaponSkill& skill : skills) QM_TRY(object.host->weaponSkills.push(world.runtime.worldArena(), skill));
    object.host->skillValue = skillValue;
    return success();
}

} // namespace qm::world
