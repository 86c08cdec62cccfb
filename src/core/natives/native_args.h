// How natives find the object their first argument names. Numbers are read
// out of arguments by Value::toInt and Value::toFloat (texts trimmed of
// spaces and parsed, floats truncated through the checked helper).
#pragma once

#include "platform/result.h"
#include "script/runtime/runtime.h"
#include "script/values/value.h"

#include <span>

namespace qm::natives {

// The object named by the first argument, ASCII case-insensitively; a first
// argument that is missing or not a string names the empty name. A name no
// object has is counted in `missing` (the key copied into the runtime's
// world storage) and gives none; OutOfMemory while counting is passed up.
Result<Object*> objectArg(Runtime& runtime, Runtime::NameCounts& missing, std::span<const Value> args);

// Whether the value is the text "this" in any case, exactly four bytes.
bool isThis(const Value& value);

// The calling object for a first argument "this", else objectArg.
Result<Object*> objectOrThis(Runtime& runtime, Runtime::NameCounts& missing, Object* caller,
                             std::span<const Value> args);

// Writes a number into an object variable that exists already, keeping its
// declared kind: a float variable gets value.toFloat(), an int one
// value.toInt() (floats truncated toward zero, 0 from magnitude 2^63 on);
// a missing variable or one of another kind is left alone. Gives whether
// it wrote.
bool storeKeepingKind(Object& object, names::NameId variable, const Value& value);

} // namespace qm::natives
