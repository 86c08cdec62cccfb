// The engine functions that scripts call: their descriptions, the entries of
// the runtime's natives map, and the lookup the checker binds names with.
#pragma once

#include "platform/error.h"
#include "script/values/names.h"
#include "script/values/value.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

struct Object;
struct Runtime;

struct NativeResult {
    Value value;
    Error error = Error::None;
};

// Fills the result; OutOfMemory means out of memory, any other code is
// reported by the caller with the error's name. `caller` is the calling object
// (its owner for a component), or none. The runtime passes up to 32 arguments
// and does not count them against the signature: each native checks its own.
using NativeFn = void (*)(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                          uint32_t count);

struct NativeDescriptor {
    std::string_view signature;   // "int(string, ?int)": result type, then the parameters
    std::string_view scriptName;  // "object::Enable", or empty
    uint8_t flags[4] = {0, 0, 0, 0};

    // b1: calls in a classic lifecycle function may be recorded and replayed.
    bool replayable() const { return flags[1] != 0; }
    // b2: callable by its classic name only.
    bool classicOnly() const { return flags[2] != 0; }
};

struct NativeEntry {
    std::string_view classicName;
    void* context = nullptr;  // the world given at registration
    NativeFn fn = nullptr;
    NativeDescriptor descriptor;
    // Read off the signature once, for calls from script code: bit i set when
    // a bool passed as argument i becomes the int 1 or 0, and when an object
    // passed as argument i becomes its (owner's) name.
    uint32_t boolsAsInts = 0;
    uint32_t objectsAsNames = 0;
    bool answersBool = false;  // the signature begins with "bool("
};

struct NativeLookup {
    std::string_view signature;
    // Absent: the name may be called. Present and empty: refused without a
    // hint. Present and not empty: refused, and the name to suggest.
    std::optional<std::string_view> refusal;
    names::NameId id = 0;
    bool found = false;
};

namespace natives {

// The checker's native lookup: the script-side name map first (exact), then
// the natives map by interned id with an exactly equal classic name (refused).
// Reads only.
NativeLookup lookupByName(const Runtime& runtime, std::string_view name);

} // namespace natives

} // namespace qm

namespace qm::signature {

// The type word of parameter `index` of a native signature ("string" for
// index 0 of "int(string who)"): trimmed of blanks and "?", up to its first
// blank; past the last item, a variadic last item's word; else empty.
std::string_view paramType(std::string_view signature, uint32_t index);

// For the first 32 parameters at once, bit i of each mask: parameter i's type
// word is not "any" (an object passed there becomes its name), and it is
// neither "any" nor empty (a bool passed there becomes the int 1 or 0).
struct ParamMasks {
    uint32_t objectsAsNames = 0;
    uint32_t boolsAsInts = 0;
};
ParamMasks paramMasks(std::string_view signature);

} // namespace qm::signature
