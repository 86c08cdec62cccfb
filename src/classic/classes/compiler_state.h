// The state of one classic compilation, shared by the statement half
// (compiler.cpp) and the expression half (compile_expr.cpp). Internal.
#pragma once

#include "classic/classes/layer.h"
#include "classic/classes/tree.h"
#include "script/front/ast_decl.h"
#include "script/runtime/runtime.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace qm::classic {

// What the compiler knows of a value.
enum class StaticKind : uint8_t { Int = 0, Float = 1, Other = 2, Dynamic = 3 };

// Whether a local is visible: not on this path, on some paths only, or on
// every path with a known kind.
enum class LocalState : uint8_t { Hidden = 0, SomePaths = 1, Known = 2 };

struct SlotState {
    LocalState state = LocalState::Hidden;
    StaticKind kind = StaticKind::Dynamic;
};

struct ExprInfo {
    Expr* expr = nullptr;
    StaticKind kind = StaticKind::Dynamic;
    bool pure = false;      // evaluating it only reads variables
    bool constant = false;  // a literal
};

struct VarTarget {
    std::string_view name;
    names::NameId fieldId = 0;
    uint32_t slot = 0;
    bool hasSlot = false;
    bool isThis = false;
    bool isLocal = false;
    StaticKind kind = StaticKind::Dynamic;
};

StaticKind staticKindOf(DeclType type);

class Compiler {
public:
    Compiler(Layer& layer, const Class* cls);

    // The function, or OutOfMemory.
    Result<FnDecl*> function(const Decl& decl, std::string_view fileName, std::string_view source);
    bool cacheable() const { return cacheable_; }

private:
    using Statements = std::vector<Stmt>;

    // statements
    Status statement(const Statement& statement, Statements& out);
    Status nested(const Statement& statement, Statements& out);
    Status statements(const List<Statement>& list, Statements& out);
    Status ifStatement(const Statement& statement, Statements& out);
    Status inlineInclude(std::string_view argument, DirectiveSpan directive, Statements& out);
    Status emitFail(Error code, std::string_view argument, std::string_view message, uint32_t line,
                    DirectiveSpan directive, Statements& out);
    Status failStatement(const FailInfo& failure, uint32_t start, uint32_t end, Statements& out);
    Status assignment(const Node& node, Assignment& out);
    Stmt made(StmtKind kind, uint32_t line, uint32_t start, uint32_t end) const;
    uint32_t statementEnd(const Node& node) const;
    Result<List<Stmt>> listOf(const Statements& statements);

    // locals
    uint32_t declareLocal(names::NameId id, std::string_view name);
    Result<VarTarget> resolveVar(names::NameId id, std::string_view written);

    // expressions (compile_expr.cpp)
    Result<ExprInfo> expression(const Node& node);
    Result<ExprInfo> call(const Node& node);
    Result<ExprInfo> unary(const Node& node);
    Result<ExprInfo> binary(const Node& node);
    Result<ExprInfo> logical(const Node& node);
    Result<Expr*> makeExpr(ExprKind kind, const Node& node);
    Result<Expr*> classicOp(ClassicOp op, const Node& node, std::initializer_list<Expr*> args);
    Result<Expr*> truthy(const ExprInfo& info, const Node& node);

    SourceSpan spanOf(uint32_t start, uint32_t end) const;

    Layer& layer_;
    Runtime& runtime_;
    std::pmr::memory_resource& arena_;
    uint8_t kind_ = 0;
    bool hasKind_ = false;
    std::string_view sourceName_;
    std::string_view source_;
    std::unordered_map<names::NameId, uint32_t> localSlots_;
    std::vector<SlotState> slots_;
    std::vector<std::string_view> localNames_;
    uint32_t includeDepth_ = 0;
    std::optional<SourceSpan> outerInclude_;
    uint32_t inlined_ = 0;
    uint32_t nesting_ = 0;  // statements inside statements, across inlined files
    bool cacheable_ = true;
};

} // namespace qm::classic
