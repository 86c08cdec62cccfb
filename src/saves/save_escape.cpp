/*
 * Turns bytes into backslash escapes and back. The writers share one loop and differ only in
 * whether quotes and spaces count as special; unescape and readQuoted undo their work and put the
 * result into the caller's arena. Text from writeRawEscaped must be read with `spaces` on, or its
 * "\s" comes back as the letter s.
 */
#include "saves/save_escape.h"

#include "script/values/arena.h"

#include <cstring>

namespace qm::saves {
namespace {

char unescaped(char escape, bool spaces)
{
    switch (escape) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 's': return spaces ? ' ' : 's';
    // Returning the byte itself is what turns an escaped backslash or quote back into one.
    default: return escape;
    }
}

// Writes runs of plain bytes whole and each special byte as its escape.
Status writeWith(TextWriter& out, std::string_view bytes, bool quotes, bool spaces)
{
    // `start` is the first byte not yet written. For "ab", a line feed and "cd", the writes are
    // "ab", the escape and "cd".
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string_view escape;
        switch (bytes[i]) {
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\\': escape = "\\\\"; break;
        case '"':
            if (quotes) escape = "\\\"";
            break;
        case ' ':
            if (spaces) escape = "\\s";
            break;
        default: break;
        }
        if (escape.empty()) continue;
        if (i > start) QM_TRY(out.write(bytes.substr(start, i - start)));
        QM_TRY(out.write(escape));
        start = i + 1;
    }
    if (start < bytes.size()) QM_TRY(out.write(bytes.substr(start)));
    return success();
}

} // namespace

Status writeEscaped(TextWriter& out, std::string_view bytes) { return writeWith(out, bytes, false, false); }

Status writeQuoted(TextWriter& out, std::string_view bytes)
{
    QM_TRY(out.write("\""));
    QM_TRY(writeWith(out, bytes, true, false));
    return out.write("\"");
}

Status writeRawEscaped(TextWriter& out, std::string_view text) { return writeWith(out, text, false, true); }

bool needsEscape(std::string_view text, RawField field)
{
    // Every byte that needs an escape is a space or below, or a backslash.
    const bool word = field == RawField::Word;
    for (const char c : text) {
        // The cast keeps bytes above 127 from comparing as negative where char is signed, so they
        // take the quick way out.
        if (static_cast<unsigned char>(c) > ' ' && c != '\\') continue;
        if (c == '\n' || c == '\r' || c == '\\' || (c == ' ' && word)) return true;
    }
    // The reader skips spaces before an area name, so a leading one would be lost unescaped.
    return field == RawField::Tail && !text.empty() && text.front() == ' ';
}

Result<std::string_view> unescape(std::pmr::memory_resource& arena, std::string_view bytes, bool spaces)
{
    if (bytes.find('\\') == std::string_view::npos) return arena::copyText(arena, bytes);
    // An escape turns two bytes into one, so the result never outgrows the input's size.
    QM_TRY_ASSIGN(char* const out, arena::allocateArray<char>(arena, bytes.size()));
    size_t length = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 1 < bytes.size()) {
            // Taking both bytes at once keeps an escaped backslash followed by n as a backslash
            // and an n, not a line feed.
            out[length++] = unescaped(bytes[++i], spaces);
        } else {
            out[length++] = bytes[i];
        }
    }
    return std::string_view(out, length);
}

Result<std::string_view> readQuoted(std::pmr::memory_resource& arena, std::string_view line, size_t& position)
{
    size_t i = position + 1;
    bool escaped = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '\\') {
            // The byte after a backslash is skipped unseen, so an escaped quote does not close the
            // string. A backslash at the line's end takes `i` past the size, which is why the test
            // below uses >=.
            ++i;
            escaped = true;
            continue;
        }
        if (line[i] == '"') break;
    }
    if (i >= line.size()) return Error::BadSave;
    const std::string_view inside = line.substr(position + 1, i - position - 1);
    position = i + 1;
    if (!escaped) return arena::copyText(arena, inside);
    return unescape(arena, inside);
}

} // namespace qm::saves
