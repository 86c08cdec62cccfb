// How natives find the object their first argument names. Numbers are read
// out of arguments by Value::toInt and Value::toFloat (texts trimmed of
// spaces and parsed, floats truncated through the checked helper).
#pragma once

#include "platform/result.h"
#include "script/runtime/runtime.h"
#include "script/values/value.h"

#include <cstddef>
#include <span>
#include <type_traits>
#include <string_view>

namespace qm {
struct World;
}

namespace qm::natives {

// The work of a native that runs in its World (the native's context): it
// succeeds or fails, or gives the native's int answer.
using StatusBody = Status (*)(World& world, Runtime& runtime, Object* caller, std::span<const Value> args);
using AnswerBody = Result<int32_t> (*)(World& world, Runtime& runtime, Object* caller, std::span<const Value> args);

// Runs the body: the answer is int 0 (or the body's number) and the error
// the body's; without a World the native answers int 0.
template <class Body>
void runInWorld(Body body, NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                uint32_t count)
{
    result.value = Value::ofInt(0);
    result.error = Error::None;
    if (!context) return;
    World& world = *static_cast<World*>(context);
    if constexpr (std::is_same_v<Body, AnswerBody>) {
        const Result<int32_t> answer = body(world, runtime, caller, std::span<const Value>(args, count));
        if (!answer) result.error = answer.error();
        else result.value = Value::ofInt(*answer);
    } else {
        const Status status = body(world, runtime, caller, std::span<const Value>(args, count));
        if (!status) result.error = status.error();
    }
}

// Runs `body(World&)` for a native that answers int 0 and the body's error;
// without a World it answers int 0.
template <class Body>
void answerInWorld(NativeResult& result, void* context, Body body)
{
    result.value = Value::ofInt(0);
    result.error = Error::None;
    if (!context) return;
    const Status status = body(*static_cast<World*>(context));
    if (!status) result.error = status.error();
}

// Defines the native `name` running `body` in its World.
#define QM_NATIVE_IN_WORLD(name, body)                                                                          \
    void name(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,        \
              uint32_t count)                                                                                  \
    {                                                                                                          \
        ::qm::natives::runInWorld(body, result, context, runtime, caller, args, count);                        \
    }

// The object named by the first argument, ASCII case-insensitively; a first
// argument that is missing or not a string names the empty name. A name no
// object has is counted in `missing` (the key copied into the runtime's
// world storage) and gives none; OutOfMemory while counting is passed up.
Result<Object*> objectArg(Runtime& runtime, Runtime::NameCounts& missing, std::span<const Value> args);

// The argument's text when it is a string, else the empty text.
std::string_view textArg(std::span<const Value> args, size_t index);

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
