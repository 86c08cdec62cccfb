// The line walk and the "key=value" number fields shared by the classic level
// text files (lights, areas, grid, paths): trimmed lines, keys matched byte
// for byte at the start of a line, every bad line or number BadSyntax.
#pragma once

#include "platform/result.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::levelText {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

// A cursor over a file's lines, split at LF, each trimmed of blanks, tabs and
// carriage returns at both ends. A file that ends with LF yields a last, empty
// line; an empty file yields one empty line.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::string_view> next();
    // Skips empty lines.
    std::optional<std::string_view> nextNonEmpty();
    // The line nextNonEmpty would give, without moving.
    std::optional<std::string_view> peekNonEmpty() const;

    size_t linesTaken() const { return linesTaken_; }
    size_t fileSize() const { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
    bool atEnd_ = false;
    size_t linesTaken_ = 0;
};

// A 32-bit float in decimal notation: an optional sign, digits with an
// optional fraction, an optional exponent. Nothing else (no blanks, no
// "inf" or hexadecimal forms). Values past the float range become infinite.
std::optional<float> parseDecimalFloat(std::string_view text);

// Decimal digits after an optional "+", "_" between digits ignored, "-" only
// before zero, at most 4,294,967,295.
std::optional<uint32_t> parseDecimalUint(std::string_view text);

// The next non-empty line must begin with `key`; the rest, trimmed of blanks
// and tabs, is the value (the number).
Result<std::string_view> expectKey(LineReader& reader, std::string_view key);
Result<float> expectFloat(LineReader& reader, std::string_view key);
Result<uint32_t> expectUint(LineReader& reader, std::string_view key);

// Exactly three (four) fields cut at any of the separator bytes (runs and
// separators at either end give no empty fields), each a trimmed number.
Result<Vec3> parseVec3(std::string_view text, std::string_view separators);
Result<Vec4> parseVec4(std::string_view text, std::string_view separators);

// Whether the next non-empty line begins with the prefix; false at the end.
bool nextLineStartsWith(const LineReader& reader, std::string_view prefix);

// Calls visit(field) for each non-empty field cut at the separator bytes,
// until it answers false.
template <class Visit>
void forEachField(std::string_view text, std::string_view separators, Visit&& visit)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(separators, at);
        if (start == std::string_view::npos) return;
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        if (!visit(text.substr(start, end - start))) return;
        at = end;
    }
}

// A count line ("areaCnt=12") and then that many records, each read by
// readOne(reader) -> Result<T>. A count larger than the file is BadSyntax, and
// it reserves no more than a few thousand records ahead of reading them.
template <class T, class ReadOne>
Result<std::vector<T>> readCounted(LineReader& reader, std::string_view countKey, ReadOne&& readOne)
{
    constexpr size_t kReserveLimit = 4096;
    QM_TRY_ASSIGN(const uint32_t count, expectUint(reader, countKey));
    if (count > reader.fileSize()) return Error::BadSyntax;
    std::vector<T> records;
    records.reserve(std::min<size_t>(count, kReserveLimit));
    for (uint32_t i = 0; i < count; ++i) {
        QM_TRY_ASSIGN(T record, readOne(reader));
        records.push_back(std::move(record));
    }
    return records;
}

// The same for records of one non-empty line each, read by parseLine(line).
template <class T, class ParseLine>
Result<std::vector<T>> readCountedLines(LineReader& reader, std::string_view countKey, ParseLine&& parseLine)
{
    return readCounted<T>(reader, countKey, [&](LineReader& lines) -> Result<T> {
        const std::optional<std::string_view> line = lines.nextNonEmpty();
        if (!line) return Error::BadSyntax;
        return parseLine(*line);
    });
}

} // namespace qm::levelText
