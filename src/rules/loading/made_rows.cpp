/*
 * Allocates expression nodes in the rules arena and fills them so that they read like parsed ones.
 * The literal makers share makeLiteral and add their value; the two makeCall forms share the one
 * that copies the named arguments. Nodes are never freed singly: they last as long as the arena.
 */
#include "rules/loading/made_rows.h"

#include "script/values/arena.h"

#include <algorithm>
#include <memory>

namespace qm::rows {

namespace {

Result<Expr*> makeLiteral(std::pmr::memory_resource& arena, uint32_t line)
{
    // The arena gives bare storage, so the node is constructed before its fields are set.
    QM_TRY_ASSIGN(Expr* const node, arena::allocateArray<Expr>(arena, 1));
    std::construct_at(node);
    node->kind = ExprKind::Literal;
    // Must match the kind set above, because readers choose the member by the kind.
    std::construct_at(&node->literal);
    node->line = line;
    return node;
}

} // namespace

Result<Expr*> makeStringLiteral(std::pmr::memory_resource& arena, std::string_view text, uint32_t line,
                                SigilKind sigil)
{
    QM_TRY_ASSIGN(Expr* const node, makeLiteral(arena, line));
    node->literal.value = Value::ofString(text);
    node->sigil = sigil;
    return node;
}

Result<Expr*> makeIntLiteral(std::pmr::memory_resource& arena, int32_t number, uint32_t line)
{
    QM_TRY_ASSIGN(Expr* const node, makeLiteral(arena, line));
    node->literal.value = Value::ofInt(number);
    return node;
}

Result<Expr*> makeBoolLiteral(std::pmr::memory_resource& arena, bool truth, uint32_t line)
{
    QM_TRY_ASSIGN(Expr* const node, makeLiteral(arena, line));
    node->literal.value = Value::ofBool(truth);
    return node;
}

Result<Expr*> makeCall(std::pmr::memory_resource& arena, std::string_view name, uint32_t line,
                       const ExprList& positional, std::span<const NamedArg> named)
{
    // The shorter form builds the node; only the positional list is added.
    QM_TRY_ASSIGN(Expr* const node, makeCall(arena, name, line, named));
    node->call.args = positional;
    return node;
}

Result<Expr*> makeCall(std::pmr::memory_resource& arena, std::string_view name, uint32_t line,
                       std::span<const NamedArg> named)
{
    QM_TRY_ASSIGN(Expr* const node, arena::allocateArray<Expr>(arena, 1));
    QM_TRY_ASSIGN(NamedArg* const arguments, arena::allocateArray<NamedArg>(arena, named.size()));
    std::construct_at(node);
    node->kind = ExprKind::Call;
    std::construct_at(&node->call);
    // Names and value pointers are copied, so the caller's array may go, but the value nodes
    // themselves are shared.
    std::copy(named.begin(), named.end(), arguments);
    node->call.name = name;
    node->call.named = {arguments, static_cast<uint32_t>(named.size())};
    node->line = line;
    return node;
}

} // namespace qm::rows
