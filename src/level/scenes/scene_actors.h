// What scenes ask of actors' action queues: repeats cut short while a scene
// waits for an actor, and the actions every actor gets when a scene ends.
#pragma once

#include "core/world/scene_services.h"

namespace qm::level {

// The actor service of a World: runs the scene commands that act on one
// actor or object (a name that is none of them does nothing).
class SceneActors final : public ActorService {
public:
    Status runCommand(World& world, Scriptlet& scriptlet, std::string_view name,
                      std::span<const SceneArg> args) override;
    void endRepeats(World& world, Object& actor, std::string_view animation) override;
    Status appendSceneEndActions(World& world, Object& actor) override;
};

} // namespace qm::level
