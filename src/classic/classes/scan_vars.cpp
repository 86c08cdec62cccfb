// Which class variables compiled statements read or assign, for the
// flattening of lifecycle functions; anything else they may do stops the walk.
#include "classic/classes/compiler.h"

#include "script/front/ast_expr.h"

namespace qm::classic {

namespace {

Result<bool> scanExprVars(const Expr& expr, IdSet& touched);

// Adds the assigned class variable, then what the value touches; a local target adds nothing, and
// another kind of target ends the walk. With class variables a, b and c, "a = b = c" comes back
// here for the inner assignment and touches all three.
Result<bool> scanAssignment(const Assignment& assignment, IdSet& touched)
{
    if (assignment.targetKind == AssignTargetKind::ClassicVar) {
        QM_TRY(touched.insert(assignment.classicVar.nameId));
    } else if (assignment.targetKind != AssignTargetKind::Local) {
        return false;
    }
    return scanExprVars(*assignment.value, touched);
}

// False means the expression holds something the walk does not follow, and touched then has only
// what was met before it; a failed insert comes back as an error instead.
Result<bool> scanExprVars(const Expr& expr, IdSet& touched)
{
    switch (expr.kind) {
    case ExprKind::Literal:
    case ExprKind::Local: return true;
    case ExprKind::ClassicVar:
        QM_TRY(touched.insert(expr.classicVar.nameId));
        return true;
    case ExprKind::ClassicOp:
        for (const Expr* arg : expr.classicOp.args) {
            QM_TRY_ASSIGN(const bool followed, scanExprVars(*arg, touched));
            if (!followed) return false;
        }
        return true;
    case ExprKind::Unary: return scanExprVars(*expr.unary.operand, touched);
    case ExprKind::Binary:
    case ExprKind::Logical: {
        // Both operands are walked even for a logical operator, whose right side may not run.
        const Expr* left = expr.kind == ExprKind::Binary ? expr.binary.left : expr.logical.left;
        const Expr* right = expr.kind == ExprKind::Binary ? expr.binary.right : expr.logical.right;
        QM_TRY_ASSIGN(const bool followed, scanExprVars(*left, touched));
        if (!followed) return false;
        return scanExprVars(*right, touched);
    }
    case ExprKind::Assignment: return scanAssignment(*expr.assign.assignment, touched);
    default: return false;  // calls, and what classic code never holds
    }
}

} // namespace

// True when no statement stopped the walk, as for an empty body. After false the set is partial
// and must not be taken as the body's full list.
Result<bool> scanBodyVars(std::span<const Stmt> statements, IdSet& touched)
{
    for (const Stmt& stmt : statements) {
        bool followed = false;
        switch (stmt.kind) {
        case StmtKind::Expression: {
            QM_TRY_ASSIGN(followed, scanExprVars(*stmt.expression.expr, touched));
            break;
        }
        case StmtKind::LocalDecl: followed = true; break;
        case StmtKind::Assign: {
            QM_TRY_ASSIGN(followed, scanAssignment(stmt.assign, touched));
            break;
        }
        case StmtKind::If: {
            QM_TRY_ASSIGN(followed, scanExprVars(*stmt.ifStmt.condition, touched));
            // Both branches add to the same set, whichever would run: "if (a) b = c;" touches a, b
            // and c.
            if (followed) {
                QM_TRY_ASSIGN(followed, scanBodyVars(stmt.ifStmt.thenBody.span(), touched));
            }
            if (followed) {
                QM_TRY_ASSIGN(followed, scanBodyVars(stmt.ifStmt.elseBody.span(), touched));
            }
            break;
        }
        // Even a return as the last statement makes the whole body count as not followed.
        default: followed = false; break;  // returns, failures and loops
        }
        if (!followed) return false;
    }
    return true;
}

} // namespace qm::classic
