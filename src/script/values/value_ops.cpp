/*
 * Carries out the script's binary operators in two layers. applyBinaryOp decides which operand
 * pairs an operator accepts and hands numbers to Value::binaryOp, which picks float or wrapping
 * int arithmetic and by itself takes operands of any tag, converting them first. Equality goes
 * through Value::equals, and modulo stays outside binaryOp. When a pair is refused, the caller
 * passes the same operator and operands to binaryFaultMessage for the text.
 */
#include "script/values/value_ops.h"

#include "script/values/arena.h"
#include "script/values/text_writer.h"

#include <cmath>
#include <cstring>

namespace qm {
namespace {

// 32-bit two's-complement arithmetic done in unsigned, so overflow wraps.
int32_t wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
uint32_t bitsOf(int32_t v) { return static_cast<uint32_t>(v); }

enum class Order { Less, Equal, Greater };

// A NaN operand is neither less nor equal, so it orders as greater.
template <class T>
Order order(T left, T right)
{
    if (left < right) return Order::Less;
    if (left == right) return Order::Equal;
    return Order::Greater;
}

// Lt, Gt and Ge read the order of left against right, but Le reads the swapped one: left <= right
// holds when right is not less than left. With a NaN on either side both orders are Greater, so
// Gt, Ge and Le give 1 and Lt gives 0.
Value compare(BinaryOp op, Order forward, Order swapped)
{
    switch (op) {
    case BinaryOp::Lt: return Value::ofInt(forward == Order::Less ? 1 : 0);
    case BinaryOp::Gt: return Value::ofInt(forward == Order::Greater ? 1 : 0);
    case BinaryOp::Ge: return Value::ofInt(forward != Order::Less ? 1 : 0);
    case BinaryOp::Le: return Value::ofInt(swapped != Order::Less ? 1 : 0);
    default: return Value::ofInt(0);
    }
}

Value floatOp(BinaryOp op, float left, float right)
{
    switch (op) {
    case BinaryOp::Add: return Value::ofFloat(left + right);
    case BinaryOp::Sub: return Value::ofFloat(left - right);
    case BinaryOp::Mul: return Value::ofFloat(left * right);
    case BinaryOp::Div: return Value::ofFloat(left / right);
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: return compare(op, order(left, right), order(right, left));
    default: return Value::ofInt(0);
    }
}

Value intOp(BinaryOp op, int32_t left, int32_t right)
{
    switch (op) {
    case BinaryOp::Add: return Value::ofInt(wrap(bitsOf(left) + bitsOf(right)));
    case BinaryOp::Sub: return Value::ofInt(wrap(bitsOf(left) - bitsOf(right)));
    case BinaryOp::Mul: return Value::ofInt(wrap(bitsOf(left) * bitsOf(right)));
    case BinaryOp::Div:
        if (right == 0) return Value::ofInt(0);
        // INT_MIN / -1 overflows a signed division, so a divisor of -1 negates in unsigned
        // instead: -2147483648 / -1 wraps back to -2147483648.
        if (right == -1) return Value::ofInt(wrap(0u - bitsOf(left)));
        return Value::ofInt(left / right);
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: return compare(op, order(left, right), order(right, left));
    default: return Value::ofInt(0);
    }
}

// Both operands must be numbers, since asInt reads the raw payload; applyBinaryOp checks this
// first. The remainder takes the sign of the left operand: -7 mod 3 gives -1.
Value modulo(const Value& left, const Value& right)
{
    if (left.isFloat() || right.isFloat()) return Value::ofFloat(std::fmod(left.toFloat(), right.toFloat()));
    const int32_t divisor = right.asInt();
    // -1 is refused with 0 too: INT_MIN % -1 traps on the machine.
    if (divisor == 0 || divisor == -1) return Value::ofInt(0);
    return Value::ofInt(left.asInt() % divisor);
}

} // namespace

bool Value::equals(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        if (isInt() && other.isInt()) return asInt() == other.asInt();
        // An int on one side is rounded to a float, so the int 16777217 equals the float
        // 16777216.0.
        return toFloat() == other.toFloat();
    }
    if (tag != other.tag) return false;
    switch (tag) {
    case ValueTag::String: {
        const std::string_view a = asString();
        return a == other.asString();
    }
    case ValueTag::Nil: return true;
    case ValueTag::Bool: return asBool() == other.asBool();
    case ValueTag::Object: return asObject() == other.asObject();
    case ValueTag::List:
        return payload.list.items == other.payload.list.items && payload.list.count == other.payload.list.count;
    case ValueTag::Record: return asRecord() == other.asRecord();
    default: return false;
    }
}

Value Value::binaryOp(BinaryOp op, const Value& left, const Value& right)
{
    if (left.isFloat() || right.isFloat()) return floatOp(op, left.toFloat(), right.toFloat());
    // With no float present a string counts as 0 and is not parsed: "2" add 1 gives 1 here, while
    // "2" add 1.5 gives 3.5 above.
    return intOp(op, left.classicInt(), right.classicInt());
}

Result<Value> applyBinaryOp(BinaryOp op, const Value& left, const Value& right, bool classicFrame,
                            std::pmr::memory_resource& strings)
{
    // Equality comes first because it takes operands of any tags and so cannot fault.
    if (op == BinaryOp::Eq || op == BinaryOp::Ne) {
        const bool equal = left.equals(right);
        return Value::ofTruth(op == BinaryOp::Eq ? equal : !equal, classicFrame);
    }
    if (left.isNumber() && right.isNumber()) {
        switch (op) {
        case BinaryOp::Add:
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div: return Value::binaryOp(op, left, right);
        case BinaryOp::Lt:
        case BinaryOp::Le:
        case BinaryOp::Gt:
        // binaryOp answers a comparison with an Int, so asInt is valid here; the 0 or 1 is then
        // rewrapped to suit the frame.
        case BinaryOp::Ge: return Value::ofTruth(Value::binaryOp(op, left, right).asInt() != 0, classicFrame);
        case BinaryOp::Mod: return modulo(left, right);
        default: return Error::ScriptFault;
        }
    }
    if (op == BinaryOp::Add && left.isString() && right.isString()) {
        QM_TRY_ASSIGN(const std::string_view joined, arena::concat(strings, {left.asString(), right.asString()}));
        return Value::ofString(joined);
    }
    return Error::ScriptFault;
}

Result<std::string_view> binaryFaultMessage(std::pmr::memory_resource& arena, BinaryOp op, const Value& left,
                                            const Value& right)
{
    const std::string_view name = binaryOpName(op);
    CountingWriter counter;
    (void)left.format(counter);
    (void)right.format(counter);
    // The 2 is for the two spaces: `"abc" sub 1` needs 5 + 1 + 3 + 2 = 11 bytes. The writes below
    // must match what was counted, as the buffer has no spare room.
    const size_t size = counter.count() + name.size() + 2;
    QM_TRY_ASSIGN(char* const bytes, arena::allocateArray<char>(arena, size));
    BufferWriter out({bytes, size});
    QM_TRY(left.format(out));
    QM_TRY(out.write(" "));
    QM_TRY(out.write(name));
    QM_TRY(out.write(" "));
    QM_TRY(right.format(out));
    return out.text();
}

} // namespace qm
