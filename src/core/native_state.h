// What the natives keep in a world: the pending level switch with the calls
// held back for it, and the names that natives looked for and no object had.
#pragma once

#include "core/deferred_calls.h"
#include "script/runtime.h"

#include <memory_resource>

namespace qm::natives {

struct NativeState {
    // Everything it copies lives in its own arena over the world's allocator.
    explicit NativeState(std::pmr::memory_resource& upstream)
        : storage(&upstream), levelSwitch(storage), missingNames(&storage)
    {
    }
    NativeState(const NativeState&) = delete;
    NativeState& operator=(const NativeState&) = delete;

    std::pmr::monotonic_buffer_resource storage;
    LevelSwitch levelSwitch;
    Runtime::NameCounts missingNames;  // name to calls; keys copied into the runtime's world storage
};

} // namespace qm::natives
