// Reading the literal shapes of block item values without evaluating them:
// a name written as a string or an object name, and the named fields of a
// record construction such as Speed(anim = "walk", speed = 2).
#pragma once

#include "script/front/ast_expr.h"

#include <optional>
#include <string_view>

namespace qm::blockExprs {

// The text of a string literal or of an object-name expression.
inline std::optional<std::string_view> nameText(const Expr& value)
{
    if (value.kind == ExprKind::Literal && value.literal.value.isString()) return value.literal.value.asString();
    if (value.kind == ExprKind::ObjectByName) return value.objectByName.name;
    return std::nullopt;
}

// A bool literal.
inline std::optional<bool> boolLiteral(const Expr& value)
{
    if (value.kind == ExprKind::Literal && value.literal.value.isBool()) return value.literal.value.asBool();
    return std::nullopt;
}

// A call that names its fields: a record construction.
inline bool isRecord(const Expr& value) { return value.kind == ExprKind::Call && !value.call.named.empty(); }

// The value of the record's field of that exact name, or none.
inline const Expr* recordField(const Expr& record, std::string_view name)
{
    for (const NamedArg& field : record.call.named)
        if (field.name == name) return field.value;
    return nullptr;
}

} // namespace qm::blockExprs
