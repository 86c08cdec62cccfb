// How an actor's animation is chosen and timed: starting an animation with
// its blend and fades, the slot that answers a requested name, the idle
// picked by weight, the per-tick update that advances time, fades and turns
// and handles the end of an animation (root motion included), and the model
// points and sprite frame counts the object and effect updates read.
#pragma once

#include "core/objects/host.h"
#include "core/world/world_services.h"
#include "platform/result.h"

#include <string_view>

namespace qm {
struct CachedModel;
struct Object;
struct World;
} // namespace qm

namespace qm::actorAnim {

inline constexpr uint32_t kBlendTicks = 10;
inline constexpr uint32_t kIdleTries = 16;

// Starts the named animation: once unless `loop`; `wait` makes the action
// queue wait for its end. The running animation goes on when it is the same
// name, looping both times, with no blend running.
void playAnim(ActorState& state, std::string_view name, bool loop, bool wait);

// The animation to play for a requested name: the slot of the current
// stance first, then of any stance; under the classic rules matched by
// classic code, else by name (ASCII case ignored); the name itself when no
// slot answers.
std::string_view findAnim(const ActorState& state, std::string_view name, bool engineRules);

// Chooses what the actor does with nothing to do: the forced idle, else an
// idle of its stance drawn by weight from `crt_rand::global` (up to 16
// draws, never an entry that is off), else the empty animation when nothing
// plays.
void pickIdle(ActorState& state);

// Ends the walk animation where the actor stands: when its looping
// animation is the walk animation, back to its idles (unless it waits for
// its animation or its idles are locked).
void endWalkAnim(ActorState& state, bool engineRules);

// One tick of the actor: time or blend, fades, the morph fade, the turning
// request, the walk along its path, the frames shown and the end of the
// animation. `model` may be none; `scale` sizes the root motion (the level's
// actor scale × the model's). Errors: OutOfMemory, from the walk.
Status update(World& world, Object& actor, const CachedModel* model, float scale);

// The update as the object update runs it: with the model of the actor's
// "mesh" from the World's cache (none without a cache) and the level's actor
// scale × the model's scale (24 when it gives none).
Status tickActor(World& world, Object& actor);

// One turning step toward `target` (radians) at the actor's "turn_speed"
// (0.1 when missing or not above 0); the remaining difference, 0 once there.
float turnStep(Object& actor, float target);

struct ModelPointAt {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool found = false;
};

// Where the named point of the actor's model ("mesh") is in the level at
// the current frame; not found without a cache, model or point.
ModelPointAt actorModelPoint(World& world, const Object& actor, std::string_view pointName);

// The sprite's frame count, asked of the World's provider once per
// lower-cased name and World (0 remembered too; a name over 256 bytes is 0).
// The count comes with OutOfMemory when the name could not be remembered.
struct FrameCount {
    uint32_t count = 0;
    Status status;
};
FrameCount spriteFrameCount(World& world, std::string_view spriteName);

// The animation service of a World: plays and picks through the actor's host.
class WorldAnimation final : public ActorAnimation {
public:
    explicit WorldAnimation(World& world) : world_(world) {}
    void playAnim(Object& actor, std::string_view name, bool loop, bool playing) override;
    void pickIdle(Object& actor) override;
    void useWalkAnim(Object& actor) override;
    void stopWalk(Object& actor) override;
    Status runActions(Object& actor) override;
    Status walkOnTrack(Object& actor, std::string_view track, int32_t start, float height) override;
    std::string_view findAnim(const Object& actor, std::string_view name) override;
    std::optional<ModelLinks> modelLinks(const Object& actor) override;
    void placePartyAtPath(std::string_view area, int32_t mode) override;

private:
    World& world_;
};

} // namespace qm::actorAnim
