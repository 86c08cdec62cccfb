/*
 * Moves play from one level's World to another. change copies what must travel, namely the party,
 * the held calls and a held scene, out of the old World and settles its actors. It then destroys
 * that World if it was a battle, or keeps it under its lower-cased name. enterTarget takes the
 * target from the kept Worlds, the rebuilt ones, a saved record or a fresh start, in that order.
 * On the way back restoreLevel puts actors on the places that settleActors recorded.
 */
#include "core/creation/level_change.h"

#include "core/creation/level_entry.h"
#include "core/creation/level_population.h"
#include "core/creation/world_host.h"
#include "core/objects/call_by_name.h"
#include "core/objects/object_vars.h"
#include "core/schema/block_lookup.h"
#include "core/snapshots/snapshot_copy.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "loaders/store/safe_path.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace qm::world {
namespace {

// Numbers drawn and thrown away when a battle is entered from another kind of level. Another count
// would shift each later result of the shared generator, such as the choice of battle music.
constexpr uint32_t kBattleEntryDraws = 1440;
constexpr size_t kMaxHeroName = 64;
// A carried hero goes without these variables, so the old level's coordinates do not come along.
// Carried items keep theirs.
constexpr std::array<std::string_view, 5> kHeroSkippedVars = {"x", "y", "z", "angle", "initok"};

// Wider than eligibleHero, which insists on the flag bit: an object with just hero set travels
// with the party but cannot become the selected hero through selectHero.
bool carriesHero(const Host& host) { return (host.heroFlags & 1u) != 0 || host.hero != 0; }

bool isItemKind(HostKind kind) { return kind == HostKind::Item || kind == HostKind::Weapon; }

bool deleted(const Object& object) { return object.host && (object.host->deleted & 1u) != 0; }

// The pre-battle snapshot rule: a name such as "xx__bb".
bool battleSnapshotName(std::string_view target) { return target.size() >= 6 && target[2] == '_' && target[3] == '_'; }

// Whether an item or weapon belongs to a carried hero of the World.
bool heldByHero(Runtime& runtime, const Object& object)
{
    // An item whose place is 0 or less does not count as held, whatever its owner variable says.
    if (objectVars::placeInt(object) <= 0) return false;
    const VarSlot* const owner = objectVars::owner(object);
    if (!owner) return false;
    // The owner may be stored as a name or as an object. Both are brought down to a name and
    // looked up again, so an owner the runtime no longer finds does not count.
    std::string_view ownerName;
    if (owner->value.isString()) ownerName = owner->value.asString();
    else if (owner->value.isObject() && owner->value.asObject()) ownerName = owner->value.asObject()->name;
    if (ownerName.empty()) return false;
    const Object* const found = runtime.findObject(ownerName);
    return found && found->host && carriesHero(*found->host);
}

Result<std::vector<SavedVariable>> savedVariables(std::pmr::memory_resource& storage, const ArenaList<VarEntry>& list)
{
    std::vector<SavedVariable> saved;
    saved.reserve(list.size());
    for (const VarEntry& entry : list) saved.push_back({std::string(entry.name), entry.value});
    (void)storage;
    return saved;
}

// Copies one live object: class, flags, skills, variables and the variables of its components. The
// object must have a host, which buildCarry has checked.
Result<CarriedObject> carriedEntry(std::pmr::memory_resource& storage, const World& world, const Object& object)
{
    const Host& host = *object.host;
    CarriedObject carried;
    carried.name = object.name;
    if (object.cls) {
        // With an archetype resolver at hand, the rule name identifies the class in the next
        // World; otherwise its own name does.
        carried.className = world.archetypeResolver && !object.cls->ruleName.empty() ? object.cls->ruleName
                                                                                     : object.cls->name;
        carried.classPath = carried.className;
        // Looked up by the class's own name, even when the rule name is what is carried. The
        // source goes along so that a generated class can be made again in another World.
        if (const auto found = world.generatedSources.find(object.cls->name); found != world.generatedSources.end())
            carried.generatedSource = found->second;
    }
    // Keeps the low four bits of the kind: 0x13 would be carried as 0x03.
    carried.kind = static_cast<HostKind>(static_cast<uint8_t>(host.kind) & 0x0fu);
    carried.heroFlag = host.heroFlags & 1u;
    carried.heroFlagSet = host.hero;
    carried.pendingExperience = static_cast<float>(host.actor.pendingExperience);
    carried.weaponSkills.assign(host.weaponSkills.begin(), host.weaponSkills.end());
    const snapshot::CaptureContext context{world.levelName, &world, true};
    const bool hero = carriesHero(host);
    const std::span<const std::string_view> skip = hero ? std::span<const std::string_view>(kHeroSkippedVars)
                                                        : std::span<const std::string_view>();
    QM_TRY_ASSIGN(const ArenaList<VarEntry> variables, snapshot::captureVars(storage, context, object, skip));
    QM_TRY_ASSIGN(carried.variables, savedVariables(storage, variables));
    QM_TRY_ASSIGN(const ArenaList<ComponentRecord> components,
                  snapshot::captureComponents(storage, context,
                                              std::span<Object* const>(object.components.begin(),
                                                                       object.components.size())));
    for (const ComponentRecord& component : components) {
        CarriedComponentValues values;
        values.component = component.name;
        QM_TRY_ASSIGN(values.variables, savedVariables(storage, component.variables));
        carried.components.push_back(std::move(values));
    }
    return carried;
}

// The party's carry record: heroes, the heroes' items, removed heroes by
// name, and the subscriptions of the carried objects' components.
Result<PartyCarry> buildCarry(World& world)
{
    PartyCarry carry;
    // The captures below allocate from this storage. The carry shares ownership of it, so values
    // that refer to captured data stay valid as long as the carry does.
    carry.storage = std::make_shared<std::pmr::monotonic_buffer_resource>(&world.hostAllocator);
    std::pmr::memory_resource& storage = *carry.storage;
    carry.levelName = world.levelName;
    for (const Object* const object : world.runtime.objects) {
        if (!object || !object->host) continue;
        const Host& host = *object->host;
        // A deleted hero leaves a short entry marked as removed, with name, class and flags but no
        // variables. Other deleted objects leave nothing.
        if (deleted(*object)) {
            if (host.kind == HostKind::Actor && carriesHero(host)) {
                CarriedObject removed;
                removed.name = object->name;
                if (object->cls) removed.className = object->cls->name;
                removed.kind = HostKind::Actor;
                removed.heroFlag = host.heroFlags & 1u;
                removed.heroFlagSet = host.hero;
                removed.removed = 1;
                carry.objects.push_back(std::move(removed));
            }
            continue;
        }
        // Heroes travel, and so do items and weapons that a carried hero holds. An item with place
        // 200 goes along without a look at its owner.
        const bool carried = carriesHero(host) ||
                             (isItemKind(host.kind) && (objectVars::placeInt(*object) == 200 ||
                                                        heldByHero(world.runtime, *object)));
        if (!carried) continue;
        QM_TRY_ASSIGN(CarriedObject entry, carriedEntry(storage, world, *object));
        carry.objects.push_back(std::move(entry));
    }
    // Needs the finished object list, since a subscription goes along just when its owner is a
    // carried object that is not marked removed.
    for (const Subscription& subscription : world.runtime.subscriptions) {
        QM_TRY_ASSIGN(const std::optional<SubscriptionRecord> made, snapshot::methodRef(storage, subscription));
        if (!made) continue;
        // The owner is the part before '#': "anna#guard" gives "anna". Without a '#' the whole
        // text is the name.
        const std::string_view owner = made->subscriber.substr(0, made->subscriber.find('#'));
        const bool ownerCarried = std::any_of(carry.objects.begin(), carry.objects.end(), [&](const CarriedObject& o) {
            return o.removed == 0 && text::equalsIgnoreCase(o.name, owner);
        });
        if (ownerCarried)
            carry.subscriptions.push_back({std::string(made->subscriber), std::string(made->event),
                                           std::string(made->method)});
    }
    return carry;
}

// The held calls, their arguments copied into the result's own storage.
Status takeDeferred(World& world, ChangeResult& result)
{
    // The calls outlive the old World, which change may destroy. The storage sits behind a
    // pointer, so the argument arrays stay where they are when the result is moved.
    result.storage = std::make_unique<std::pmr::monotonic_buffer_resource>();
    for (const natives::DeferredCall& call : world.deferredCalls.calls) {
        std::pmr::polymorphic_allocator<Value> allocator(result.storage.get());
        Value* const args = call.count ? allocator.allocate(call.count) : nullptr;
        for (uint64_t i = 0; i < call.count; ++i) {
            QM_TRY_ASSIGN(const Value copy, call.args[i].copyInto(*result.storage));
            // allocate gives raw memory, so each argument is constructed in place.
            std::construct_at(args + i, copy);
        }
        result.deferred.push_back({args, call.count, call.kind});
    }
    // Emptied after the last copy has succeeded; a failed copy returns before this and leaves the
    // World's list as it was.
    world.deferredCalls.calls.clear();
    world.deferredCalls.calls.shrink_to_fit();
    return success();
}

// A scene waiting in hold state goes along with the party.
void takeHeldScene(World& world, ChangeResult& result)
{
    ScenePlay& play = world.play;
    // Scenes that wait for anything else, or are not active, stay with the old World.
    if (!play.scriptlet.active || play.scriptlet.waitKind != static_cast<uint8_t>(SceneWait::Hold)) return;
    result.scriptletName = play.scriptlet.name;
    result.scriptletPosition = play.scriptlet.nextCommand;
    result.dialogName = play.scriptlet.dialogName;
    // Name, position and dialog have been copied out by now. The slot goes to the pending scene if
    // there is one, else it is empty.
    play.scriptlet = play.pendingPresent ? play.pendingScriptlet : Scriptlet{};
    play.pendingScriptlet = Scriptlet{};
    play.pendingPresent = 0;
    play.screen.cutscene = 0;
    result.resumeScriptlet = true;
}

// An actor halfway along a path link's run of points (a ladder, a stair)
// when the level is left stands at the run's last point, its walk ended.
void leaveLinkedRun(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    const ActorWalk& walk = state.walk;
    const uint32_t next = state.pathIndex;
    // The shortest of the three lengths keeps every index below valid for both points and markers.
    // The heights may be shorter still and get their own test.
    const uint32_t length = std::min({state.pathLength, walk.points.size(), walk.markers.size()});
    // At 0 the walk has no point behind it, and at the length it has none ahead, so the actor is
    // not between two points.
    if (next == 0 || next >= length) return;
    const auto linked = [&](uint32_t i) { return walk.markers[i].node != 0; };
    if (!linked(next - 1) || !linked(next)) return;
    // Goes on while the points belong to the same link as the next one. If points 3 to 6 share a
    // link and the next point is 4, last ends at 6.
    uint32_t last = next;
    while (last + 1 < length && linked(last + 1) && walk.markers[last + 1].link == walk.markers[next].link) ++last;
    float z = objectVars::position(actor).z;
    // A missing or NaN height leaves the actor at its present z.
    if (last < walk.heights.size() && !std::isnan(walk.heights[last])) z = walk.heights[last];
    objectVars::setPosition(actor, walk.points[last].x, walk.points[last].y, z);
    state.actions.clear();
    world.services.animation->stopWalk(actor);
}

// The actors of the World as the level is left: walkers on a path link at
// its end, fighters back to an idle, and with shadows on their places
// recorded for the return.
Status settleActors(World& world, bool oldIsBattle)
{
    // The tick's scan of new objects, brought up to date.
    const std::vector<Object*>& objects = world.runtime.objects;
    // The scan position lives in the World, so objects sorted in before are not added a second
    // time.
    for (; world.actorScanPosition < objects.size(); ++world.actorScanPosition) {
        Object* const object = objects[world.actorScanPosition];
        if (!object->host) continue;
        if (object->host->kind == HostKind::Actor) world.actors.push_back(object);
        else if (isItemKind(object->host->kind)) world.clockedItems.push_back(object);
    }
    // Places are recorded just on leaving a level that is not a battle and has "shadows" set. A
    // battle World is destroyed by change, so it has no return to record for.
    const bool recordPlaces = !oldIsBattle && world.currentLevel &&
                              objectVars::intVarByName(*world.currentLevel, "shadows") != 0;
    for (Object* const actor : world.actors) {
        if (!actor->host) continue;
        if (!oldIsBattle) leaveLinkedRun(world, *actor);
        // Actors that are not fighters get no more than the link handling above.
        if (actor->host->fighter == 0) continue;
        actor->host->actor.actions.clear();
        world.services.animation->stopWalk(*actor);
        world.services.animation->pickIdle(*actor);
        if (!recordPlaces || actor->enabled == 0 || actor->host->actor.placed == 0 || deleted(*actor)) continue;
        RestorePlacement placement;
        placement.actor = actor->name;
        const objectVars::Position position = objectVars::position(*actor);
        placement.x = position.x;
        placement.y = position.y;
        placement.z = position.z;
        placement.angle = objectVars::asFloat(objectVars::angle(*actor));
        placement.battleGrid = actor->host->actor.onBattleFloor;
        // Kept in the old World itself. restoreLevel reads the list by actor name and clears it.
        world.restorePlacements.push_back(placement);
    }
    return success();
}

bool eligibleHero(World& world, const Object& object)
{
    if (!object.host || object.host->kind != HostKind::Actor || object.enabled == 0 || deleted(object)) return false;
    if ((object.host->heroFlags & 1u) == 0) return false;
    if (objectVars::outsideParty(object) != 0) return false;
    // During an active battle the script is not asked; the flag and party tests above are enough.
    if (world.battle.active) return true;
    const CallResult allowed =
        world.runtime.callEvent(const_cast<Object&>(object), traits::hookMethod<"Hero.CanSelect">(), {});
    // Just an answer of 0 refuses the hero. An error in the script or no answer counts as yes, so
    // a level without the hook can still select its heroes.
    return allowed.error != Error::None || !allowed.answered || allowed.value.toInt() != 0;
}

// The selected hero stays when eligible, else the first eligible hero.
Status selectHero(World& world)
{
    Object* first = nullptr;
    for (Object* const object : world.runtime.objects) {
        if (!object || !eligibleHero(world, *object)) continue;
        // The search goes on past the first eligible hero, because the present selection may come
        // later in the list and has precedence. With no eligible hero the old name stays.
        if (text::equalsIgnoreCase(object->name, world.selectedHero)) return success();
        if (!first) first = object;
    }
    if (first) {
        return catchOutOfMemory([&]() -> Status {
            world.selectedHero.assign(first->name);
            return success();
        });
    }
    return success();
}

Status chooseSavedHero(World& world, std::string_view hero)
{
    // An empty name, or one that no object of this World has, leaves the World's own selection.
    if (hero.empty() || !world.runtime.findObject(hero)) return success();
    return catchOutOfMemory([&]() -> Status {
        world.selectedHero.assign(hero);
        return success();
    });
}

// Takes the World of that lower-cased name out of a cache.
World* takeCached(std::unordered_map<std::string, World*>& cache, const std::string& key)
{
    const auto found = cache.find(key);
    if (found == cache.end()) return nullptr;
    World* const world = found->second;
    // The entry is removed so that the World has one holder; otherwise it could be current and
    // cached at once, and be destroyed through the cache while in play.
    cache.erase(found);
    return world;
}

// Makes the target World current with the party in it.
Result<bool> enterTarget(WorldHost& host, std::string_view target, const std::string& key, const PartyCarry& carry,
                         std::string_view hero)
{
    World* world = takeCached(host.keptWorlds, key);
    const bool kept = world != nullptr;
    if (!world) world = takeCached(host.rebuiltWorlds, key);
    if (world) {
        // Made current before the steps that can fail; change answers a failure with dropWorld on
        // the host.
        host.current = world;
        if (kept) {
            world->interactionPending = 0;
            world->interaction = PendingInteraction{};
        }
        QM_TRY(chooseSavedHero(*world, hero));
        // The party has to be in the World before restoreLevel, which enables the heroes and
        // places one at the entry. The enter step comes last.
        QM_TRY(populateLevel(carry, *world));
        QM_TRY(restoreLevel(*world));
        QM_TRY(onLevelEnter(*world));
        return kept;
    }
    WorldOptions options;
    options.selectedHero = hero;
    LevelRecord* const saved = host.keptSnapshot ? host.keptSnapshot->findLevel(target) : nullptr;
    // A record without a name is treated like none, and the level starts afresh.
    if (saved && !saved->name.empty()) {
        QM_TRY_ASSIGN(World* const made, restart(host, target, options, saved));
        QM_TRY(chooseSavedHero(*made, hero));
        QM_TRY(populateLevel(carry, *made));
        QM_TRY(restoreLevel(*made));
        return false;
    }
    // On a fresh start the party is handed to restart through the options instead of being
    // populated here. The pointer refers to the caller's carry, which lives until after this call.
    options.carry = const_cast<PartyCarry*>(&carry);
    QM_TRY(restart(host, target, options, nullptr));
    return false;
}

Status takeBattleSnapshot(WorldHost& host, std::string_view target)
{
    QM_TRY_ASSIGN(LevelSnapshot captured, LevelSnapshot::make(host.maker.hostAllocator ? *host.maker.hostAllocator
                                                                                      : *std::pmr::new_delete_resource()));
    QM_TRY(captureSnapshot(host, captured));
    // The clone is made on the general heap, so the stored snapshot does not depend on the host's
    // allocator.
    QM_TRY_ASSIGN(LevelSnapshot cloned, snapshot::clone(captured, *std::pmr::new_delete_resource()));
    return catchOutOfMemory([&]() -> Status {
        // The copy that may run out of memory is made before either member changes, so snapshot
        // and level name stay a matching pair.
        std::string name(target);
        host.battleSnapshot = std::move(cloned);
        host.battleLevel = std::move(name);
        return success();
    });
}

Result<ChangeResult> change(WorldHost& host, std::string_view target)
{
    World* const old = host.current;
    if (!old) return Error::NoWorld;
    if (!SafePath::checkName(target)) return Error::NotFound;
    ChangeResult result;
    result.oldLevel = old->levelName;
    const bool oldIsBattle = battleLevel::isCombatLevel(*old);
    // Taken before the old World is altered below. The name test wants underscores at positions 2
    // and 3: "ab__cd" fits, "town__x" does not.
    if (battleSnapshotName(target) && !oldIsBattle) QM_TRY(takeBattleSnapshot(host, target));

    QM_TRY_ASSIGN(PartyCarry carry, buildCarry(*old));
    QM_TRY(takeDeferred(*old, result));
    // The mark lets a level that is not a battle report one as well. It is used up here.
    result.afterBattle = oldIsBattle || old->afterBattleMark != 0;
    old->afterBattleMark = 0;
    takeHeldScene(*old, result);

    // An own copy, at most 64 characters, because the old World may be gone when the name is used.
    std::string hero(std::string_view(old->selectedHero).substr(0, kMaxHeroName));
    old->switchTarget.clear();
    old->interactionPending = 0;
    old->interaction = PendingInteraction{};
    // Asked while the old World still exists, as its rules and modules give the answer.
    const bool targetIsBattle = usesTransition(*old, target);
    if (!oldIsBattle && targetIsBattle) {
        for (uint32_t i = 0; i < kBattleEntryDraws; ++i) (void)crt_rand::global.next();
    }
    QM_TRY(settleActors(*old, oldIsBattle));
    effectLists::dropGoneObjects(old->effects);

    // From here the old World is out of play: a failure brings it back when it was kept.
    const std::string oldKey = text::toLower(old->levelName);
    host.current = nullptr;
    if (oldIsBattle) {
        destroy(old);
    } else {
        // A different World kept under the same name would be lost when the entry is overwritten,
        // so it is destroyed first. The comparison protects the old World itself.
        if (const auto found = host.keptWorlds.find(oldKey); found != host.keptWorlds.end() && found->second != old)
            destroy(found->second);
        host.keptWorlds[oldKey] = old;
    }
    // Read from the result, since the old World may already be destroyed.
    host.previousLevel = result.oldLevel;
    result.freeOldPlayState = oldIsBattle;

    const std::string key = text::toLower(target);
    const Result<bool> entered = enterTarget(host, target, key, carry, hero);
    if (!entered) {
        dropWorld(host);
        // A kept World is taken out of the cache and becomes current again. After a battle there
        // is none to go back to.
        if (!oldIsBattle) host.current = takeCached(host.keptWorlds, oldKey);
        return entered.error();
    }
    result.reuseKeptPlayState = *entered;
    QM_TRY(selectHero(*host.current));
    // Comes after enterTarget, which still reads the carry. It is stored just when the new level
    // is a battle.
    if (battleLevel::isCombatLevel(*host.current)) host.battleCarry = std::move(carry);
    return result;
}

} // namespace

// Under project rules with a checker, the name must be that of a "battle" block in a module that
// is not a foundation one. Otherwise the name alone decides: "__" anywhere in it is enough, so
// "town__x" counts here though it takes no battle snapshot.
bool usesTransition(const World& world, std::string_view name)
{
    if (world.rules.projectRules()) {
        if (const Checker* checker = blocks::checkerOf(world.runtime)) {
            core::ModuleList list{.modules = {}, .loaded = true};
            for (Module* module : checker->modules)
                if (!module->foundation) list.modules.push_back(module);
            return modules::findBlock(list, {"battle"}, name).has_value();
        }
        world.rules.countClassicFallback();
    }
    return name.find("__") != std::string_view::npos;
}

Result<ChangeResult> changeLevel(WorldHost& host, std::string_view target)
{
    return catchOutOfMemory([&]() -> Result<ChangeResult> { return change(host, target); });
}

Status restoreLevel(World& world)
{
    world.switchTarget.clear();
    world.interactionPending = 0;
    world.interaction = PendingInteraction{};
    world.play.screen.panorama = 0;
    world.play.screen.cutscene = 0;
    world.play.screen.fadeLevel = 0.0f;
    world.play.screen.fadeTarget = 0.0f;
    // A scene that is still running keeps its say over the camera.
    if (!world.play.scriptlet.active) world.play.camera.follow = 1;
    for (Object* const object : world.runtime.objects) {
        if (object && object->host && (object->host->heroFlags & 1u) != 0) object->enabled = 1;
    }
    if (Object* const level = world.currentLevel) {
        // The level's own "restore" runs first, then the placements and the entry for a level that
        // has a block, then the event, so the event's script sees the actors placed.
        QM_TRY(callByName(world.runtime, *level, "restore", {}).error);
        QM_TRY_ASSIGN(const std::optional<core::BlockRef> block, levelBlock(world));
        if (block) {
            QM_TRY(applyPlacements(world, false));
            QM_TRY(placeHeroAtEntry(world));
        }
        QM_TRY(world.runtime.callEvent(*level, traits::hookMethod<"Level.OnRestore">(), {}).error);
    }
    // Applied after scripts and placements, so the recorded places win for these actors. A name
    // that no longer finds an actor is passed over.
    for (const RestorePlacement& placement : world.restorePlacements) {
        Object* const actor = world.runtime.findObject(placement.actor);
        if (!actor || !actor->host || actor->host->kind != HostKind::Actor) continue;
        actor->host->actor.onBattleFloor = placement.battleGrid;
        objectVars::setPosition(*actor, placement.x, placement.y, placement.z);
        objectVars::storeCoordinate(objectVars::angle(*actor), placement.angle);
        actor->host->actor.placed = 1;
    }
    // Each record serves one return; the next departure records afresh.
    world.restorePlacements.clear();
    for (Object* const object : world.runtime.objects) {
        if (!object || !object->host) continue;
        if (object->host->kind != HostKind::Anim && object->host->kind != HostKind::ActiveAnim) continue;
        QM_TRY(callByName(world.runtime, *object, "restore", {}).error);
        QM_TRY(world.runtime.callEvent(*object, traits::hookMethod<"Anim.OnRestore">(), {}).error);
    }
    return onLevelShown(world);
}

} // namespace qm::world
