// Row links: fields of data blocks that carry rule rows (a fighter's
// report_icon, strikes = [MonsterAttack(...)], a weapon's class_rules, ...)
// turned into row blocks keyed by the block's object, with warnings for
// fields of the wrong form.
#pragma once

#include "platform/result.h"
#include "script/front/ast_decl.h"

#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm::rows {

// Appends the rows that the block's own fields carry, in link-table order.
// `moduleName` qualifies reference keys of top-level blocks (empty for
// nested blocks). Only OutOfMemory fails.
Status linkBlockFields(std::pmr::memory_resource& arena, std::string_view moduleName, const Block& block,
                       std::vector<Expr*>& pending, bool nested);
// linkBlockFields over every nested block, depth first in written order,
// down to the parser's nesting depth (deeper blocks are not visited).
Status linkNestedBlocks(std::pmr::memory_resource& arena, const List<Block>& children, std::vector<Expr*>& pending);

} // namespace qm::rows
