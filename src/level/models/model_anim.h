// Which frame of its model an actor shows: the frame of its current
// animation from the animation's time, loop and direction; the last
// animation the model had when it lacks the current one; and, under the
// engine's own rules, an idle of the actor's stance in its place.
#pragma once

#include "core/objects/host.h"
#include "loaders/graphics/model.h"

#include <cstdint>
#include <string_view>

namespace qm::modelFrames {

// The model's animation of the name (ASCII case-insensitive; an empty name
// is the first animation with an empty name), or none.
const ModelAnimation* findAnimation(const Model& model, std::string_view name);

// The frame of the actor's animation state in the model; 0 for a model
// without animations or without the current and the last-found animation.
uint32_t animFrame(const ActorState& state, const Model& model);

// As animFrame; but under the engine's own rules, when the model has
// animations but not the current one (a non-empty name), the first enabled
// idle of the actor's stance, else of stance 0, that the model has plays
// looping from the animation's time.
uint32_t modelFrame(const ActorState& state, const Model& model, bool engineRules);

} // namespace qm::modelFrames
