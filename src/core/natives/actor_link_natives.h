// The natives that show and hide the meshes an actor carries at the link
// points of its model, and attach actors to a carrier (a prop held at an
// offset, a rider at a link point) or detach them. Each has the native
// calling convention; objects that are not actors are left alone and every
// call answers int 0.
#pragma once

#include "script/runtime/native.h"

namespace qm::natives::actorLinks {

// On the calling actor: a mesh at a link (the mesh not empty).
void activateLink(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: drops the mesh of a link.
void deactivateLink(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the named actor: the named item's mesh at the one- or two-handed hold point.
void actorActivateLink(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the named actor: drops every link mesh.
void deactivateAllLinks(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Carrier, rider, then four float offsets in level units, which the carrier's
// size turns into model units (none when that size is 0 or not a number).
void attachActors(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Carrier, rider and a link point of the carrier's model.
void attachActorsByLink(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Every actor the named carrier carries is let go, its model offset zeroed.
void detachActorsFrom(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// The calling actor takes the named rider at a link point of its model.
void linkActor(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::actorLinks
