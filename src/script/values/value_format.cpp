// The text forms of values: the printed form (messages, the value printer)
// and the plain text that conversions to string give.
#include "script/values/arena.h"
#include "script/values/text_writer.h"
#include "script/values/value.h"

#include <charconv>
#include <cmath>

namespace qm {
namespace {

Status writeInt(TextWriter& out, int32_t value)
{
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error; // eleven bytes always fit
    return out.write({digits, static_cast<size_t>(end - digits)});
}

Status writeObjectName(TextWriter& out, const ObjectCell& cell)
{
    if (!cell.qualifier.empty()) {
        QM_TRY(out.write(cell.qualifier));
        QM_TRY(out.write("::"));
    }
    return out.write(cell.name);
}

} // namespace

Status Value::formatFloat(TextWriter& out, float value)
{
    if (std::isnan(value)) return out.write("nan");
    if (std::isinf(value)) return out.write(value < 0 ? "-inf" : "inf");
    // Fixed notation with no precision asks for the fewest digits that read
    // back as the same float; the widest f32 needs under 60 bytes.
    char digits[347];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    (void)error; // every finite f32 fits, so the text cannot fail
    return out.write({digits, static_cast<size_t>(end - digits)});
}

Status Value::format(TextWriter& out) const
{
    switch (tag) {
    case ValueTag::Int: return writeInt(out, asInt());
    case ValueTag::Float: return formatFloat(out, asFloat());
    case ValueTag::String:
        QM_TRY(out.write("\""));
        QM_TRY(out.write(asString()));
        return out.write("\"");
    case ValueTag::Nil: return out.write("nil");
    case ValueTag::Bool: return out.write(asBool() ? "true" : "false");
    case ValueTag::Object:
        QM_TRY(out.write("@"));
        return writeObjectName(out, *asObject());
    case ValueTag::List: {
        QM_TRY(out.write("["));
        bool first = true;
        for (const Value& item : asList()) {
            if (!first) QM_TRY(out.write(", "));
            first = false;
            QM_TRY(item.format(out));
        }
        return out.write("]");
    }
    case ValueTag::Record: {
        const RecordBody& body = *asRecord();
        QM_TRY(out.write("{"));
        for (uint64_t i = 0; i < body.keyCount; ++i) {
            if (i > 0) QM_TRY(out.write(", "));
            QM_TRY(body.keys[i].format(out));
            QM_TRY(out.write(": "));
            // A body made with fewer values than keys prints nil for the rest.
            const Value value = i < body.valueCount ? body.values[i] : Value::nil();
            QM_TRY(value.format(out));
        }
        return out.write("}");
    }
    }
    return out.write("?");
}

namespace {

// The plain text: a string's own bytes and an object's name; everything else
// as printed.
Status writePlain(TextWriter& out, const Value& value)
{
    if (value.isString()) return out.write(value.asString());
    if (value.isObject()) return writeObjectName(out, *value.asObject());
    return value.format(out);
}

} // namespace

Result<std::string_view> Value::toText(std::pmr::memory_resource& arena) const
{
    CountingWriter counter;
    (void)writePlain(counter, *this);
    QM_TRY_ASSIGN(char* const bytes, arena::allocateArray<char>(arena, counter.count()));
    BufferWriter out({bytes, counter.count()});
    QM_TRY(writePlain(out, *this));
    return out.text();
}

} // namespace qm
