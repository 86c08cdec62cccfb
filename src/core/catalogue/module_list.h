// The project's parsed modules as the game environment publishes them, and
// the search of their top-level blocks by kind and name.
#pragma once

#include "script/front/ast.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::core {

// The modules in source order; `loaded` once a project's environment is in.
struct ModuleList {
    std::vector<Module*> modules;
    bool loaded = false;
};

// A block and the module body (declaration) that holds it.
struct BlockRef {
    const Decl* decl = nullptr;
    const Block* block = nullptr;
};

} // namespace qm::core

namespace qm::modules {

// The first top-level block, in module, declaration and block order, whose
// kind is one of `kinds` (exact bytes, tried in the order given) and whose
// name equals `name` ignoring ASCII case. None before a project is loaded.
std::optional<core::BlockRef> findBlock(const core::ModuleList& list, std::span<const std::string_view> kinds,
                                        std::string_view name);
std::optional<core::BlockRef> findBlock(const core::ModuleList& list, std::initializer_list<std::string_view> kinds,
                                        std::string_view name);

} // namespace qm::modules
