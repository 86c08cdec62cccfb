// The pieces of the evaluator that its files share: call nodes, the rarer
// node kinds, inline truthiness and the failures of statements. Only the
// tree walker (eval*.cpp, exec.cpp) and the register machine include it.
#pragma once

#include "script/runtime/runtime.h"

#include <cstring>

namespace qm::evaluation {

// The value a parameter, field or local of a declared kind starts from.
inline Value zeroOf(TypeKind kind)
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

// True when converting the value to the declared kind would give it back
// unchanged (a string's conversion to a string is an equal copy).
inline bool fitsKind(const Value& value, TypeKind kind)
{
    switch (kind) {
    case TypeKind::Other: return true;
    case TypeKind::Int: return value.isInt();
    case TypeKind::Float: return value.isFloat();
    case TypeKind::Bool: return value.isBool();
    case TypeKind::String: return value.isString();
    default: return false;
    }
}

Error callByName(Runtime& runtime, CallFrame& frame, const CallExpr& call, Value& out);
Error methodCall(Runtime& runtime, CallFrame& frame, const MethodCall& call, const Expr& objectExpr, Value& out);

// What a method call on a receiver runs: the object and its function. No
// function (and no error) leaves the call to the native-method fallback.
struct MethodTarget {
    Object* target = nullptr;
    FnDecl* function = nullptr;
};
// A native called by name from classic code (Runtime::callById): the int 0
// unless it answers, its failure a warning, only running out of memory an
// error.
Error classicNative(Runtime& runtime, CallFrame& frame, const NativeEntry& native, std::string_view name,
                    std::span<const Value> args, Value& out);

// What a call of a trait method or a trait's default body runs, found
// before its named arguments run: the object and function (none: the trait
// gives no body, and the call gives nil), and whether the first positional
// argument is the object rather than an argument.
struct BodyTarget {
    Object* self = nullptr;
    const FnDecl* function = nullptr;
    bool skipsFirst = false;
};
Result<BodyTarget> bodyTarget(Runtime& runtime, CallFrame& frame, const CallTarget& target,
                              std::span<const Value> positional, const CallExpr& call);

// The receiver of a method call on the evaluated subject: the object, or the
// component of an "as" query's project trait; none for a reference to an
// object of another level (the call gives nil).
Result<Object*> receiverOf(Runtime& runtime, CallFrame& frame, const Value& subject, const Expr& objectExpr);
// The look-up of methodCall once the receiver is known; `viaQuery` when the
// receiver came from a trait query, which keeps the components out of it.
Result<MethodTarget> findMethod(Runtime& runtime, CallFrame& frame, Object& receiver, const MethodCall& call,
                                bool viaQuery);

// A native called from script code with its arguments evaluated: bools and
// objects converted by its signature, the calling object and inNative set
// while it runs, its failure reported under the call's name.
Error runNative(Runtime& runtime, CallFrame& frame, const NativeEntry& native, std::string_view name, Value* args,
                uint32_t count, Value& out);

// The parts of runNative, for the register machine's inline call.
inline void convertArguments(const NativeEntry& native, Value* args, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        Value& arg = args[i];
        if (arg.isBool()) {
            if ((native.boolsAsInts >> i) & 1) arg = Value::ofInt(arg.asBool() ? 1 : 0);
        } else if (arg.isObject() && ((native.objectsAsNames >> i) & 1)) {
            const Object* object = Object::fromCell(arg.asObject());
            arg = Value::ofString(object ? (object->owner ? object->owner->name : object->name) : std::string_view());
        }
    }
}
inline NativeResult invokeNative(Runtime& runtime, Object* self, const NativeEntry& native, const Value* args,
                                 uint32_t count)
{
    const bool savedInNative = runtime.inNative;
    Object* const savedCurrent = runtime.currentObject;
    runtime.inNative = true;
    runtime.currentObject = self;
    NativeResult result;
    // The native is handed the owner of a component, else the object itself.
    native.fn(result, native.context, runtime, self && self->owner ? self->owner : self, args, count);
    runtime.inNative = savedInNative;
    runtime.currentObject = savedCurrent;
    return result;
}
// A native's failure: OutOfMemory as it is, any other code a script error under the call's name.
Error nativeFailure(Runtime& runtime, CallFrame& frame, std::string_view name, Error error);

// Unary minus of an evaluated operand: ints wrap, floats negate, anything else fails.
Error negate(Runtime& runtime, CallFrame& frame, const Value& operand, Value& out);
// The failures of a for statement: a range of non-ints, an iterable that is no list or record.
Error failRange(Runtime& runtime, CallFrame& frame, const Value& first, const Value& end);
Error failForOver(Runtime& runtime, CallFrame& frame, const Value& iterable);
// A fail statement: a script error of its own text, or the classic load error it carries.
Error failStatement(Runtime& runtime, const CallFrame& frame, const FailInfo& info);

} // namespace qm::evaluation

namespace qm::evaluation {

// The node kinds that run less often, kept out of the hot evaluator's frame.
Error rare(Runtime& runtime, CallFrame& frame, const Expr& expr, Value& out);

// The nodes whose operands are evaluated: a field of a record or object, an
// index into a list or record, a trait query; and a variable of self (or of
// its owner).
Error fieldOf(Runtime& runtime, CallFrame& frame, const FieldExpr& node, const Value& holder, Value& out);
Error indexOf(Runtime& runtime, CallFrame& frame, const Value& container, const Value& index, Value& out);
Error traitQueryOf(Runtime& runtime, CallFrame& frame, const TraitQueryExpr& node, const Value& subject, Value& out);
[[gnu::noinline]] Error selfVariable(Runtime& runtime, CallFrame& frame, const SelfVarExpr& variable, Value& out);

// A classic operator over its evaluated operands (one or two): never fails.
Value classicOperator(ClassicOp op, const Value* operands);
// A classic variable's value: the local standing in, self's variable, self's
// name for "this", an object's name, else the int 0 and the name counted.
Error classicVariable(Runtime& runtime, const CallFrame& frame, const ClassicVarExpr& variable, Value& out);

// Truthiness, with the tags conditions usually carry tested inline.
inline bool isTrue(const Value& value)
{
    if (value.isBool()) return value.asBool();
    if (value.isInt()) return value.asInt() != 0;
    return value.truthy();
}

} // namespace qm::evaluation

namespace qm::evaluation {

// Int operands of the frequent operators, without the general path's checks;
// false for an operator that has no such path.
inline bool intOperator(BinaryOp op, int32_t left, int32_t right, bool classic, Value& out)
{
    const uint32_t l = static_cast<uint32_t>(left);
    const uint32_t r = static_cast<uint32_t>(right);
    switch (op) {
    case BinaryOp::Add: out = Value::ofInt(static_cast<int32_t>(l + r)); return true;
    case BinaryOp::Sub: out = Value::ofInt(static_cast<int32_t>(l - r)); return true;
    case BinaryOp::Mul: out = Value::ofInt(static_cast<int32_t>(l * r)); return true;
    case BinaryOp::Div:
        // Division by 0 gives 0, and by -1 negates with wrap-around (INT_MIN / -1 traps).
        out = Value::ofInt(right == 0 ? 0 : right == -1 ? static_cast<int32_t>(0u - l) : left / right);
        return true;
    case BinaryOp::Mod: out = Value::ofInt(right == 0 || right == -1 ? 0 : left % right); return true;
    case BinaryOp::Eq: out = Value::ofTruth(left == right, classic); return true;
    case BinaryOp::Ne: out = Value::ofTruth(left != right, classic); return true;
    case BinaryOp::Lt: out = Value::ofTruth(left < right, classic); return true;
    case BinaryOp::Le: out = Value::ofTruth(left <= right, classic); return true;
    case BinaryOp::Gt: out = Value::ofTruth(left > right, classic); return true;
    case BinaryOp::Ge: out = Value::ofTruth(left >= right, classic); return true;
    default: return false;
    }
}

// A binary operator node.
Error binary(Runtime& runtime, CallFrame& frame, const Expr& expr, Value& out);

// Copies a value as two 8-byte words and its tag. A value is usually written
// as two 8-byte stores and a byte; reading it back as one 16-byte load right
// after stalls store forwarding, which the interpreter's hot copies avoid this
// way. The payload's bytes are copied as they are, whichever member is set.
inline void copyValue(Value& to, const Value& from)
{
    uint64_t halves[2];
    std::memcpy(halves, &from.payload, sizeof halves);
    const ValueTag tag = from.tag;
#if defined(__GNUC__)
    asm("" : "+r"(halves[0]), "+r"(halves[1]));
#endif
    std::memcpy(&to.payload, halves, sizeof halves);
    to.tag = tag;
}

// Evaluates an operand, reading locals and literals in place: most operands
// are one or the other, and this saves the call into the evaluator.
inline Error operand(Runtime& runtime, CallFrame& frame, const Expr& expr, Value& out)
{
    if (expr.kind == ExprKind::Local) {
        frame.line = expr.line;
        copyValue(out, frame.locals[expr.local.slot].value);
        return Error::None;
    }
    if (expr.kind == ExprKind::Literal) {
        frame.line = expr.line;
        copyValue(out, expr.literal.value);
        return Error::None;
    }
    if (expr.kind == ExprKind::Binary) {
        frame.line = expr.line;
        return binary(runtime, frame, expr, out);
    }
    return runtime.evalInto(frame, expr, out);
}

} // namespace qm::evaluation
