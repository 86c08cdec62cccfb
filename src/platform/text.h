// Small text helpers shared by every subsystem: ASCII case folding and
// comparison, trimming, concatenation into std::string, and the
// fixed-capacity text field that records use for paths and ids.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace qm::text {

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Equal length and ASCII case-insensitive equality: how names in data are matched.
constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

constexpr bool startsWithIgnoreCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithIgnoreCase(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string toLower(std::string_view s);

// Trims any of the given bytes from both ends.
std::string_view trim(std::string_view s, std::string_view bytes);
inline std::string_view trimBlanks(std::string_view s) { return trim(s, " \t"); }

// Appends the text with bytes below 0x20 and 0x7f written as \xNN (lower-
// or upper-case hex digits): bytes from data that would corrupt a terminal
// or a log line.
void appendEscaped(std::string& out, std::string_view text, bool upperHex = false);

// One "key = value" line of a settings-style text, both sides trimmed of blanks.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Calls visit for every line that has a key, in order. Lines end at line
// feeds and are trimmed of blanks and carriage returns; empty lines, lines
// starting with "#" and lines without "=" are skipped. A "#" after the value
// is part of the value.
template <class Visit>
void forEachKeyLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = trim(line, " \t\r");
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        visit(KeyLine{trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1))});
    }
}

// Appends the decimal form of integers, and strings/chars as they are.
// Appends the separator, then the piece: names joined one at a time.
template <class String>
void appendSep(String& out, std::string_view separator, std::string_view piece)
{
    out.append(separator);
    out.append(piece);
}

inline void appendTo(std::string& out, std::string_view s) { out.append(s); }
inline void appendTo(std::string& out, const char* s) { out.append(s); }
inline void appendTo(std::string& out, const std::string& s) { out.append(s); }
inline void appendTo(std::string& out, char c) { out.push_back(c); }
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
void appendTo(std::string& out, T value)
{
    out.append(std::to_string(value));
}

template <class... Parts>
std::string cat(const Parts&... parts)
{
    std::string out;
    (appendTo(out, parts), ...);
    return out;
}

// A fixed-capacity text field: the inline buffer and length that records keep
// for paths (1,024 bytes), manifest ids (64) and titles (128). A text that does
// not fit is refused, never truncated.
template <size_t Capacity>
class FixedString {
public:
    static constexpr size_t kCapacity = Capacity;

    constexpr FixedString() = default;

    // False (and the field unchanged) when the text is longer than the capacity.
    constexpr bool set(std::string_view s)
    {
        if (s.size() > Capacity) return false;
        for (size_t i = 0; i < s.size(); ++i) bytes_[i] = s[i];
        length_ = s.size();
        return true;
    }

    constexpr std::string_view view() const { return {bytes_.data(), static_cast<size_t>(length_)}; }
    constexpr size_t size() const { return static_cast<size_t>(length_); }
    constexpr bool empty() const { return length_ == 0; }
    constexpr void clear() { length_ = 0; }

    friend constexpr bool operator==(const FixedString& a, const FixedString& b) { return a.view() == b.view(); }

private:
    std::array<char, Capacity> bytes_{};
    uint64_t length_ = 0;
};

} // namespace qm::text
