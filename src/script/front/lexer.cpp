/*
 * Cuts the source text into tokens, one per call, and decodes string tokens on request. Each call
 * resumes at the stored position, skips blanks and comments, then picks the token by its first
 * byte; a 256-entry class table sorts the bytes. Token texts are slices of the source, so its
 * buffer must outlive them. The line count is carried from call to call, so the tokens have to be
 * read in order.
 */
#include "script/front/lexer.h"

#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace qm {

namespace {

enum CharClass : uint8_t { Other, Blank, LineFeed, Digit, Letter };

constexpr std::array<uint8_t, 256> makeClasses()
{
    std::array<uint8_t, 256> classes{};
    // Carriage return (13) is a blank, so a CR LF pair counts as one line. Bytes not listed in
    // this function stay Other, which includes all from 128 up; outside strings and comments they
    // are errors.
    for (int c : {9, 11, 12, 13, 26, 32}) classes[c] = Blank;
    classes['\n'] = LineFeed;
    for (int c = '0'; c <= '9'; ++c) classes[c] = Digit;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = Letter;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = Letter;
    classes['_'] = Letter;
    return classes;
}

constexpr std::array<uint8_t, 256> kCharClass = makeClasses();

// Plain char may be signed: without the cast, byte 0xC3 could become index -61.
inline uint8_t classOf(char c) { return kCharClass[static_cast<unsigned char>(c)]; }
inline bool isDigit(char c) { return classOf(c) == Digit; }
inline bool isWordByte(char c) { return classOf(c) == Letter || classOf(c) == Digit; }

} // namespace

// The scan moves a local pos and stores it back on each way out, whereas line is raised directly
// as line feeds are passed.
Result<Token> Lexer::next()
{
    const char* const begin = source.data();
    const size_t size = source.size();
    size_t pos = static_cast<size_t>(position);

    // Stores where the scan stopped. For an unexpected character that is the character itself, so
    // another call fails on it again. The diagnostic is optional; errorLine is set either way.
    auto fail = [&](Error error, uint32_t atLine) -> Result<Token> {
        errorLine = atLine;
        position = pos;
        if (diagnostic) {
            diagnostic->text = {};
            diagnostic->message = errorName(error);
            diagnostic->line = atLine;
        }
        return error;
    };

    // Blanks and comments.
    for (;;) {
        if (pos >= size) break;
        const char c = begin[pos];
        const uint8_t cls = classOf(c);
        if (cls == Blank) {
            ++pos;
            continue;
        }
        if (cls == LineFeed) {
            ++pos;
            ++line;
            continue;
        }
        if (c == '/' && pos + 1 < size) {
            if (begin[pos + 1] == '/') {
                const void* feed = std::memchr(begin + pos, '\n', size - pos);
                // Stops on the line feed, not past it, so that the loop above counts the line. A
                // comment on a last line without a feed runs to the end of the source.
                pos = feed ? static_cast<size_t>(static_cast<const char*>(feed) - begin) : size;
                continue;
            }
            if (begin[pos + 1] == '*') {
                // line moves on inside the comment, but an unterminated one is reported where it
                // opened.
                const uint32_t startLine = line;
                size_t scan = pos + 2;
                for (;;) {
                    if (scan + 1 >= size) {
                        pos = size;
                        return fail(Error::UnterminatedComment, startLine);
                    }
                    if (begin[scan] == '*' && begin[scan + 1] == '/') break;
                    if (begin[scan] == '\n') ++line;
                    ++scan;
                }
                pos = scan + 2;
                continue;
            }
        }
        break;
    }

    Token token;
    token.line = line;
    token.position = static_cast<uint32_t>(pos);
    // The position stays at the end, so further calls give EndOfFile again.
    if (pos >= size) {
        position = pos;
        token.kind = TokenKind::EndOfFile;
        token.text = std::string_view(begin + size, 0);
        return token;
    }

    const size_t start = pos;
    const char c = begin[pos];
    const char after = pos + 1 < size ? begin[pos + 1] : '\0';
    // Takes the longer operator whenever it fits: "===" becomes EqualEqual and then Assign, "..."
    // becomes DotDot and then Dot.
    auto pair = [&](char second, TokenKind longer, TokenKind shorter) {
        if (pos + 1 < size && after == second) {
            pos += 2;
            return longer;
        }
        pos += 1;
        return shorter;
    };

    switch (c) {
    case '!': token.kind = pair('=', TokenKind::BangEqual, TokenKind::Bang); break;
    case '+': token.kind = pair('=', TokenKind::PlusAssign, TokenKind::Plus); break;
    case '-': token.kind = pair('=', TokenKind::MinusAssign, TokenKind::Minus); break;
    case '=': token.kind = pair('=', TokenKind::EqualEqual, TokenKind::Assign); break;
    case '<': token.kind = pair('=', TokenKind::LessEqual, TokenKind::Less); break;
    case '>': token.kind = pair('=', TokenKind::GreaterEqual, TokenKind::Greater); break;
    case '.': token.kind = pair('.', TokenKind::DotDot, TokenKind::Dot); break;
    case ':': token.kind = pair(':', TokenKind::ColonColon, TokenKind::Colon); break;
    case '&':
        if (pos + 1 >= size || after != '&') return fail(Error::UnexpectedChar, line);
        pos += 2;
        token.kind = TokenKind::AndAnd;
        break;
    case '|':
        if (pos + 1 >= size || after != '|') return fail(Error::UnexpectedChar, line);
        pos += 2;
        token.kind = TokenKind::OrOr;
        break;
    case '%': ++pos; token.kind = TokenKind::Percent; break;
    case '(': ++pos; token.kind = TokenKind::LeftParen; break;
    case ')': ++pos; token.kind = TokenKind::RightParen; break;
    case '*': ++pos; token.kind = TokenKind::Star; break;
    case ',': ++pos; token.kind = TokenKind::Comma; break;
    case '/': ++pos; token.kind = TokenKind::Slash; break;
    case ';': ++pos; token.kind = TokenKind::Semicolon; break;
    case '@': ++pos; token.kind = TokenKind::At; break;
    case '[': ++pos; token.kind = TokenKind::LeftBracket; break;
    case ']': ++pos; token.kind = TokenKind::RightBracket; break;
    case '{': ++pos; token.kind = TokenKind::LeftBrace; break;
    case '}': ++pos; token.kind = TokenKind::RightBrace; break;
    case '~': ++pos; token.kind = TokenKind::Tilde; break;
    case '"': {
        // A backslash takes the next byte whatever it is. A line feed taken that
        // way still counts as a line, so the lines of later tokens stay true; the
        // token itself keeps the line of its opening quote.
        const uint32_t startLine = line;
        ++pos;
        for (;;) {
            if (pos >= size) return fail(Error::UnterminatedString, startLine);
            const char s = begin[pos];
            if (s == '"') {
                ++pos;
                break;
            }
            if (s == '\n') return fail(Error::UnterminatedString, startLine);
            if (s == '\\') {
                // Skipping two bytes here would carry pos past the end of the source.
                if (pos + 1 >= size) {
                    pos = size;
                    return fail(Error::UnterminatedString, startLine);
                }
                if (begin[pos + 1] == '\n') ++line;
                // Passing both bytes together keeps an escaped quote from ending the string, and
                // lets the quote after an escaped backslash end it.
                pos += 2;
                continue;
            }
            ++pos;
        }
        // The text keeps its quotes and escapes as written; unescape resolves them.
        token.kind = TokenKind::String;
        break;
    }
    default: {
        const uint8_t cls = classOf(c);
        if (cls == Digit) {
            token.kind = TokenKind::Integer;
            while (pos < size && isDigit(begin[pos])) ++pos;
            // The dot belongs to the number only when a digit follows: "1.5" is one Float, but
            // "1..5" is Integer, DotDot, Integer.
            if (pos + 1 < size && begin[pos] == '.' && isDigit(begin[pos + 1])) {
                token.kind = TokenKind::Float;
                pos += 1;
                while (pos < size && isDigit(begin[pos])) ++pos;
            }
            if (pos + 1 < size && (begin[pos] == 'e' || begin[pos] == 'E')) {
                const char first = begin[pos + 1];
                // Index of the first exponent digit; 0 can mean "none" because a digit and the "e"
                // always come before it. So "2e-3" is one Float, while "2em" gives Integer "2" and
                // Identifier "em".
                size_t digits = 0;
                if (isDigit(first)) digits = pos + 1;
                else if ((first == '+' || first == '-') && pos + 2 < size && isDigit(begin[pos + 2])) digits = pos + 2;
                if (digits != 0) {
                    token.kind = TokenKind::Float;
                    pos = digits;
                    while (pos < size && isDigit(begin[pos])) ++pos;
                }
            }
            break;
        }
        if (cls == Letter) {
            // Keywords get this kind too; isKeyword tells them apart by their text, with case
            // significant.
            token.kind = TokenKind::Identifier;
            ++pos;
            while (pos < size && isWordByte(begin[pos])) ++pos;
            break;
        }
        return fail(Error::UnexpectedChar, line);
    }
    }

    token.text = std::string_view(begin + start, pos - start);
    position = pos;
    return token;
}

namespace syntax {

bool isKeyword(std::string_view text)
{
    return std::find(std::begin(kKeywords), std::end(kKeywords), text) != std::end(kKeywords);
}

// Expects the token text with both quotes. Without a backslash the result is a slice of that text,
// otherwise a copy in the arena, so it may depend on the lifetime of either.
Result<std::string_view> unescape(std::pmr::memory_resource& arena, std::string_view tokenText)
{
    if (tokenText.size() < 2) return std::string_view{};
    const std::string_view content = tokenText.substr(1, tokenText.size() - 2);
    if (content.find('\\') == std::string_view::npos) return content;

    // The raw length is enough, since no escape grows: two bytes become one or stay two.
    QM_TRY_ASSIGN(char* const out, arena::allocateArray<char>(arena, content.size()));
    size_t length = 0;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\\' && i + 1 < content.size()) {
            const char escaped = content[i + 1];
            char resolved = 0;
            switch (escaped) {
            case 't': resolved = '\t'; break;
            case 'n': resolved = '\n'; break;
            case '"': resolved = '"'; break;
            case '\\': resolved = '\\'; break;
            default: break;
            }
            if (resolved != 0) {
                out[length++] = resolved;
                // Skips the escaped byte so that it cannot start an escape of its own: two
                // backslashes and an "n" give one backslash and "n", not a line feed.
                ++i;
                continue;
            }
            // An unknown pair stays as its two bytes.
            out[length++] = c;
            out[length++] = escaped;
            ++i;
            continue;
        }
        out[length++] = c;
    }
    return std::string_view(out, length);
}

} // namespace syntax

} // namespace qm
