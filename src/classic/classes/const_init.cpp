// Constant writes to declared class variables, which lifecycle flattening
// hoists out of init functions.
#include "classic/classes/compiler.h"

#include "classic/classes/layer.h"
#include "classic/classes/registry.h"
#include "script/runtime/runtime.h"

#include <new>

namespace qm::classic {

namespace {

// Recognises assignments whose value is known before running: constVarInit() filters the
// statement, folds its value here, finds the declared variable with the same field id and converts
// the constant to the declared type. Whatever does not fit yields none.
std::optional<Value> foldedConstant(const Expr& expr)
{
    if (expr.kind == ExprKind::Literal) {
        const Value& value = expr.literal.value;
        if (value.isInt() || value.isFloat() || value.isString()) return value;
        return std::nullopt;
    }
    if (expr.kind != ExprKind::Unary || expr.unary.op != UnaryOp::Minus) return std::nullopt;
    const Expr& operand = *expr.unary.operand;
    if (operand.kind != ExprKind::Literal) return std::nullopt;
    const Value& value = operand.literal.value;
    // Negating as unsigned avoids signed overflow: 5 becomes 4294967291, which casts to -5, and
    // the lowest int gives itself.
    if (value.isInt()) return Value::ofInt(static_cast<int32_t>(0u - static_cast<uint32_t>(value.asInt())));
    if (value.isFloat()) return Value::ofFloat(-value.asFloat());
    return std::nullopt;
}

} // namespace

std::optional<ConstVarInit> constVarInit(Layer& layer, const Stmt& statement, const Class& cls)
{
    // A target that may be a local on some path is refused, as the write might not reach the class
    // variable.
    if (statement.kind != StmtKind::Assign || statement.assign.op != AssignOp::Set ||
        statement.assign.targetKind != AssignTargetKind::ClassicVar || statement.assign.classicVar.hasLocal)
        return std::nullopt;
    const ClassicVarExpr& target = statement.assign.classicVar;
    const std::optional<Value> constant = foldedConstant(*statement.assign.value);
    if (!constant) return std::nullopt;
    for (const ClassDeclaration& declared : cls.declarations) {
        const Result<names::NameId> id = declaredFieldId(cls, declared);
        if (!id) return std::nullopt;
        if (*id != target.nameId) continue;
        const std::optional<names::NameId> written = names::find(target.text);
        // Keeps the script's spelling if it names this very field; a name the engine maps to
        // another field gets that field's text.
        const std::string_view field = written && *written == target.nameId ? target.text : names::text(target.nameId);
        const Result<Value> converted = constant->coerce(declared.kind, layer.runtime.classArena);
        // A constant that does not convert to the declared type is no constant write.
        if (!converted) return std::nullopt;
        return ConstVarInit{field, target.nameId, *converted};
    }
    return std::nullopt;
}

} // namespace qm::classic
