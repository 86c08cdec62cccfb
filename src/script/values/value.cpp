/*
 * Builds tagged values, converts them between kinds and deep-copies them into an arena. The makers
 * for texts, lists and records store only the pointers they are given, so that memory must outlive
 * the value; clone gives a value its own copy in another arena. The number and truth conversions
 * switch on the tag and fall back to zero or false instead of failing, while coerce and clone can
 * fail because they may need arena storage.
 */
#include "script/values/value.h"

#include "platform/checked.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <cmath>
#include <cstring>
#include <new>

namespace qm {
namespace {

std::string_view trimSpaces(std::string_view text) { return text::trim(text, " "); }

// A decimal i32: optional sign, digits, "_" only between two digits.
int32_t parseInt(std::string_view text)
{
    // Two underscores in a row make the whole text 0 before the number parser sees it: "1__0"
    // gives 0, not 10.
    if (text.find("__") != std::string_view::npos) return 0;
    const auto parsed = numbers::parseSigned<int32_t>(text);
    return parsed ? *parsed : 0;
}

float parseFloat(std::string_view text)
{
    try {
        const auto parsed = numbers::parseFloat(text);
        return parsed ? *parsed : 0.0f;
    } catch (const std::bad_alloc&) {
        // The parser copies the digits; a text too large to copy is no number.
        return 0.0f;
    }
}

} // namespace

Value Value::ofString(std::string_view text)
{
    Value value;
    value.payload.text = TextPayload{text.data(), text.size()};
    value.tag = ValueTag::String;
    return value;
}

Value Value::ofObject(ObjectCell* cell)
{
    Value value;
    value.payload.object = cell;
    value.tag = ValueTag::Object;
    return value;
}

Value Value::ofList(Value* items, uint64_t count)
{
    Value value;
    value.payload.list = ListPayload{items, count};
    value.tag = ValueTag::List;
    return value;
}

Value Value::ofRecord(RecordBody* body)
{
    Value value;
    value.payload.record = body;
    value.tag = ValueTag::Record;
    return value;
}

std::string_view Value::asString() const
{
    // The size alone decides emptiness, so the data pointer of an empty text is never looked at.
    if (payload.text.size == 0) return {};
    return {payload.text.data, static_cast<size_t>(payload.text.size)};
}

std::span<Value> Value::asList() const
{
    if (payload.list.count == 0) return {};
    return {payload.list.items, static_cast<size_t>(payload.list.count)};
}

bool Value::truthy() const
{
    switch (tag) {
    case ValueTag::Int: return asInt() != 0;
    // NaN counts as true; 0.0 and -0.0 are the only false floats.
    case ValueTag::Float: return asFloat() != 0.0f || std::isnan(asFloat());
    case ValueTag::String: return payload.text.size != 0;
    case ValueTag::Nil: return false;
    case ValueTag::Bool: return asBool();
    case ValueTag::Object:
    case ValueTag::List:
    case ValueTag::Record: return true;
    }
    // Reached only when the tag holds none of the kinds above.
    return false;
}

float Value::toFloat() const
{
    switch (tag) {
    case ValueTag::Int: return static_cast<float>(asInt());
    case ValueTag::Float: return asFloat();
    case ValueTag::String: return parseFloat(trimSpaces(asString()));
    case ValueTag::Bool: return asBool() ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

// A string gives 0 here without being parsed; toInt differs from this in that one case, so "12" is
// 0 here and 12 there.
int32_t Value::classicInt() const
{
    switch (tag) {
    case ValueTag::Int: return asInt();
    case ValueTag::Float: return checked::truncateLow32(asFloat());
    case ValueTag::Bool: return asBool() ? 1 : 0;
    default: return 0;
    }
}

int32_t Value::toInt() const
{
    if (tag == ValueTag::String) return parseInt(trimSpaces(asString()));
    return classicInt();
}

Result<Value> Value::coerce(TypeKind kind, std::pmr::memory_resource& arena) const
{
    switch (kind) {
    // Goes through classicInt, so the string "12" becomes the int 0, although coercing it to Float
    // parses it and gives 12.0.
    case TypeKind::Int: return ofInt(classicInt());
    case TypeKind::Float: return ofFloat(toFloat());
    case TypeKind::String:
    // Both kinds give a value tagged String; coercing to Object never makes an object value.
    case TypeKind::Object: {
        QM_TRY_ASSIGN(const std::string_view text, toText(arena));
        return ofString(text);
    }
    case TypeKind::Bool: return ofBool(truthy());
    case TypeKind::Other: break;
    }
    // The value comes back as it is, still sharing its text, items or record body with the
    // original.
    return *this;
}

Result<Value> Value::clone(std::pmr::memory_resource& arena) const
{
    switch (tag) {
    case ValueTag::String: {
        QM_TRY_ASSIGN(const std::string_view copy, arena::copyText(arena, asString()));
        return ofString(copy);
    }
    case ValueTag::List: {
        const std::span<Value> items = asList();
        // An empty list gets a null pointer here, which is fine because asList looks at the count
        // first.
        QM_TRY_ASSIGN(Value* const copy, arena::allocateArray<Value>(arena, items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            // Each item is cloned in turn, so nested lists and records are copied at every depth;
            // the first failure ends the whole clone.
            QM_TRY_ASSIGN(copy[i], items[i].clone(arena));
        }
        return ofList(copy, items.size());
    }
    case ValueTag::Record: {
        const RecordBody& body = *asRecord();
        QM_TRY_ASSIGN(RecordBody* const copy, arena::allocateArray<RecordBody>(arena, 1));
        // The arena hands out raw storage, so the body must be constructed before its members are
        // assigned.
        new (copy) RecordBody{};
        QM_TRY_ASSIGN(copy->keys, arena::allocateArray<Value>(arena, body.keyCount));
        QM_TRY_ASSIGN(copy->values, arena::allocateArray<Value>(arena, body.valueCount));
        // Keys and values have separate counts, and each array is sized and copied by its own.
        copy->keyCount = body.keyCount;
        copy->valueCount = body.valueCount;
        for (uint64_t i = 0; i < body.keyCount; ++i) {
            QM_TRY_ASSIGN(copy->keys[i], body.keys[i].clone(arena));
        }
        for (uint64_t i = 0; i < body.valueCount; ++i) {
            QM_TRY_ASSIGN(copy->values[i], body.values[i].clone(arena));
        }
        return ofRecord(copy);
    }
    // Numbers, bools and nil hold no outside memory; an object value keeps its pointer, so the
    // clone refers to the same object.
    default: return *this;
    }
}

} // namespace qm
