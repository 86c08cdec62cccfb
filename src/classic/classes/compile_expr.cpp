// The expression half of the classic compiler: literals, variables, calls
// and operators, each with what is known of its value (kind, purity,
// constancy), which decides between the interpreter's typed operators and the
// classic operator forms.
#include "classic/classes/compiler_state.h"
#include "script/values/arena.h"

namespace qm::classic {

namespace {

// Compiles one tree node at a time: expression() dispatches on the node kind and the operator
// methods call it again for their operands, so operands are built before the record that points to
// them. Each result pairs an arena record with its kind, purity and constancy, and the parent uses
// these to pick a typed record or a ClassicOp one. Kinds of locals come from slots_, which the
// statement half updates as it goes, so expressions must be compiled in source order.
bool numeric(StaticKind kind) { return kind == StaticKind::Int || kind == StaticKind::Float; }

// The typed operator of a classic operator code, when it has one for these operand kinds.
bool hasTypedForm(ClassicOp op, StaticKind left, StaticKind right)
{
    // binary() asks only once both kinds are numeric, so the arithmetic and ordering cases need
    // not look at them. Equality is narrower: Int with Int has a typed form, Int with Float does
    // not.
    switch (op) {
    case ClassicOp::Add:
    case ClassicOp::Sub:
    case ClassicOp::Mul:
    case ClassicOp::Div:
    case ClassicOp::Lt:
    case ClassicOp::Gt:
    case ClassicOp::Ge: return true;
    case ClassicOp::Eq: return left == StaticKind::Int && right == StaticKind::Int;
    default: return false;
    }
}

} // namespace

// Fills only the common header. The caller must then construct the member that matches the kind,
// since the arena hands out raw storage.
Result<Expr*> Compiler::makeExpr(ExprKind kind, const Node& node)
{
    QM_TRY_ASSIGN(Expr* const expr, arena::allocateArray<Expr>(arena_, 1));
    std::construct_at(expr);
    expr->kind = kind;
    expr->line = node.line;
    expr->span = spanOf(node.start, node.end);
    return expr;
}

Result<Expr*> Compiler::classicOp(ClassicOp op, const Node& node, std::initializer_list<Expr*> args)
{
    // The operands are copied into the arena because the initializer list's own array dies at the
    // end of the caller's expression, while the record keeps pointing to the list.
    QM_TRY_ASSIGN(Expr** const list, arena::allocateArray<Expr*>(arena_, args.size()));
    uint32_t count = 0;
    for (Expr* arg : args) list[count++] = arg;
    QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::ClassicOp, node));
    std::construct_at(&expr->classicOp, ClassicOpExpr{ExprList{list, count}, op});
    return expr;
}

Result<Expr*> Compiler::truthy(const ExprInfo& info, const Node& node)
{
    // An Int already serves as a condition and passes through without a new record. A Float does
    // not: 3 stays a literal, 0.5 is wrapped in Truthy.
    if (info.kind == StaticKind::Int) return info.expr;
    return classicOp(ClassicOp::Truthy, node, {info.expr});
}

Result<ExprInfo> Compiler::expression(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Integer:
    case NodeKind::Float:
    case NodeKind::String: {
        QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Literal, node));
        // Starts as a string with kind Other; the two number cases below replace both value and
        // kind.
        Value value = Value::ofString(node.text);
        StaticKind kind = StaticKind::Other;
        if (node.kind == NodeKind::Integer) {
            value = Value::ofInt(node.intValue);
            kind = StaticKind::Int;
        } else if (node.kind == NodeKind::Float) {
            value = Value::ofFloat(node.floatValue);
            kind = StaticKind::Float;
        }
        std::construct_at(&expr->literal, LiteralExpr{value});
        return ExprInfo{expr, kind, true, true};
    }
    case NodeKind::Variable: {
        QM_TRY_ASSIGN(const VarTarget target, resolveVar(node.nameId, node.text));
        // Only a local declared on every path to this point becomes a Local record with a usable
        // kind. Anything else becomes a ClassicVar of kind Dynamic, which still carries the slot
        // if some path declared the local.
        if (target.isLocal) {
            QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Local, node));
            std::construct_at(&expr->local, LocalExpr{static_cast<uint16_t>(target.slot)});
            return ExprInfo{expr, target.kind, true, false};
        }
        QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::ClassicVar, node));
        std::construct_at(&expr->classicVar, ClassicVarExpr{target.name, target.fieldId,
                                                            static_cast<uint16_t>(target.slot), target.hasSlot,
                                                            target.isThis});
        return ExprInfo{expr, StaticKind::Dynamic, true, false};
    }
    case NodeKind::Call: return call(node);
    case NodeKind::Unary: return unary(node);
    case NodeKind::Binary:
        // And and Or are kept apart because their choice of record depends on which side is pure,
        // not on numeric kinds.
        if (node.op == ClassicOp::And || node.op == ClassicOp::Or) return logical(node);
        return binary(node);
    case NodeKind::Assign: {
        QM_TRY_ASSIGN(Assignment* const assignment, arena::allocateArray<Assignment>(arena_, 1));
        std::construct_at(assignment);
        QM_TRY(this->assignment(node, *assignment));
        QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Assignment, node));
        std::construct_at(&expr->assign, AssignExpr{assignment});
        StaticKind kind = StaticKind::Dynamic;
        // The kind is that of the slot, not of the assigned value: with x declared int, x = 1.5
        // still counts as Int. Assigning never changes slots_.
        if (assignment->targetKind == AssignTargetKind::Local) kind = slots_[assignment->local.slot].kind;
        return ExprInfo{expr, kind, false, false};
    }
    }
    return Error::OutOfMemory;  // not reached: every node kind is handled above
}

Result<ExprInfo> Compiler::call(const Node& node)
{
    QM_TRY_ASSIGN(Expr** const args, arena::allocateArray<Expr*>(arena_, node.args.size()));
    bool pure = true;
    for (uint32_t i = 0; i < node.args.size(); ++i) {
        QM_TRY_ASSIGN(const ExprInfo arg, expression(*node.args[i]));
        args[i] = arg.expr;
        // One impure argument makes the whole call impure, whatever the native itself reports.
        pure = pure && arg.pure;
    }
    QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Call, node));
    CallExpr made;
    made.name = node.text;
    made.args = ExprList{args, node.args.size()};
    made.nameId = node.nameId;
    std::construct_at(&expr->call, made);
    // Past the interpreter's argument storage nothing is known of the call.
    if (node.args.size() > Runtime::kMaxArgs) return ExprInfo{expr, StaticKind::Dynamic, false, false};
    const NativeCallInfo info = runtime_.nativeCallInfo(node.nameId);
    // Purity needs both pure arguments and the native's flag0. A call is never constant, even with
    // literal arguments.
    return ExprInfo{expr, info.answersNumber ? StaticKind::Int : StaticKind::Dynamic, pure && info.flag0, false};
}

Result<ExprInfo> Compiler::unary(const Node& node)
{
    QM_TRY_ASSIGN(const ExprInfo operand, expression(*node.left));
    // Both forms of Not yield Int; the operand's kind only decides whether the typed operator can
    // be used.
    if (node.unary == UnaryKind::Not) {
        if (operand.kind == StaticKind::Int) {
            QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Unary, node));
            std::construct_at(&expr->unary, UnaryExpr{operand.expr, UnaryOp::Not});
            return ExprInfo{expr, StaticKind::Int, operand.pure, false};
        }
        QM_TRY_ASSIGN(Expr* const expr, classicOp(ClassicOp::Not, node, {operand.expr}));
        return ExprInfo{expr, StaticKind::Int, operand.pure, false};
    }
    // Negating a number keeps its kind. The result is not marked constant even for a literal, so
    // -5 is pure but counts as no literal in binary() and logical().
    if (numeric(operand.kind)) {
        QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Unary, node));
        std::construct_at(&expr->unary, UnaryExpr{operand.expr, UnaryOp::Minus});
        return ExprInfo{expr, operand.kind, operand.pure, false};
    }
    QM_TRY_ASSIGN(Expr* const expr, classicOp(ClassicOp::Neg, node, {operand.expr}));
    // Only Other and Dynamic get this far. Other, such as a string, negates to Int; Dynamic stays
    // Dynamic.
    return ExprInfo{expr, operand.kind == StaticKind::Other ? StaticKind::Int : StaticKind::Dynamic, operand.pure,
                    false};
}

Result<ExprInfo> Compiler::binary(const Node& node)
{
    QM_TRY_ASSIGN(const ExprInfo left, expression(*node.left));
    QM_TRY_ASSIGN(const ExprInfo right, expression(*node.right));
    const bool bothNumeric = numeric(left.kind) && numeric(right.kind);
    StaticKind arithmetic = StaticKind::Dynamic;
    // Int with Int stays Int and one Float makes the result Float. If either side is not known to
    // be a number, the arithmetic kind stays Dynamic.
    if (bothNumeric)
        arithmetic = left.kind == StaticKind::Float || right.kind == StaticKind::Float ? StaticKind::Float
                                                                                       : StaticKind::Int;
    const ClassicOp op = node.op;
    const bool arithmeticResult =
        op == ClassicOp::Add || op == ClassicOp::Sub || op == ClassicOp::Mul || op == ClassicOp::Div || op == ClassicOp::Ne;
    const StaticKind kind = arithmeticResult ? arithmetic : StaticKind::Int;
    const bool pure = left.pure && right.pure;
    // Numeric kinds alone are not enough: one side must be a literal or both must be pure. With a
    // an int local and f() an impure call that answers a number, 1 + f() gets the typed operator,
    // but a + f() takes the classic form.
    if (bothNumeric && hasTypedForm(op, left.kind, right.kind) && (left.constant || right.constant || pure)) {
        QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Binary, node));
        // The cast relies on ClassicOp and BinaryOp giving the same value to each operator that
        // hasTypedForm() accepts. Check that before adding a case there.
        std::construct_at(&expr->binary, BinaryExpr{left.expr, right.expr, static_cast<BinaryOp>(op)});
        return ExprInfo{expr, kind, pure, false};
    }
    QM_TRY_ASSIGN(Expr* const expr, classicOp(op, node, {left.expr, right.expr}));
    return ExprInfo{expr, kind, pure, false};
}

Result<ExprInfo> Compiler::logical(const Node& node)
{
    QM_TRY_ASSIGN(const ExprInfo left, expression(*node.left));
    QM_TRY_ASSIGN(const ExprInfo right, expression(*node.right));
    const bool pure = left.pure && right.pure;
    // The right side must be pure, and an impure left side is accepted only beside a literal: f()
    // && 1 becomes a Logical record, while f() && a and a && f() keep the classic operator.
    if (right.pure && (left.pure || right.constant)) {
        // A Logical record takes operands already reduced to truth values; the classic operator
        // below gets them as they are.
        QM_TRY_ASSIGN(Expr* const first, truthy(left, *node.left));
        QM_TRY_ASSIGN(Expr* const second, truthy(right, *node.right));
        QM_TRY_ASSIGN(Expr* const expr, makeExpr(ExprKind::Logical, node));
        std::construct_at(&expr->logical, LogicalExpr{first, second, node.op == ClassicOp::Or});
        return ExprInfo{expr, StaticKind::Int, pure, false};
    }
    QM_TRY_ASSIGN(Expr* const expr, classicOp(node.op, node, {left.expr, right.expr}));
    return ExprInfo{expr, StaticKind::Int, pure, false};
}

} // namespace qm::classic
