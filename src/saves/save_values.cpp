/*
 * Prints script values as one-line text and parses that text back into values held in an arena.
 * Both directions recurse through a pair of functions: one dispatches on the value's tag or first
 * character, the other handles lists and records and comes back to the first for each element. The
 * depth passed along counts the enclosing lists and records, and printing, checking and parsing
 * compare it with the same limit, so a value that passes the check also prints and parses within
 * it. Parsing shares one cursor, `position`, which each step leaves just behind what it consumed.
 */
#include "saves/save_values.h"

#include "core/snapshots/level_snapshot.h"
#include "platform/numbers.h"
#include "saves/save_escape.h"
#include "script/values/arena.h"

#include <charconv>

namespace qm::saves {
namespace {

Status printAt(TextWriter& out, const Value& value, uint32_t depth);

// Formats into a local buffer first, because the text must be inspected before it is finished. A
// text with no point, exponent or letter of "inf" or "nan" would be read back as an int, since
// parseBareWord tries ints first; so "3" goes out as "3.0".
Status printFloatInValue(TextWriter& out, float value)
{
    char buffer[96];
    BufferWriter text(buffer);
    QM_TRY(Value::formatFloat(text, value));
    QM_TRY(out.write(text.text()));
    if (text.text().find_first_of(".ein") == std::string_view::npos) return out.write(".0");
    return success();
}

Status printNested(TextWriter& out, const Value& value, uint32_t depth)
{
    // The outer brackets are already written when an inner level is refused here, so a caller that
    // must not leave partial output has to ask depthFits first, as formatDigit does for
    // printSnapshot.
    if (depth >= kMaxValueDepth) return Error::BadSave;
    if (value.isList()) {
        QM_TRY(out.write("["));
        bool first = true;
        for (const Value& item : value.asList()) {
            if (!first) QM_TRY(out.write(", "));
            first = false;
            QM_TRY(printAt(out, item, depth + 1));
        }
        return out.write("]");
    }
    const RecordBody& body = *value.asRecord();
    QM_TRY(out.write("{"));
    for (uint64_t i = 0; i < body.keyCount; ++i) {
        if (i > 0) QM_TRY(out.write(", "));
        QM_TRY(printAt(out, body.keys[i], depth + 1));
        QM_TRY(out.write(": "));
        // A key without a value prints as nil, so after reading back the record has as many values
        // as keys. Values beyond the last key are not printed.
        QM_TRY(printAt(out, i < body.valueCount ? body.values[i] : Value::nil(), depth + 1));
    }
    return out.write("}");
}

Status printAt(TextWriter& out, const Value& value, uint32_t depth)
{
    switch (value.tag) {
    case ValueTag::Int: {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.asInt());
        (void)error; // eleven bytes always fit
        return out.write({digits, static_cast<size_t>(end - digits)});
    }
    case ValueTag::Float: return printFloatInValue(out, value.asFloat());
    case ValueTag::String: return writeQuoted(out, value.asString());
    case ValueTag::Nil: return out.write("nil");
    case ValueTag::Bool: return out.write(value.asBool() ? "true" : "false");
    case ValueTag::Object: {
        const ObjectCell& cell = *value.asObject();
        QM_TRY(out.write("@"));
        // A qualified object is written as one string, qualifier "a" and name "b" giving @"a::b".
        // The parser does not split it again: the whole text becomes the cell's name and the
        // qualifier stays empty.
        if (cell.qualifier.empty()) return writeQuoted(out, cell.name);
        std::string joined;
        QM_TRY(catchOutOfMemory([&]() -> Status {
            joined.append(cell.qualifier).append("::").append(cell.name);
            return success();
        }));
        return writeQuoted(out, joined);
    }
    case ValueTag::List:
    case ValueTag::Record: return printNested(out, value, depth);
    }
    return out.write("nil");
}

// Walks the same elements as printNested, with the same depth test. Plain values fit at any depth,
// so one may sit at exactly kMaxValueDepth where a list, even an empty one, may not.
bool fitsAt(const Value& value, uint32_t depth)
{
    if (!value.isList() && !value.isRecord()) return true;
    if (depth >= kMaxValueDepth) return false;
    if (value.isList()) {
        for (const Value& item : value.asList())
            if (!fitsAt(item, depth + 1)) return false;
        return true;
    }
    const RecordBody& body = *value.asRecord();
    for (uint64_t i = 0; i < body.keyCount; ++i) {
        if (!fitsAt(body.keys[i], depth + 1)) return false;
        if (i < body.valueCount && !fitsAt(body.values[i], depth + 1)) return false;
    }
    return true;
}

void skipSpaces(std::string_view line, size_t& position)
{
    while (position < line.size() && line[position] == ' ') ++position;
}

Result<Value> parseAt(std::pmr::memory_resource& arena, std::string_view line, size_t& position, uint32_t depth);

Result<Value> parseBareWord(std::string_view line, size_t& position)
{
    const size_t end = line.find_first_of(" ,:]}", position);
    const std::string_view word = line.substr(position, end == std::string_view::npos ? line.size() - position
                                                                                      : end - position);
    position += word.size();
    if (word == "nil") return Value::nil();
    if (word == "true") return Value::ofBool(true);
    if (word == "false") return Value::ofBool(false);
    // The order decides the type: "12" becomes an int, while "12.0" fails as an int and becomes a
    // float.
    if (const Result<int32_t> whole = numbers::parseSigned<int32_t>(word)) return Value::ofInt(*whole);
    if (const Result<float> real = numbers::parseFloat(word)) return Value::ofFloat(*real);
    return Error::BadSave;
}

// Elements up to the closing bracket, each after a "," but the first; a
// record's elements are key ":" value pairs.
Result<Value> parseNested(std::pmr::memory_resource& arena, std::string_view line, size_t& position, uint32_t depth)
{
    // Checked before any element is read, which also bounds the recursion between parseAt and
    // parseNested however many brackets the line opens.
    if (depth >= kMaxValueDepth) return Error::BadSave;
    const bool record = line[position] == '{';
    const char close = record ? '}' : ']';
    ++position;
    ArenaList<Value> keys;
    ArenaList<Value> values;
    for (;;) {
        skipSpaces(line, position);
        if (position >= line.size()) return Error::BadSave;
        // Tested before the comma, so "[]" and "{}" give empty values and the last element needs
        // nothing after it.
        if (line[position] == close) {
            ++position;
            break;
        }
        // Each pass appends exactly one value, for lists and records alike, so an empty `values`
        // marks the first element, the one with no comma before it.
        if (!values.empty()) {
            if (line[position] != ',') return Error::BadSave;
            ++position;
        }
        if (record) {
            QM_TRY_ASSIGN(const Value key, parseAt(arena, line, position, depth + 1));
            skipSpaces(line, position);
            if (position >= line.size() || line[position] != ':') return Error::BadSave;
            ++position;
            QM_TRY(snapshot::append(arena, keys, key));
        }
        QM_TRY_ASSIGN(const Value value, parseAt(arena, line, position, depth + 1));
        QM_TRY(snapshot::append(arena, values, value));
    }
    if (!record) return Value::ofList(values.items, values.count);
    // Made only once all pairs are read. The body points at the arrays in the arena, so the arena
    // must outlive the returned value.
    QM_TRY_ASSIGN(RecordBody* const body, arena::allocateArray<RecordBody>(arena, 1));
    *body = RecordBody{keys.items, keys.count, values.items, values.count};
    return Value::ofRecord(body);
}

Result<Value> parseAt(std::pmr::memory_resource& arena, std::string_view line, size_t& position, uint32_t depth)
{
    skipSpaces(line, position);
    if (position >= line.size()) return Error::BadSave;
    switch (line[position]) {
    case '"': {
        QM_TRY_ASSIGN(const std::string_view text, readQuoted(arena, line, position));
        return Value::ofString(text);
    }
    case '@': {
        ++position;
        // The quote must follow the "@" directly; a space between them is an error.
        if (position >= line.size() || line[position] != '"') return Error::BadSave;
        QM_TRY_ASSIGN(const std::string_view name, readQuoted(arena, line, position));
        QM_TRY_ASSIGN(ObjectCell* const cell, arena::allocateArray<ObjectCell>(arena, 1));
        *cell = ObjectCell{name, {}, nullptr};
        return Value::ofObject(cell);
    }
    case '[':
    case '{': return parseNested(arena, line, position, depth);
    default: return parseBareWord(line, position);
    }
}

} // namespace

Status printValue(TextWriter& out, const Value& value) { return printAt(out, value, 0); }

bool depthFits(const Value& value) { return fitsAt(value, 0); }

// Text behind the value is left for the caller to judge: from position 0, "[1, 2.0] x" yields a
// list of an int and a float and leaves `position` at 8, on the space. After an error `position`
// may have moved part of the way.
Result<Value> parseValue(std::pmr::memory_resource& arena, std::string_view line, size_t& position)
{
    return parseAt(arena, line, position, 0);
}

} // namespace qm::saves
