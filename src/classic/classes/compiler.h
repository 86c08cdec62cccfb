// The classic compiler: a classic function's tree, on its first call, into
// the records the interpreter runs (FnDecl, Stmt, Expr in classArena). It
// emits the interpreter's typed operators only where the operands are known
// numbers, tracks locals across if branches, and inlines "#include" lines in
// bodies. Also the services the runtime asks of compiled code.
#pragma once

#include "platform/result.h"
#include "script/runtime/classic_compiler.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qm {
struct Class;
struct ClassMethod;
struct Runtime;
struct Stmt;
} // namespace qm

namespace qm::classic {

struct Layer;

// What one function may inline: statements and include lines past this
// compile into a failure IncludeCycle instead (a chain of files that each
// include the next twice would otherwise copy 2^17 bodies).
inline constexpr uint32_t kMaxInlined = 100000;

// Include lines nest at most this deep inside a body; the next level
// compiles into a failure IncludeCycle.
inline constexpr uint32_t kMaxBodyIncludeDepth = 16;

// Statements nest at most this deep across inlined files (each file's own
// nesting is held by the parser); a deeper statement compiles into the
// failure ParseError "nesting too deep", so neither this compiler nor the
// interpreter recurses without bound.
inline constexpr uint32_t kMaxCompiledNesting = 512;

// Compiles the method's function. A missing include leaves the result
// uncacheable, so it is compiled again at its next call. Fails only with
// OutOfMemory; every other problem compiles into a failing statement.
Result<CompiledClassic> compile(Layer& layer, const ClassMethod& method);

// Adds the engine field ids of the class variables the statements read or
// assign; false when a statement does anything else (a call, a return, a
// failure, or a node it does not follow).
Result<bool> scanBodyVars(std::span<const Stmt> statements, IdSet& touched);

// A plain assignment of a literal (or negated number literal) to a declared
// variable of the class: its name, engine field id and the constant in the
// declared type. None for anything else.
std::optional<ConstVarInit> constVarInit(Layer& layer, const Stmt& statement, const Class& cls);

// The string literals of the method's declaration, in source order.
Result<std::span<const std::string_view>> stringLiterals(Layer& layer, const ClassMethod& method);

} // namespace qm::classic
