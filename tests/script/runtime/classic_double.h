// A stand-in for the classic-script compiler in the runtime's tests: classic
// functions are written as script functions of a module (classic variables as
// classic::name("x")) and "compiled" by clearing their script flag and their
// calls' resolutions. Its statement walker follows the rule that keeps
// lifecycle flattening safe: no call is followed.
#pragma once

#include "runtime_harness.h"

#include "script/runtime/classic_compiler.h"

#include <deque>
#include <string_view>

namespace qm::testing {

// Plants itself in a harness's runtime as the classic compiler, so that ordinary parsed functions
// can run as classic methods. method() hangs a loaded function on a class and keeps its source in
// sources_; compile() later gets that method back and returns the same tree, not a copy. The other
// two hooks read such trees: one picks out constant variable assignments, the other collects the
// variables that statements can reach. The hooks carry a pointer to this object, so it must stay
// at its address and outlive the calls that reach them.
class ClassicDouble {
public:
    uint32_t compiles = 0;
    uint32_t firstStatementLooks = 0;  // constVarInit asked about a function's first statement
    // Passed on with each compiled function, so a test that wants another answer sets it before
    // the compile happens.
    bool cacheable = true;

    explicit ClassicDouble(ScriptHarness& harness) : harness_(harness)
    {
        harness.runtime.classicCompiler =
            ClassicCompiler{this, &ClassicDouble::compile, &ClassicDouble::constVarInit, &ClassicDouble::touched};
    }

    // A classic method for the module's function of that name, under the
    // class-file function name `classicName`.
    ClassMethod* method(Class& cls, std::string_view function, std::string_view classicName)
    {
        // An unknown name gives nullptr before the class or sources_ has been changed.
        FnDecl* fn = harness_.function(function);
        if (!fn) return nullptr;
        fn->isScript = false;
        unbindCalls(fn->body);
        // The method keeps a pointer to this element, which stays valid because a deque does not
        // move its elements when more are added at the end.
        ClassicSource& source = sources_.emplace_back(ClassicSource{classicName, fn, {}});
        auto* method = static_cast<ClassMethod*>(
            harness_.runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
        // The arena hands out raw memory, so the object is constructed before its fields are
        // written.
        std::construct_at(method);
        method->source = &source;
        method->owner = &cls;
        method->name = classicName;
        (void)cls.methods.insert(harness_.runtime.worldArena(), *names::intern(classicName), method);
        return method;
    }

private:
    static Result<CompiledClassic> compile(void* context, Runtime&, const ClassMethod& method)
    {
        auto& self = *static_cast<ClassicDouble*>(context);
        ++self.compiles;
        return CompiledClassic{const_cast<FnDecl*>(static_cast<const FnDecl*>(method.source->function)),
                               self.cacheable};
    }

    static std::optional<Value> constant(const Expr& expr)
    {
        if (expr.kind == ExprKind::Literal) return expr.literal.value;
        // A negative number is a minus node over a literal: -5 becomes the int 5 negated. A
        // negated float such as -2.5 gives nullopt.
        if (expr.kind == ExprKind::Unary && expr.unary.op == UnaryOp::Minus &&
            expr.unary.operand->kind == ExprKind::Literal && expr.unary.operand->literal.value.isInt())
            return Value::ofInt(-expr.unary.operand->literal.value.asInt());
        return std::nullopt;
    }

    static std::optional<ConstVarInit> constVarInit(void* context, const Stmt& stmt, const Class& cls)
    {
        auto& self = *static_cast<ClassicDouble*>(context);
        // Counted before the statement's shape is tested, so a first statement that is refused
        // below counts too.
        if (self.isFirstStatement(stmt)) ++self.firstStatementLooks;
        if (stmt.kind != StmtKind::Assign || stmt.assign.targetKind != AssignTargetKind::ClassicVar ||
            stmt.assign.op != AssignOp::Set || stmt.assign.classicVar.hasLocal)
            return std::nullopt;
        const std::optional<Value> value = constant(*stmt.assign.value);
        if (!value) return std::nullopt;
        for (const ClassDeclaration& declared : cls.declarations) {
            // The first declaration of that name decides. A name not declared here, or a constant
            // that does not convert to the declared kind, gives nullopt.
            if (declared.name != stmt.assign.classicVar.text) continue;
            Result<Value> converted = value->coerce(declared.kind, self.harness_.runtime.worldArena());
            if (!converted) return std::nullopt;
            return ConstVarInit{declared.name, stmt.assign.classicVar.nameId, *converted};
        }
        return std::nullopt;
    }

    // Reads and writes of classic variables in literals, locals, operators
    // and assignments, inside ifs, loops and returns; anything else, calls
    // first of all, cannot be followed.
    static bool follow(const Expr& expr, IdSet& touched)
    {
        switch (expr.kind) {
        case ExprKind::Literal:
        case ExprKind::Local: return true;
        // A failed insert also answers false, so after false the set may be partly filled; only
        // true means it is complete.
        case ExprKind::ClassicVar: return touched.insert(expr.classicVar.nameId).ok();
        case ExprKind::ClassicOp:
            for (const Expr* arg : expr.classicOp.args)
                if (!follow(*arg, touched)) return false;
            return true;
        case ExprKind::Unary: return follow(*expr.unary.operand, touched);
        case ExprKind::Binary: return follow(*expr.binary.left, touched) && follow(*expr.binary.right, touched);
        // Both sides count although a run may skip the right one: the set holds what could be
        // touched, not what was.
        case ExprKind::Logical: return follow(*expr.logical.left, touched) && follow(*expr.logical.right, touched);
        case ExprKind::Assignment: return followAssignment(*expr.assign.assignment, touched);
        default: return false;
        }
    }

    static bool followAssignment(const Assignment& assignment, IdSet& touched)
    {
        if (assignment.targetKind == AssignTargetKind::ClassicVar) {
            if (!touched.insert(assignment.classicVar.nameId).ok()) return false;
        } else if (assignment.targetKind != AssignTargetKind::Local) {
            return false;
        }
        return follow(*assignment.value, touched);
    }

    static bool followAll(std::span<const Stmt> statements, IdSet& touched)
    {
        for (const Stmt& stmt : statements) {
            switch (stmt.kind) {
            case StmtKind::LocalDecl:
            case StmtKind::Break:
            case StmtKind::Continue: break;
            case StmtKind::Expression:
                if (!follow(*stmt.expression.expr, touched)) return false;
                break;
            case StmtKind::Assign:
                if (!followAssignment(stmt.assign, touched)) return false;
                break;
            case StmtKind::If:
                if (!follow(*stmt.ifStmt.condition, touched) || !followAll(stmt.ifStmt.thenBody.span(), touched) ||
                    !followAll(stmt.ifStmt.elseBody.span(), touched))
                    return false;
                break;
            case StmtKind::While:
                if (!follow(*stmt.whileStmt.condition, touched) || !followAll(stmt.whileStmt.body.span(), touched))
                    return false;
                break;
            case StmtKind::Return:
                if (!follow(*stmt.returnStmt.value, touched)) return false;
                break;
            // A for loop ends here too; while is the only loop that is followed.
            default: return false;
            }
        }
        return true;
    }

    static Result<bool> touched(void*, std::span<const Stmt> statements, IdSet& touched)
    {
        return followAll(statements, touched);
    }

    // Compares addresses, not contents, so equal statements in two functions stay distinct and a
    // copy of a statement is not recognised.
    bool isFirstStatement(const Stmt& stmt) const
    {
        for (const ClassicSource& source : sources_) {
            const auto* fn = static_cast<const FnDecl*>(source.function);
            if (!fn->body.empty() && &fn->body[0] == &stmt) return true;
        }
        return false;
    }

    // Clears a call only where it is a whole expression statement or a whole if condition, also
    // inside nested ifs. Calls in assignments, returns, operands or while bodies keep their
    // targets, so a test that needs those unresolved clears them itself.
    static void unbindCalls(StmtList& statements)
    {
        for (Stmt& stmt : statements) {
            if (stmt.kind == StmtKind::Expression && stmt.expression.expr->kind == ExprKind::Call)
                stmt.expression.expr->call.target = nullptr;
            if (stmt.kind == StmtKind::If) {
                unbindCalls(stmt.ifStmt.thenBody);
                unbindCalls(stmt.ifStmt.elseBody);
                if (stmt.ifStmt.condition->kind == ExprKind::Call) stmt.ifStmt.condition->call.target = nullptr;
            }
        }
    }

    ScriptHarness& harness_;
    std::deque<ClassicSource> sources_;
};

} // namespace qm::testing
