// The one datum of both script languages: a 24-byte plain record of two
// payload words (a union by tag) and a tag, with its conversions, equality and text forms.
//
// Ownership: copying a Value never copies what it points to; strings, lists
// and record bodies belong to the arena they were made in (the parse tree's
// arena for literals, the runtime's string arena while scripts run, the
// world's arena for object variables) and are freed only with that arena. A
// value stored into a place that outlives the arena its text or items came
// from (an object variable, a list held by an object, anything kept past a
// call's scratch arena) must first be copied into that place's arena with
// copyInto().
#pragma once

#include "platform/result.h"
#include "script/values/binary_op.h"
#include "script/values/type_kind.h"

#include <bit>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <type_traits>

namespace qm {

class TextWriter;
struct Object; // the world model's object, reached through its reference cell

enum class ValueTag : uint8_t {
    Int = 0,
    Float = 1,
    String = 2,
    Nil = 3,
    Bool = 4,
    Object = 5,
    List = 6,
    Record = 7,
};

// The part of an Object that an object Value refers to. The evaluator copies
// the object's current name in each time it hands the object out; the
// qualifier is empty except for placeholders of "namespace::name" references.
struct ObjectCell {
    std::string_view name;
    std::string_view qualifier;
    Object* object = nullptr;
};

struct Value;

// Keys and values pair up by position; the key count governs printing.
struct RecordBody {
    Value* keys = nullptr;
    uint64_t keyCount = 0;
    Value* values = nullptr;
    uint64_t valueCount = 0;
};

// A string's bytes or a list's items: a pointer and a count.
struct TextPayload {
    const char* data;
    uint64_t size;
};
struct ListPayload {
    Value* items;
    uint64_t count;
};
// An int, a float's bits or a bool in the low 32 bits of `low`, the rest
// zero. A scalar is always written as both whole words: a narrower store
// read back by the word-wide copies of the interpreter stalls the load.
struct ScalarPayload {
    uint64_t low;
    uint64_t high;
};

// What a value holds, by its tag. Every value starts from sixteen zero bytes.
union ValuePayload {
    constexpr ValuePayload() : scalar{0, 0} {}

    ScalarPayload scalar;  // Int, Float, Bool
    TextPayload text;      // String
    ListPayload list;      // List
    ObjectCell* object;    // Object
    RecordBody* record;    // Record
};

struct Value {
    ValuePayload payload;
    ValueTag tag = ValueTag::Nil;

    // ---- construction
    static constexpr Value nil() { return Value{}; }
    static constexpr Value ofInt(int32_t v) { return scalar(static_cast<uint32_t>(v), ValueTag::Int); }
    static constexpr Value ofFloat(float v) { return scalar(std::bit_cast<uint32_t>(v), ValueTag::Float); }
    static constexpr Value ofBool(bool v) { return scalar(v ? 1u : 0u, ValueTag::Bool); }
    // The text is not copied: it must live in the arena that owns the value.
    static Value ofString(std::string_view text);
    static Value ofObject(ObjectCell* cell);
    static Value ofList(Value* items, uint64_t count);
    static Value ofList(std::span<Value> items) { return ofList(items.data(), items.size()); }
    static Value ofRecord(RecordBody* body);
    // A comparison's result: the ints 0 and 1 in compiled classic code, a bool elsewhere.
    static constexpr Value ofTruth(bool v, bool classicFrame) { return classicFrame ? ofInt(v ? 1 : 0) : ofBool(v); }

    // ---- tag tests and payloads (the accessor of another tag reads garbage)
    constexpr bool isInt() const { return tag == ValueTag::Int; }
    constexpr bool isFloat() const { return tag == ValueTag::Float; }
    constexpr bool isNumber() const { return tag == ValueTag::Int || tag == ValueTag::Float; }
    constexpr bool isString() const { return tag == ValueTag::String; }
    constexpr bool isNil() const { return tag == ValueTag::Nil; }
    constexpr bool isBool() const { return tag == ValueTag::Bool; }
    constexpr bool isObject() const { return tag == ValueTag::Object; }
    constexpr bool isList() const { return tag == ValueTag::List; }
    constexpr bool isRecord() const { return tag == ValueTag::Record; }

    constexpr int32_t asInt() const { return static_cast<int32_t>(static_cast<uint32_t>(payload.scalar.low)); }
    constexpr float asFloat() const { return std::bit_cast<float>(static_cast<uint32_t>(payload.scalar.low)); }
    constexpr bool asBool() const { return payload.scalar.low != 0; }
    std::string_view asString() const;
    constexpr ObjectCell* asObject() const { return payload.object; }
    std::span<Value> asList() const;
    constexpr RecordBody* asRecord() const { return payload.record; }

    // ---- conversions (never fail)
    // int not 0; float of nonzero magnitude (NaN is true); non-empty string;
    // nil false; bool itself; object, list and record always true.
    bool truthy() const;
    // int converted; string trimmed of spaces and parsed (0 on failure);
    // bool 0 or 1; nil, object, list, record 0.
    float toFloat() const;
    // int itself; float truncated to 64 bits and its low 32 bits kept (0 at
    // magnitude 2^63 or more, or NaN); bool 0 or 1; everything else 0.
    int32_t classicInt() const;
    // As classicInt, but a string is trimmed of spaces and parsed as a decimal
    // i32 (sign, digits, "_" between digits), 0 on failure.
    int32_t toInt() const;

    // ---- equality and the numeric core of the classic operators
    // Numbers compare as i32 when both are ints, else as floats (NaN equals
    // nothing); other tags must match: strings by bytes, objects by cell,
    // lists and records by identity of their storage.
    bool equals(const Value& other) const;
    // For Add, Sub, Mul, Div, Lt, Le, Gt, Ge: floats when either operand is a
    // float (strings parsed), else ints with wrap-around (strings count 0);
    // int division by 0 gives 0. Comparisons give the int 0 or 1; a NaN orders
    // as greater. Other codes give the int 0. Never fails.
    static Value binaryOp(BinaryOp op, const Value& left, const Value& right);

    // ---- texts and copies (allocate in `arena`; only OutOfMemory fails)
    // The printed form: ints in decimal, floats by formatFloat, strings between
    // double quotes unescaped, nil, true/false, @name or @qualifier::name,
    // [a, b], {k: v, ...}. Only the writer's error fails.
    Status format(TextWriter& out) const;
    // Shortest round-trip digits, positional, never an exponent; inf, -inf, nan.
    static Status formatFloat(TextWriter& out, float value);
    // The value as text: numbers in decimal, true or false, a string unchanged,
    // an object its (qualified) name, nil, lists and records their printed form.
    // The text is always a new allocation in `arena` (none when empty).
    Result<std::string_view> toText(std::pmr::memory_resource& arena) const;
    // The value converted to a declared kind: Int by classicInt; Float by
    // toFloat; String and Object as toText; Bool by truthiness; Other unchanged.
    Result<Value> coerce(TypeKind kind, std::pmr::memory_resource& arena) const;
    // A deep copy: strings, list items and record keys and values copied into
    // `arena`, recursively; objects stay references to the same object.
    Result<Value> clone(std::pmr::memory_resource& arena) const;
    Result<Value> copyInto(std::pmr::memory_resource& arena) const { return clone(arena); }

private:
    static constexpr Value scalar(uint32_t bits, ValueTag tag)
    {
        Value value;
        value.payload.scalar = ScalarPayload{bits, 0};
        value.tag = tag;
        return value;
    }
};

static_assert(sizeof(Value) == 24);
static_assert(std::is_trivially_copyable_v<Value>);
static_assert(std::is_trivially_destructible_v<Value>);

} // namespace qm
