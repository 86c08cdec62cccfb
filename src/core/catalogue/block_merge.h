// Folding the pieces of a level or battle block: several declarations may
// write one block (same kind "level" or "battle", same owner and name) in
// pieces, usually in different source files. Every group of pieces becomes
// one block at the place of its first piece (first by source file name); a
// piece that would bring something the fold already has is refused whole and
// reported. Runs before the checker or any reader of blocks sees the modules.
#pragma once

#include "core/catalogue/load_warning.h"
#include "platform/result.h"
#include "script/front/ast.h"

#include <memory_resource>
#include <span>
#include <vector>

namespace qm::levels {

// Rewrites the declaration lists of the modules whose blocks were folded or
// dropped (on copies: the parse tree's arrays are never written in place; a
// block in one piece costs no copy). Every clash is returned, in group order
// and within a group in source-name order; the callers print each. Keys,
// lists and messages come from `arena`, which also keeps the replaced arrays.
// Errors: OutOfMemory (the folds done so far stay).
Result<std::vector<core::SourceWarning>> collect(std::pmr::memory_resource& arena, std::span<Module* const> modules);

} // namespace qm::levels
