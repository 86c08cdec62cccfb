/*
 * Pins what the lexer makes of small sources. scanAll pulls tokens until end of file or the first
 * error, and describe turns them into one string of kind numbers and texts that the table tests
 * compare. Other tests read the collected tokens directly for their lines and offsets, or check
 * string unescaping and the keyword list, which need no scan.
 */
#include "script/front/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// After a failure, tokens holds what was read before the error and has no end-of-file token.
struct Scanned {
    std::vector<Token> tokens;  // up to and including end of file
    Error error = Error::None;
    ParseDiagnostic diagnostic;
};

Scanned scanAll(std::string_view source)
{
    Scanned out;
    Lexer lexer{source};
    // Set before the first call to next, so that a failure on the very first token is recorded
    // too.
    lexer.diagnostic = &out.diagnostic;
    for (;;) {
        Result<Token> token = lexer.next();
        if (!token) {
            out.error = token.error();
            return out;
        }
        // The end-of-file token is stored before the kind is tested, so a successful scan has at
        // least one token, even for an empty source.
        out.tokens.push_back(*token);
        if (token->kind == TokenKind::EndOfFile) return out;
    }
}

// Joins the tokens with spaces, each as its kind number and, if it has text, a colon and the text:
// "x+=1" becomes "0:x 19:+= 1:1 35". End of file has no text and shows as a bare 35.
std::string describe(const Scanned& scanned)
{
    std::string out;
    for (const Token& token : scanned.tokens) {
        if (!out.empty()) out += ' ';
        out += std::to_string(static_cast<int>(token.kind));
        if (!token.text.empty()) out += ":" + std::string(token.text);
    }
    return out;
}

struct TokenCase {
    const char* source;
    const char* expected;  // kind numbers with their texts
};

TEST(ScriptLexer, ScansEveryTokenKind)
{
    // The kind numbers are written out, so inserting or moving a TokenKind breaks these rows.
    // Operators take the longest match from the left: "!==" is != then =, and ":::" is :: then a
    // single colon. The last row shows that a keyword such as module has the same kind, 0, as a
    // plain name.
    const TokenCase cases[] = {
        {"abc _x9 A_b", "0:abc 0:_x9 0:A_b 35"},
        {"( ) { } [ ] , ;", "4:( 5:) 6:{ 7:} 8:[ 9:] 10:, 11:; 35"},
        {". .. : :: @ ~", "12:. 13:.. 14:: 15::: 16:@ 17:~ 35"},
        {"= += -= == ! !=", "18:= 19:+= 20:-= 21:== 22:! 23:!= 35"},
        {"< <= > >= + - * / %", "24:< 25:<= 26:> 27:>= 28:+ 29:- 30:* 31:/ 32:% 35"},
        {"&& ||", "33:&& 34:|| 35"},
        {"a.b::c", "0:a 12:. 0:b 15::: 0:c 35"},
        {"x+=1", "0:x 19:+= 1:1 35"},
        {"!==", "23:!= 18:= 35"},
        {"...", "13:.. 12:. 35"},
        {":::", "15::: 14:: 35"},
        {"-", "29:- 35"},
        {"", "35"},
        {"  \t\v\f\r\x1a  ", "35"},
        {"Var module", "0:Var 0:module 35"},
    };
    for (const TokenCase& c : cases) {
        const Scanned scanned = scanAll(c.source);
        EXPECT_EQ(scanned.error, Error::None) << c.source;
        EXPECT_EQ(describe(scanned), c.expected) << c.source;
    }
}

TEST(ScriptLexer, ScansNumbersWithoutSignOrHex)
{
    // A dot or exponent joins the number only if digits follow. "1..5" therefore stays 1, the
    // range operator and 5, and "1e+" falls back to 1, then the name e, then +. A minus sign is a
    // token of its own, and leading zeros are kept in the text.
    const TokenCase cases[] = {
        {"0 42 007", "1:0 1:42 1:007 35"},
        {"1.5 0.25", "2:1.5 2:0.25 35"},
        {"1e5 1E5 2e+3 2e-3 1.5e2", "2:1e5 2:1E5 2:2e+3 2:2e-3 2:1.5e2 35"},
        {"1..5", "1:1 13:.. 1:5 35"},
        {"1.e5", "1:1 12:. 0:e5 35"},
        {".5", "12:. 1:5 35"},
        {"1.", "1:1 12:. 35"},
        {"1e", "1:1 0:e 35"},
        {"1e+", "1:1 0:e 28:+ 35"},
        {"1e+x", "1:1 0:e 28:+ 0:x 35"},
        {"1ex", "1:1 0:ex 35"},
        {"0x1F", "1:0 0:x1F 35"},
        {"-3", "29:- 1:3 35"},
        {"3abc", "1:3 0:abc 35"},
    };
    for (const TokenCase& c : cases) {
        const Scanned scanned = scanAll(c.source);
        EXPECT_EQ(scanned.error, Error::None) << c.source;
        EXPECT_EQ(describe(scanned), c.expected) << c.source;
    }
}

TEST(ScriptLexer, StringTokensKeepQuotesAndEscapes)
{
    // The text is the raw source, quotes included. In the fourth row the second backslash is
    // itself escaped, so the next quote closes the string and x is a separate token. In the last
    // row a backslash lets the string run over a line feed.
    const TokenCase cases[] = {
        {R"("abc")", R"(3:"abc" 35)"},
        {R"("")", R"(3:"" 35)"},
        {R"("a\"b" x)", R"(3:"a\"b" 0:x 35)"},
        {R"("a\\" x)", R"(3:"a\\" 0:x 35)"},
        {"\"caf\xc3\xa9\"", "3:\"caf\xc3\xa9\" 35"},
        {"\"a\\\nb\"", "3:\"a\\\nb\" 35"},
    };
    for (const TokenCase& c : cases) {
        const Scanned scanned = scanAll(c.source);
        EXPECT_EQ(scanned.error, Error::None) << c.source;
        EXPECT_EQ(describe(scanned), c.expected) << c.source;
    }
}

TEST(ScriptLexer, UnescapesTheFourEscapesAndKeepsOthers)
{
    struct Case {
        const char* token;
        std::string content;
    };
    // Tab, line feed, quote and backslash are the escapes that change; any other pair keeps its
    // backslash. Escapes are consumed in pairs from the left, so in the \q\\n row the double
    // backslash becomes one and the n after it stays a letter, not a line feed.
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("a\tb")", "a\tb"},
        {R"("a\nb")", "a\nb"},
        {R"("say \"hi\"")", "say \"hi\""},
        {R"("back\\slash")", "back\\slash"},
        {R"("\r")", "\\r"},
        {R"("\q\\n")", "\\q\\n"},
        {"\"a\\\nb\"", "a\\\nb"},
        {R"("")", ""},
    };
    // Shared by the calls below and declared first, so it outlives the views they return.
    std::pmr::monotonic_buffer_resource arena;
    for (const Case& c : cases) {
        Result<std::string_view> content = syntax::unescape(arena, c.token);
        ASSERT_TRUE(content) << c.token;
        EXPECT_EQ(std::string(*content), c.content) << c.token;
    }
    // Without a backslash the content is a slice of the token itself.
    const std::string_view token = "\"slice\"";
    Result<std::string_view> slice = syntax::unescape(arena, token);
    ASSERT_TRUE(slice);
    // Comparing addresses, not characters, proves that no copy was made; the 1 skips the opening
    // quote.
    EXPECT_EQ(slice->data(), token.data() + 1);
}

TEST(ScriptLexer, SkipsCommentsAndCountsLines)
{
    struct Case {
        const char* source;
        std::vector<uint32_t> lines;  // of every token, end of file included
    };
    const Case cases[] = {
        {"a\nb\n\nc", {1, 2, 4, 4}},
        {"a // note\nb", {1, 2, 2}},
        {"a // to the end", {1, 1}},
        {"a /* one\ntwo\nthree */ b", {1, 3, 3}},
        {"/**/x", {1, 1}},
        {"/* a /* b */ c", {1, 1}},  // comments do not nest: c is a token
        {"\r\na\r\nb", {2, 3, 3}},
        {"\"a\\\nb\" c\nd", {1, 2, 3, 3}},  // a line feed taken by a backslash still counts
        {"x /", {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Scanned scanned = scanAll(c.source);
        ASSERT_EQ(scanned.error, Error::None) << c.source;
        std::vector<uint32_t> lines;
        for (const Token& token : scanned.tokens) lines.push_back(token.line);
        EXPECT_EQ(lines, c.lines) << c.source;
    }
}

TEST(ScriptLexer, TokensRecordTheirPositions)
{
    const Scanned scanned = scanAll("ab  \"c\" /*x*/ 12");
    // Stops the test here if the count is wrong, as the indexes below would run past the vector.
    ASSERT_EQ(scanned.tokens.size(), 4u);
    EXPECT_EQ(scanned.tokens[0].position, 0u);
    EXPECT_EQ(scanned.tokens[1].position, 4u);
    EXPECT_EQ(scanned.tokens[2].position, 14u);
    // Positions are byte offsets from 0. The source is 16 bytes long, so end of file sits at 16,
    // and end() is one past the token: the three bytes of "c" start at 4 and end at 7.
    EXPECT_EQ(scanned.tokens[3].position, 16u);
    EXPECT_EQ(scanned.tokens[3].kind, TokenKind::EndOfFile);
    EXPECT_EQ(scanned.tokens[1].end(), 7u);
}

TEST(ScriptLexer, FailuresNameTheErrorAndItsLine)
{
    struct Case {
        const char* source;
        Error error;
        uint32_t line;
    };
    const Case cases[] = {
        {"a & b", Error::UnexpectedChar, 1},
        {"a\n|b", Error::UnexpectedChar, 2},
        {"a |", Error::UnexpectedChar, 1},
        {"\n\n#", Error::UnexpectedChar, 3},
        {"x = \xc3\xa9;", Error::UnexpectedChar, 1},
        {"$", Error::UnexpectedChar, 1},
        {"\"abc", Error::UnterminatedString, 1},
        {"\n\"abc\ndef\"", Error::UnterminatedString, 2},
        {"\"abc\\", Error::UnterminatedString, 1},
        {"\"a\\\nb\nc\"", Error::UnterminatedString, 1},
        {"a\n/* open\n\n", Error::UnterminatedComment, 2},
        {"/*/", Error::UnterminatedComment, 1},
        {"/* *", Error::UnterminatedComment, 1},
    };
    for (const Case& c : cases) {
        const Scanned scanned = scanAll(c.source);
        EXPECT_EQ(scanned.error, c.error) << c.source;
        // The lexer's message is just the error's name.
        EXPECT_EQ(scanned.diagnostic.message, errorName(c.error)) << c.source;
        EXPECT_EQ(scanned.diagnostic.line, c.line) << c.source;
        EXPECT_TRUE(scanned.diagnostic.text.empty());
    }
}

TEST(ScriptLexer, KnowsExactlyTheKeywords)
{
    EXPECT_TRUE(syntax::isKeyword("module"));
    EXPECT_TRUE(syntax::isKeyword("native"));
    EXPECT_TRUE(syntax::isKeyword("super"));
    EXPECT_FALSE(syntax::isKeyword("Module"));
    // role and classic are ordinary names to the lexer, though the parser gives them a meaning in
    // some places.
    EXPECT_FALSE(syntax::isKeyword("role"));
    EXPECT_FALSE(syntax::isKeyword("classic"));
    EXPECT_FALSE(syntax::isKeyword(""));
    // Adding or removing a keyword must be matched here.
    EXPECT_EQ(std::size(syntax::kKeywords), 27u);
}

} // namespace
} // namespace qm
