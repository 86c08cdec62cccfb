/*
 * Lays a saved level onto a newly created World. Each record first gets its object, found by name
 * or made anew, and its flags; only then are variables, skills and component values written,
 * subscriptions replaced and objects the save does not know switched off. The later steps build on
 * that result: ammunition is stacked, party members are moved off unwalkable cells, idles are
 * picked and area overrides applied, and roles are synced at the end. A missing class, component
 * or subscriber costs a warning or a counted problem, while errors passed up end the restore
 * midway.
 */
#include "core/creation/world_restore.h"

#include "core/camera/projection.h"
#include "core/classes/block_objects.h"
#include "core/classes/class_loading.h"
#include "core/classes/load_problems.h"
#include "core/classes/world_objects.h"
#include "core/creation/level_population.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/object_vars.h"
#include "core/objects/saved_values.h"
#include "core/world/party.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace qm::world {
namespace {

constexpr float kRestoreCellPixels = 8.0f;
constexpr float kWalkLineReach = 32.0f;
// An item's animation shows as long under way.
constexpr float kLongUnderWay = 1000000.0f;
constexpr int32_t kAmmunitionKind = 10;
constexpr float kRestoreCellBound = 1e9f;

// Asked before a warning's text is put together, so a quieter log level does not pay for building
// the string.
bool restoreWarningsLogged() { return log::level() >= static_cast<uint8_t>(log::LogLevel::Warn); }

void hearWarning(std::string_view prefix, std::string_view object, std::string_view event, std::string_view method,
                 Error error)
{
    if (!restoreWarningsLogged()) return;
    log::warn(text::cat(prefix, object, " cannot hear ", event, " with ", method, ": ", errorName(error), " (dropped)"));
}

// The extension with its dot, or empty when there is none. A dot in a folder name does not count:
// "a.b/c" gives nothing, while "a.b/c.d" gives ".d". Both slash directions separate folders.
std::string_view savedClassExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
    return path.substr(dot);
}

// Stops what the object was doing, so a walk or queued action does not run on from a state or
// position that has just been replaced. An object without a host has no action list to clear.
void resetWalkAndAction(World& world, Object& object)
{
    world.services.animation->stopWalk(object);
    if (object.host) object.host->actor.actions.clear();
}

// The object of a saved record that the World lacks: through the archetype
// resolver's classic paths, else by the class word's classic class (loaded
// through the World's provider when the runtime lacks it). None when the
// class cannot be had, after a counted problem or a warning.
Result<Object*> makeSaved(World& world, const ObjectRecord& saved)
{
    const HostKind kind = static_cast<HostKind>(saved.kind);
    // A name that is not admitted yields no object and no error, so the restore goes on with the
    // next record.
    QM_TRY_ASSIGN(const bool admitted, admitClassName(world, saved.className));
    if (!admitted) return static_cast<Object*>(nullptr);
    Object* made = nullptr;
    if (world.archetypeResolver) {
        QM_TRY_ASSIGN(made, objectForClassicPath(world, saved.name, saved.className, nullptr));
        if (!made) {
            QM_TRY(countLoadProblem(world, "class ", saved.className));
            return static_cast<Object*>(nullptr);
        }
        // On this path the object is made without being told the saved kind, so the kind is
        // written afterwards; the other path passes it in through the ClassRecord.
        if (made->host) made->host->kind = kind;
    } else {
        Result<Class*> cls = world.runtime.classicClass(saved.className);
        if (!cls) {
            // Any error but exhausted memory is taken to mean the class is not there yet: it is
            // loaded and then looked up once more. Only a failure of that second lookup is
            // reported with its own error.
            if (cls.error() == Error::OutOfMemory) return cls.error();
            QM_TRY_ASSIGN(const bool loaded, loadClass(world, saved.className));
            if (!loaded) {
                QM_TRY(countLoadProblem(world, "class ", saved.className));
                return static_cast<Object*>(nullptr);
            }
            cls = world.runtime.classicClass(saved.className);
            if (!cls) {
                QM_TRY(warnClass(world, saved.className, cls.error()));
                return static_cast<Object*>(nullptr);
            }
        }
        ClassRecord record;
        record.initForExtension(savedClassExtension(saved.className));
        record.kind = kind;
        QM_TRY_ASSIGN(made, createObject(world, saved.name, *cls, record));
    }
    // Both paths meet here, and of the saved kinds only actors are initialised at this point.
    if (made && kind == HostKind::Actor) QM_TRY(initObject(world, *made));
    return made;
}

// Writes the record's plain state onto the object, for found and newly made objects alike. An
// object without a host takes just the enabled flag and the reset of its walk.
Status layFlags(World& world, Object& object, const ObjectRecord& saved)
{
    object.enabled = saved.enabled ? 1 : 0;
    if (Host* const host = object.host) {
        // Only the lowest bit comes from the save; the others keep the World's value. With
        // heroFlags 6 and a saved hero flag the result is 7, without one it stays 6.
        host->heroFlags = static_cast<uint8_t>((host->heroFlags & ~1u) | (saved.heroFlag ? 1u : 0u));
        host->deleted = saved.deleted ? 1 : 0;
        host->spareFlag = saved.spareFlag ? 1 : 0;
        host->actorState = saved.state;
        host->levelPoints = saved.levelPoints;
        host->actor.placed = saved.placed ? 1 : 0;
        host->actor.onBattleFloor = saved.battleGrid ? 1 : 0;
        // The text is copied into the World's own arena, so the actor does not depend on the
        // record staying alive.
        QM_TRY_ASSIGN(host->actor.forcedIdle, arena::copyText(world.stringArena, saved.idle));
    }
    // This comes before the saved animation is started below, so the reset cannot stop it again.
    resetWalkAndAction(world, object);
    if ((saved.kind == kRecordKindItem || saved.kind == kRecordKindWeapon) && !saved.anim.empty() && object.host) {
        QM_TRY_ASSIGN(const std::string_view anim, arena::copyText(world.stringArena, saved.anim));
        world.services.animation->playAnim(object, anim, saved.animFlag, false);
        // Looping and time are written after playAnim, so the saved flag and the long running time
        // are what remains.
        object.host->actor.animationLooping = saved.animFlag ? 1 : 0;
        object.host->actor.animationTime = kLongUnderWay;
    }
    return success();
}

std::vector<SavedVariable> savedVariables(std::span<const VarEntry> entries)
{
    std::vector<SavedVariable> variables;
    variables.reserve(entries.size());
    for (const VarEntry& entry : entries) variables.push_back(SavedVariable{std::string(entry.name), entry.value});
    return variables;
}

// Gives the values to the first component whose name matches exactly, case included, passing over
// those with aiSetup. Without a match the values are dropped and the restore still succeeds.
Status restoreComponentValues(World& world, Object& object, const ComponentRecord& saved)
{
    for (Object* const component : object.components) {
        if (component->aiSetup || component->name != saved.name) continue;
        return restoreVars(world.runtime, world.levelName, *component, savedVariables(saved.variables.span()));
    }
    if (restoreWarningsLogged())
        log::warn(text::cat("save: ", object.name, " has no component ", saved.name, " (its values are dropped)"));
    return success();
}

Status resubscribeSaved(World& world, const LevelRecord& saved)
{
    Runtime& runtime = world.runtime;
    // Subscriptions whose component belongs to an object with a host are removed, since the save
    // brings its own list and the two would otherwise stand side by side. Those without a
    // component, an owner or a host stay.
    runtime.subscriptions.retainIf([](const Subscription& subscription) {
        const Object* const owner = subscription.component ? static_cast<Object*>(subscription.component->owner) : nullptr;
        return !(owner && owner->host);
    });
    for (const SubscriptionRecord& sub : saved.subscriptions) {
        Object* const subscriber = findLocal(runtime, sub.subscriber);
        if (!subscriber) {
            if (restoreWarningsLogged())
                log::warn(text::cat("save: no ", sub.subscriber, " to hear ", sub.event, " (dropped)"));
            continue;
        }
        const Result<bool> added = runtime.subscribe(*subscriber, sub.event, sub.method);
        if (added) continue;
        // A method or event that can no longer be subscribed loses just this subscription;
        // exhausted memory ends the restore.
        if (added.error() == Error::OutOfMemory) return added.error();
        saveHearWarning(sub.subscriber, sub.event, sub.method, added.error());
    }
    return success();
}

// Switches off objects that creation made but the save does not list. They are marked deleted and
// disabled rather than erased, so the object list is not changed while it is walked and pointers
// to them stay valid. Objects that are listed keep the flags layFlags gave them.
void removeUnsaved(World& world, const LevelRecord& saved)
{
    std::unordered_set<std::string> names;
    for (const ObjectRecord& object : saved.objects) names.insert(text::toLower(object.name));
    for (Object* const object : world.runtime.objects) {
        if (!object || !object->host) continue;
        Host& host = *object->host;
        // Levels, ambient objects and objects with the lowest fromClassFile bit set stay even when
        // the save has no record of them.
        if (host.kind == HostKind::Level || host.kind == HostKind::Ambient || (host.fromClassFile & 1u) != 0) continue;
        if (names.contains(text::toLower(object->name))) continue;
        host.deleted = 1;
        object->enabled = 0;
    }
}

// The owner's name, or empty when the object has no owner slot or the slot holds something other
// than a string.
std::string_view ownerText(const Object& object)
{
    const VarSlot* const owner = objectVars::owner(object);
    return owner && owner->value.isString() ? owner->value.asString() : std::string_view();
}

// Offers the party's ammunition to the stacking service. Deleted items are passed over, so this
// has to follow removeUnsaved, and the owner is read from variables, so it has to follow their
// restore too.
Status stackAmmunition(World& world)
{
    const Party members = party(world);
    for (Object* const member : members.objects()) {
        for (Object* const item : world.runtime.objects) {
            if (!item || !item->host || (item->host->deleted & 1u) != 0) continue;
            if (item->host->kind != HostKind::Item && item->host->kind != HostKind::Weapon) continue;
            const VarSlot* const kind = getVar<"kind">(*item);
            if (!kind || kind->value.toInt() != kAmmunitionKind) continue;
            const std::string_view owner = ownerText(*item);
            // An item counts when any member owns it, not just the member of the outer loop: two
            // members and three such items make up to six calls.
            const bool owned = std::any_of(members.objects().begin(), members.objects().end(), [&](const Object* one) {
                return text::equalsIgnoreCase(one->name, owner);
            });
            if (owned) QM_TRY(world.services.ammoStacks->ammoStackFor(world, *member, *item));
        }
    }
    return success();
}

// Rounds down rather than towards zero: 20 gives 2.5 and cell 2, while -3 gives cell -1, which
// walkableCell rejects; cutting off the fraction would turn it into cell 0. The clamp keeps
// far-off positions within 32 bits before the conversion.
int64_t restoreCellOf(float picture)
{
    return checked::truncateLow32(std::clamp(std::floor(picture / kRestoreCellPixels), -kRestoreCellBound, kRestoreCellBound));
}

bool walkableCell(const WalkMap& map, int64_t column, int64_t row)
{
    if (column < 0 || row < 0 || column >= map.width || row >= map.height) return false;
    // The index is computed in 64 bits and checked against the cells as well, for a map holding
    // fewer cells than its width and height promise. With width 10, column 3 of row 2 is cell 23.
    const uint64_t index = static_cast<uint64_t>(row) * map.width + static_cast<uint64_t>(column);
    return index < map.cells.size() && (map.cells[index].flags & 1) != 0;
}

// The middle of a cell in picture pixels: cell 2 spans 16 to 24 and gives 20.
PicturePoint cellCentre(std::array<int32_t, 2> cell)
{
    return {static_cast<float>(cell[0]) * kRestoreCellPixels + kRestoreCellPixels / 2,
            static_cast<float>(cell[1]) * kRestoreCellPixels + kRestoreCellPixels / 2};
}

// Distance from p to the nearest point of the segment, not of the endless line through it. For a
// (0,0), b (8,0) and p (12,3), t is 1.5, clamped to 1, and the distance is 5. A segment of no
// length gives t 0, the distance to a, instead of dividing by zero.
float segmentDistance(PicturePoint p, PicturePoint a, PicturePoint b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    float t = length > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Follows the line from its start through its points to its end and keeps the smallest distance. A
// line without points is the one segment from start to end.
float lineDistance(const WalkLine& line, PicturePoint p)
{
    PicturePoint previous = cellCentre(line.start);
    float best = std::hypot(p.x - previous.x, p.y - previous.y);
    const auto step = [&](std::array<int32_t, 2> cell) {
        const PicturePoint next = cellCentre(cell);
        best = std::min(best, segmentDistance(p, previous, next));
        previous = next;
    };
    for (const std::array<int32_t, 2>& cell : line.points) step(cell);
    step(line.end);
    return best;
}

// Makes sure a placed party member stands somewhere walkable, trying the mildest change first:
// stay, switch to the other grid at the same spot, then move to an end of a nearby walk line. With
// no grid or no line in reach the member stays where it is. The member must have a host, which the
// caller checks.
void settleMember(World& world, Object& member)
{
    Host& host = *member.host;
    const LevelGeometry& geometry = world.geometry;
    // A member saved on the battle floor falls back to the ordinary grid when the level has no
    // second one.
    const bool battleGrid = host.actor.onBattleFloor != 0 && geometry.walk2.has_value();
    const WalkMap* const grid = battleGrid ? &*geometry.walk2 : (geometry.walk ? &*geometry.walk : nullptr);
    if (!grid) return;
    const PicturePoint point = projection::projectObject(world, member);
    const int64_t column = restoreCellOf(point.x);
    const int64_t row = restoreCellOf(point.y);
    if (walkableCell(*grid, column, row)) return;
    if (geometry.walk2) {
        const WalkMap* const other = battleGrid ? (geometry.walk ? &*geometry.walk : nullptr) : &*geometry.walk2;
        if (other && walkableCell(*other, column, row)) {
            // The position is right and only the floor was wrong, so the flag changes and the
            // position stays.
            host.actor.onBattleFloor = battleGrid ? 0 : 1;
            resetWalkAndAction(world, member);
            return;
        }
    }
    const WalkLine* nearest = nullptr;
    // Starting from the reach makes it the limit as well: a line exactly 32 pixels away is not
    // taken, and of two equally near lines the earlier one wins.
    float nearestDistance = kWalkLineReach;
    for (const WalkLine& line : world.walk.lines) {
        const float distance = lineDistance(line, point);
        if (distance < nearestDistance) {
            nearest = &line;
            nearestDistance = distance;
        }
    }
    if (!nearest) return;
    const PicturePoint start = cellCentre(nearest->start);
    const PicturePoint end = cellCentre(nearest->end);
    // Lines are chosen by their nearest point, but the member is put on one of the two ends; when
    // both are equally far, the start.
    const bool toEnd = std::hypot(point.x - end.x, point.y - end.y) < std::hypot(point.x - start.x, point.y - start.y);
    const PicturePoint target = toEnd ? end : start;
    resetWalkAndAction(world, member);
    // The target is in picture pixels and has to be turned into a floor position on the grid
    // chosen above.
    const WorldPoint floor = projection::screenToFloorOnGrid(world, *grid, target.x, target.y);
    objectVars::setPosition(member, floor.x, floor.y, floor.z);
}

Status restoreLaid(const LevelRecord& saved, World& world)
{
    // Scriptlets that creation started or queued are dropped, so they do not run on over the saved
    // state.
    world.scene.runningScriptlet = nullptr;
    world.scene.scriptletQueue.clear();

    // Runs parallel to the saved objects; a null entry marks a record without an object, which the
    // second pass skips.
    std::vector<Object*> restored(saved.objects.size(), nullptr);
    for (uint32_t i = 0; i < saved.objects.size(); ++i) {
        const ObjectRecord& record = saved.objects[i];
        Object* object = world.runtime.findObject(record.name);
        if (!object) {
            // A missing ambient object is not made anew.
            if (record.kind == kRecordKindAmbient) continue;
            QM_TRY_ASSIGN(object, makeSaved(world, record));
            if (!object) continue;
        }
        QM_TRY(layFlags(world, *object, record));
        restored[i] = object;
    }

    // A second pass, so no variables are written before each record has had its chance to get an
    // object.
    for (uint32_t i = 0; i < saved.objects.size(); ++i) {
        Object* const object = restored[i];
        if (!object) continue;
        const ObjectRecord& record = saved.objects[i];
        const int32_t skillValue = object->host ? object->host->skillValue : 0;
        QM_TRY(restoreObjectState(world, *object, savedVariables(record.variables.span()), record.skills.span(),
                                  skillValue));
        for (const ComponentRecord& component : record.components) QM_TRY(restoreComponentValues(world, *object, component));
    }

    QM_TRY(resubscribeSaved(world, saved));
    removeUnsaved(world, saved);
    QM_TRY(stackAmmunition(world));

    updateHeldWeaponStances(world);
    const Party members = party(world);
    // Members that are not placed have no position to correct.
    for (Object* const member : members.objects())
        if (member->host && member->host->actor.placed != 0) settleMember(world, *member);

    // Picked after the members are settled, because settling may stop a walk and clear the
    // actions.
    for (Object* const object : world.runtime.objects)
        if (object && object->host && object->host->kind == HostKind::Actor) world.services.animation->pickIdle(*object);

    // Blocking overrides go first and opening ones second, so for an area named in both the
    // opening one is applied last, whatever their order in the save.
    for (const bool walkable : {false, true}) {
        for (const AreaWalkOverride& walk : saved.walkOverrides) {
            if (walk.walkable != walkable) continue;
            QM_TRY(world.sceneServices.walkAreas->setAreaWalkable(world, walk.areaName, walkable, walk.grid));
        }
    }
    // Roles are synced against the battle only while one is active.
    return syncRoles(world, world.battle.active ? &world.battle : nullptr);
}

} // namespace

void saveHearWarning(std::string_view object, std::string_view event, std::string_view method, Error error)
{
    hearWarning("save: ", object, event, method, error);
}

void partyHearWarning(std::string_view object, std::string_view event, std::string_view method, Error error)
{
    hearWarning("party: ", object, event, method, error);
}

// Containers and strings in restoreLaid may throw when memory runs out; that is turned into an
// error here. A failed restore leaves the World partly changed, so the callers in the host destroy
// it.
Status restore(const LevelRecord& saved, World& world)
{
    return catchOutOfMemory([&]() -> Status { return restoreLaid(saved, world); });
}

} // namespace qm::world
