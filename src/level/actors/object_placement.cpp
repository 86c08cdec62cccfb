/*
 * Ends an actor's current activity in its host state, then projects a screen point onto the floor
 * and stores the result as position and angle.
 */
#include "level/actors/object_placement.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/walking.h"

namespace qm::level {

void placeObjectAt(World& world, Object& actor, const ScriptletPoint& point)
{
    if (!actor.host) return;
    ActorState& state = actor.host->actor;
    state.holder = nullptr;
    state.actions.clear();
    state.waitTicks = 0;
    state.turning = 0;
    walking::stopWalk(world, actor);
    // Set only for an actor that was waiting, so that the wait no longer holds it.
    if (state.waitForAnimation != 0) state.interrupted = 1;
    const WorldPoint floor = projection::screenToFloor(world, state.walk.secondGrid != 0, point.x, point.y);
    objectVars::setPosition(actor, floor.x, floor.y, floor.z);
    objectVars::storeCoordinate(objectVars::angle(actor), point.angle);
    state.placed = 1;
}

} // namespace qm::level
