/*
 * Reads a script's nameID straight from its bytes and, when the text has none, searches the files
 * it includes. scanNameId hops between the few bytes that matter with nextInteresting, skips
 * comments and strings, and lets assignedValue judge what follows each nameID. findNameId tries
 * that scan first, then goes depth-first through the includes that findInclude reports, reading
 * each through a callback. The overload without a callback supplies one that reads from the
 * archive.
 */
#include "classic/data/name_id.h"

#include "classic/classes/lexer.h"
#include "loaders/store/archive.h"
#include "platform/text.h"

#include <charconv>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::classic {

namespace {

// A byte the scan must look at: the start of a comment or string, or an n
// that may begin "nameID".
constexpr bool isInteresting(unsigned char c) { return c == '/' || c == '"' || (c | 0x20) == 'n'; }

// The offset of the next interesting byte at or after `at`, or the size.
size_t nextInteresting(const char* data, size_t size, size_t at)
{
#if defined(__SSE2__)
    // Sixteen bytes are compared at once; the plain loop below finishes the last fifteen or fewer,
    // and does all the work without SSE2. Both must accept the same bytes as isInteresting.
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lowerN = _mm_set1_epi8('n');
    // Setting this bit folds N onto n, so that one comparison finds both.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    while (at + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, slash), _mm_cmpeq_epi8(bytes, quote)),
                                          _mm_cmpeq_epi8(_mm_or_si128(bytes, caseBit), lowerN));
        const int mask = _mm_movemask_epi8(hits);
        // Bit i of the mask stands for byte i, so the lowest set bit is the first hit: a mask of
        // 0b1000 gives at + 3.
        if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        at += 16;
    }
#endif
    while (at < size && !isInteresting(static_cast<unsigned char>(data[at]))) ++at;
    return at;
}

const char* find(const char* from, const char* end, char byte)
{
    return static_cast<const char*>(std::memchr(from, byte, static_cast<size_t>(end - from)));
}

// The whole text has to be the number: "1.2.3" stops after "1.2" and is refused, as is a value out
// of a float's range.
bool readsAsFloat(std::string_view text, float& out)
{
    const char* const end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, out);
    return !text.empty() && problem == std::errc() && stop == end;
}

// The value after a "nameID" that ends just before `at`, when it is one.
std::optional<std::string_view> assignedValue(std::string_view text, size_t at)
{
    // Only spaces and tabs may stand around the "=", so a line break or a comment there means no
    // assignment.
    const auto blank = [&](size_t i) { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
    while (blank(at)) ++at;
    if (at >= text.size() || text[at] != '=') return std::nullopt;
    ++at;
    // A second "=" makes it a comparison, not an assignment.
    if (at < text.size() && text[at] == '=') return std::nullopt;
    while (blank(at)) ++at;
    if (at < text.size() && text[at] == '"') {
        const size_t close = text.find('"', at + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // Quoted text is accepted here unread; whether it is a number is settled at the end of
        // scanNameId.
        return text.substr(at + 1, close - at - 1);
    }
    const size_t start = at;
    if (at < text.size() && text[at] == '-') ++at;
    const size_t digits = at;
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
    // A lone "-" has no digits and is refused. Otherwise the number ends at the first byte that is
    // neither digit nor dot, so "-7;" gives "-7".
    if (at == digits) return std::nullopt;
    const std::string_view number = text.substr(start, at - start);
    float ignored = 0;
    if (!readsAsFloat(number, ignored)) return std::nullopt;
    return number;
}

} // namespace

std::optional<float> scanNameId(std::string_view text)
{
    const char* const data = text.data();
    const char* const end = data + text.size();
    const size_t size = text.size();
    // Each acceptable assignment replaces the one before, so the last wins. A later quoted text
    // that is no number therefore hides an earlier good one, while a refused value leaves it in
    // place.
    std::optional<std::string_view> remembered;
    size_t at = 0;
    while ((at = nextInteresting(data, size, at)) < size) {
        const char c = data[at];
        if (c == '/') {
            if (at + 1 < size && data[at + 1] == '*') {
                const char* close = data + at + 2;
                bool closed = false;
                while ((close = find(close, end, '*')) && close + 1 < end) {
                    if (close[1] == '/') {
                        closed = true;
                        break;
                    }
                    ++close;
                }
                // An unclosed comment or string runs to the end of the text, which ends the scan
                // but keeps the value remembered so far.
                if (!closed) break;
                at = static_cast<size_t>(close + 2 - data);
                continue;
            }
            if (at + 1 < size && data[at + 1] == '/') {
                const char* lineEnd = find(data + at + 2, end, '\n');
                if (!lineEnd) break;
                at = static_cast<size_t>(lineEnd - data);
                continue;
            }
            ++at;
            continue;
        }
        if (c == '"') {
            // The next quote closes the string; a backslash before it has no effect.
            const char* close = find(data + at + 1, end, '"');
            if (!close) break;
            at = static_cast<size_t>(close + 1 - data);
            continue;
        }
        // An n: an identifier only when no word byte comes before it.
        if (at > 0 && isWordByte(static_cast<unsigned char>(data[at - 1]))) {
            ++at;
            continue;
        }
        // The whole word is measured first, so that "nameID2" with its seven bytes does not pass
        // for nameID. The scan then resumes behind the word, where a quoted value is skipped as a
        // string.
        size_t wordEnd = at + 1;
        while (wordEnd < size && isWordByte(static_cast<unsigned char>(data[wordEnd]))) ++wordEnd;
        if (wordEnd - at == 6 && text::equalsIgnoreCase(text.substr(at, 6), "nameID"))
            if (const std::optional<std::string_view> value = assignedValue(text, wordEnd)) remembered = value;
        at = wordEnd;
    }
    float value = 0;
    if (!remembered || !readsAsFloat(*remembered, value)) return std::nullopt;
    return value;
}

std::optional<size_t> findInclude(std::string_view text, size_t start)
{
    constexpr std::string_view include = "#include ";
    if (text.size() < include.size()) return std::nullopt;
    const char* const data = text.data();
    // The last offset at which all nine bytes still fit, so the comparison below cannot run past
    // the text. The size check above keeps this pointer from falling before the start.
    const char* const last = data + text.size() - include.size();
    for (const char* at = data + start; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, '#', static_cast<size_t>(last - at) + 1));
        if (!at) return std::nullopt;
        if (text::equalsIgnoreCase(std::string_view(at, include.size()), include)) return static_cast<size_t>(at - data);
    }
    return std::nullopt;
}

std::optional<float> findNameId(const Archive& archive, std::string_view text, uint32_t depth, EntryText read)
{
    // An id of the text's own wins over all includes. At depth 1 the included files are scanned,
    // but their own includes are not followed; this limit also ends files that include each other.
    if (const std::optional<float> own = scanNameId(text)) return own;
    if (depth == 0) return std::nullopt;
    constexpr size_t kMaxEntryName = 128;
    constexpr std::string_view folder = "classes\\";
    for (std::optional<size_t> at = findInclude(text, 0); at; at = findInclude(text, *at + 1)) {
        const std::string_view rest = text.substr(*at + 9);
        const std::string_view name = rest.substr(0, rest.find_first_of("\t\n\v\f\r "));
        // The folder takes 8 of the 128 bytes, which leaves 120 for the name. A longer one is
        // passed over, so the copies below stay within path.
        if (folder.size() + name.size() > kMaxEntryName) continue;
        char path[kMaxEntryName];
        std::memcpy(path, folder.data(), folder.size());
        std::memcpy(path + folder.size(), name.data(), name.size());
        const ArchiveEntry* entry = archive.find(std::string_view(path, folder.size() + name.size()));
        if (!entry) continue;
        const std::optional<std::string_view> bytes = read(*entry);
        if (!bytes) continue;
        // The reader may overwrite its text on the next read, which the
        // included file's own includes make.
        const std::string included(*bytes);
        if (const std::optional<float> found = findNameId(archive, included, depth - 1, read)) return found;
    }
    return std::nullopt;
}

std::optional<float> findNameId(const Archive& archive, std::string_view text, uint32_t depth)
{
    // Owns the bytes behind the view the callback returns. Each successful read replaces them, so
    // a view is good only until the next one.
    std::vector<uint8_t> held;
    const auto readEntry = [&](const ArchiveEntry& entry) -> std::optional<std::string_view> {
        Result<std::vector<uint8_t>> bytes = archive.readEntry(entry);
        if (!bytes) return std::nullopt;
        held = std::move(*bytes);
        return std::string_view(reinterpret_cast<const char*>(held.data()), held.size());
    };
    return findNameId(archive, text, depth, readEntry);
}

} // namespace qm::classic
