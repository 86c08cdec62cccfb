// The native methods of the role traits Hero and Enemy, which the engine
// answers itself: a hero's inventory, equipment, party slot and weapon
// skill; an enemy's AI profile, forced target and kill reward. The Runtime's
// native method hook.
#pragma once

#include "script/runtime/native.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::natives {

// `context` is the World; `object` the host (a component's owner). Errors:
// NoSuchNative for another method, NoSuchPlace for an `equipped` place other
// than "hand" and "armor" (exact), NotAWeapon for a `skill` argument that is
// no object, OutOfMemory for an `inventory` list.
void roleMethod(NativeResult& result, void* context, Runtime& runtime, Object& object, std::string_view method,
                const Value* args, uint32_t count);

} // namespace qm::natives
