#include "level/sim/object_updates.h"

#include "core/hooks/creation_hooks.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "level/actors/actor_steps.h"
#include "level/models/model_anim.h"
#include "level/models/model_cache.h"
#include "level/sim/anim_updates.h"
#include "level/sim/area_events.h"
#include "level/sim/effect_updates.h"
#include "level/sim/interactions.h"
#include "script/runtime/hook_families.h"
#include "script/values/names.h"

#include <cstdint>
#include <optional>

namespace qm::level {
namespace {

// Whether the box's model still plays the box's current animation.
bool stillOpening(const World& world, const Object& box)
{
    if (!world.modelCache || !box.host) return false;
    const CachedModel* model = world.modelCache->get(objectVars::meshName(box));
    if (!model) return false;
    const ActorState& state = box.host->actor;
    const ModelAnimation* animation = modelFrames::findAnimation(model->model, state.animationName);
    if (!animation) return false;
    const double frames = static_cast<double>(animation->lastFrame) - animation->firstFrame + 1.0;
    return static_cast<double>(state.animationTime) < frames;
}

// A box plays its opening animation for at least the countdown before its
// contents window opens.
Status openPendingContainer(World& world)
{
    ContainerOpening& opening = world.containerOpening;
    if (opening.countdown > 0) {
        --opening.countdown;
        return success();
    }
    if (opening.box && stillOpening(world, *opening.box)) return success();
    Object* const box = opening.box;
    Object* const hero = opening.hero;
    opening = {};
    world.containerOpeningPending = 0;
    if (!box || !hero || !box->enabled || !box->host || (box->host->deleted & 1) || world.containerWindowOpen)
        return success();
    return openContainer(world, *box, *hero);
}

// "update" is asked of every object every tick: its name's id is kept once
// interned, and until then a miss is remembered while the name table does
// not grow, so a game without such methods never looks one up.
Error callUpdateMethod(Runtime& runtime, Object& object)
{
    static names::NameId id = 0;
    static bool set = false;
    static uint32_t missedAtCount = UINT32_MAX;
    if (!set) [[unlikely]] {
        const uint32_t count = names::table().count();
        if (count == missedAtCount) return Error::None;
        const std::optional<names::NameId> found = names::find("update");
        if (!found) {
            missedAtCount = count;
            return Error::None;
        }
        id = *found;
        set = true;
    }
    return runtime.callMethod(object, id, "update", {}).error;
}

bool hasUpdateHooks(HostKind kind)
{
    return kind == HostKind::Level || kind == HostKind::Anim || kind == HostKind::ActiveAnim ||
           kind == HostKind::Actor;
}

Status updateObject(World& world, Object& object)
{
    const HostKind kind = object.host->kind;
    switch (kind) {
    case HostKind::Anim: QM_TRY(animUpdates::stepAnim(world, object)); break;
    case HostKind::ActiveAnim: QM_TRY(animUpdates::stepActiveAnim(world, object)); break;
    case HostKind::Actor: QM_TRY(actorSteps::update(world, object)); break;
    default: break;
    }
    if (hasUpdateHooks(kind)) {
        Runtime& runtime = world.runtime;
        QM_TRY(callUpdateMethod(runtime, object));
        // OnUpdate's trait bit is shared by Level, Anim and Actor: their
        // components all answer this one call.
        QM_TRY(runtime.callEvent(object, traits::hookMethod<"Level.OnUpdate">(), {}).error);
    }
    return world::updateAnimRender(world, object);
}

} // namespace

Status updateObjects(World& world)
{
    if (world.containerOpeningPending) QM_TRY(openPendingContainer(world));
    effects::updateEffects(world);
    bool someAreaListens = false;
    // By index: objects made meanwhile are visited in this tick.
    for (size_t i = 0; i < world.runtime.objects.size(); ++i) {
        Object& object = *world.runtime.objects[i];
        if (!object.enabled || !object.host || (object.host->deleted & 1)) continue;
        QM_TRY(updateObject(world, object));
        if (object.host->kind == HostKind::Area && areaEvents::listens(object)) someAreaListens = true;
    }
    if (someAreaListens) QM_TRY(areaEvents::raise(world));
    return success();
}

} // namespace qm::level
