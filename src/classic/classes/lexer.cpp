/*
 * Turns class script text into tokens, one for each call of next(). A loop first skips blanks,
 * line feeds and both comment forms; then the first byte of the token decides whether it is an
 * operator, a string, a directive, a number or a name. position_ and line_ are the whole scanning
 * state, so a caller can save and restore them to look ahead. An error leaves the position on the
 * offending token, except that an unterminated comment uses up the rest of the text.
 */
#include "classic/classes/lexer.h"

#include <cstring>

namespace qm::classic {

namespace {

// The line feed is missing here because next() handles it apart, to count the line.
constexpr bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == 0x1a;
}

uint32_t countLineFeeds(const char* begin, const char* end)
{
    uint32_t count = 0;
    // Stepping past each hit starts the next search after it; the loop ends when memchr finds no
    // further line feed.
    for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) ++count;
    return count;
}

} // namespace

Result<Token> Lexer::next()
{
    const char* const data = source_.data();
    const size_t size = source_.size();
    for (;;) {
        // End carries an empty slice at the end of the source, not a default view, so the parser
        // can still take an offset from its data pointer.
        if (position_ >= size) return Token{source_.substr(size), line_, TokenKind::End};
        const unsigned char c = static_cast<unsigned char>(data[position_]);
        if (isBlank(c)) {
            ++position_;
            continue;
        }
        if (c == '\n') {
            ++position_;
            ++line_;
            continue;
        }
        if (c == '/' && position_ + 1 < size && data[position_ + 1] == '/') {
            const void* lineEnd = std::memchr(data + position_, '\n', size - position_);
            if (!lineEnd) {
                position_ = size;
                return Token{source_.substr(size), line_, TokenKind::End};
            }
            // Stops on the line feed itself, so the next round of the loop counts it.
            position_ = static_cast<const char*>(lineEnd) - data;
            continue;
        }
        if (c == '/' && position_ + 1 < size && data[position_ + 1] == '*') {
            const uint32_t startLine = line_;
            const char* at = data + position_ + 2;
            const char* const end = data + size;
            const char* close = nullptr;
            while (at < end) {
                const char* star = static_cast<const char*>(std::memchr(at, '*', end - at));
                // A star that is the last byte cannot close the comment, and leaving here keeps
                // star[1] within the text.
                if (!star || star + 1 >= end) break;
                if (star[1] == '/') {
                    close = star;
                    break;
                }
                at = star + 1;
            }
            if (!close) {
                position_ = size;
                return fail(Error::UnterminatedComment, startLine);
            }
            line_ += countLineFeeds(data + position_ + 2, close);
            position_ = static_cast<size_t>(close + 2 - data);
            continue;
        }
        break;
    }

    const uint32_t line = line_;
    const size_t start = position_;
    const unsigned char c = static_cast<unsigned char>(data[start]);
    const auto single = [&](TokenKind kind) {
        ++position_;
        return Token{source_.substr(start, 1), line, kind};
    };
    // Takes the longer operator when it can: "<=" is one token, while "< =" gives two.
    const auto withEquals = [&](TokenKind alone, TokenKind doubled) {
        if (start + 1 < size && data[start + 1] == '=') {
            position_ += 2;
            return Token{source_.substr(start, 2), line, doubled};
        }
        return single(alone);
    };

    switch (c) {
    case '!': return withEquals(TokenKind::Not, TokenKind::NotEqual);
    case '<': return withEquals(TokenKind::Less, TokenKind::LessEqual);
    case '>': return withEquals(TokenKind::Greater, TokenKind::GreaterEqual);
    case '=': return withEquals(TokenKind::Assign, TokenKind::Equal);
    case '&':
    case '|':
        if (start + 1 < size && data[start + 1] == static_cast<char>(c)) {
            position_ += 2;
            return Token{source_.substr(start, 2), line, c == '&' ? TokenKind::AndAnd : TokenKind::OrOr};
        }
        // A single "&" or "|" is no operator of the language.
        return fail(Error::UnexpectedChar, line);
    case '(': return single(TokenKind::LeftParen);
    case ')': return single(TokenKind::RightParen);
    case '{': return single(TokenKind::LeftBrace);
    case '}': return single(TokenKind::RightBrace);
    case ';': return single(TokenKind::Semicolon);
    case ',': return single(TokenKind::Comma);
    case '+': return single(TokenKind::Plus);
    case '-': return single(TokenKind::Minus);
    case '*': return single(TokenKind::Star);
    case '/': return single(TokenKind::Slash);
    case '"': return string(line);
    case '#': return directive(line);
    default: break;
    }

    // Takes the whole run of digits and dots without checking its form: "1.2.3" is one Float
    // token, and so is a lone ".". The parser judges the value.
    if (isDigit(c) || c == '.') {
        bool dotted = false;
        size_t at = start;
        for (; at < size && (isDigit(static_cast<unsigned char>(data[at])) || data[at] == '.'); ++at)
            dotted = dotted || data[at] == '.';
        position_ = at;
        return Token{source_.substr(start, at - start), line, dotted ? TokenKind::Float : TokenKind::Integer};
    }
    if (isLetter(c) || c == '_') {
        size_t at = start + 1;
        // A dot joins a name only when a letter follows, so "a.b" is one identifier, while "a.1"
        // ends at "a" and leaves ".1" to become a Float.
        while (at < size) {
            const auto b = static_cast<unsigned char>(data[at]);
            if (isWordByte(b)) {
                ++at;
            } else if (b == '.' && at + 1 < size && isLetter(static_cast<unsigned char>(data[at + 1]))) {
                at += 2;
            } else {
                break;
            }
        }
        position_ = at;
        return Token{source_.substr(start, at - start), line, TokenKind::Identifier};
    }
    return fail(Error::UnexpectedChar, line);
}

Result<Token> Lexer::string(uint32_t line)
{
    const size_t start = position_;
    // A string has to close on its own line; a line feed before the closing quote is an error.
    for (size_t at = start + 1; at < source_.size(); ++at) {
        if (source_[at] == '\n') break;
        if (source_[at] == '"') {
            position_ = at + 1;
            return Token{source_.substr(start, at + 1 - start), line, TokenKind::String};
        }
    }
    return fail(Error::UnterminatedString, line);
}

Result<Token> Lexer::directive(uint32_t line)
{
    const size_t start = position_;
    // The line feed stays unread for next() to count. A carriage return before it remains in the
    // token text, where directiveArgument() trims it.
    const void* lineEnd = std::memchr(source_.data() + start, '\n', source_.size() - start);
    const size_t end = lineEnd ? static_cast<size_t>(static_cast<const char*>(lineEnd) - source_.data()) : source_.size();
    const std::string_view text = source_.substr(start, end - start);
    if (text.starts_with("#include")) {
        position_ = end;
        return Token{text, line, TokenKind::IncludeLine};
    }
    if (text.starts_with("#inherit")) {
        position_ = end;
        return Token{text, line, TokenKind::InheritLine};
    }
    return fail(Error::UnknownDirective, line);
}

} // namespace qm::classic
