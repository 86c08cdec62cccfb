// The natives a path link's node script uses to steer the actor that has
// just reached one of the link's points (the World's current node event):
// its walk animation and speed, the animation it plays at the node, whether
// it waits for that animation or for the cross-fade, a pause and its facing.
// Outside a node call there is no walker and each of them does nothing. All
// answer int 0. An optional argument counts as set when it is the int 1.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives {

// (name, backwards): the walk animation and its speed for that name, times
// the level's speed scale; it starts at once unless an animation plays.
void setWalkAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                      uint32_t count);
// (name, snap before, snap after, loop): plays the animation at the node;
// the walk waits for it.
void walkerAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                     uint32_t count);
// The same without the walk waiting for it.
void walkerAsyncAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                          uint32_t count);
// (name, snap, unused, backwards): the animation the walker plays at the
// next point it reaches; without arguments none.
void queueWalkAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                        uint32_t count);
// (snap before, snap after): plays the queued walk animation now without
// waiting, or else the walk animation.
void asyncWalkAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                        uint32_t count);
// The walker faces as the reached point of the link says (the link's last
// point past its end).
void adjustWalkerAngle(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                       uint32_t count);
// (on): the walker turns toward where it walks, or keeps its facing (0).
void enableRotation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                    uint32_t count);
// The next animation change does not cross-fade.
void disableInterpolation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                          uint32_t count);
// The walker waits for the animation that plays, if one does.
void waitForAnimation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                      uint32_t count);
// The walker waits for the cross-fade that runs, if one does.
void waitForInterpolation(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                          uint32_t count);
// (ticks): the walker pauses, never below 0 ticks.
void walkerDelay(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                 uint32_t count);

} // namespace qm::natives
