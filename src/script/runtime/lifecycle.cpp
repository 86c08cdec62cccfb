// Flattening a classic lifecycle function: its leading constant part (local
// declarations, constant locals, constant writes to class variables and
// replayable native calls with constant arguments) and, after it, the
// constant writes that no kept statement can see, become actions; the rest
// stays as a residual function.
#include "script/runtime/lifecycle.h"

#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/eval_calls.h"
#include "platform/result.h"
#include "script/runtime/runtime.h"

#include <new>
#include <optional>
#include <vector>

namespace qm {

namespace {

// Splits a lifecycle function into actions, which Runtime::invoke replays on an object, and a
// residual body that it runs after them. flatten makes the entry, flattenInto goes once through
// the body in order, and Walk carries the constant values known so far for locals and class
// variables. Since the actions run before the residual, a statement may only be hoisted if the
// kept statements before it do not depend on the order. The actions and the residual live in the
// world arena. An entry left not memoisable makes invoke run the whole function.
constexpr size_t kMaxReplayedName = 128;



// An int, float or string literal, or a minus applied to an int or float
// literal, folded.
std::optional<Value> constantOf(const Expr& expr)
{
    if (expr.kind == ExprKind::Literal) {
        const Value& value = expr.literal.value;
        if (value.isInt() || value.isFloat() || value.isString()) return value;
        return std::nullopt;
    }
    // A minus arrives as a Unary or as a one-argument ClassicOp. Only a literal directly beneath
    // it folds, so a doubled minus gives none.
    const Expr* operand = nullptr;
    if (expr.kind == ExprKind::Unary && expr.unary.op == UnaryOp::Minus) operand = expr.unary.operand;
    if (expr.kind == ExprKind::ClassicOp && expr.classicOp.op == ClassicOp::Neg && expr.classicOp.args.size() == 1)
        operand = expr.classicOp.args[0];
    if (!operand || operand->kind != ExprKind::Literal) return std::nullopt;
    const Value& value = operand->literal.value;
    // Negating as unsigned avoids signed overflow: -2147483648 wraps to itself, and 5 gives -5.
    if (value.isInt()) return Value::ofInt(static_cast<int32_t>(0u - static_cast<uint32_t>(value.asInt())));
    if (value.isFloat()) return Value::ofFloat(-value.asFloat());
    return std::nullopt;
}

// The assignment a statement consists of, in either of its forms.
const Assignment* assignmentOf(const Stmt& stmt)
{
    if (stmt.kind == StmtKind::Assign) return &stmt.assign;
    if (stmt.kind == StmtKind::Expression && stmt.expression.expr->kind == ExprKind::Assignment)
        return stmt.expression.expr->assign.assignment;
    return nullptr;
}

// What the walk knows while it goes through the leading part.
class Walk {
public:
    Walk(Runtime& runtime, const Class& cls, const FnDecl& function) : runtime_(runtime), cls_(cls)
    {
        // Locals start out unknown; one becomes known when the walk meets its declaration.
        locals_.resize(function.localsCount);
    }

    // A local declaration: kept, and known with its type's zero value.
    bool declaresLocal(const Stmt& stmt)
    {
        if (stmt.kind != StmtKind::LocalDecl || stmt.localDecl.slot >= locals_.size()) return false;
        Local& local = locals_[stmt.localDecl.slot];
        local.known = true;
        local.kind = stmt.localDecl.type;
        // The same zero that execStatement puts into the slot, so a declaration met again resets
        // the known value too.
        local.value = evaluation::zeroOf(local.kind);
        return true;
    }

    // "=" of a constant to a known local: kept, and the local's value known.
    Result<bool> setsKnownLocal(const Stmt& stmt)
    {
        const Assignment* assignment = assignmentOf(stmt);
        if (!assignment || assignment->op != AssignOp::Set) return false;
        Local* local = knownLocal(*assignment);
        if (!local) return false;
        const std::optional<Value> constant = constantOf(*assignment->value);
        if (!constant) return false;
        // The converted value is what a later replayed call gets as its argument. A failing
        // conversion fails the whole flattening.
        QM_TRY_ASSIGN(local->value, storedAs(*constant, local->kind));
        return true;
    }

    // A constant write to a declared variable of the class, as the classic
    // compiler recognises it.
    std::optional<ConstVarInit> constantWrite(const Stmt& stmt) const
    {
        // Without this function of the classic compiler no write is recognised, and only calls can
        // become actions.
        const ClassicCompiler& compiler = runtime_.classicCompiler;
        if (!compiler.constVarInit) return std::nullopt;
        return compiler.constVarInit(compiler.context, stmt, cls_);
    }

    // The arguments of a replayable native call with constant arguments, in
    // world storage; none when the statement is no such call.
    Result<std::optional<std::span<const Value>>> replayableCall(const Stmt& stmt)
    {
        using Args = std::optional<std::span<const Value>>;
        if (stmt.kind != StmtKind::Expression || stmt.expression.expr->kind != ExprKind::Call) return Args();
        const CallExpr& call = stmt.expression.expr->call;
        // Replay goes by id, name and positional values alone, so a call with a target or named
        // arguments is refused. The argument limit also keeps the loop below inside the fixed
        // array.
        if (call.target || !call.named.empty() || call.args.size() > Runtime::kMaxArgs ||
            call.name.size() > kMaxReplayedName || !runtime_.nativeCallInfo(call.nameId).replayable)
            return Args();
        // Collected here first, so that a call with one unknown argument takes no world storage.
        Value values[Runtime::kMaxArgs];
        for (uint32_t i = 0; i < call.args.size(); ++i) {
            const std::optional<Value> value = knownValueOf(*call.args[i]);
            if (!value) return Args();
            values[i] = *value;
        }
        QM_TRY_ASSIGN(Value* const kept, arena::allocateArray<Value>(runtime_.worldArena(), call.args.size()));
        for (uint32_t i = 0; i < call.args.size(); ++i) std::construct_at(kept + i, values[i]);
        return Args(std::span<const Value>(kept, call.args.size()));
    }

    // Keeps one entry per id, the latest write winning: after writes of 1 and then 2, a replayed
    // call that names the variable gets 2.
    Status learnVariable(names::NameId id, const Value& value)
    {
        for (auto& known : variables_)
            if (known.first == id) {
                known.second = value;
                return success();
            }
        return catchOutOfMemory([&]() -> Status {
            variables_.emplace_back(id, value);
            return success();
        });
    }

    // Keeps a value in the world's storage, converted to a declared kind.
    Result<Value> storedAs(const Value& value, TypeKind kind) const
    {
        std::pmr::memory_resource& world = runtime_.worldArena();
        if (evaluation::fitsKind(value, kind)) return value.copyInto(world);
        return value.coerce(kind, world);
    }

private:
    struct Local {
        Value value;
        TypeKind kind = TypeKind::Other;
        bool known = false;
    };

    // The slot entry an assignment writes to, or null when it is no local or its declaration has
    // not been walked; the statement is then tried as a class variable write.
    Local* knownLocal(const Assignment& assignment)
    {
        uint16_t slot = 0;
        if (assignment.targetKind == AssignTargetKind::Local) {
            slot = assignment.local.slot;
        } else if (assignment.targetKind == AssignTargetKind::ClassicVar && assignment.classicVar.hasLocal) {
            slot = assignment.classicVar.slot;
        } else {
            return nullptr;
        }
        if (slot >= locals_.size() || !locals_[slot].known) return nullptr;
        return &locals_[slot];
    }

    // A constant, a known local, or a class variable of known value.
    std::optional<Value> knownValueOf(const Expr& expr) const
    {
        // The order matters: a literal, then a local, then a class variable, whose name a known
        // local hides.
        if (std::optional<Value> constant = constantOf(expr)) return constant;
        if (expr.kind == ExprKind::Local) {
            if (expr.local.slot < locals_.size() && locals_[expr.local.slot].known)
                return locals_[expr.local.slot].value;
            return std::nullopt;
        }
        if (expr.kind != ExprKind::ClassicVar) return std::nullopt;
        const ClassicVarExpr& variable = expr.classicVar;
        // A declared local of the same name stands in for the class variable.
        if (variable.hasLocal && variable.slot < locals_.size() && locals_[variable.slot].known)
            return locals_[variable.slot].value;
        // Holds only variables written earlier in the leading part. Another one's value may differ
        // between objects, so it counts as unknown and its call is not hoisted.
        for (const auto& known : variables_)
            if (known.first == variable.nameId) return known.second;
        return std::nullopt;
    }

    Runtime& runtime_;
    const Class& cls_;
    std::vector<Local> locals_;
    std::vector<std::pair<names::NameId, Value>> variables_;
};

Status addAction(Runtime& runtime, MemoEntry& entry, const MemoAction& action)
{
    return entry.actions.push(runtime.worldArena(), action);
}

Result<MemoAction> setAction(Runtime& runtime, const ConstVarInit& write)
{
    MemoAction action;
    // Replay needs the name as well as the id: it counts the name as missing when the object has
    // no such variable.
    QM_TRY_ASSIGN(action.name, arena::copyText(runtime.worldArena(), write.field));
    action.id = write.id;
    QM_TRY_ASSIGN(action.constant, write.constant.copyInto(runtime.worldArena()));
    return action;
}

Result<MemoEntry*> flattenInto(Runtime& runtime, MemoEntry& entry, const Class& cls, const FnDecl& function)
{
    // Parameter values differ from call to call. The entry is still returned, so invoke can cache
    // the refusal for this generation.
    if (!function.params.empty()) return &entry;
    Walk walk(runtime, cls, function);
    std::vector<Stmt> residual;
    // Ids reported for the statements kept after the leading part. Those kept within it only
    // declare locals or set them to constants, so they need no entry.
    IdSet touched;
    bool leading = true;
    bool following = true;  // the walker has followed every kept statement after the leading part
    const ClassicCompiler& compiler = runtime.classicCompiler;

    for (const Stmt& stmt : function.body) {
        if (leading) {
            // Stays in the residual too, since the statements there still use the slot.
            if (walk.declaresLocal(stmt)) {
                residual.push_back(stmt);
                continue;
            }
            // Must come before the class variable test, because a classic variable name can stand
            // for a known local.
            QM_TRY_ASSIGN(const bool setsLocal, walk.setsKnownLocal(stmt));
            if (setsLocal) {
                residual.push_back(stmt);
                continue;
            }
            if (const std::optional<ConstVarInit> write = walk.constantWrite(stmt)) {
                QM_TRY_ASSIGN(const MemoAction action, setAction(runtime, *write));
                QM_TRY(addAction(runtime, entry, action));
                QM_TRY(walk.learnVariable(write->id, action.constant));
                continue;
            }
            QM_TRY_ASSIGN(const std::optional<std::span<const Value>> args, walk.replayableCall(stmt));
            if (args) {
                const CallExpr& call = stmt.expression.expr->call;
                MemoAction action;
                QM_TRY_ASSIGN(action.name, arena::copyText(runtime.worldArena(), call.name));
                action.id = call.nameId;
                action.args = *args;
                action.isCall = true;
                QM_TRY(addAction(runtime, entry, action));
                continue;
            }
            // The leading part never resumes, so later calls stay in the residual. This first
            // other statement goes on to the test below.
            leading = false;
        }
        if (following) {
            // A write may move ahead of the kept statements only if they do not touch its
            // variable. With "speed" in touched, "speed = 3" stays in place; otherwise it becomes
            // an action, and kept statements after it still find 3. Actions keep their source
            // order, so the last of several hoisted writes to one variable wins.
            if (const std::optional<ConstVarInit> write = walk.constantWrite(stmt); write && !touched.contains(write->id)) {
                QM_TRY_ASSIGN(const MemoAction action, setAction(runtime, *write));
                QM_TRY(addAction(runtime, entry, action));
                continue;
            }
        }
        residual.push_back(stmt);
        if (following) {
            // With no way to tell what a kept statement touches, no later write may pass it.
            if (!compiler.touchedVariables) {
                following = false;
            } else {
                // Adds this statement's ids to those gathered so far. A false answer ends hoisting
                // for the rest of the body.
                QM_TRY_ASSIGN(following, compiler.touchedVariables(compiler.context, std::span<const Stmt>(&stmt, 1),
                                                                   touched));
            }
        }
    }

    // Nothing was hoisted, so a residual would equal the function itself.
    if (entry.actions.empty()) return &entry;
    // The vector ends with this call, while the entry is replayed later.
    QM_TRY_ASSIGN(Stmt* const statements, arena::allocateArray<Stmt>(runtime.worldArena(), residual.size()));
    for (size_t i = 0; i < residual.size(); ++i) std::construct_at(statements + i, residual[i]);
    QM_TRY_ASSIGN(FnDecl* const copy, arena::allocateArray<FnDecl>(runtime.worldArena(), 1));
    // Copies the whole declaration and then replaces only the body: runBody sizes the local slots
    // by localsCount, and the kept statements still use the original slot numbers.
    std::construct_at(copy, function);
    copy->body = StmtList{statements, static_cast<uint32_t>(residual.size())};
    entry.residual = copy;
    // Set last, since invoke reads the residual without a further test once this is true.
    entry.memoisable = true;
    return &entry;
}

} // namespace

bool lifecycle::isLifecycleName(std::string_view name)
{
    // Case does not count: "PostInit" matches "postinit". Methods of other names are run whole by
    // invoke.
    for (const std::string_view lifecycle : {"init", "restore", "postinit", "post_init", "initCamera"})
        if (text::equalsIgnoreCase(name, lifecycle)) return true;
    return false;
}

Result<MemoEntry*> lifecycle::flatten(Runtime& runtime, const Class& cls, const ClassMethod& method,
                                      const FnDecl& function)
{
    QM_TRY_ASSIGN(MemoEntry* const entry, arena::allocateArray<MemoEntry>(runtime.worldArena(), 1));
    std::construct_at(entry);
    // invoke compares this with the method's generation and flattens again when they differ.
    entry->generation = method.generation;
    // The walk's vectors allocate with exceptions, which end here as an error result.
    return catchOutOfMemory([&] { return flattenInto(runtime, *entry, cls, function); });
}

} // namespace qm
