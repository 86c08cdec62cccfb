/*
 * Fills a row whose type is known only through its RowShape: a whole starting image is copied in,
 * each named argument's field reader overwrites its part, and required fields are checked last.
 * readRecord runs the same steps for a nested call without a base. Rows are copied as raw bytes,
 * so their types must be trivially copyable. A failure can leave the row partly filled.
 */
#include "rules/reader/row_reader.h"

#include <cstring>

namespace qm::rows {
namespace {

// The size must match the type of the field at the key part's offset, since readRow copies exactly
// this many bytes there.
uint32_t keyPartSize(KeyForm form)
{
    switch (form) {
    case KeyForm::Reference: return sizeof(RefKey);
    case KeyForm::Exact: return sizeof(std::string_view);
    case KeyForm::Int: return sizeof(int32_t);
    case KeyForm::Byte: return sizeof(uint8_t);
    }
    return 0;
}

bool nameMatches(const FieldDesc& field, std::string_view name)
{
    return field.exact ? field.name == name : text::equalsIgnoreCase(field.name, name);
}

} // namespace

Status readRow(void* row, const CallExpr& block, const void* base, const RowShape& shape, ReadContext& context)
{
    if (!block.args.empty()) return context.fail(ValueError::Positional);
    if (shape.needsArguments && block.named.empty()) return context.fail(ValueError::MissingField);
    std::memcpy(row, base != nullptr ? base : shape.defaults, shape.size);
    // Key fields never come from a base row.
    for (const KeyPart& part : shape.key)
        std::memcpy(static_cast<std::byte*>(row) + part.offset,
                    static_cast<const std::byte*>(shape.defaults) + part.offset, keyPartSize(part.form));

    // Bit i records that field i was given, which the row's bytes cannot show once defaults or a
    // base are copied in.
    uint64_t given = 0;
    static_assert(sizeof(given) * 8 >= 64);
    // Rows mostly name their fields in the declared order: the field after
    // the last one found is tried first.
    size_t expected = 0;
    for (const NamedArg& argument : block.named) {
        // With fields a, b, c given as a, c, b, the guess finds a, then misses for c and b, which
        // the scan from 0 finds. A repeated name is also found again, and its reader runs a second
        // time.
        size_t index = expected;
        if (index >= shape.fields.size() || !nameMatches(shape.fields[index], argument.name)) {
            index = 0;
            while (index < shape.fields.size() && !nameMatches(shape.fields[index], argument.name)) ++index;
            if (index == shape.fields.size()) return context.fail(ValueError::UnknownField);
        }
        expected = index + 1;
        QM_TRY(shape.fields[index].read(row, *argument.value, context));
        if (index < 64) given |= uint64_t{1} << index;
    }
    for (size_t index = 0; index < shape.fields.size() && index < 64; ++index) {
        const Need need = shape.fields[index].need;
        const bool isGiven = (given >> index) & 1;
        if (isGiven || need == Need::None) continue;
        // A base row satisfies any need but Always, which must be given in the block itself.
        if (need == Need::Always || base == nullptr) return context.fail(ValueError::MissingField);
    }
    return success();
}

Status readRecord(void* record, const Expr& value, const RowShape& shape, ReadContext& context)
{
    if (value.kind != ExprKind::Call) return context.fail(ValueError::ExpectedRecord);
    return readRow(record, value.call, nullptr, shape, context);
}

} // namespace qm::rows
