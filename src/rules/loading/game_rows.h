// The rows a project's `game` block derives: Value rows for the game
// constants, rows written as call values, ExpLevel and hero-attack rows,
// and with a `start` item the ExeMusic, ExeAnims, HoldPoints, ExeVideo and
// Campaign rows; and the name text of a value those rows are made from.
#pragma once

#include "platform/result.h"
#include "rules/loading/made_rows.h"
#include "script/front/ast_decl.h"

#include <memory_resource>
#include <string_view>

namespace qm::rows {

// The name a value gives: a string literal's text, an object reference's
// name, a path's last part, a call's `name` argument, a list's names joined
// by blanks (in `arena`), else empty. Errors: OutOfMemory.
Result<std::string_view> nameOf(std::pmr::memory_resource& arena, const Expr* value);

// Appends the game block's rows, item rows first. Errors: OutOfMemory.
Status deriveGameRows(std::pmr::memory_resource& arena, const Block& block, PendingRows& pending);

} // namespace qm::rows
