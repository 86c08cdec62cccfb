// Statement execution: a statement list run in one call frame, giving an
// error code and how the list ended (normally, return, break, continue).
#include "script/runtime.h"

namespace qm {

namespace {

// An Object local starts as an empty string, just like a String one, and not as nil. Kinds without
// a case of their own, Other among them, start as nil.
Value defaultOf(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Int: return Value::ofInt(0);
    case TypeKind::Float: return Value::ofFloat(0.0f);
    case TypeKind::String:
    case TypeKind::Object: return Value::ofString({});
    case TypeKind::Bool: return Value::ofBool(false);
    default: return Value::nil();
    }
}

// Control stays Normal beside an error, so a caller has to test the error first: control alone
// would look like a list that ran to its end.
ExecResult failed(Error error) { return ExecResult{error, Control::Normal}; }

} // namespace

// Branches and loop bodies run by recursion in the same frame, so they share its locals. The first
// statement that fails or ends with a control other than Normal ends the list. Loops consume Break
// and Continue, while Return passes through every level; its value travels in frame.returnValue,
// not in the result.
ExecResult Runtime::execBlock(CallFrame& frame, const StmtList& statements)
{
    for (const Stmt& stmt : statements) {
        switch (stmt.kind) {
        case StmtKind::Expression: {
            Value dropped;
            if (const Error error = evalInto(frame, *stmt.expression.expr, dropped); error != Error::None)
                return failed(error);
            break;
        }

        case StmtKind::LocalDecl: {
            // Running the declaration again resets the local, so one inside a loop body starts
            // from its default on each pass. The kind kept here also decides whether a later
            // assignment may take the short way without conversion.
            LocalSlot& slot = frame.locals[stmt.localDecl.slot];
            slot.assigned = true;
            slot.kind = stmt.localDecl.type;
            slot.value = defaultOf(stmt.localDecl.type);
            break;
        }

        case StmtKind::Assign: {
            // The right side is evaluated before the target is touched, so when it fails the
            // assignment itself has changed nothing.
            Value value;
            if (const Error error = evalInto(frame, *stmt.assign.value, value); error != Error::None)
                return failed(error);
            // The common "local = value" of a local without a declared kind needs no conversion.
            if (stmt.assign.targetKind == AssignTargetKind::Local && stmt.assign.op == AssignOp::Set &&
                frame.locals[stmt.assign.local.slot].kind == TypeKind::Other) {
                frame.locals[stmt.assign.local.slot].value = value;
                break;
            }
            // Compound operators, targets other than locals and locals of a declared kind go
            // through store. The value it hands back is not needed by a statement.
            Value stored;
            if (const Error error = store(frame, stmt.assign, value, stored); error != Error::None) return failed(error);
            break;
        }

        case StmtKind::If: {
            Value condition;
            if (const Error error = evalInto(frame, *stmt.ifStmt.condition, condition); error != Error::None)
                return failed(error);
            const StmtList& branch = condition.truthy() ? stmt.ifStmt.thenBody : stmt.ifStmt.elseBody;
            // This break leaves only the switch; a false condition without an else comes here too
            // and goes on with the next statement.
            if (branch.empty()) break;
            const ExecResult result = execBlock(frame, branch);
            // Break and Continue are handed up unchanged, because the loop they belong to is
            // further out than this branch.
            if (result.error != Error::None || result.control != Control::Normal) return result;
            break;
        }

        case StmtKind::Return:
            if (const Error error = evalInto(frame, *stmt.returnStmt.value, frame.returnValue); error != Error::None)
                return failed(error);
            return ExecResult{Error::None, Control::Return};

        case StmtKind::While: {
            for (;;) {
                Value condition;
                if (const Error error = evalInto(frame, *stmt.whileStmt.condition, condition); error != Error::None)
                    return failed(error);
                if (!condition.truthy()) break;
                const ExecResult result = execBlock(frame, stmt.whileStmt.body);
                // Continue needs no test: it has already ended the body's list, and the next pass
                // evaluates the condition again.
                if (result.error != Error::None || result.control == Control::Return) return result;
                if (result.control == Control::Break) break;
            }
            break;
        }

        case StmtKind::For: {
            const ForStmt& loop = stmt.forStmt;
            Value first;
            if (const Error error = evalInto(frame, *loop.iterable, first); error != Error::None) return failed(error);
            // The reference is held while the body runs, so the frame's locals must stay where
            // they are until the loop ends.
            LocalSlot& variable = frame.locals[loop.slot];
            auto runBody = [&](const Value& item, bool& leave) -> ExecResult {
                variable.assigned = true;
                // Each pass sets the kind back to Other, so the variable takes items of differing
                // kinds as they are, even if the body changed the slot.
                variable.kind = TypeKind::Other;
                variable.value = item;
                const ExecResult result = execBlock(frame, loop.body);
                // Continue is left out on purpose of this test: it ends the pass, not the loop.
                leave = result.error != Error::None || result.control == Control::Return ||
                        result.control == Control::Break;
                return result;
            };
            bool leave = false;
            if (loop.rangeEnd) {
                // The end is evaluated once, before the first pass, and is exclusive: 0..3 runs
                // with 0, 1 and 2, while 3..3 and 5..2 run no pass.
                Value end;
                if (const Error error = evalInto(frame, *loop.rangeEnd, end); error != Error::None) return failed(error);
                if (!first.isInt() || !end.isInt()) {
                    const Result<std::string_view> from = printed(first);
                    if (!from) return failed(from.error());
                    const Result<std::string_view> to = printed(end);
                    if (!to) return failed(to.error());
                    return failed(failWith(frame, {"a range is of ints: ", *from, "..", *to}));
                }
                const int32_t stop = end.asInt();
                // The counter is separate from the script's variable, so a body that assigns the
                // variable does not change the number of passes. It cannot overflow, since it is
                // raised only while below stop.
                for (int32_t counter = first.asInt(); counter < stop; ++counter) {
                    const ExecResult result = runBody(Value::ofInt(counter), leave);
                    if (leave) {
                        // An error or a return goes to the caller; a break is used up here, and
                        // the list continues after the loop.
                        if (result.error != Error::None || result.control == Control::Return) return result;
                        break;
                    }
                }
                break;
            }
            Value* items = nullptr;
            uint64_t count = 0;
            if (first.isList()) {
                items = first.asList().data();
                count = first.asList().size();
            } else if (first.isRecord()) {
                // A record is walked by its keys, so the variable receives keys and the body has
                // to look the values up.
                items = first.asRecord()->keys;
                count = first.asRecord()->keyCount;
            } else {
                const Result<std::string_view> text = printed(first);
                if (!text) return failed(text.error());
                return failed(failWith(frame, {"for over ", *text}));
            }
            for (uint64_t i = 0; i < count; ++i) {
                const ExecResult result = runBody(items[i], leave);
                if (leave) {
                    if (result.error != Error::None || result.control == Control::Return) return result;
                    break;
                }
            }
            break;
        }

        case StmtKind::Break: return ExecResult{Error::None, Control::Break};
        case StmtKind::Continue: return ExecResult{Error::None, Control::Continue};

        case StmtKind::Fail: {
            const FailInfo& info = *stmt.fail;
            // A script function's fail is a script error with its own text.
            if (!frame.classic()) {
                lastError = ScriptError{info.file, info.message, info.line};
                return failed(Error::ScriptFault);
            }
            // These two codes leave loadError as it was; any other code replaces it with this
            // statement's file, message and line.
            if (info.code != Error::ScriptNotFound && info.code != Error::IncludeCycle)
                loadError = ScriptError{info.file, info.message, info.line};
            return failed(info.code);
        }
        }
    }
    return ExecResult{};
}

} // namespace qm
