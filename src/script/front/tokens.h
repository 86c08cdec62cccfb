// The tokens of the script language: their kinds, the token record the lexer
// hands to the parser, and the keyword list shared by parser and value printer.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

enum class TokenKind : uint8_t {
    Identifier = 0,
    Integer = 1,
    Float = 2,
    String = 3,
    LeftParen = 4,
    RightParen = 5,
    LeftBrace = 6,
    RightBrace = 7,
    LeftBracket = 8,
    RightBracket = 9,
    Comma = 10,
    Semicolon = 11,
    Dot = 12,
    DotDot = 13,
    Colon = 14,
    ColonColon = 15,
    At = 16,
    Tilde = 17,
    Assign = 18,
    PlusAssign = 19,
    MinusAssign = 20,
    EqualEqual = 21,
    Bang = 22,
    BangEqual = 23,
    Less = 24,
    LessEqual = 25,
    Greater = 26,
    GreaterEqual = 27,
    Plus = 28,
    Minus = 29,
    Star = 30,
    Slash = 31,
    Percent = 32,
    AndAnd = 33,
    OrOr = 34,
    EndOfFile = 35,
};

struct Token {
    // The bytes as written: a string keeps its quotes and escapes; end of file is empty.
    std::string_view text;
    uint32_t line = 1;
    // Byte offset of the first byte; for end of file, the length of the source.
    uint32_t position = 0;
    TokenKind kind = TokenKind::EndOfFile;

    bool is(TokenKind k) const { return kind == k; }
    // An identifier with exactly this text (kKeywords and grammar words are case-sensitive).
    bool isWord(std::string_view word) const { return kind == TokenKind::Identifier && text == word; }
    uint32_t end() const { return position + static_cast<uint32_t>(text.size()); }
};

namespace syntax {

// The 27 reserved words, in their fixed order.
inline constexpr std::string_view kKeywords[] = {
    "module", "use",   "component", "fn",   "param",  "var",  "if",   "else",  "while",
    "for",    "in",    "return",    "break", "continue", "and", "or",  "not",   "nil",
    "true",   "false", "host",      "self", "attach", "trait", "is",  "super", "native",
};

bool isKeyword(std::string_view text);

} // namespace syntax

} // namespace qm
