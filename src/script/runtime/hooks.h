// The functions through which the runtime asks the engine: engine fields of a
// host, numbers for strings stored into int variables, native methods of the
// foundation's roles and the events of native components. The world installs
// them; each is called with the context word given at installation.
#pragma once

#include "platform/error.h"
#include "script/runtime/native.h"
#include "script/values/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

struct Object;
struct Runtime;

// The answer of every script call and engine event. Unanswered (and failed)
// results hold the int 0.
struct CallResult {
    Value value = Value::ofInt(0);
    bool answered = false;
    Error error = Error::None;
    // An event call warns about a handler that failed and asks the next:
    // the first such failure, for the callers whose decision it spoils.
    Error fault = Error::None;
};

namespace hooks {

// An engine field of the object by name, or none when the engine has no such field.
using EngineFieldRead = std::optional<Value> (*)(void* context, Runtime& runtime, Object& object,
                                                 std::string_view field);
// The engine's number for a string stored into an int variable of that name,
// or none; given the field hooks' context word.
using StringToInt = std::optional<int32_t> (*)(void* context, std::string_view variable, std::string_view text);
// A native method of a foundation trait on the object (its owner for a component).
using NativeMethod = void (*)(NativeResult& result, void* context, Runtime& runtime, Object& object,
                              std::string_view method, const Value* args, uint32_t count);
// The engine's own answer of an ability component for an event.
using NativeComponentCall = CallResult (*)(Runtime& runtime, Object& component, uint8_t abilityKind,
                                           std::string_view method, std::span<const Value> args);

} // namespace hooks

} // namespace qm
