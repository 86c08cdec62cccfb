/*
 * Turns the strings inside rule rows into typed steps, offsets and flags. Ray and zone text is cut
 * into tokens at blanks, each token into parts at commas, and each part into a range-checked
 * number or an op letter; resistance text is cut into words that are looked up in a table. One
 * malformed piece fails the whole read. Results gather in local storage first, so a caller's array
 * is written only after the entire text has parsed.
 */
#include "rules/combat/row_grammars.h"

#include "platform/text.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm::rows {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next run of bytes that `isSeparator` does not take, from `at`; `at`
// moves past it. Empty at the end of the text.
template <class Separator>
std::string_view nextToken(std::string_view text, size_t& at, Separator isSeparator)
{
    while (at < text.size() && isSeparator(text[at])) ++at;
    // At the end of the text `start` equals the size, where substr still gives an empty view; the
    // callers' loops stop on that.
    const size_t start = at;
    while (at < text.size() && !isSeparator(text[at])) ++at;
    return text.substr(start, at - start);
}

// A decimal number: an optional sign (a minus only when allowed), digits,
// "_" only between digits. Its value must lie in [low, high]; the magnitude
// is checked after every digit, so nothing overflows.
std::optional<int32_t> parseSmallNumber(std::string_view part, bool allowMinus, int32_t low, int32_t high)
{
    size_t at = 0;
    bool negative = false;
    // Where a minus is not allowed it stays unread here and fails the digit test below, so even
    // "-0" is refused for a byte.
    if (at < part.size() && (part[at] == '+' || (allowMinus && part[at] == '-'))) negative = part[at++] == '-';
    int32_t magnitude = 0;
    bool lastWasDigit = false;
    for (; at < part.size(); ++at) {
        const char c = part[at];
        if (c == '_') {
            // Refuses "_1", "1__0" and "1_", while "1_0" reads as 10. A sign does not count as a
            // digit, so "+_1" fails too.
            if (!lastWasDigit || at + 1 == part.size()) return std::nullopt;
            lastWasDigit = false;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // The bound is the larger side of the range: for -128 to 127 it is 128, so "128" passes
        // here and the last range check refuses it, while "-128" is accepted.
        if (magnitude > std::max(high, -low)) return std::nullopt;
        lastWasDigit = true;
    }
    // Catches an empty part and a lone sign, which reach this point without having read a digit.
    if (!lastWasDigit) return std::nullopt;
    const int32_t value = negative ? -magnitude : magnitude;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// The first `count` comma-separated parts of a token; false when it has fewer.
template <size_t N>
bool splitParts(std::string_view token, std::string_view (&parts)[N])
{
    size_t at = 0;
    for (size_t i = 0; i < N; ++i) {
        // One past the size means the last part is already taken. This tells a missing part from
        // an empty one: "1" fails here for two parts, while "1," yields "1" and an empty part that
        // the number parser then refuses. Parts beyond the first N are ignored.
        if (at > token.size()) return false;
        const size_t comma = token.find(',', at);
        const size_t end = comma == std::string_view::npos ? token.size() : comma;
        parts[i] = token.substr(at, end - at);
        at = comma == std::string_view::npos ? token.size() + 1 : comma + 1;
    }
    return true;
}

std::optional<int8_t> parseOffset(std::string_view part)
{
    const std::optional<int32_t> value = parseSmallNumber(part, true, INT8_MIN, INT8_MAX);
    if (!value) return std::nullopt;
    return static_cast<int8_t>(*value);
}

std::optional<uint8_t> parseByte(std::string_view part)
{
    const std::optional<int32_t> value = parseSmallNumber(part, false, 0, UINT8_MAX);
    if (!value) return std::nullopt;
    return static_cast<uint8_t>(*value);
}

// Takes exactly one lower-case letter; an empty part, "S" or "ss" gives nothing.
std::optional<uint8_t> parseOp(std::string_view part)
{
    if (part.size() != 1) return std::nullopt;
    switch (part[0]) {
    case 's': return PatternStep::Start;
    case 'c': return PatternStep::Continue;
    case 'x': return PatternStep::WideRight;
    case 'y': return PatternStep::WideDown;
    default: return std::nullopt;
    }
}

// The vector dies with its caller, so the items move to the arena and the returned span is valid
// only as long as the arena's memory. An empty list needs no allocation.
template <class T>
Result<std::span<const T>> copyToArena(const std::vector<T>& items, ReadContext& context)
{
    if (items.empty()) return std::span<const T>{};
    QM_TRY_ASSIGN(T* const stored, arena::allocateArray<T>(context.arena, items.size()));
    std::copy(items.begin(), items.end(), stored);
    return std::span<const T>(stored, items.size());
}

// Blank text is a valid zone with no offsets, not an error, so "1,0||0,1" has an empty middle
// zone.
Result<std::span<const ZoneOffset>> readZone(std::string_view text, ReadContext& context)
{
    std::vector<ZoneOffset> offsets;
    size_t at = 0;
    for (std::string_view token = nextToken(text, at, isBlank); !token.empty(); token = nextToken(text, at, isBlank)) {
        std::string_view parts[2];
        if (!splitParts(token, parts)) return context.fail(ValueError::BadPattern);
        const std::optional<int8_t> dx = parseOffset(parts[0]);
        const std::optional<int8_t> dy = parseOffset(parts[1]);
        if (!dx || !dy) return context.fail(ValueError::BadPattern);
        offsets.push_back({*dx, *dy});
    }
    return copyToArena(offsets, context);
}

struct ResistanceWord {
    std::string_view word;
    uint8_t index;
};

// Aliases share an index: "cold" and "freeze" both give 4. Each index must stay below
// kResistanceCount, since readResistanceWords uses it to write into its array.
constexpr ResistanceWord kResistWordList[] = {
    {"fire", 0},   {"electricity", 1}, {"elect", 1}, {"shock", 1}, {"decoy", 2},     {"attract", 2},
    {"energy", 3}, {"freeze", 4},      {"cold", 4},  {"tranq", 5}, {"sleep", 5},     {"gas", 6},
    {"poison", 6}, {"flammable", 7},   {"flame", 7},
};

// Unlike isBlank, this does not split at line breaks, so two words with only a newline between
// them are looked up as one and fail.
bool isResistSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

} // namespace

// "1,-1,s,0,100" becomes one step with dx 1, dy -1, op Start, zone 0 and pct 100. The growing
// vector can throw, which is why the body runs inside catchOutOfMemory.
Result<std::span<const PatternStep>> readPatternRays(std::string_view text, ReadContext& context)
{
    return catchOutOfMemory([&]() -> Result<std::span<const PatternStep>> {
        std::vector<PatternStep> steps;
        size_t at = 0;
        for (std::string_view token = nextToken(text, at, isBlank); !token.empty();
             token = nextToken(text, at, isBlank)) {
            std::string_view parts[5];
            if (!splitParts(token, parts)) return context.fail(ValueError::BadPattern);
            const std::optional<int8_t> dx = parseOffset(parts[0]);
            const std::optional<int8_t> dy = parseOffset(parts[1]);
            const std::optional<uint8_t> op = parseOp(parts[2]);
            const std::optional<uint8_t> zone = parseByte(parts[3]);
            const std::optional<uint8_t> pct = parseByte(parts[4]);
            if (!dx || !dy || !op || !zone || !pct) return context.fail(ValueError::BadPattern);
            steps.push_back({*dx, *dy, *op, *zone, *pct});
        }
        return copyToArena(steps, context);
    });
}

Status readPatternZones(std::string_view text, std::span<const ZoneOffset> (&zones)[kPatternZoneCount],
                        ReadContext& context)
{
    return catchOutOfMemory([&]() -> Status {
        std::span<const ZoneOffset> read[kPatternZoneCount];
        size_t at = 0;
        for (size_t zone = 0;; ++zone) {
            // Must come before the write to read[zone]. A trailing bar opens one more zone, so
            // four zones followed by "|" fail here as a fifth.
            if (zone == kPatternZoneCount) return context.fail(ValueError::BadPattern);
            const size_t bar = text.find('|', at);
            const size_t end = bar == std::string_view::npos ? text.size() : bar;
            QM_TRY_ASSIGN(read[zone], readZone(text.substr(at, end - at), context));
            if (bar == std::string_view::npos) break;
            at = bar + 1;
        }
        // Zones the text did not reach are still empty spans in `read`, so this also clears
        // whatever the caller's array held for them.
        std::copy(std::begin(read), std::end(read), std::begin(zones));
        return success();
    });
}

int resistanceIndex(std::string_view word)
{
    for (const ResistanceWord& listed : kResistWordList)
        if (text::equalsIgnoreCase(listed.word, word)) return listed.index;
    return -1;
}

Status readResistanceWords(std::string_view text, uint8_t (&flags)[kResistanceCount], ReadContext& context)
{
    // Starts from all zeros, so a successful read replaces the old flags instead of adding to
    // them, and an unknown word leaves the caller's flags as they were. Repeated words or aliases
    // just set the same flag again.
    uint8_t read[kResistanceCount] = {};
    size_t at = 0;
    for (std::string_view word = nextToken(text, at, isResistSeparator); !word.empty();
         word = nextToken(text, at, isResistSeparator)) {
        const int index = resistanceIndex(word);
        if (index < 0) return context.fail(ValueError::UnknownResistance);
        read[index] = 1;
    }
    std::copy(std::begin(read), std::end(read), std::begin(flags));
    return success();
}

} // namespace qm::rows
