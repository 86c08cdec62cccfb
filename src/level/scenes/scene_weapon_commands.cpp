// The scene commands of weapons and effects: the weapon an actor shows, its
// attack with the item in its hand, the effects started on it and the
// rocket it fires.
#include "level/scenes/scene_commands.h"

#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "level/actors/actor_anim.h"
#include "level/scenes/rocket_launch.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <cmath>
#include <limits>
#include <optional>

namespace qm::level::sceneCommands {
namespace {

constexpr uint8_t kCombatStates = 7;
constexpr int32_t kWeaponEffectKind = 1023;
constexpr int32_t kBareEffectKind = 49;
constexpr int32_t kNoSuchEntity = -1;

// A weapon class given as a number: truncated, or the lowest 32-bit value
// when it does not fit.
int32_t weaponClassOf(float value)
{
    const double truncated = std::trunc(static_cast<double>(value));
    // The test is negated so that NaN, for which both comparisons are false, is caught too;
    // casting such a value to an integer would be undefined. 2.9 gives 2, -2.9 gives -2 and 3e9
    // gives the lowest value.
    if (!(truncated >= std::numeric_limits<int32_t>::min() && truncated <= std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

// The optional argument 4 is a class number or a catalogue name. Without it the result is empty,
// which differs from the -1 given for a name the catalogue does not know.
std::optional<int32_t> rocketWeaponClass(World& world, const SceneArgs& args)
{
    if (args.size() <= 4) return std::nullopt;
    if (args.isNumber(4)) return weaponClassOf(args.number(4));
    const std::optional<uint32_t> id = world.rules.catalogue().idByName(args.text(4));
    return id ? static_cast<int32_t>(*id) : kNoSuchEntity;
}

} // namespace

// The animation set is the level's base plus 1 for a two-handed weapon: 7 or 8 on a combat level,
// 0 or 1 elsewhere. An empty weapon text takes the weapon away and leaves the base alone.
Status weapon(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    const uint8_t base = battleLevel::isCombatLevel(world) ? kCombatStates : 0;
    Host& host = *actor->host;
    if (args.text(1).empty()) {
        host.heldWeapon = {};
        host.actor.animationSet = base;
        return success();
    }
    QM_TRY_ASSIGN(const std::string_view mesh, keep(world, args.text(1)));
    // The number of arguments decides, not their values: exactly two mean one-handed, and a third
    // means two-handed even when it is 0.
    const bool twoHanded = args.size() != 2;
    host.heldWeapon = {mesh, twoHanded ? uint8_t{1} : uint8_t{0}, 1};
    host.actor.animationSet = static_cast<uint8_t>(base + (twoHanded ? 1 : 0));
    return success();
}

// The weapon shown comes from the item in the actor's hand, and without one nothing happens. The
// animation set is 0 or 1 here on every level, as the combat base is not added.
Status attack(World& world, Scriptlet& scriptlet, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    const Object* const item = inventory::itemInPlace(world.runtime.objects, *actor, inventory::kInHand);
    if (!item) return success();
    const bool twoHanded = varInt<"two_handed">(*item) != 0;
    QM_TRY_ASSIGN(const std::string_view mesh, keep(world, objectVars::meshName(*item)));
    Host& host = *actor->host;
    host.heldWeapon = {mesh, twoHanded ? uint8_t{1} : uint8_t{0}, 1};
    host.actor.animationSet = twoHanded ? 1 : 0;
    // While the scene is being skipped the actor still ends up with the right weapon and animation
    // set, but no attack is queued.
    if (scriptlet.skipRequested != 0) return success();
    const std::string_view name =
        actorAnim::findAnim(host.actor, twoHanded ? "attack_sniper" : "attack_gun", world.rules.projectRules());
    return queueAndRun(world, *actor, ActorAction{.kind = ActionKind::PlayRepeated, .text = name, .repeats = 1});
}

Status fxWeapon(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    const int32_t kind = args.number(1) != 0.0f ? kWeaponEffectKind : kBareEffectKind;  // NaN too
    const objectVars::Position at = objectVars::position(*actor);
    return world.services.effectSpawns->startForKind(world, *actor, kind, {at.x, at.y, at.z});
}

Status voltage(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    return world.services.effectSpawns->startFixed(world, *actor);
}

// Arguments 1 to 3 travel as one triple of numbers. The weapon class may be empty, so launchRocket
// is told when the scene gave none.
Status rocket(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    return launchRocket(world, *actor, {args.number(1), args.number(2), args.number(3)}, rocketWeaponClass(world, args));
}

} // namespace qm::level::sceneCommands
