// The per-tick update of the level's objects: a box that opens, the effect
// lists, every enabled object by its kind (sprite animations, scripted moves,
// the actor steps), the objects' "update" methods and OnUpdate handlers,
// whether each anim is drawn, and the areas' enter and leave events for the
// party.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level {

// One tick of every object, in the Runtime's object order; objects created
// meanwhile are visited in the same tick, objects disabled or deleted
// meanwhile are skipped from then on. The first error of a script call,
// hook, object creation or action ends the update and is returned.
Status updateObjects(World& world);

} // namespace qm::level
