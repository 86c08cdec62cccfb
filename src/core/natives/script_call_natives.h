// Calls of other objects' script functions by name (at once, in another
// level's World, or later through an actor's action queue), a few item
// facts, and the switch that makes an item block walking in a circle around
// it. Each has the native calling convention and answers int 0 unless said
// otherwise.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm {
struct WalkMap;
}

namespace qm::natives::scriptCalls {

// Item_GetType: "this" or the named item or weapon (not deleted): its "kind"; -1 otherwise.
void itemGetType(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Item_EnableWalkCircle, Item_DisableWalkCircle: the walk cells inside the
// item's "walk_block_radius" around its picture point get the two low flag
// bits set or cleared.
void enableWalkCircle(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void disableWalkCircle(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Actor_QueueGOScriptFunc(actor, object, function): queues the call on the
// actor and runs its queue at once. OutOfMemory, the queue's errors.
void queueCall(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Actor_GORunFun(caller, object, function): the object's function with the
// caller's name; the answer is dropped. The function's errors.
void actorCall(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// GO_RunFun(object, function, args...): the object's function in this
// World, else on the object of that name in the World of the level of that
// name, which sees this World as its calling World while the call runs.
// Answers the function's answer (int 0 without one). The function's and
// the world resolver's errors.
void objectCall(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// AnyHero_HaveItem(item): 1 when the item's owner is a hero that may join the party.
void anyHeroHasItem(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

// The walk-circle change itself: lattice points 8 pixels apart from
// (cx - radius, cy - radius) up to cx + radius and cy + radius that lie
// strictly inside the circle and on the map change their cell, each at
// most once. Only lattice points on the map are visited.
void changeWalkCircle(WalkMap& map, int64_t cx, int64_t cy, int64_t radius, bool walkable);

} // namespace qm::natives::scriptCalls
