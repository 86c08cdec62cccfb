// The console's argument reading: the blank- and tab-separated tokens after
// the command word, and the number forms every command shares (decimal
// integers with a sign and "_" between digits, finite 32-bit floats).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::console {

class Tokens {
public:
    explicit Tokens(std::string_view rest) : rest_(rest) {}

    // The next token; none at the end of the line.
    std::optional<std::string_view> next();
    // The next token, or the empty text at the end of the line.
    std::string_view nextOrEmpty() { return next().value_or(std::string_view{}); }
    // What follows, blanks and tabs before it skipped; later blanks stay.
    std::string_view rest() const;

private:
    std::string_view rest_;
};

// The command word of a line and the text after it.
struct SplitLine {
    std::string_view word;
    std::string_view rest;
};
SplitLine splitWord(std::string_view line);

std::optional<int32_t> parseInt(std::string_view token);
std::optional<uint32_t> parseUnsigned(std::string_view token);
std::optional<uint8_t> parseByte(std::string_view token);
// Infinite and NaN values count as no number.
std::optional<float> parseFloat(std::string_view token);
// The same of a token that may be absent: an absent token is no number.
std::optional<int32_t> intToken(std::optional<std::string_view> token);
std::optional<uint32_t> unsignedToken(std::optional<std::string_view> token);
std::optional<float> floatToken(std::optional<std::string_view> token);

// A float printed without decimals: rounded half away from zero.
std::string wholeText(float value);
// A float printed with two decimals.
std::string twoDecimals(float value);

} // namespace qm::console
