// Row blocks the rules build themselves, in the same form as written ones:
// call nodes with named arguments, and the literal nodes they carry, all in
// the rules arena.
#pragma once

#include "platform/result.h"
#include "script/front/ast_expr.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace qm::rows {

Result<Expr*> makeStringLiteral(std::pmr::memory_resource& arena, std::string_view text, uint32_t line,
                                SigilKind sigil = SigilKind::None);
Result<Expr*> makeIntLiteral(std::pmr::memory_resource& arena, int32_t number, uint32_t line);
Result<Expr*> makeBoolLiteral(std::pmr::memory_resource& arena, bool truth, uint32_t line);
// A call named `name` with no positional arguments and the named ones copied.
Result<Expr*> makeCall(std::pmr::memory_resource& arena, std::string_view name, uint32_t line,
                       std::span<const NamedArg> named);
// The same with positional arguments (a written call passed on with arguments added).
Result<Expr*> makeCall(std::pmr::memory_resource& arena, std::string_view name, uint32_t line,
                       const ExprList& positional, std::span<const NamedArg> named);

// Made row blocks are gathered here while one data block is handled.
using PendingRows = std::vector<Expr*>;

} // namespace qm::rows
