#include "core/hooks/creation_hooks.h"

#include "core/objects/call_by_name.h"
#include "core/battle/classic_marks.h"
#include "core/objects/host.h"
#include "core/world/world.h"
#include "platform/checked.h"
#include "script/runtime/hook_families.h"

#include <span>

namespace qm::world {
namespace {

// "allowRender" is asked of every animation on every tick: the name's id is
// kept once found, and a miss is remembered until the name table grows, so
// objects without handlers cost one comparison instead of a name look-up.
template <HookName Name>
CallResult callCachedByName(Runtime& runtime, Object& object)
{
    static names::NameId id = 0;
    static bool set = false;
    static uint32_t missedAtCount = UINT32_MAX;
    if (!set) [[unlikely]] {
        const uint32_t count = names::table().count();
        if (count == missedAtCount) return {};
        const std::optional<names::NameId> found = names::find(Name.view());
        if (!found) {
            missedAtCount = count;
            return {};
        }
        id = *found;
        set = true;
    }
    return runtime.callMethod(object, id, Name.view(), {});
}

CallResult raiseCreationHook(Runtime& runtime, Object& object, const TraitMethod& method)
{
    return runtime.callEvent(object, method, std::span<Value>());
}

// Drops the entries of the derived stance and appends a copy of each entry
// of its source stance; the idle set and count follow.
Status deriveStance(std::pmr::memory_resource& arena, ActorLook& look, uint8_t derived, uint8_t source)
{
    QM_TRY(look.anims.removeIf(arena, [derived](const AnimEntry& entry) { return entry.stance == derived; }));
    const uint32_t present = look.anims.size();
    for (uint32_t i = 0; i < present; ++i) {
        if (look.anims[i].stance != source) continue;
        AnimEntry copy = look.anims[i];
        copy.stance = derived;
        QM_TRY(look.anims.push(arena, copy));
    }
    look.idles[derived] = look.idles[source];
    return success();
}

// Whether "allowRender"'s answer lets the object be drawn.
bool allowsRender(const Value& answer)
{
    if (answer.isInt()) return answer.asInt() != 0;
    if (answer.isFloat()) return checked::truncateLow32(answer.asFloat()) != 0;
    if (answer.isBool()) return answer.asBool();
    return false;
}

// Whether an Anim.CanRender answer lets the object be drawn.
bool canRender(const Value& answer)
{
    if (answer.isInt()) return answer.asInt() != 0;
    if (answer.isFloat()) return answer.asFloat() != 0.0f;
    if (answer.isString()) return !answer.asString().empty();
    if (answer.isBool()) return answer.asBool();
    return !answer.isNil();
}

} // namespace

Error initObject(World& world, Object& object)
{
    Runtime& runtime = world.runtime;
    QM_TRY(callByName(runtime, object, "init", {}).error);
    if (world.archetypeResolver) QM_TRY(raiseCreationHook(runtime, object, traits::hookMethod<"Object.OnCreate">()).error);
    return readyActor(world, object);
}

Error readyActor(World& world, Object& object)
{
    if (!object.host) return Error::None;
    Runtime& runtime = world.runtime;
    ActorLook& look = object.host->actor.look;
    QM_TRY(deriveStance(runtime.worldArena(), look, 7, 0));
    QM_TRY(deriveStance(runtime.worldArena(), look, 8, 1));
    QM_TRY(deriveStance(runtime.worldArena(), look, 6, 0));
    QM_TRY(callByName(runtime, object, "additionalIdleAnims", {}).error);
    QM_TRY(callByName(runtime, object, "postinit", {}).error);
    QM_TRY(raiseCreationHook(runtime, object, traits::hookMethod<"Actor.OnActorReady">()).error);
    return core::attachClassicMarks(world, object).error();
}

Error updateAnimRender(World& world, Object& object)
{
    if (!object.host || (object.host->kind != HostKind::Anim && object.host->kind != HostKind::ActiveAnim))
        return Error::None;
    Runtime& runtime = world.runtime;
    const CallResult allowed = callCachedByName<"allowRender">(runtime, object);
    QM_TRY(allowed.error);
    if (allowed.answered && !allowsRender(allowed.value)) {
        object.host->drawn = 0;
        return Error::None;
    }
    bool drawn = true;
    if (traits::bit<"CanRender">(object)) {
        const CallResult answer = raiseCreationHook(runtime, object, traits::hookMethod<"Anim.CanRender">());
        QM_TRY(answer.error);
        if (answer.answered) drawn = canRender(answer.value);
    }
    object.host->drawn = drawn ? 1 : 0;
    return Error::None;
}

} // namespace qm::world
