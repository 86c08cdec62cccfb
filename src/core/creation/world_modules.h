// The project's script modules of a new World, under the engine's own rules:
// each source parsed into the World's Runtime, level and battle pieces
// folded, the modules registered (the foundation first) and checked against
// the engine's natives and class schema, and the game object made from the
// components declared for the host "game". A module that fails is left out
// with its warning; only running out of memory stops the World.
#pragma once

#include "platform/result.h"
#include "rules/lookups/rules_state.h"

#include <memory>
#include <memory_resource>
#include <span>

namespace qm {
class Checker;
struct Runtime;
struct ScriptError;
struct World;
}

namespace qm::world {

// What a set of modules is checked against: the sources, the Runtime whose
// natives calls bind to (only read), and whether the engine's rules are on.
struct ModuleSources {
    std::span<const rules::Source> sources;
    Runtime& natives;
    bool projectRules = false;
};

// Parses, folds, registers and checks the sources in the arena, with every
// warning; a dropped module's diagnostic lands in loadError. None when no
// module parses. Errors: OutOfMemory.
Result<std::unique_ptr<Checker>> checkSources(const ModuleSources& sources, std::pmr::memory_resource& arena,
                                              ScriptError& loadError);

// checkSources over the rules' sources in the World's own arena; no module
// that parses leaves the Runtime without a checker. Errors: OutOfMemory.
Status loadModules(World& world);

// The object "game" with every component whose host list names "game"; it
// becomes the World's game object only when one was attached. A component
// failing with a script fault is warned about and passed over. Errors:
// OutOfMemory and the other errors of attaching.
Status makeGameObject(World& world);

} // namespace qm::world
