// The tokens of classic class scripts: a small C-like language with its own
// numbering, no escapes in strings, and whole "#include"/"#inherit" lines as
// single tokens. One pass over the bytes; token texts are slices of the source.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm::classic {

// The bytes of names: ASCII letters, digits and the underscore.
constexpr bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isWordByte(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_'; }

enum class TokenKind : uint8_t {
    Identifier = 0,
    Integer = 1,
    Float = 2,
    String = 3,
    IncludeLine = 4,
    InheritLine = 5,
    LeftParen = 6,
    RightParen = 7,
    LeftBrace = 8,
    RightBrace = 9,
    Semicolon = 10,
    Comma = 11,
    Assign = 12,
    Equal = 13,
    Not = 14,
    NotEqual = 15,
    Less = 16,
    LessEqual = 17,
    Greater = 18,
    GreaterEqual = 19,
    Plus = 20,
    Minus = 21,
    Star = 22,
    Slash = 23,
    AndAnd = 24,
    OrOr = 25,
    End = 26,
};

struct Token {
    std::string_view text;  // strings with their quotes; directives the whole line without its LF
    uint32_t line = 0;
    TokenKind kind = TokenKind::End;
};

class Lexer {
public:
    // The text must already be cut at its first NUL byte and outlive every token.
    explicit Lexer(std::string_view source) : source_(source) {}

    // The next token, or UnexpectedChar, UnterminatedString,
    // UnterminatedComment or UnknownDirective with errorLine() set.
    Result<Token> next();

    struct State {
        size_t position = 0;
        uint32_t line = 1;
    };
    State save() const { return {position_, line_}; }
    void restore(State state)
    {
        position_ = state.position;
        line_ = state.line;
    }

    uint32_t errorLine() const { return errorLine_; }
    size_t position() const { return position_; }
    std::string_view source() const { return source_; }

private:
    Error fail(Error error, uint32_t line)
    {
        errorLine_ = line;
        return error;
    }
    Result<Token> string(uint32_t line);
    Result<Token> directive(uint32_t line);

    std::string_view source_;
    size_t position_ = 0;
    uint32_t line_ = 1;
    uint32_t errorLine_ = 0;
};

} // namespace qm::classic
