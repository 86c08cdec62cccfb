// Justifying an actor's position: the root travel of the pose its model
// shows becomes part of where the actor stands, so that the next animation
// starts from the pose's place rather than snapping back to the object's.
#pragma once

namespace qm {
struct Object;
struct World;
} // namespace qm

namespace qm::level::actionQueue {

// Moves the actor by its model's root offset at the current frame (blended
// with the pose it left while a cross-fade runs), scaled and turned by its
// facing. Nothing without a model cache, a "mesh" model with frames, nodes
// and animations, or an animation of the current or last model name.
void justifyPosition(World& world, Object& actor);

} // namespace qm::level::actionQueue
