/*
 * Runs the scripts and engine events of a new World in phases, each function one phase. The phases
 * pass nothing to one another directly: they meet through the World, whose object list they walk
 * and whose variables and host flags they set. The level object is handled in two of them, since
 * initObjects only reads its variables and startLevel runs its "init", so initObjects has to come
 * first for the level's scripts to find those variables. A phase that gives a Status ends at its
 * first error, and what ran before stays done.
 */
#include "core/creation/world_start.h"

#include "core/world/battle_level.h"
#include "core/objects/call_by_name.h"
#include "core/camera/camera_setup.h"
#include "core/classes/classic_vars.h"
#include "core/hooks/creation_hooks.h"
#include "core/creation/level_entry.h"
#include "core/objects/host.h"
#include "core/creation/level_objects.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "loaders/levels/game_data.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <array>

namespace qm::world {
namespace {

constexpr size_t kMeshNameCapacity = 112;
constexpr std::string_view kTestKitPrefix = "qm_tk_";

// A script function by name, then an engine event, on one object.
template <HookName Event>
Error callThenRaise(Runtime& runtime, Object& object, std::string_view function)
{
    // An error in the script function returns here, so the event is raised only after the function
    // succeeded.
    QM_TRY(callByName(runtime, object, function, {}).error);
    return runtime.callEvent(object, traits::hookMethod<Event>(), std::span<Value>()).error;
}

bool isAnimation(const Host& host) { return host.kind == HostKind::Anim || host.kind == HostKind::ActiveAnim; }

// The variables are read before any script runs, so "init" can use them. An object without a host
// gets nothing more, and neither does the level, whose "init" belongs to startLevel.
Error initOne(World& world, Object& object)
{
    QM_TRY(readClassicVars(world, object));
    if (!object.host || object.host->kind == HostKind::Level) return Error::None;
    const bool animation = isAnimation(*object.host);
    // Set after the variables are read and before "init": a frame from the file is overwritten,
    // one chosen by the script stays.
    if (animation) setVarInt<"frame">(object, 0);
    QM_TRY((callThenRaise<"Object.OnCreate">(world.runtime, object, "init")));
    // Tested after "init" and the event, so 15 fills in only when neither the file nor a script
    // gave a rate.
    if (animation && varInt<"frames_per_second">(object) == 0) setVarInt<"frames_per_second">(object, 15);
    if (object.host->kind == HostKind::Actor) return readyActor(world, object);
    return Error::None;
}

// int-declared variables take the number by the classic rule, the others the float.
void writeScale(VarSlot* slot, float value)
{
    // A null slot is skipped. The slot keeps its declared kind, so an int variable is never turned
    // into a float one by the scale.
    if (!slot) return;
    if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(Value::ofFloat(value).classicInt());
    else slot->value = Value::ofFloat(value);
}

void applyBattleScale(World& world, bool projectContent)
{
    if (!battleLevel::takesBattleScale(world, projectContent) || !world.geometry.grid) return;
    const float cellWidth = world.geometry.grid->xSize;
    Object& level = *world.currentLevel;
    // A cell 175 wide gives an actor_scale of 0.5 and a speed_scale of 3.5. Both replace what the
    // level's scripts set, because startLevel calls this last.
    writeScale(getVar<"actor_scale">(level), cellWidth / 350.0f);
    writeScale(getVar<"speed_scale">(level), cellWidth * 0.02f);
}

// The kinds that get "post_init" and Level.OnStart. Both animation kinds fall to the default, as
// runStartEvents gives them "restore" instead.
bool postInitKind(HostKind kind)
{
    switch (kind) {
    case HostKind::Level:
    case HostKind::Area:
    case HostKind::Item:
    case HostKind::Actor:
    case HostKind::Weapon:
    case HostKind::Other: return true;
    default: return false;
    }
}

bool projectContent(const World& world) { return !world.provider->levelBlockKey().empty(); }

// The hero names of the test kit: the last "::" segment of each path.
std::vector<std::string_view> testKitHeroes(const World& world)
{
    // The entries are views of the path text, not copies, so they must not outlive the game
    // block's expressions.
    std::vector<std::string_view> heroes;
    const GameBlock game = findGameBlock(world);
    if (!game.block) return heroes;
    for (const BlockField& field : game.block->assignments) {
        if (field.name != "test_kit" || !field.value || field.value->kind != ExprKind::List) continue;
        for (const Expr* item : field.value->list.items) {
            if (item->kind != ExprKind::Path) continue;
            const std::string_view path = item->path.text;
            // The last separator counts: "a::b::c" gives "c". A path without one adds no hero.
            const size_t colons = path.rfind("::");
            if (colons != std::string_view::npos) heroes.push_back(path.substr(colons + 2));
        }
        // The first "test_kit" list ends the search; a field of that name that holds no list was
        // passed over above.
        break;
    }
    return heroes;
}

Status preloadModels(World& world, ModelPreload& models)
{
    for (Object* object : world.runtime.objects) {
        const std::string_view mesh = objectVars::meshName(*object);
        // The lowered name has to fit the fixed buffer, so a longer one is not preloaded. No
        // terminator is added, which is why the view below carries the length.
        if (mesh.empty() || mesh.size() > kMeshNameCapacity) continue;
        std::array<char, kMeshNameCapacity> lowered{};
        for (size_t i = 0; i < mesh.size(); ++i) lowered[i] = text::asciiLower(mesh[i]);
        QM_TRY(models.preload(std::string_view(lowered.data(), mesh.size())));
    }
    return success();
}

} // namespace

Status initObjects(World& world)
{
    // The count is taken once, so objects that the scripts add to the end are not initialised
    // here. Walking by index keeps the loop valid when such an addition moves the list's storage.
    const size_t existing = world.runtime.objects.size();
    for (size_t i = 0; i < existing; ++i) {
        Object& object = *world.runtime.objects[i];
        if (object.enabled) QM_TRY(initOne(world, object));
    }
    return success();
}

Status startLevel(World& world)
{
    Object* level = world.currentLevel;
    if (!level) return success();
    QM_TRY((callThenRaise<"Level.OnCamera">(world.runtime, *level, "initCamera")));
    // The camera is set up after "initCamera" and its event have run, and before the level's
    // "init".
    camera::setUpLevelCamera(world);
    QM_TRY((callThenRaise<"Object.OnCreate">(world.runtime, *level, "init")));
    applyBattleScale(world, projectContent(world));
    return success();
}

Status runStartEvents(World& world)
{
    Runtime& runtime = world.runtime;
    if (Object* level = world.currentLevel) {
        QM_TRY(callByName(runtime, *level, "restore", {}).error);
        if (projectContent(world)) {
            // Placements go first and the hero's entry second, both between "restore" and
            // Level.OnRestore, so the event's handlers find the objects already placed.
            QM_TRY(applyPlacements(world, false));
            QM_TRY(placeHeroAtEntry(world));
        }
        QM_TRY(runtime.callEvent(*level, traits::hookMethod<"Level.OnRestore">(), std::span<Value>()).error);
    }
    // The size is read anew on each pass here and in the next loop, so an object added by a script
    // is reached by the loop that is running. All animations are restored before the first
    // "post_init".
    for (size_t i = 0; i < runtime.objects.size(); ++i) {
        Object& object = *runtime.objects[i];
        if (object.host && isAnimation(*object.host))
            QM_TRY((callThenRaise<"Anim.OnRestore">(runtime, object, "restore")));
    }
    for (size_t i = 0; i < runtime.objects.size(); ++i) {
        Object& object = *runtime.objects[i];
        if (object.host && postInitKind(object.host->kind) && !object.host->carried)
            QM_TRY((callThenRaise<"Level.OnStart">(runtime, object, "post_init")));
    }
    return success();
}

// Objects are only flagged and stay in the list, so the walk over it is not disturbed. Without
// project content or without heroes in the kit nothing changes.
void removeTestKit(World& world)
{
    if (!projectContent(world)) return;
    const std::vector<std::string_view> heroes = testKitHeroes(world);
    if (heroes.empty()) return;
    for (Object* object : world.runtime.objects) {
        if (!object->host || (object->host->kind != HostKind::Item && object->host->kind != HostKind::Weapon)) continue;
        if (object->name.starts_with(kTestKitPrefix)) continue;
        const std::string_view owner = varString<"owner">(*object);
        for (const std::string_view hero : heroes) {
            // Case is ignored: the kit path "heroes::Ann" matches the owner "ann".
            if (!text::equalsIgnoreCase(hero, owner)) continue;
            object->enabled = 0;
            object->host->deleted |= 1;
            break;
        }
    }
}

Status prepareDisplay(World& world, ModelPreload* models)
{
    for (size_t i = 0; i < world.runtime.objects.size(); ++i) {
        Object& object = *world.runtime.objects[i];
        QM_TRY(updateAnimRender(world, object));
        if (!object.host || object.host->kind != HostKind::Actor) continue;
        // Either coordinate is enough: an actor at (0, 40) is marked. One at (0, 0) keeps the flag
        // it had, and still picks an idle animation.
        if (varInt<"x">(object) != 0 || varInt<"y">(object) != 0) object.host->actor.placed = 1;
        world.services.animation->pickIdle(object);
    }
    // Runs once the loop has passed over every object. The preloading after it is left out when
    // `models` is null.
    updateHeldWeaponStances(world);
    if (models) QM_TRY(preloadModels(world, *models));
    return success();
}

} // namespace qm::world
