/*
 * Cuts a command line into words by moving a view along it, and turns words into numbers and
 * numbers into text. Splitting copies nothing: words and remainders point into the caller's line,
 * which must outlive them. The parsers answer a malformed word with none, which lets the token
 * forms treat a bad word and a missing one alike.
 */
#include "console/tokens.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm::console {
namespace {

constexpr std::string_view kSeparators = " \t";

} // namespace

std::optional<std::string_view> Tokens::next()
{
    const size_t start = rest_.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) {
        rest_ = {};
        return std::nullopt;
    }
    // With `rest_` at " hero hp", start is 1 and end is 5: the token is "hero" and " hp" is left
    // for the next call.
    const size_t end = rest_.find_first_of(kSeparators, start);
    const std::string_view token = rest_.substr(start, end == std::string_view::npos ? end : end - start);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end);
    return token;
}

// Consumes nothing, so a later next() still returns the first word of this text.
std::string_view Tokens::rest() const
{
    const size_t start = rest_.find_first_not_of(kSeparators);
    return start == std::string_view::npos ? std::string_view{} : rest_.substr(start);
}

SplitLine splitWord(std::string_view line)
{
    const size_t start = line.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) return {};
    const size_t end = line.find_first_of(kSeparators, start);
    if (end == std::string_view::npos) return {line.substr(start), {}};
    // The rest keeps its leading separator, which Tokens skips.
    return {line.substr(start, end - start), line.substr(end)};
}

std::optional<int32_t> parseInt(std::string_view token)
{
    const auto value = numbers::parseSigned<int32_t>(token);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<uint32_t> parseUnsigned(std::string_view token)
{
    const auto value = numbers::parseUnsigned<uint32_t>(token);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<uint8_t> parseByte(std::string_view token)
{
    const auto value = numbers::parseUnsigned<uint8_t>(token);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<float> parseFloat(std::string_view token)
{
    const auto value = numbers::parseFloat(token);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return *value;
}

std::optional<int32_t> intToken(std::optional<std::string_view> token)
{
    return token ? parseInt(*token) : std::nullopt;
}

std::optional<uint32_t> unsignedToken(std::optional<std::string_view> token)
{
    return token ? parseUnsigned(*token) : std::nullopt;
}

std::optional<float> floatToken(std::optional<std::string_view> token)
{
    return token ? parseFloat(*token) : std::nullopt;
}

std::string wholeText(float value)
{
    // Adding zero turns a rounded -0 into 0.
    char buffer[64];
    // std::round takes halves away from zero, where "%.0f" alone commonly goes to the even
    // neighbour: 2.5 becomes 3, not 2.
    const int length = std::snprintf(buffer, sizeof buffer, "%.0f", std::round(static_cast<double>(value)) + 0.0);
    // snprintf returns the length it wanted, so it is capped at the 63 characters that fit; a
    // negative result gives an empty text.
    return std::string(buffer, length > 0 ? std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1) : 0);
}

std::string twoDecimals(float value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return std::string(buffer, length > 0 ? std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1) : 0);
}

} // namespace qm::console
