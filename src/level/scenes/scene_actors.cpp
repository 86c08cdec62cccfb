/*
 * Looks up scene commands by name and edits actors' action queues for scenes. A command goes to
 * the handler found in the command table, while the other two methods work straight on the queue
 * in the actor's host, with storage from the world arena. Both queue methods do nothing for an
 * object without a host.
 */
#include "level/scenes/scene_actors.h"

#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/scenes/scene_commands.h"
#include "platform/text.h"

namespace qm::level {

Status SceneActors::runCommand(World& world, Scriptlet& scriptlet, std::string_view name,
                               std::span<const SceneArg> args)
{
    const sceneCommands::Handler handler = sceneCommands::find(name);
    if (!handler) return success();
    return catchOutOfMemory([&] { return handler(world, scriptlet, classic::SceneArgs(args)); });
}

void SceneActors::endRepeats(World& world, Object& actor, std::string_view animation)
{
    if (!actor.host) return;
    ActorState& state = actor.host->actor;
    // The queue is trimmed only while this animation is the current one, so plays queued behind
    // another animation keep their repeats.
    if (!text::equalsIgnoreCase(state.animationName, animation)) return;
    state.repeatsLeft = 0;
    HostList<ActorAction>& actions = state.actions;
    for (uint32_t i = 0; i < actions.size(); ++i) {
        if (actions[i].kind != ActionKind::PlayRepeated || !text::equalsIgnoreCase(actions[i].text, animation))
            continue;
        // A queue still shared with the class record takes storage of its
        // own first; without memory for it the plays keep their repeats.
        const Result<ActorAction*> action = actions.writable(world.runtime.worldArena(), i);
        if (!action) return;
        (*action)->repeats = 1;
    }
}

// A failed push returns at once and leaves the actions pushed before it in the queue.
Status SceneActors::appendSceneEndActions(World& world, Object& actor)
{
    if (!actor.host) return success();
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    HostList<ActorAction>& actions = actor.host->actor.actions;
    QM_TRY(actions.push(arena, ActorAction{.kind = ActionKind::ForceIdle}));
    QM_TRY(actions.push(arena, ActorAction{.kind = ActionKind::WalkAnimation}));
    return actions.push(arena, ActorAction{.kind = ActionKind::Hold, .release = 1});
}

} // namespace qm::level
