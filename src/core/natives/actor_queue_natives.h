// The natives that drive a named actor through its action queue: scripted
// and asynchronous animations, waits, placements, movement states, stopping,
// stowing a two-handed weapon, placing it on a path point or a battle tile,
// and starting it along a scenery track. Each leaves alone what is not an
// actor and answers int 0 unless its comment says otherwise; an action that
// cannot be appended fails the call with OutOfMemory.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives {

// (actor, animation, snap): "idle" (any case) returns to the idles, another
// name is played and waited for; snap 1 switches the cross-fade off first.
// The queue runs at once; its error is the call's.
void setAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                  uint32_t count);
// (actor, animation, snap, backwards): the animation plays without holding
// the queue, which runs at once.
void setAsyncAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                       uint32_t count);
// (actor, state, snap): the movement state (0..9, combat stances on a battle
// level); the forced idle is dropped and an idle actor picks a new one.
void setState(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
              uint32_t count);
// (actor): drops the queue, the wait and the turn, ends the walk and lets go
// of the animation it waited for.
void stopActor(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
               uint32_t count);

// The queueing natives append only; the queue runs on the next tick.
// (actor, ticks): a wait, never below 0 ticks.
void queueDelay(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                uint32_t count);
// (actor): moves the actor to where its model's pose has carried it.
void queueJustifyPosition(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                          uint32_t count);
// (actor, path, point): a placement; the path name is kept to 32 bytes.
void queuePlace(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                uint32_t count);
// (actor, state): a movement state change, clamped to 0..9.
void queueState(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                uint32_t count);
// (actor): the two-handed weapon in hand goes onto the back, or comes back
// into both hands; anything else in hand queues nothing.
void putBackItem(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                 uint32_t count);
void putFrontItem(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                  uint32_t count);

// (actor, path, point, mode) or (actor, column, row, direction): held back
// while the level switch that this script run asked for is pending (then int
// 1); otherwise places an enabled actor and answers 1, or answers 0 for
// other arguments. Either way the camera is asked to centre on the hero.
void placeActor(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                uint32_t count);
// (actor, track, height, start): the actor stands on point `start` of the
// named area outline and walks the points after it.
void walkOnSceneryTrack(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                        uint32_t count);

} // namespace qm::natives
