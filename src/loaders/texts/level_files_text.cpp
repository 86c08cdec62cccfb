/*
 * Reads the level text files' lines and numbers strictly, so that a malformed value is refused
 * rather than half read. LineReader is the cursor that callers pass from one read to the next;
 * expectKey takes a line from it and checks the key, and expectFloat and expectUint then parse
 * what is left. Fields and keys are views into the file's bytes, which must outlive them. After a
 * failed read the cursor has already moved past the offending line.
 */
#include "loaders/texts/level_files_text.h"

#include "platform/numbers.h"
#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qm::levelText {
namespace {

constexpr std::string_view kLineTrim = " \t\r";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the first significant digit plus the written
// exponent, saturated: tells whether a value out of float range is huge or tiny.
bool magnitudeIsLarge(std::string_view mantissa, std::string_view exponent)
{
    // For "123" the scale is 3 and for "0.001" it is -2. So "123e40" gives 43, which is large, and
    // "0.001e-50" gives -52, which is tiny.
    int64_t scale = 0;
    bool seenPoint = false;
    bool seenSignificant = false;
    for (const char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
        } else if (!seenSignificant && c != '0') {
            seenSignificant = true;
            if (!seenPoint) ++scale;
        } else if (!seenSignificant && seenPoint) {
            --scale;
        } else if (seenSignificant && !seenPoint) {
            ++scale;
        }
    }
    int64_t written = 0;
    bool negative = false;
    for (const char c : exponent) {
        if (c == '-') negative = true;
        // Digits stop counting once the value reaches a million, so a very long exponent cannot
        // overflow. The leading "e" and a "+" fall through both tests.
        if (isDigit(c) && written < 1'000'000) written = written * 10 + (c - '0');
    }
    return scale + (negative ? -written : written) > 0;
}

// Succeeds only with exactly N numbers: one field too many stops the walk and sets `bad`, while
// too few show in the count afterwards.
template <size_t N>
Result<std::array<float, N>> parseVector(std::string_view text, std::string_view separators)
{
    std::array<float, N> out{};
    size_t count = 0;
    bool bad = false;
    forEachField(text, separators, [&](std::string_view field) {
        if (count == N) {
            bad = true;
            return false;
        }
        // Blanks are trimmed here because they may surround a field when the separators do not
        // include them, and parseDecimalFloat refuses them.
        const std::optional<float> value = parseDecimalFloat(text::trimBlanks(field));
        if (!value) {
            bad = true;
            return false;
        }
        out[count++] = *value;
        return true;
    });
    if (bad || count != N) return Error::BadSyntax;
    return out;
}

} // namespace

// Only the start of the line is compared, so a key should carry its "=": "area" would also accept
// "areaCnt=12". A missing line and a wrong key both give BadSyntax.
Result<std::string_view> expectKey(LineReader& reader, std::string_view key)
{
    const std::optional<std::string_view> line = reader.nextNonEmpty();
    if (!line || !line->starts_with(key)) return Error::BadSyntax;
    return text::trimBlanks(line->substr(key.size()));
}

std::optional<std::string_view> LineReader::next()
{
    // The end needs its own flag: after "a\n" the position equals the size, yet one empty line is
    // still due.
    if (atEnd_) return std::nullopt;
    const size_t end = bytes_.find('\n', position_);
    std::string_view line;
    if (end == std::string_view::npos) {
        line = bytes_.substr(position_);
        atEnd_ = true;
    } else {
        line = bytes_.substr(position_, end - position_);
        position_ = end + 1;
    }
    // Counts empty lines too, so after a read this is the number, from 1, of the line last given.
    ++linesTaken_;
    return text::trim(line, kLineTrim);
}

std::optional<std::string_view> LineReader::nextNonEmpty()
{
    for (;;) {
        const std::optional<std::string_view> line = next();
        if (!line || !line->empty()) return line;
    }
}

std::optional<std::string_view> LineReader::peekNonEmpty() const
{
    // The walk runs on a copy, which costs little as the reader holds only a view and counters,
    // and leaves this reader's position and line count alone.
    LineReader copy = *this;
    return copy.nextNonEmpty();
}

// Checks the whole notation by hand before converting, because from_chars alone would also take
// "inf" and "nan" and would stop quietly at trailing characters.
std::optional<float> parseDecimalFloat(std::string_view text)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const size_t mantissaStart = at;
    size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits == 0) return std::nullopt;
    const size_t mantissaEnd = at;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const size_t exponentDigits = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        // An exponent mark needs digits, so "1e" and "1e+" are refused.
        if (at == exponentDigits) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    // from_chars takes no "+"; the sign is put back afterwards.
    const std::string_view body = text.substr(mantissaStart);
    float value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // from_chars reports too large and too small alike and leaves the value untouched, so the text
    // itself must decide: "1e50" becomes infinity and "1e-50" zero.
    if (error == std::errc::result_out_of_range) {
        value = magnitudeIsLarge(text.substr(mantissaStart, mantissaEnd - mantissaStart), text.substr(mantissaEnd))
                    ? std::numeric_limits<float>::infinity()
                    : 0.0f;
    } else if (error != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    // Applied to the replaced values as well, so "-1e50" gives negative infinity.
    return negative ? -value : value;
}

std::optional<uint32_t> parseDecimalUint(std::string_view text)
{
    const Result<uint32_t> value = numbers::parseUnsigned<uint32_t>(text);
    if (!value) return std::nullopt;
    return *value;
}

Result<float> expectFloat(LineReader& reader, std::string_view key)
{
    QM_TRY_ASSIGN(const std::string_view rest, expectKey(reader, key));
    const std::optional<float> value = parseDecimalFloat(rest);
    if (!value) return Error::BadSyntax;
    return *value;
}

Result<uint32_t> expectUint(LineReader& reader, std::string_view key)
{
    QM_TRY_ASSIGN(const std::string_view rest, expectKey(reader, key));
    const std::optional<uint32_t> value = parseDecimalUint(rest);
    if (!value) return Error::BadSyntax;
    return *value;
}

Result<Vec3> parseVec3(std::string_view text, std::string_view separators) { return parseVector<3>(text, separators); }

Result<Vec4> parseVec4(std::string_view text, std::string_view separators) { return parseVector<4>(text, separators); }

// Lets a caller test what comes next without using up the line, which the following read still
// gets.
bool nextLineStartsWith(const LineReader& reader, std::string_view prefix)
{
    const std::optional<std::string_view> line = reader.peekNonEmpty();
    return line && text::trim(*line, " \t\r\n").starts_with(prefix);
}

} // namespace qm::levelText
