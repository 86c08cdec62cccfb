// The classic lexer: token kinds, texts and lines, and its four errors with
// the line each reports.
#include "classic/classes/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::classic {
namespace {

// Holds one complete run. After a failure, tokens keeps what was read before the error, and
// errorLine means something only when error is set.
struct Lexed {
    std::vector<Token> tokens;  // up to and including the end token
    Error error = Error::None;
    uint32_t errorLine = 0;
};

// Calls next() until it yields the end token or fails. The line is read from the lexer itself,
// because the Result carries nothing but the error code.
Lexed lexAll(std::string_view text)
{
    Lexed out;
    Lexer lexer(text);
    for (;;) {
        Result<Token> token = lexer.next();
        if (!token) {
            out.error = token.error();
            out.errorLine = lexer.errorLine();
            return out;
        }
        out.tokens.push_back(*token);
        if (token->kind == TokenKind::End) return out;
    }
}

// Joins the numeric kinds with spaces so a whole sequence compares as one string. Reordering
// TokenKind therefore breaks the expected strings.
std::string kinds(const Lexed& lexed)
{
    std::string out;
    for (const Token& token : lexed.tokens) {
        if (!out.empty()) out += ' ';
        out += std::to_string(static_cast<int>(token.kind));
    }
    return out;
}

TEST(ClassicLexer, TokenKindsOfEachForm)
{
    struct Case {
        std::string_view text;
        const char* kinds;
    };
    // A minus is its own token, so "x=-1;" gives 21 and then 1. A run of digits and dots stays one
    // token: "1.2.3" is a single kind 2, and rejecting it is left to the parser. A dot joins
    // "actor.walk" into one name, yet "a.5" splits into a name and a number.
    const Case cases[] = {
        {"", "26"},
        {"a // comment", "0 26"},
        {"/**/", "26"},
        {"x=-1;", "0 12 21 1 10 26"},
        {"( ) { } ; , = == ! != < <= > >= + - * / && ||", "6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26"},
        {"1.2.3 .. .5 7", "2 2 2 1 26"},
        {"actor.walk a.5", "0 0 2 26"},
        {"\"a\\\" b", "3 0 26"},
        {"#include\n#includes x\n#inherit actor", "4 4 5 26"},
        {"a/", "0 23 26"},
        {"\t\v\f\r\x1a x", "0 26"},
        {"_a1 \"\xe9\" /* \xe9 */", "0 3 26"},
    };
    for (const Case& c : cases) {
        const Lexed lexed = lexAll(c.text);
        EXPECT_EQ(lexed.error, Error::None) << c.text;
        EXPECT_EQ(kinds(lexed), c.kinds) << c.text;
    }
}

TEST(ClassicLexer, TextsAndLines)
{
    const Lexed lexed = lexAll("a\n/* one\ntwo\nthree */ b \"q\\\"\n#include  x.s \r\nactor.walk");
    ASSERT_EQ(lexed.error, Error::None);
    ASSERT_EQ(lexed.tokens.size(), 6u);
    EXPECT_EQ(lexed.tokens[0].line, 1u);
    EXPECT_EQ(lexed.tokens[1].text, "b");
    EXPECT_EQ(lexed.tokens[1].line, 4u);  // three lines below the comment's start
    // Token text is raw source: the quotes and the backslash are still there.
    EXPECT_EQ(lexed.tokens[2].text, "\"q\\\"");
    // A directive runs up to the newline but not over it, so the inner spaces and the carriage
    // return survive.
    EXPECT_EQ(lexed.tokens[3].text, "#include  x.s \r");
    EXPECT_EQ(lexed.tokens[3].line, 5u);
    EXPECT_EQ(lexed.tokens[4].text, "actor.walk");
    EXPECT_EQ(lexed.tokens[4].line, 6u);
    EXPECT_EQ(lexed.tokens[5].kind, TokenKind::End);
    EXPECT_EQ(lexed.tokens[5].line, 6u);
}

TEST(ClassicLexer, DirectiveWithoutArgumentIsTheWholeLine)
{
    const Lexed lexed = lexAll("#include");
    ASSERT_EQ(lexed.error, Error::None);
    EXPECT_EQ(lexed.tokens[0].kind, TokenKind::IncludeLine);
    EXPECT_EQ(lexed.tokens[0].text, "#include");
}

TEST(ClassicLexer, ErrorsAndTheirLines)
{
    struct Case {
        std::string_view text;
        Error error;
        uint32_t line;
    };
    const Case cases[] = {
        {"/* a\nb", Error::UnterminatedComment, 1},
        {"x\n\n/* a\nb\nc", Error::UnterminatedComment, 3},
        {"\"abc\n\"", Error::UnterminatedString, 1},
        {"x\n\"abc", Error::UnterminatedString, 2},
        {"#inc", Error::UnknownDirective, 1},
        {"\n#Include x", Error::UnknownDirective, 2},
        {"a&b", Error::UnexpectedChar, 1},
        {"a|b", Error::UnexpectedChar, 1},
        {"a % b", Error::UnexpectedChar, 1},
        {"a\n\xe9", Error::UnexpectedChar, 2},
        {"[", Error::UnexpectedChar, 1},
        {"a.b@", Error::UnexpectedChar, 1},
        {"\x01", Error::UnexpectedChar, 1},
    };
    for (const Case& c : cases) {
        const Lexed lexed = lexAll(c.text);
        EXPECT_EQ(lexed.error, c.error) << c.text;
        EXPECT_EQ(lexed.errorLine, c.line) << c.text;
    }
}

} // namespace
} // namespace qm::classic
