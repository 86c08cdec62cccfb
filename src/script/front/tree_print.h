// A readable dump of the parse tree, one node a line, indented by depth: for
// golden tests of the parser and for debugging the checker and interpreter.
#pragma once

#include "script/front/ast.h"

#include <string>

namespace qm {

std::string printTree(const Module& module);
std::string printExpr(const Expr& expr);
std::string printStmts(const StmtList& stmts);

} // namespace qm
