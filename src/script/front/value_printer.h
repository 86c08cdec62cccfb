// Writes a parsed expression back as script text with the fewest parentheses
// the precedence levels allow: the same tree always prints the same text, and
// the text parses back to a tree that prints the same again.
#pragma once

#include "platform/result.h"
#include "script/front/ast_expr.h"
#include "script/values/text_writer.h"

#include <cstdint>
#include <string_view>

namespace qm::syntax {

// Writes `expr`, in parentheses when its level is below `minLevel` (0 for a
// whole expression). Errors: NoScriptForm for a node that has none (a local
// slot, an assignment, a non-finite float, an object, list or record value
// held in a literal, or nesting deeper than the parser allows), or the
// writer's error. What was written before a failure stays in the writer.
Status printExpr(TextWriter& out, const Expr& expr, uint8_t minLevel = 0);
// "(" positional arguments, then name = value, ")".
Status printArgs(TextWriter& out, const ExprList& positional, const List<NamedArg>& named);
// A string literal: quote, the bytes with \n, \t, \\ and \" escaped, quote.
Status printQuoted(TextWriter& out, std::string_view text);

} // namespace qm::syntax
