// The one row reader: a kind's fields are a constexpr table of descriptors
// (name, converter into the row, whether it must be given), and the reader
// applies the contract every kind shares: no positional arguments, names
// matched ignoring ASCII case in written order, the later of two equal names
// in force, key fields only from the block, the rest from the base row or
// the row's defaults. Also the record rule for nested records.
#pragma once

#include "rules/reader/convert.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>

namespace qm::rows {

// A reference key: a name (any case) and a classic id; a string sets the
// name and id 0, a number the id and the empty name.
struct RefKey {
    std::string_view name;
    uint32_t id = 0;
};

// How one part of a kind's key compares: a reference (name ignoring ASCII
// case, and id), an exact name (bytes), or a number stored as i32 or as a byte.
enum class KeyForm : uint8_t { Reference, Exact, Int, Byte };

struct KeyPart {
    KeyForm form = KeyForm::Exact;
    uint16_t offset = 0;  // of the part inside the row record
};

using FieldRead = Status (*)(void* row, const Expr& value, ReadContext& context);

// When a field must be given: never (it has a default or is an alias), in
// every block (a key without a default), or when there is no base row.
enum class Need : uint8_t { None, Always, WithoutBase };

struct FieldDesc {
    std::string_view name;
    FieldRead read = nullptr;
    Need need = Need::None;
    bool exact = false;  // the name matches byte for byte, not ignoring case
};

// The largest row record; storage reads blocks into scratch rows of this size.
inline constexpr size_t kMaxRowBytes = 2048;

// Everything the reader and storage know of a kind's record.
struct RowShape {
    std::span<const FieldDesc> fields;  // empty: the kind's fields are not read yet, every name is unknown
    std::span<const KeyPart> key;       // empty: the kind has no key
    const void* defaults = nullptr;     // a row holding every declared default
    uint32_t size = 0;
    uint32_t alignment = 1;
    bool needsArguments = false;        // a block without named arguments is MissingField, base row or not
};

// Reads the block over `base` (or the defaults when null) into `row`, which
// is complete only on success. Errors: BadRow (code in the context),
// OutOfMemory from list fields.
Status readRow(void* row, const CallExpr& block, const void* base, const RowShape& shape, ReadContext& context);

// The record rule: a call read with no base row; anything else is ExpectedRecord.
Status readRecord(void* record, const Expr& value, const RowShape& shape, ReadContext& context);

// A call's named fields read into a fresh record (no base row).
template <class Record>
Result<Record> readFields(const CallExpr& call, const RowShape& shape, ReadContext& context)
{
    Record record;
    QM_TRY(readRow(&record, call, nullptr, shape, context));
    return record;
}

// list(...) or [...] of records, each read by the record rule with `shape`,
// into an array from the context's arena (one entry per item, in written
// order; empty needs no storage). Errors: ExpectedList, the records' codes,
// OutOfMemory.
template <class Record>
Result<std::span<const Record>> readRecordList(const Expr& value, const RowShape& shape, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.empty()) return std::span<const Record>{};
    QM_TRY_ASSIGN(Record* const records, arena::allocateArray<Record>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        Record* const record = new (&records[i]) Record{};
        QM_TRY(readRecord(record, *items[i], shape, context));
    }
    return std::span<const Record>(records, items.size());
}

// ---- building field tables

template <class Member>
struct MemberOf;
template <class Row, class Field>
struct MemberOf<Field Row::*> {
    using RowType = Row;
    using FieldType = Field;
};

template <auto Member>
auto& fieldOf(void* row)
{
    using Row = typename MemberOf<decltype(Member)>::RowType;
    return static_cast<Row*>(row)->*Member;
}

template <auto Member>
Status intField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readInt(value, context));
    return success();
}

template <auto Member>
Status floatField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readFloat(value, context));
    return success();
}

template <auto Member>
Status boolField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readBool(value, context));
    return success();
}

template <auto Member>
Status stringField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readString(value, context));
    return success();
}

template <auto Member>
Status vec3Field(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readVec3(value, context));
    return success();
}

template <auto Member, const auto& Words>
Status wordField(void* row, const Expr& value, ReadContext& context)
{
    using Field = typename MemberOf<decltype(Member)>::FieldType;
    QM_TRY_ASSIGN(const uint8_t word, readWord(value, Words, context));
    fieldOf<Member>(row) = static_cast<Field>(word);
    return success();
}

template <auto Member>
Status vec2Field(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readVec2(value, context));
    return success();
}

template <auto Member>
Status tunedIntField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readTunedInt(value, context));
    return success();
}

template <auto Member>
Status intListField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readIntList(value, context));
    return success();
}

// A nested record read by the record rule with the record's own shape.
template <auto Member, const RowShape& Shape>
Status recordField(void* row, const Expr& value, ReadContext& context)
{
    return readRecord(&fieldOf<Member>(row), value, Shape, context);
}

// The reference form: a string sets the name (id 0), anything else is read
// as an int and sets the id (empty name).
template <auto Member>
Status referenceField(void* row, const Expr& value, ReadContext& context)
{
    RefKey& key = fieldOf<Member>(row);
    if (value.kind == ExprKind::Literal && value.literal.value.isString()) {
        key = {value.literal.value.asString(), 0};
        return success();
    }
    QM_TRY_ASSIGN(const int32_t id, readInt(value, context));
    key = {{}, static_cast<uint32_t>(id)};
    return success();
}

// The "_class" form of a reference: a string that sets the name alone.
template <auto Member>
Status referenceNameField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row).name, readString(value, context));
    return success();
}

// An optional field: present once given.
template <auto Member, auto Read>
Status optionalField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const auto read, Read(value, context));
    fieldOf<Member>(row) = read;
    return success();
}

template <auto Member>
Status unsignedField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readUnsigned(value, context));
    return success();
}

// An integer sum read afresh: of a field given twice the later value stays.
template <auto Member>
Status intSumField(void* row, const Expr& value, ReadContext& context)
{
    IntSum sum;
    QM_TRY(readIntSum(sum, value, false, context));
    fieldOf<Member>(row) = sum;
    return success();
}

// An optional integer sum ({sum, present}): present once given.
template <auto Member>
Status optionalIntSumField(void* row, const Expr& value, ReadContext& context)
{
    IntSum sum;
    QM_TRY(readIntSum(sum, value, false, context));
    fieldOf<Member>(row) = {sum, true};
    return success();
}

// An optional value with its flag ({value, given}): given once read.
template <auto Member, auto Read>
Status givenField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const auto read, Read(value, context));
    fieldOf<Member>(row) = {read, true};
    return success();
}

template <class Row>
constexpr RowShape shapeOf(std::span<const FieldDesc> fields, std::span<const KeyPart> key, const Row& defaults,
                           bool needsArguments = false)
{
    static_assert(sizeof(Row) <= kMaxRowBytes);
    return {fields, key, &defaults, sizeof(Row), alignof(Row), needsArguments};
}

} // namespace qm::rows
