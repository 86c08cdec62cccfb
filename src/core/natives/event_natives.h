// Events that script components raise among themselves by name: a component
// subscribes one of its methods, any script emits the event with arguments,
// and every subscribed method of an enabled owner runs. Each has the native
// calling convention; the subscriptions are the runtime's.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>

namespace qm::natives::eventNatives {

// Emits nest at most this deep; the next one fails with EmitTooDeep.
inline constexpr uint32_t kMaxEmitDepth = 8;

// Subscribe(event, handler): the calling component's method; 1 when added,
// 0 when it was there. NotInComponent, NoSuchMethod, OutOfMemory.
void subscribe(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Unsubscribe(event, ?handler): the calling object's subscriptions to the
// event (of that method only, when given); answers how many. NotInComponent.
void unsubscribe(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// Emit(event, args...): runs every method subscribed to the event when the
// emit starts, skipping those unsubscribed meanwhile and those of disabled
// owners; a failing handler is a warning. Answers how many ran. EmitTooDeep,
// OutOfMemory. The depth goes down again on every way out.
void emit(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::eventNatives
