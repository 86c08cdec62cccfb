// The creation hooks of an object the engine makes: its "init", its
// OnCreate event and the readying of an actor's animation state; and the
// decision whether an animation object is drawn.
#pragma once

#include "platform/error.h"

namespace qm {
struct Object;
struct World;
}

namespace qm::world {

// "init", then Object.OnCreate while the World has an archetype resolver,
// then readyActor. Errors: the first script call's (ScriptFault, OutOfMemory).
Error initObject(World& world, Object& object);

// Rebuilds the derived stances (7 and 6 copy 0, 8 copies 1: animation
// entries and idle sets), calls "additionalIdleAnims" and "postinit",
// raises Actor.OnActorReady and attaches the classic marks. Running it
// again gives the same tables. Errors: the first script call's, OutOfMemory.
Error readyActor(World& world, Object& object);

// For an anim or active anim: "allowRender" answering a false value (also
// nil, a string, and a float that is no number or out of the 64-bit range)
// hides it without asking Anim.CanRender; otherwise the handlers decide,
// and without one it is drawn. Other kinds are left alone.
Error updateAnimRender(World& world, Object& object);

} // namespace qm::world
