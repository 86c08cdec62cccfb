/*
 * Maps scene command names to handlers and holds the helpers those handlers share. A lookup scans
 * a constant table from the top and compares names exactly, case included. The attack handler, for
 * example, resolves its actor with findActor, stores the mesh name with keep and queues its action
 * with queueAndRun.
 */
#include "level/scenes/scene_commands.h"

#include "core/objects/host.h"
#include "level/actors/action_queue.h"
#include "script/values/arena.h"

#include <array>
#include <utility>

namespace qm::level::sceneCommands {
namespace {

// The size is written out, so it must change with the rows: a 31st row fails to compile, and a
// missing one would leave an empty name with a null handler at the end.
constexpr std::array<std::pair<std::string_view, Handler>, 30> kHandlers = {{
    {"PLACEHEROES", placeHeroes},
    {"SETHERO", setHero},
    {"STOP_HEROES", stopHeroes},
    {"PLACE", place},
    {"WALKTO", walkTo},
    {"WALK_ON_SCENERY_TRACK", walkOnTrack},
    {"ACTOR_GOINDOWN", goDown},
    {"ANIMATION", animation},
    {"SYSTEMANIMATION", systemAnimation},
    {"USEANIMATION", useAnimation},
    {"FAST_ANIMATION", fastAnimation},
    {"IDLE_ANIMATION", idleAnimation},
    {"WALK_ANIMATION", walkAnimation},
    {"IDLE_ON", idleOn},
    {"IDLE_OFF", idleOff},
    {"ACTORSETSTATE", setState},
    {"ACTOR_MORPH", morph},
    {"WEAPON", weapon},
    {"ATTACK", attack},
    {"FX_WEAPON", fxWeapon},
    {"VOLTAGE", voltage},
    {"ROCKET", rocket},
    {"ASSIGN_ITEM", assignItem},
    {"DISABLEOBJECT", disableObject},
    {"DELETEOBJECT", deleteObject},
    {"IMPULSEOBJECT", impulseObject},
    {"ABA_STATE", animState},
    {"ABA_POS", animPosition},
    {"ABA_MOVE", animMove},
    {"GO_RUNFUN", runFunction},
}};

} // namespace

Handler find(std::string_view name)
{
    for (const auto& [command, handler] : kHandlers)
        if (command == name) return handler;
    return nullptr;
}

Object* findActor(World& world, std::string_view name)
{
    Object* const object = world.runtime.findObject(name);
    return object && object->host && object->host->kind == HostKind::Actor ? object : nullptr;
}

// The actor must have a host, which findActor ensures. When the push fails, the queue is not run.
Status queueAndRun(World& world, Object& actor, const ActorAction& action)
{
    QM_TRY(actor.host->actor.actions.push(world.runtime.worldArena(), action));
    return actionQueue::runActorActions(world, actor);
}

Result<std::string_view> keep(World& world, std::string_view text)
{
    if (text.empty()) return std::string_view{};
    return arena::copyText(world.stringArena, text);
}

} // namespace qm::level::sceneCommands
