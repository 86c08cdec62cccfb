/*
 * Turns the obscured bytes of a tunables file into named values in two steps. decodeFile undoes
 * the XOR record by record and joins the results into one string, and parseLines then splits that
 * string into lines and reads a type, a name and a value from each. The names in the entries are
 * views into the text given to parseLines, so that text must stay alive and unchanged as long as
 * the entries are used. readKey stands apart from both: it takes another file's text and finds the
 * FileKey that decodeFile needs.
 */
#include "rules/tunables/tunables_file.h"

#include "loaders/texts/kv_lines.h"
#include "platform/checked.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <unordered_map>

namespace qm::tunables {
namespace {

constexpr size_t kLengthSize = 4;
constexpr std::string_view kLineTrim = "\t\r ;";
constexpr std::string_view kSeparators = "\t =";
constexpr std::string_view kBlanks = " \t";

// Reads the length lowest byte first, whatever the machine's own byte order: 05 01 00 00 gives
// 261. The caller must have made sure that four bytes follow `at`.
uint32_t readLength(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

Result<std::string> decode(std::span<const uint8_t> bytes, FileKey key)
{
    std::string text;
    size_t at = 0;
    while (bytes.size() - at >= kLengthSize) {
        const uint32_t length = readLength(bytes, at);
        at += kLengthSize;
        if (length == 0) break;
        // Comparing with what remains, not with a sum, cannot overflow, and it keeps `at` within
        // the bytes so that the subtractions cannot wrap.
        if (length > bytes.size() - at) return Error::Truncated;
        // The key starts afresh with each record. A length of 5 with multiplier 100 gives 500,
        // kept as 244; with step 10 the next bytes are 254 and 8.
        uint8_t keyByte = static_cast<uint8_t>(length * key.multiplier);
        for (uint32_t i = 0; i < length; ++i) {
            text.push_back(static_cast<char>(bytes[at + i] ^ keyByte));
            keyByte = static_cast<uint8_t>(keyByte + key.step);
        }
        at += length;
    }
    return text;
}

// The next token of the line from `at`, skipping separators before it.
std::string_view nextToken(std::string_view line, size_t& at, std::string_view separators = kSeparators)
{
    const size_t start = line.find_first_not_of(separators, at);
    if (start == std::string_view::npos) {
        at = line.size();
        return {};
    }
    // A token that runs to the end of the line finds no separator, so the huge npos is cut to the
    // line's size.
    const size_t end = std::min(line.find_first_of(separators, start), line.size());
    at = end;
    return line.substr(start, end - start);
}

// A part that does not parse as a byte counts as 0 and leaves the other parts as they are.
uint8_t colourPart(std::string_view part)
{
    const Result<uint8_t> value = numbers::parseUnsigned<uint8_t>(text::trim(part, " "));
    return value ? *value : 0;
}

Value parseColour(std::string_view value)
{
    uint8_t parts[3] = {0, 0, 0};
    size_t start = 0;
    for (uint8_t& part : parts) {
        if (start > value.size()) break;
        const size_t comma = value.find(',', start);
        part = colourPart(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // One past the end means no part is left, so "10,20" gives 10, 20, 0. After a trailing
        // comma `start` equals the size, which still reads one empty part.
        start = comma == std::string_view::npos ? value.size() + 1 : comma + 1;
    }
    return Value::ofColour(parts[0], parts[1], parts[2]);
}

std::optional<Value> parseValue(std::string_view type, std::string_view value)
{
    if (type == "int") {
        const Result<int32_t> number = numbers::parseSigned<int32_t>(value);
        if (!number) return std::nullopt;
        return Value::ofInt(*number);
    }
    if (type == "float") {
        const Result<float> number = numbers::parseFloat(value);
        if (!number) return std::nullopt;
        return Value::ofFloat(*number);
    }
    if (type == "rgba") return parseColour(value);
    return std::nullopt;
}

struct Line {
    std::string_view name;
    Value value;
};

std::optional<Line> parseLine(std::string_view line)
{
    size_t at = 0;
    const std::string_view type = nextToken(line, at);
    const std::string_view name = nextToken(line, at);
    if (name.empty()) return std::nullopt;
    // The value is the whole rest of the line, so blanks inside it stay: "rgba sky = 10, 20, 30"
    // gives "10, 20, 30".
    const size_t valueStart = std::min(line.find_first_not_of(kSeparators, at), line.size());
    std::string_view value = line.substr(valueStart);
    const size_t valueEnd = value.find_last_not_of(kSeparators);
    value = value.substr(0, valueEnd == std::string_view::npos ? 0 : valueEnd + 1);
    const std::optional<Value> parsed = parseValue(type, value);
    if (!parsed) return std::nullopt;
    return Line{name, *parsed};
}

std::vector<FileEntry> parse(std::string_view text)
{
    std::vector<FileEntry> entries;
    // Holds indexes, not pointers, because the entries move when the vector grows.
    std::unordered_map<std::string_view, size_t> positions;
    kv::forEachRawLine(text, [&](std::string_view raw, uint32_t) {
        const std::string_view line = text::trim(raw, kLineTrim);
        if (line.empty()) return;
        const std::optional<Line> parsed = parseLine(line);
        if (!parsed) return;
        // The size before the push is the index the new entry gets. "int a 1", "int b 2", "float a
        // 3" leave a as float 3 in front of b.
        const auto [slot, added] = positions.try_emplace(parsed->name, entries.size());
        if (added) entries.push_back({parsed->name, parsed->value});
        else entries[slot->second].value = parsed->value;
    });
    return entries;
}

std::optional<FileKey> parseKey(std::string_view rest)
{
    size_t at = 0;
    const std::string_view multiplier = nextToken(rest, at, kBlanks);
    const std::string_view step = nextToken(rest, at, kBlanks);
    // Text after the second word refuses the line, so "7 13 1" is no key.
    if (!text::trim(rest.substr(at), kBlanks).empty()) return std::nullopt;
    const Result<uint8_t> m = numbers::parseUnsigned<uint8_t>(multiplier);
    const Result<uint8_t> s = numbers::parseUnsigned<uint8_t>(step);
    if (!m || !s) return std::nullopt;
    return FileKey{*m, *s};
}

} // namespace

Result<std::string> decodeFile(std::span<const uint8_t> bytes, FileKey key)
{
    return catchOutOfMemory([&] { return decode(bytes, key); });
}

Result<std::vector<FileEntry>> parseLines(std::string_view text)
{
    return catchOutOfMemory([&]() -> Result<std::vector<FileEntry>> { return parse(text); });
}

KeyRead readKey(std::string_view classicDataText)
{
    KeyRead read;
    kv::forEachRawLine(classicDataText, [&](std::string_view raw, uint32_t number) {
        const std::string_view line = text::trim(raw, " \t\r");
        const size_t end = std::min(line.find_first_of(" \t"), line.size());
        // The whole first word must match, so a longer word that starts the same is left alone.
        if (line.substr(0, end) != kKeyKind) return;
        // A bad line only adds its number; a key read from an earlier line stays.
        if (const std::optional<FileKey> key = parseKey(line.substr(end))) read.key = key;
        else read.badLines.push_back(number);
    });
    return read;
}

} // namespace qm::tunables
