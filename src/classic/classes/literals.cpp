// The string literals of a classic function's declaration.
#include "classic/classes/compiler.h"

#include "classic/classes/layer.h"
#include "classic/classes/tree.h"
#include "script/values/arena.h"
#include "script/runtime/runtime.h"

#include <vector>

namespace qm::classic {

namespace {

// Visits the node before its children, left before right, so literals come out in source order
// with duplicates kept. The recursion is bounded because the parser limits the height of a node.
void collectNode(const Node& node, std::vector<std::string_view>& out)
{
    if (node.kind == NodeKind::String) out.push_back(node.text);
    if (node.left) collectNode(*node.left, out);
    if (node.right) collectNode(*node.right, out);
    for (const Node* arg : node.args) collectNode(*arg, out);
}

// An Include statement adds nothing, since its argument is not visited.
void collectStatement(const Statement& statement, std::vector<std::string_view>& out)
{
    if (statement.expr) collectNode(*statement.expr, out);
    for (const Statement& inner : statement.block) collectStatement(inner, out);
    if (statement.thenStmt) collectStatement(*statement.thenStmt, out);
    if (statement.elseStmt) collectStatement(*statement.elseStmt, out);
}

} // namespace

Result<std::span<const std::string_view>> stringLiterals(Layer& layer, const ClassMethod& method)
{
    // A method without a parsed function has no literals; that is an empty result and not an
    // error.
    if (!method.source || !method.source->function) return std::span<const std::string_view>();
    const auto& decl = *static_cast<const Decl*>(method.source->function);
    return catchOutOfMemory([&]() -> Result<std::span<const std::string_view>> {
        std::vector<std::string_view> found;
        for (const Statement& statement : decl.function.body) collectStatement(statement, found);
        // The vector dies on return, so the views move into classArena. Only the views are copied:
        // their characters stay where the nodes' texts point.
        QM_TRY_ASSIGN(std::string_view* const kept,
                      arena::allocateArray<std::string_view>(layer.runtime.classArena, found.size()));
        for (size_t i = 0; i < found.size(); ++i) std::construct_at(kept + i, found[i]);
        return std::span<const std::string_view>(kept, found.size());
    });
}

} // namespace qm::classic
