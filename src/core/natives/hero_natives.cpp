/*
 * Lets scripts query the heroes, switch them on and off, move them in or out of the party and
 * place them. Each native runs its body through answerInWorld, and a body that returns success
 * without setting a value leaves the default answer. Party membership rests on two stored facts,
 * the hero flag and "outside_party": enableEnumerate writes both, while enableHeroes and
 * disableHeroes read them through inParty. disableHeroes and placeHeroes first ask whether a level
 * switch is pending, and do nothing now if the call must wait.
 */
#include "core/natives/hero_natives.h"

#include "core/camera/area_polygons.h"
#include "core/camera/projection.h"
#include "core/natives/native_args.h"
#include "core/objects/object_vars.h"
#include "core/world/deferred_calls.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <span>

namespace qm::natives::heroes {
namespace {

using Args = std::span<const Value>;

// Only the lowest bit counts, so a value of 3 is a hero and 2 is not; an object without a host
// never is.
bool hasHeroFlag(const Object& object) { return object.host && (object.host->heroFlags & 1) != 0; }

bool isActor(const Object& object) { return object.host && object.host->kind == HostKind::Actor; }

// A hero of the party as the scene switches see it: the hero flag and
// "outside_party" 0.
bool inParty(const Object& object) { return hasHeroFlag(object) && objectVars::outsideParty(object) == 0; }

} // namespace

void selectedHero(NativeResult& result, void* context, Runtime& runtime, Object*, const Value*, uint32_t)
{
    answerInWorld(result, context, [&](World& world) -> Status {
        // The World's name may change before the script is done with it.
        QM_TRY_ASSIGN(const std::string_view name, arena::copyText(runtime.stringArena, world.selectedHero));
        result.value = Value::ofString(name);
        return success();
    });
}

void isHero(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World&) -> Status {
        const Object* const object = runtime.findObject(textArg(args, 0));
        // The enabled test means that a hero switched off by disableHeroes answers 0 until it is
        // enabled again.
        const bool hero = object && isActor(*object) && hasHeroFlag(*object) && object->enabled != 0;
        result.value = Value::ofInt(hero ? 1 : 0);
        return success();
    });
}

void heroInArea(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        const LevelArea* const area = list::findNamed40(world.geometry.areas, textArg(args, 0));
        if (!area) return success();
        for (const Object* object : runtime.objects) {
            // isActor must come first: it proves that host is set, which the read of host->actor
            // relies on.
            if (!isActor(*object) || !hasHeroFlag(*object) || object->enabled == 0 || object->host->actor.placed == 0)
                continue;
            // The hero's position is projected first because the area's outline is compared in
            // picture coordinates.
            const PicturePoint at = projection::projectObject(world, *object);
            if (geom::pointInPolygon(at.x, at.y, area->outline)) {
                result.value = Value::ofInt(1);
                return success();
            }
        }
        return success();
    });
}

void enableHeroes(NativeResult& result, void* context, Runtime& runtime, Object*, const Value*, uint32_t)
{
    answerInWorld(result, context, [&](World&) -> Status {
        for (Object* object : runtime.objects)
            if (inParty(*object)) object->enabled = 1;
        return success();
    });
}

void disableHeroes(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        // This must run before any hero is touched; otherwise a call meant for the new level would
        // also switch off heroes in the old one.
        QM_TRY_ASSIGN(const Deferral deferral, deferIfSwitching(world.deferredCalls, world.switchTarget, runtime,
                                                                DeferredKind::DisableHeroes, args));
        if (deferral != Deferral::ActNow) return success();
        // The selected hero is skipped, not enabled: if it was already off, it stays off. Names
        // are compared without regard to case.
        for (Object* object : runtime.objects)
            if (inParty(*object) && !text::equalsIgnoreCase(object->name, world.selectedHero)) object->enabled = 0;
        return success();
    });
}

void enableEnumerate(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv,
                     uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        if (args.size() < 2) return success();
        Object* const hero = runtime.findObject(textArg(args, 0));
        if (!hero || !hero->host || hero->host->hero == 0) return success();
        const bool joins = args[1].toInt() != 0;
        // Both facts must change together, since inParty requires both: joining gives
        // "outside_party" 0 and flags 1, leaving gives 1 and 0. The flags are replaced as a whole,
        // so no other bit survives.
        setVarInt<"outside_party">(*hero, joins ? 0 : 1);
        hero->host->heroFlags = joins ? 1 : 0;
        // Runs after both writes so that it works from the new membership. The battle is passed
        // only while one is active; an error here does not undo the writes.
        return world::syncRoles(world, world.battle.active == 1 ? &world.battle : nullptr);
    });
}

void placeHeroes(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        QM_TRY_ASSIGN(const Deferral deferral, deferIfSwitching(world.deferredCalls, world.switchTarget, runtime,
                                                                DeferredKind::PlaceHeroes, args));
        // A postponed call, a missing area and an area that is not text all end here with the
        // answer still 0.
        if (deferral != Deferral::ActNow || args.empty() || !args[0].isString()) return success();
        const int32_t mode = args.size() > 1 ? args[1].toInt() : 0;
        world.services.animation->placePartyAtPath(args[0].asString(), mode);
        world.play.camera.centreOnHero = 1;
        result.value = Value::ofInt(1);
        return success();
    });
}

} // namespace qm::natives::heroes
