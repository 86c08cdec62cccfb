// The general natives every kind of script calls: text comparison, log
// output, the calling object's name, switching objects on and off, whether
// and what an object is, the text form of a value and the id of a named
// action. Each has the native calling convention and answers int 0 unless
// said otherwise.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>
#include <string_view>

namespace qm::natives::objectNatives {

// Compares ASCII case-insensitively: the first differing folded bytes'
// difference (-255..255), else the difference of the lengths.
int32_t compareIgnoringCase(std::string_view a, std::string_view b);

// s_stricmp(a, b): compareIgnoringCase; a missing or non-string argument is empty.
void stricmp(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// 1 when the two texts are equal ASCII case-insensitively.
void equalsIgnoreCase(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// At log level info only: "<caller>: print <value>" per argument, control
// bytes written as \xNN.
void print(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// The calling object's name (empty without one).
void getName(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// The named object's enabled flag 1, 0; deleting also sets its host's deleted bit.
void enableObject(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void disableObject(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
void deleteObject(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// An active animation pushed to its next movement (the World's impulse service, mode 0).
void impulse(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// 1 when an object has the name; a miss is not counted.
void isObject(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// 1 for an object value of this World (not a far placeholder).
void isHere(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// The calling actor's enabled flag 0.
void disableSelf(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// "this" or the named object: its "classic_id" (-1 without an object).
void getNameId(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// "this" or the named object: its class's base name (empty without an object).
void getClass(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// The argument as text ("nil" for none or nil), in the runtime's arena.
void str(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);
// "none" 0, "walk" -1, else the id of the first action row of the name; 0 when unknown.
void actionId(NativeResult&, void* context, Runtime&, Object* caller, const Value* args, uint32_t count);

} // namespace qm::natives::objectNatives
