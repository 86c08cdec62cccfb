// Putting an actor down at a scene's named point: whatever it was doing
// ends, and it stands on the floor under the point, facing the point's angle.
#pragma once

#include "loaders/texts/scriptlet.h"

namespace qm {
struct Object;
struct World;
}

namespace qm::level {

// No longer carried; its queue, wait, turn and walk end (an animation it
// waited for counts as cut short); the floor under the point (on the battle
// walk map when it walks there) becomes its position and the point's angle
// its "angle"; it is marked placed.
void placeObjectAt(World& world, Object& actor, const ScriptletPoint& point);

} // namespace qm::level
