// The two checker phases as a world's set-up drives them: registration of
// each parsed project module (the foundation first), then the check of every
// registered module. A module that fails either is dropped with one warning
// line and the world goes on without it; only OutOfMemory ends the set-up.
#pragma once

#include "platform/error.h"
#include "script/checker/checker.h"
#include "script/values/script_error.h"

#include <memory_resource>
#include <string_view>

namespace qm::checker {

struct PhaseInput {
    Checker& checker;
    std::pmr::memory_resource& arena;  // the world's arena: every text and tree of the check
    ScriptError& loadError;            // the runtime's: each dropped module's diagnostic lands here
    // The extended foundation text parsed as the first module; a failure to
    // parse it is an engine fault that stops the program.
    std::string_view foundationText;
};

// Phase 1 for one parsed project module: registers it, or drops it with its
// warning. Gives OutOfMemory or None.
Error registerPhase(const PhaseInput& input, Module& module);
// Phase 2: checks every module not yet passed; a failing one is dropped and
// the check restarts, so no call stays bound into a dropped module.
Error checkPhase(const PhaseInput& input, const CheckHooks& hooks);

} // namespace qm::checker
