// Statement execution: a statement list run in one call frame, giving an
// error code and how the list ended (normally, return, break, continue).
// Loops and fail statements run in functions of their own, which keeps the
// frame of the statement walker small.
#include "script/runtime/eval_calls.h"
#include "script/runtime/runtime.h"

namespace qm {

namespace {

// What a loop does after its body ran: go on, or leave with this result
// (a return or an error leaves the list too; a break only the loop).
bool leavesLoop(const ExecResult& body)
{
    return body.error != Error::None || body.control == Control::Return || body.control == Control::Break;
}
ExecResult afterLoop(const ExecResult& body)
{
    if (body.error != Error::None || body.control == Control::Return) return body;
    return ExecResult{};
}

ExecResult runBodyOf(Runtime& runtime, CallFrame& frame, const StmtList& body);

[[gnu::noinline]] ExecResult runWhile(Runtime& runtime, CallFrame& frame, const WhileStmt& loop)
{
    for (;;) {
        Value condition;
        QM_TRY(evaluation::operand(runtime, frame, *loop.condition, condition));
        if (!evaluation::isTrue(condition)) return ExecResult{};
        const ExecResult body = runBodyOf(runtime, frame, loop.body);
        if (leavesLoop(body)) return afterLoop(body);
    }
}

[[gnu::noinline]] ExecResult runFor(Runtime& runtime, CallFrame& frame, const ForStmt& loop)
{
    Value first;
    QM_TRY(evaluation::operand(runtime, frame, *loop.iterable, first));
    LocalSlot& variable = frame.locals[loop.slot];
    if (loop.rangeEnd) {
        Value end;
        QM_TRY(evaluation::operand(runtime, frame, *loop.rangeEnd, end));
        if (!first.isInt() || !end.isInt()) return evaluation::failRange(runtime, frame, first, end);
        const int32_t stop = end.asInt();
        for (int32_t counter = first.asInt(); counter < stop; ++counter) {
            variable.assigned = true;
            variable.kind = TypeKind::Other;
            evaluation::copyValue(variable.value, Value::ofInt(counter));
            const ExecResult body = runBodyOf(runtime, frame, loop.body);
            if (leavesLoop(body)) return afterLoop(body);
        }
        return ExecResult{};
    }
    const Value* items = nullptr;
    uint64_t count = 0;
    if (first.isList()) {
        items = first.asList().data();
        count = first.asList().size();
    } else if (first.isRecord()) {
        items = first.asRecord()->keys;
        count = first.asRecord()->keyCount;
    } else {
        return evaluation::failForOver(runtime, frame, first);
    }
    for (uint64_t i = 0; i < count; ++i) {
        variable.assigned = true;
        variable.kind = TypeKind::Other;
        variable.value = items[i];
        const ExecResult body = runBodyOf(runtime, frame, loop.body);
        if (leavesLoop(body)) return afterLoop(body);
    }
    return ExecResult{};
}

[[gnu::noinline]] Error runStore(Runtime& runtime, CallFrame& frame, const Assignment& assignment)
{
    Value value;
    QM_TRY(evaluation::operand(runtime, frame, *assignment.value, value));
    Value stored;
    return runtime.store(frame, assignment, value, stored);
}

// One statement; a normal end is (0, 0).
[[gnu::always_inline]] inline ExecResult execStatement(Runtime& runtime, CallFrame& frame, const Stmt& stmt)
{
    switch (stmt.kind) {
    case StmtKind::Expression: {
        Value dropped;
        QM_TRY(evaluation::operand(runtime, frame, *stmt.expression.expr, dropped));
        return ExecResult{};
    }

    case StmtKind::LocalDecl: {
        LocalSlot& slot = frame.locals[stmt.localDecl.slot];
        slot.assigned = true;
        slot.kind = stmt.localDecl.type;
        slot.value = evaluation::zeroOf(stmt.localDecl.type);
        return ExecResult{};
    }

    case StmtKind::Assign: {
        // The common "local = value" of a local without a declared kind
        // needs no conversion; the value goes straight into the slot (a
        // failure ends the function, and its locals with it).
        const Assignment& assignment = stmt.assign;
        if (assignment.targetKind == AssignTargetKind::Local && assignment.op == AssignOp::Set &&
            frame.locals[assignment.local.slot].kind == TypeKind::Other) {
            QM_TRY(evaluation::operand(runtime, frame, *assignment.value, frame.locals[assignment.local.slot].value));
            return ExecResult{};
        }
        QM_TRY(runStore(runtime, frame, assignment));
        return ExecResult{};
    }

    case StmtKind::If: {
        Value condition;
        QM_TRY(evaluation::operand(runtime, frame, *stmt.ifStmt.condition, condition));
        const StmtList& branch = evaluation::isTrue(condition) ? stmt.ifStmt.thenBody : stmt.ifStmt.elseBody;
        if (branch.empty()) return ExecResult{};
        return runBodyOf(runtime, frame, branch);
    }

    case StmtKind::Return:
        QM_TRY(evaluation::operand(runtime, frame, *stmt.returnStmt.value, frame.returnValue));
        return ExecResult{Error::None, Control::Return};

    case StmtKind::While: return runWhile(runtime, frame, stmt.whileStmt);
    case StmtKind::For: return runFor(runtime, frame, stmt.forStmt);

    case StmtKind::Break: return ExecResult{Error::None, Control::Break};
    case StmtKind::Continue: return ExecResult{Error::None, Control::Continue};
    case StmtKind::Fail: return evaluation::failStatement(runtime, frame, *stmt.fail);
    }
    return ExecResult{};
}

// A branch or loop body: one statement runs in place, longer bodies through execBlock.
ExecResult runBodyOf(Runtime& runtime, CallFrame& frame, const StmtList& body)
{
    if (body.size() == 1) return execStatement(runtime, frame, body[0]);
    return runtime.execBlock(frame, body);
}

} // namespace

Error evaluation::failRange(Runtime& runtime, CallFrame& frame, const Value& first, const Value& end)
{
    QM_TRY_ASSIGN(const std::string_view from, runtime.printed(first));
    QM_TRY_ASSIGN(const std::string_view to, runtime.printed(end));
    return runtime.failWith(frame, {"a range is of ints: ", from, "..", to});
}

Error evaluation::failForOver(Runtime& runtime, CallFrame& frame, const Value& iterable)
{
    QM_TRY_ASSIGN(const std::string_view text, runtime.printed(iterable));
    return runtime.failWith(frame, {"for over ", text});
}

Error evaluation::failStatement(Runtime& runtime, const CallFrame& frame, const FailInfo& info)
{
    // A script function's fail is a script error with its own text.
    if (!frame.classic()) {
        runtime.lastError = ScriptError{info.file, info.message, info.line};
        return Error::ScriptFault;
    }
    if (info.code != Error::ScriptNotFound && info.code != Error::IncludeCycle)
        runtime.loadError = ScriptError{info.file, info.message, info.line};
    return info.code;
}

ExecResult Runtime::execBlock(CallFrame& frame, const StmtList& statements)
{
    for (const Stmt& stmt : statements) {
        const ExecResult result = execStatement(*this, frame, stmt);
        if (result.error != Error::None || result.control != Control::Normal) return result;
    }
    return ExecResult{};
}

} // namespace qm
