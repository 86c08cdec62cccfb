// Expression evaluation: one node to one value inside a call frame. Errors
// stop at once and pass up; the frame's line is the line errors report.
#include "script/values/arena.h"
#include "script/runtime/eval_calls.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_targets.h"

namespace qm {

namespace {

// Negation subtracts in unsigned arithmetic, where overflow wraps, and comes back through here:
// the negative of -2147483648 is -2147483648 again, where a signed minus would be undefined.
int32_t wrapped(uint32_t bits) { return static_cast<int32_t>(bits); }

// The stored value of a local or a literal, read in place; none for other nodes.
const Value* leafValue(const CallFrame& frame, const Expr& expr)
{
    // This points into the frame's own slot, so a later assignment to the local shows through the
    // pointer. Callers must finish whatever may assign before they read it.
    if (expr.kind == ExprKind::Local) return &frame.locals[expr.local.slot].value;
    if (expr.kind == ExprKind::Literal) return &expr.literal.value;
    return nullptr;
}

// The components that serve the object and implement the trait, in attach order.
template <class Visit>
void componentsWith(const Runtime& runtime, const Object& object, const TraitRef& trait, Visit visit)
{
    // The visitor answers false to end the walk early and true to go on.
    for (Object* component : object.components)
        if (object.serves(*component) && runtime.hasTraitRef(*component, trait))
            if (!visit(*component)) return;
}

} // namespace

Value evaluation::classicOperator(ClassicOp op, const Value* operands)
{
    // Both operands were evaluated before this call. The one-operand operators read only this
    // first one.
    const Value& first = operands[0];
    switch (op) {
    case ClassicOp::Add:
    case ClassicOp::Sub:
    case ClassicOp::Mul:
    case ClassicOp::Div:
    case ClassicOp::Lt:
    case ClassicOp::Le:
    case ClassicOp::Gt:
    // The cast keeps the number of the operator, so these eight must have the same numbers in
    // ClassicOp and BinaryOp. Reordering one enum alone would silently run a different operator.
    case ClassicOp::Ge: return Value::binaryOp(static_cast<BinaryOp>(op), first, operands[1]);
    // Equality compares what classicInt makes of each side, not the values themselves, so two
    // different values that reduce to the same int are equal here.
    case ClassicOp::Eq: return Value::ofInt(first.classicInt() == operands[1].classicInt() ? 1 : 0);
    case ClassicOp::Ne: return Value::ofInt(first.classicInt() != operands[1].classicInt() ? 1 : 0);
    // The && skips at most a conversion. Classic And and Or do not short-circuit the script's
    // operands, whose side effects have already happened.
    case ClassicOp::And: return Value::ofInt(first.classicInt() != 0 && operands[1].classicInt() != 0 ? 1 : 0);
    case ClassicOp::Or: return Value::ofInt(first.classicInt() != 0 || operands[1].classicInt() != 0 ? 1 : 0);
    case ClassicOp::Neg:
        // A float stays a float; every other kind goes through toInt and answers an int.
        if (first.isFloat()) return Value::ofFloat(-first.asFloat());
        return Value::ofInt(wrapped(0u - static_cast<uint32_t>(first.toInt())));
    case ClassicOp::Not: return Value::ofInt(first.classicInt() == 0 ? 1 : 0);
    case ClassicOp::Truthy: return Value::ofInt(first.classicInt() != 0 ? 1 : 0);
    }
    return Value::ofInt(0);
}

Error evaluation::classicVariable(Runtime& runtime, const CallFrame& frame, const ClassicVarExpr& variable, Value& out)
{
    // A name is tried as an assigned local, a variable of self, self's own name, then the name of
    // an object in the world. A local slot that is not yet assigned is passed over, so until the
    // first assignment the name can still mean one of the later choices.
    if (variable.hasLocal && frame.locals[variable.slot].assigned) {
        out = frame.locals[variable.slot].value;
        return Error::None;
    }
    if (frame.self) {
        if (const VarSlot* slot = frame.self->varById(variable.nameId)) {
            out = slot->value;
            return Error::None;
        }
        // This comes after varById, so a variable stored under the same id wins over the object's
        // name.
        if (variable.isThis) {
            out = Value::ofString(frame.self->name);
            return Error::None;
        }
    }
    if (const Object* named = runtime.findObject(variable.text)) {
        out = Value::ofString(named->name);
        return Error::None;
    }
    // An unknown name is no error in classic code: it is counted and reads as 0. Only a failure of
    // the counting itself stops the evaluation.
    QM_TRY(runtime.countName(runtime.missingVariables, variable.text));
    out = Value::ofInt(0);
    return Error::None;
}

// Each node kind with a frame of its own runs in its own function, reached
// by a tail call, so the dispatcher itself needs no stack frame.
Error evaluation::binary(Runtime& runtime, CallFrame& frame, const Expr& expr, Value& out)
{
    const BinaryExpr& node = expr.binary;
    Value leftValue;
    Value rightValue;
    const Value* left = &leftValue;
    const Value* right = &rightValue;
    // A local or literal on the right has no side effects, so both operands
    // can be read where they are; otherwise the left one is copied before the
    // right one runs (a classic assignment there may change the left local).
    if (const Value* rightLeaf = leafValue(frame, *node.right)) {
        if (const Value* leftLeaf = leafValue(frame, *node.left)) {
            frame.line = node.left->line;
            left = leftLeaf;
        } else {
            QM_TRY(operand(runtime, frame, *node.left, leftValue));
        }
        // The pointer was taken before the left side ran but is read after it. If the left side
        // changes this local from 1 to 5, the right operand is 5, as left-to-right order requires.
        right = rightLeaf;
    } else {
        QM_TRY(operand(runtime, frame, *node.left, leftValue));
        QM_TRY(operand(runtime, frame, *node.right, rightValue));
    }
    // Evaluating the operands moved the frame's line to theirs, so it is set back for an error of
    // the operator itself.
    frame.line = expr.line;
    // Two ints are tried without the general operator. When intOperator answers false, the same
    // operands go on to binaryOp, which also takes every other mix of kinds.
    if (left->isInt() && right->isInt() &&
        evaluation::intOperator(node.op, left->asInt(), right->asInt(), frame.classic(), out))
        return Error::None;
    return runtime.binaryOp(frame, node.op, *left, *right, out);
}

Error evaluation::selfVariable(Runtime& runtime, CallFrame& frame, const SelfVarExpr& variable, Value& out)
{
    // The object's own variable hides one with the same id on its owner, which is asked only when
    // the object has none. A variable found on neither is an error, unlike an unknown field in
    // fieldOf, which reads as nil.
    const VarSlot* slot = frame.self ? frame.self->varById(variable.nameId) : nullptr;
    if (!slot && frame.self && frame.self->owner) slot = frame.self->owner->varById(variable.nameId);
    if (!slot) return runtime.failNoVariable(frame, variable.name);
    out = slot->value;
    return Error::None;
}

Error Runtime::evalInto(CallFrame& frame, const Expr& expr, Value& out)
{
    // The line is set before any work, so an error below reports this node. Evaluating a child
    // overwrites it, and a caller that can still fail after its children has to set it again, as
    // binary does.
    frame.line = expr.line;
    switch (expr.kind) {
    case ExprKind::Literal: evaluation::copyValue(out, expr.literal.value); return Error::None;
    case ExprKind::Local: evaluation::copyValue(out, frame.locals[expr.local.slot].value); return Error::None;
    case ExprKind::Binary: return evaluation::binary(*this, frame, expr, out);
    case ExprKind::Call: return evaluation::callByName(*this, frame, expr.call, out);
    case ExprKind::MethodCall:
        return evaluation::methodCall(*this, frame, *expr.methodCall.call, *expr.methodCall.call->object, out);
    case ExprKind::Self:
        if (frame.self) {
            out = frame.self->asValue();
        } else {
            out = Value::nil();
        }
        return Error::None;
    case ExprKind::SelfVar: return evaluation::selfVariable(*this, frame, expr.selfVar, out);
    // Kinds without a case here are looked up in the second switch, in rare; a kind that neither
    // names evaluates to nil without an error.
    default: return evaluation::rare(*this, frame, expr, out);
    }
}

Error evaluation::negate(Runtime& runtime, CallFrame& frame, const Value& operand, Value& out)
{
    if (operand.isInt()) {
        out = Value::ofInt(wrapped(0u - static_cast<uint32_t>(operand.asInt())));
        return Error::None;
    }
    if (operand.isFloat()) {
        out = Value::ofFloat(-operand.asFloat());
        return Error::None;
    }
    // Other kinds cannot be negated. The error text is a minus sign followed by the printed
    // operand.
    QM_TRY_ASSIGN(const std::string_view text, runtime.printed(operand));
    return runtime.failWith(frame, {"-", text});
}

Error evaluation::fieldOf(Runtime& runtime, CallFrame& frame, const FieldExpr& node, const Value& holder, Value& out)
{
    if (holder.isRecord()) {
        const RecordBody* body = holder.asRecord();
        // Keys and values are counted separately, so only complete pairs are searched: with 3 keys
        // and 2 values the third key is never looked at.
        const uint64_t pairs = body->keyCount < body->valueCount ? body->keyCount : body->valueCount;
        for (uint64_t i = 0; i < pairs; ++i) {
            const Value& key = body->keys[i];
            // Only string keys can match a field name, and with duplicate keys the first one wins.
            if (key.isString() && key.asString() == node.name) {
                out = body->values[i];
                return Error::None;
            }
        }
        // A missing field of a record is an error, while indexOf answers nil for a missing key of
        // the same record.
        return runtime.failWith(frame, {"no field ", node.name});
    }
    QM_TRY_ASSIGN(Object* resolved, runtime.asObject(frame, holder));
    Object& object = *resolved;
    // An object whose reference has a qualifier answers nil for every field, its name included,
    // before any variable is looked up.
    if (!object.reference.qualifier.empty()) {
        out = Value::nil();
        return Error::None;
    }
    // The name field is answered from the object itself, ahead of a variable with the same id.
    if (names::isName(node.name)) {
        out = Value::ofString(object.name);
        return Error::None;
    }
    if (const VarSlot* slot = object.varById(node.nameId)) {
        out = slot->value;
        return Error::None;
    }
    // Nil is set first, so it remains the answer when no hook is installed or the hook returns
    // nothing. The engine is asked last, and a script variable therefore hides an engine field.
    out = Value::nil();
    if (runtime.fieldHooksInstalled && runtime.engineFieldRead) {
        if (const std::optional<Value> answer =
                runtime.engineFieldRead(runtime.fieldHookContext, runtime, object, node.name))
            out = *answer;
    }
    return Error::None;
}

Error evaluation::indexOf(Runtime& runtime, CallFrame& frame, const Value& container, const Value& index, Value& out)
{
    if (container.isList()) {
        const std::span<Value> items = container.asList();
        // Only an int from 0 to size - 1 is accepted. For a list of 3 that is 0, 1 or 2; an index
        // of 3, -1 or any float is an error.
        if (index.isInt() && index.asInt() >= 0 && static_cast<uint64_t>(index.asInt()) < items.size()) {
            out = items[static_cast<size_t>(index.asInt())];
            return Error::None;
        }
        QM_TRY_ASSIGN(const std::string_view text, runtime.printed(index));
        const std::string count = std::to_string(items.size());
        return runtime.failWith(frame, {"index ", text, " of a list of ", count});
    }
    if (container.isRecord()) {
        const RecordBody* body = container.asRecord();
        const uint64_t pairs = body->keyCount < body->valueCount ? body->keyCount : body->valueCount;
        // A key that is not found leaves this nil. Keys are compared as whole values, so they need
        // not be strings, and the first equal key wins.
        out = Value::nil();
        for (uint64_t i = 0; i < pairs; ++i) {
            if (body->keys[i].equals(index)) {
                out = body->values[i];
                break;
            }
        }
        return Error::None;
    }
    QM_TRY_ASSIGN(const std::string_view containerText, runtime.printed(container));
    QM_TRY_ASSIGN(const std::string_view indexText, runtime.printed(index));
    return runtime.failWith(frame, {containerText, "[", indexText, "]"});
}

Error evaluation::traitQueryOf(Runtime& runtime, CallFrame& frame, const TraitQueryExpr& node, const Value& subject,
                               Value& out)
{
    // A query that has no trait works with this empty reference, so the code below never follows a
    // null pointer.
    static const TraitRef noTrait;
    const TraitRef& trait = node.trait ? *node.trait : noTrait;
    switch (node.query) {
    case TraitQueryKind::Is:
        // Is and As pass the subject straight to valueIs, whereas Get and All first turn it into
        // an object and pass up the error if that fails.
        out = Value::ofTruth(runtime.valueIs(subject, trait), frame.classic());
        return Error::None;
    case TraitQueryKind::As: out = runtime.valueIs(subject, trait) ? subject : Value::nil(); return Error::None;
    case TraitQueryKind::Get: {
        QM_TRY_ASSIGN(Object* object, runtime.asObject(frame, subject));
        out = Value::nil();
        // Returning false ends the walk at the first match, so Get answers the component attached
        // earliest, or nil when none matches.
        componentsWith(runtime, *object, trait, [&](Object& component) {
            out = component.asValue();
            return false;
        });
        return Error::None;
    }
    case TraitQueryKind::All: {
        QM_TRY_ASSIGN(Object* object, runtime.asObject(frame, subject));
        // The first walk counts and the second fills an array of exactly that size. Both must use
        // the same conditions, or the second would construct past the end. Without a match the
        // answer is an empty list, not nil.
        uint32_t count = 0;
        componentsWith(runtime, *object, trait, [&](Object&) {
            ++count;
            return true;
        });
        QM_TRY_ASSIGN(Value* items, arena::allocateArray<Value>(runtime.stringArena, count));
        uint32_t filled = 0;
        componentsWith(runtime, *object, trait, [&](Object& component) {
            std::construct_at(items + filled++, component.asValue());
            return true;
        });
        out = Value::ofList(items, count);
        return Error::None;
    }
    }
    return Error::None;
}

Error evaluation::rare(Runtime& runtime, CallFrame& frame, const Expr& expr, Value& out)
{
    switch (expr.kind) {
    case ExprKind::ClassicVar: return evaluation::classicVariable(runtime, frame, expr.classicVar, out);

    case ExprKind::ClassicOp: {
        const ClassicOpExpr& node = expr.classicOp;
        Value operands[2];
        // At most two arguments are run. An operand without an argument keeps its default value.
        const uint32_t count = node.args.size() < 2 ? node.args.size() : 2;
        // The right operand runs before the left: with two arguments i is 1, then 0. This is the
        // reverse of binary, and it matters when both operands have side effects.
        for (uint32_t i = count; i-- > 0;)
            QM_TRY(runtime.evalInto(frame, *node.args[i], operands[i]));
        out = evaluation::classicOperator(node.op, operands);
        return Error::None;
    }

    case ExprKind::Unary: {
        Value operand;
        QM_TRY(runtime.evalInto(frame, *expr.unary.operand, operand));
        if (expr.unary.op == UnaryOp::Not) {
            out = Value::ofTruth(!evaluation::isTrue(operand), frame.classic());
            return Error::None;
        }
        return evaluation::negate(runtime, frame, operand, out);
    }

    case ExprKind::Logical: {
        const LogicalExpr& node = expr.logical;
        Value operand;
        QM_TRY(runtime.evalInto(frame, *node.left, operand));
        const bool left = evaluation::isTrue(operand);
        // The left side decides when it is true for an or, or false for an and. For "false and x"
        // both sides of this test are false, so x never runs; for "false or x" they differ and x
        // decides.
        if (left == node.isOr) {
            out = Value::ofTruth(left, frame.classic());
            return Error::None;
        }
        QM_TRY(runtime.evalInto(frame, *node.right, operand));
        // The result is a truth value, not the operand: "0 or 7" does not answer 7.
        out = Value::ofTruth(evaluation::isTrue(operand), frame.classic());
        return Error::None;
    }

    case ExprKind::Assignment: {
        const Assignment& assignment = *expr.assign.assignment;
        Value value;
        // The right side runs before store touches the target, so it still reads the target's old
        // value.
        QM_TRY(runtime.evalInto(frame, *assignment.value, value));
        return runtime.store(frame, assignment, value, out);
    }

    case ExprKind::Host:
        // The host is the owner of the running object. Without a self, or for an object that has
        // no owner, it is nil.
        out = frame.self && frame.self->owner ? frame.self->owner->asValue() : Value::nil();
        return Error::None;

    case ExprKind::Field: {
        Value holder;
        QM_TRY(runtime.evalInto(frame, *expr.field.object, holder));
        return evaluation::fieldOf(runtime, frame, expr.field, holder, out);
    }

    case ExprKind::Index: {
        Value container;
        Value index;
        // The container runs before the index, which shows when both have side effects.
        QM_TRY(runtime.evalInto(frame, *expr.index.object, container));
        QM_TRY(runtime.evalInto(frame, *expr.index.index, index));
        return evaluation::indexOf(runtime, frame, container, index, out);
    }

    case ExprKind::List: {
        const ExprList& items = expr.list.items;
        QM_TRY_ASSIGN(Value* storage, arena::allocateArray<Value>(runtime.stringArena, items.size()));
        for (uint32_t i = 0; i < items.size(); ++i) {
            // Arena memory holds no values yet, and evalInto assigns to an existing one, so each
            // slot is constructed just before it is filled.
            std::construct_at(storage + i);
            QM_TRY(runtime.evalInto(frame, *items[i], storage[i]));
        }
        out = Value::ofList(storage, items.size());
        return Error::None;
    }

    case ExprKind::Map: {
        const MapExpr& node = expr.map;
        QM_TRY_ASSIGN(RecordBody* body, arena::allocateArray<RecordBody>(runtime.stringArena, 1));
        // All keys run before the first value: a map with keys a(), b() and values c(), d() calls
        // a, b, c, d in that order.
        QM_TRY_ASSIGN(Value* keys, arena::allocateArray<Value>(runtime.stringArena, node.keys.size()));
        for (uint32_t i = 0; i < node.keys.size(); ++i) {
            std::construct_at(keys + i);
            QM_TRY(runtime.evalInto(frame, *node.keys[i], keys[i]));
        }
        QM_TRY_ASSIGN(Value* values, arena::allocateArray<Value>(runtime.stringArena, node.values.size()));
        for (uint32_t i = 0; i < node.values.size(); ++i) {
            std::construct_at(values + i);
            QM_TRY(runtime.evalInto(frame, *node.values[i], values[i]));
        }
        // The body is filled only when every key and value has succeeded, so a record that a
        // script can reach is complete. Duplicate keys are kept; the look-ups take the first.
        std::construct_at(body, RecordBody{keys, node.keys.size(), values, node.values.size()});
        out = Value::ofRecord(body);
        return Error::None;
    }

    case ExprKind::ObjectByName: {
        Object* object = runtime.findObject(expr.objectByName.name);
        // A name that no object has reads as nil and is not an error.
        out = object ? object->asValue() : Value::nil();
        return Error::None;
    }

    case ExprKind::Path: out = Value::ofString(runtime.stripEnumPrefix(expr.path.text)); return Error::None;

    case ExprKind::TraitQuery: {
        Value subject;
        QM_TRY(runtime.evalInto(frame, *expr.traitQuery.subject, subject));
        return evaluation::traitQueryOf(runtime, frame, expr.traitQuery, subject, out);
    }
    default: break;
    }
    // Node kinds without a case end here as nil.
    out = Value::nil();
    return Error::None;
}

} // namespace qm
