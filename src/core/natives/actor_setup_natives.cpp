/*
 * Script calls describe an actor's look and motion and change its state. Some bodies work on the
 * calling object and others on the one their first argument names; both kinds pass through
 * actorOf, whose null makes the body answer 0. Arguments are checked before the actor is changed,
 * and names stored as views are first copied into an arena so that they outlive the call. The
 * QM_NATIVE_IN_WORLD lines at the end join these bodies, which return an int or an error, to the
 * native calling convention.
 */
#include "core/natives/actor_setup_natives.h"

#include "core/camera/area_polygons.h"
#include "core/camera/projection.h"
#include "core/catalogue/ui_text_keys.h"
#include "core/natives/native_args.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include <algorithm>
#include <optional>
#include <span>

namespace qm::natives::actorSetup {
namespace {

using Args = std::span<const Value>;
using Body = AnswerBody;

constexpr uint32_t kLongIdleName = 15;       // a longer idle name is never picked
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr uint8_t kHighestStance = 9;
constexpr uint8_t kBattleStanceShift = 7;    // stances 0 and 1 in a battle level
constexpr uint32_t kExtraBodySlots = 4;
constexpr std::string_view kNoAmmoText = "No ammo";
// Like kNoAmmoText, a literal that lasts as long as the program, so a view of it can stay in a
// sound request after the call.
constexpr std::string_view kNoAmmoSound = "battle_noammo";

// Folds three cases into null: no object, no host, and a host of another kind. A caller that gets
// a pointer may write through it without looking at the host again.
ActorState* actorOf(Object* object)
{
    return object && object->host && object->host->kind == HostKind::Actor ? &object->host->actor : nullptr;
}

// The object named by the first argument, looked up without counting a miss.
Object* namedObject(Runtime& runtime, Args args) { return runtime.findObject(textArg(args, 0)); }

// A stance 0..8 from an int argument; a negative one is out of range too.
std::optional<uint8_t> lookStance(const Value& value)
{
    // The cast lets one comparison cover both ends: -1 becomes 4294967295, which is not below
    // kStances.
    if (!value.isInt() || static_cast<uint32_t>(value.asInt()) >= kStances) return std::nullopt;
    return static_cast<uint8_t>(value.asInt());
}

Result<int32_t> registerIdleAnimationBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.size() < 3 || !args[1].isString() || !args[2].isInt()) return 0;
    const std::optional<uint8_t> stance = lookStance(args[0]);
    if (!stance) return 0;
    IdleSet& set = actor->look.idles[*stance];
    // A full stance drops further idles without an error; the check also keeps the index below
    // inside the entries.
    if (set.count >= kIdlesPerStance) return 0;
    // Copied before the count grows, so a failed copy leaves the set unchanged.
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(world.runtime.worldArena(), args[1].asString()));
    // A weight of -3 is stored as 0. A 16-byte name gets the flag 1 and a 15-byte one 0; the
    // flagged entry is still stored and uses up one of the stance's places.
    set.entries[set.count++] =
        IdleEntry{name, std::max(args[2].asInt(), 0), static_cast<uint8_t>(name.size() > kLongIdleName ? 1 : 0)};
    return 0;
}

Result<int32_t> registerAnimationBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.size() < 3 || !args[1].isString() || !args[2].isString()) return 0;
    const std::optional<uint8_t> stance = lookStance(args[0]);
    if (!stance) return 0;
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    // Both names are copied before addAnim is called, so running out of memory here leaves the
    // actor's animations as they were.
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(arena, args[1].asString()));
    QM_TRY_ASSIGN(const std::string_view animation, arena::copyText(arena, args[2].asString()));
    QM_TRY(actorClass::addAnim(actor->look.anims, arena, world.rules.projectRules(), *stance, name, animation));
    return 0;
}

Result<int32_t> notInPlaceAnimationBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.empty() || !args[0].isString()) return 0;
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(arena, args[0].asString()));
    // The list is not searched first, so registering a name twice pushes it twice.
    QM_TRY(actor->look.notInPlace.push(arena, name));
    return 0;
}

Result<int32_t> referenceAnimationBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.empty() || !args[0].isString()) return 0;
    // There is one reference animation for an actor, so a later call replaces the earlier name.
    QM_TRY_ASSIGN(actor->look.reference, arena::copyText(world.runtime.worldArena(), args[0].asString()));
    return 0;
}

// The text id of the second argument; none for an unknown interface key or
// an argument of another kind.
std::optional<uint32_t> textId(const Value& value)
{
    if (value.isString()) return core::uiTexts::idOfKey(value.asString());
    if (value.isInt() || value.isFloat() || value.isBool()) return static_cast<uint32_t>(value.toInt());
    return std::nullopt;
}

Result<int32_t> textEffectBody(World& world, Runtime& runtime, Object*, Args args)
{
    Object* object = namedObject(runtime, args);
    const ActorState* actor = actorOf(object);
    // An actor that has not been placed gets neither the text nor the sound.
    if (!actor || args.size() < 2 || !actor->placed) return 0;
    const std::optional<uint32_t> id = textId(args[1]);
    if (!id) return 0;
    // Two misses are treated differently: an unknown key has already ended the call, while an id
    // whose text is empty goes on with the fallback words.
    std::string_view shown = world.rules.catalogue().textById(*id);
    if (shown.empty()) shown = kNoAmmoText;
    std::string_view sound = world.rules.style().interfaceSounds.noAmmo;
    if (sound.empty()) sound = kNoAmmoSound;
    // Made before either list is touched, so a failure here adds neither text nor sound.
    QM_TRY_ASSIGN(const TextEffect effect,
                  world.services.combatTexts->make(world, *object, shown, CombatTexts::kNoAmmo));
    // Growing the lists can run out of memory by throwing; the wrapper turns that into an error
    // the native can return.
    QM_TRY(catchOutOfMemory([&]() -> Status {
        world.tickEffects.texts.push_back(effect);
        world.sound.sounds.push_back(SoundRequest{sound, 0.0f, 0.0f, 0, 0});
        return success();
    }));
    return 0;
}

Result<int32_t> setActorStateBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.empty()) return 0;
    // Clamped while still 32 bits wide, so 300 gives 9 instead of wrapping to 44, and a negative
    // number gives 0, which a battle level then turns into 7.
    uint8_t stance = static_cast<uint8_t>(std::clamp<int32_t>(args[0].toInt(), 0, kHighestStance));
    if (stance < 2 && battleLevel::isCombatLevel(world)) stance += kBattleStanceShift;
    // Only the stance is stored. Unlike setState among the queue natives, this neither drops a
    // forced idle nor picks a new one.
    actor->animationSet = stance;
    return 0;
}

Result<int32_t> actorInAreaBody(World& world, Runtime& runtime, Object*, Args args)
{
    Object* object = namedObject(runtime, args);
    if (!actorOf(object)) return 0;
    const LevelArea* area = list::findNamed40(world.geometry.areas, textArg(args, 1));
    if (!area) return 0;
    // The outline is compared in picture coordinates, so the actor is projected first; its world
    // position would not fit the polygon. An unknown area has answered 0 above, the same as
    // standing outside.
    const PicturePoint at = projection::projectObject(world, *object);
    return geom::pointInPolygon(at.x, at.y, area->outline) ? 1 : 0;
}

Result<int32_t> setWalkSpeedBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    // The speed must be a float: 2.0 is taken, an int 2 is not.
    if (!actor || args.size() < 2 || !args[0].isString() || !args[1].isFloat()) return 0;
    const std::string_view animation = args[0].asString();
    const float speed = args[1].asFloat();
    // The rules choose between two stores. Without project rules speeds are indexed by animation
    // code, and a name that has no code goes to index 0; with them speeds are held by name.
    if (!world.rules.projectRules()) {
        actor->classicWalkSpeeds[actorClass::animCode(animation).value_or(0)] = speed;
        return 0;
    }
    // The copy below does not check its room, so a name longer than the entry's buffer has to be
    // refused here.
    if (animation.size() > kWalkAnimNameCapacity) return 0;
    for (NamedWalkSpeed& entry : actor->walkSpeeds) {
        const std::string_view held(entry.animation.data(), entry.animationLength);
        // Stops at the first entry that is empty or has this name in any case. With "walk" and
        // "run" held, "RUN" rewrites the second entry and "limp" takes the third. If other names
        // fill every entry, the loop ends and the speed is not stored.
        if (entry.animationLength != 0 && !text::equalsIgnoreCase(held, animation)) continue;
        std::copy(animation.begin(), animation.end(), entry.animation.begin());
        // The buffer gets no terminator; the length tells where the name ends, and a length other
        // than 0 marks the entry as taken.
        entry.animationLength = static_cast<uint8_t>(animation.size());
        entry.speed = speed;
        return 0;
    }
    return 0;
}

Result<int32_t> adjustAngleBody(World&, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.empty() || !args[0].isFloat()) return 0;
    // Kept in radians, so 90 degrees is stored as about 1.5708. The value replaces the former
    // offset and is not added to it.
    actor->modelAngleOffset = args[0].asFloat() * kDegreesToRadians;
    return 0;
}

Result<int32_t> vibratoBody(World&, Runtime& runtime, Object*, Args args)
{
    ActorState* actor = actorOf(namedObject(runtime, args));
    // Both numbers must be floats or neither is changed.
    if (!actor || args.size() < 3 || !args[1].isFloat() || !args[2].isFloat()) return 0;
    actor->bobAmplitude = args[1].asFloat();
    actor->bobStep = args[2].asFloat();
    return 0;
}

Result<int32_t> setActorMapBody(World&, Runtime& runtime, Object*, Args args)
{
    ActorState* actor = actorOf(namedObject(runtime, args));
    if (!actor || args.size() < 2) return 0;
    // Anything but 1 selects the first grid, so 2 stores 0.
    actor->walk.secondGrid = args[1].toInt() == 1 ? 1 : 0;
    return 0;
}

Result<int32_t> setAddVariablesBody(World& world, Runtime& runtime, Object*, Args args)
{
    // This lookup is given the missing-name counter and can fail with an error, unlike
    // namedObject, which the other calls on a named actor use.
    QM_TRY_ASSIGN(Object* const object, objectArg(runtime, world.missingNames, args));
    ActorState* actor = actorOf(object);
    if (!actor || args.size() < 2) return 0;
    // Argument axis + 1 belongs to each axis because the name comes first. With 1.5, an int 4 and
    // -2.0 after the name, axes 0 and 2 are set and axis 1 keeps its old offset.
    for (size_t axis = 0; axis < 3 && axis + 1 < args.size(); ++axis)
        if (args[axis + 1].isFloat()) actor->modelOffset[axis] = args[axis + 1].asFloat();
    return 0;
}

Result<int32_t> modifyScaleBody(World&, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.empty()) return 0;
    // Works on the present scale, so calls add up: 2.0 and then 0.5 bring the model back to its
    // former size.
    actor->scale *= args[0].toFloat();
    return 0;
}

Result<int32_t> registerExtraBodyBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.size() < 3 || !args[0].isInt() || !args[1].isInt() || !args[2].isString()) return 0;
    // As with stances, the cast turns a negative slot into a huge number, which the next check
    // refuses.
    const uint32_t slot = static_cast<uint32_t>(args[0].asInt());
    if (slot >= kExtraBodySlots) return 0;
    // Copied before the slot is touched, so a failed copy leaves the body registered there whole.
    // A successful call overwrites it.
    QM_TRY_ASSIGN(const std::string_view model, arena::copyText(world.stringArena, args[2].asString()));
    ExtraBody& body = actor->extraBodies[slot];
    body.model = model;
    body.hold = args[1].asInt() != 0 ? 1 : 0;
    body.enabled = 1;
    return 0;
}

} // namespace

// Each line ties a name declared in the header to its body; a new native needs its body above and
// a line here.
QM_NATIVE_IN_WORLD(registerIdleAnimation, registerIdleAnimationBody)
QM_NATIVE_IN_WORLD(registerAnimation, registerAnimationBody)
QM_NATIVE_IN_WORLD(notInPlaceAnimation, notInPlaceAnimationBody)
QM_NATIVE_IN_WORLD(referenceAnimation, referenceAnimationBody)
QM_NATIVE_IN_WORLD(textEffect, textEffectBody)
QM_NATIVE_IN_WORLD(setActorState, setActorStateBody)
QM_NATIVE_IN_WORLD(actorInArea, actorInAreaBody)
QM_NATIVE_IN_WORLD(setWalkSpeed, setWalkSpeedBody)
QM_NATIVE_IN_WORLD(adjustAngle, adjustAngleBody)
QM_NATIVE_IN_WORLD(vibrato, vibratoBody)
QM_NATIVE_IN_WORLD(setActorMap, setActorMapBody)
QM_NATIVE_IN_WORLD(setAddVariables, setAddVariablesBody)
QM_NATIVE_IN_WORLD(modifyScale, modifyScaleBody)
QM_NATIVE_IN_WORLD(registerExtraBody, registerExtraBodyBody)


} // namespace qm::natives::actorSetup
