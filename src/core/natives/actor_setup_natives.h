// The natives with which actor classes describe their actors (animations,
// idles, walk speeds, model angle, offset and scale, extra bodies) and set
// their state, floor and shake, test them against an area and show a text
// over them. Each has the native calling convention; objects that are not
// actors are left alone and every call answers int 0 unless said otherwise.
#pragma once

#include "script/runtime/native.h"

namespace qm::natives::actorSetup {

// On the calling actor: an idle of a stance 0..8 (at most 8 a stance; a
// negative weight counts 0; a name over 15 bytes is never picked).
void registerIdleAnimation(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: an animation slot of a stance 0..8.
void registerAnimation(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: an animation that moves it, and its reference animation.
void notInPlaceAnimation(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void referenceAnimation(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the named, placed actor: a floating text by text id or interface key
// ("No ammo" for an id without text) and the no-ammunition sound.
void textEffect(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: the stance 0..9; 0 and 1 become 7 and 8 in a battle level.
void setActorState(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Answers 1 when the named actor's picture point is inside the named area.
void actorInArea(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: the walk speed of an animation (a float argument).
void setWalkSpeed(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: the model angle from degrees (a float argument).
void adjustAngle(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the named actor: the shake's amplitude and speed (float arguments).
void vibrato(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the named actor: walks on the second walk grid when the floor is 1.
void setActorMap(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the named actor: each model offset coordinate given as a float.
void setAddVariables(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: multiplies the model scale.
void modifyScale(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// On the calling actor: extra body slot 0..3 with its model and hold flag.
void registerExtraBody(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::actorSetup
