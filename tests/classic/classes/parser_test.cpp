// The classic parser: the trees of its forms, positions, and every message
// with the line it reports.
#include "classic/classes/parser.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>

namespace qm::classic {
namespace {

// The tree lives in the arena, so file may be used only while this object exists. A
// monotonic_buffer_resource cannot be copied, which is why parse() fills a Parsed given by the
// caller. Starting file as NotFound makes an unused Parsed read as a failure.
struct Parsed {
    std::pmr::monotonic_buffer_resource arena;
    ScriptError diagnostic;
    Result<const File*> file = Error::NotFound;
};

// The text is cut at its first NUL before parsing, so whatever follows is never lexed.
void parse(Parsed& out, std::string_view text) { out.file = parseText(out.arena, cutAtNul(text), out.diagnostic); }

TEST(ClassicParser, TreesOfTheForms)
{
    struct Case {
        std::string_view text;
        const char* tree;
    };
    // Operators group differently from C in one place: "a || b && c" becomes and(or(a, b), c).
    // Equality binds looser than comparison, so "a == b < c" compares b with c first. Unary plus
    // leaves no node. A semicolon straight after a block is dropped, while a lone one inside a
    // block stays as an empty statement. Directive arguments are trimmed but keep their quotes.
    const Case cases[] = {
        {"// only\n/* comments */", ""},
        {"function f(int a, float b) { return a; };", "function f(int a, float b) { return a; }\n"},
        {"function g() {}", "function g() { }\n"},
        {"int hp; string s; object o; float f;", "var int hp\nvar string s\nvar object o\nvar float f\n"},
        {"#inherit  actor \r\n#include \"weapon.s\"\n#include", "#inherit [actor]\n#include [\"weapon.s\"]\n#include []\n"},
        {"if (a) b(); else c();", "if (a) b(); else c();\n"},
        {"If (a) ;", ""},  // replaced below by the error table
        {"function f() { return; }", "function f() { return; }\n"},
        {"x = y = 2;", "x = (y = (2));\n"},
        {"z = 1 - -2;", "z = (sub(1, neg(2)));\n"},
        {"z = +x;", "z = (x);\n"},
        {"z = !!a;", "z = (not(not(a)));\n"},
        {"z = a || b && c;", "z = (and(or(a, b), c));\n"},
        {"z = a == b < c + d * e;", "z = (eq(a, lt(b, add(c, mul(d, e)))));\n"},
        {"z = a - b - c;", "z = (sub(sub(a, b), c));\n"},
        {"z = a != b >= c <= d > e / f;", "z = (ne(a, gt(le(ge(b, c), d), div(e, f))));\n"},
        {"f(a = 1, \"s\", 2.5, 5., .5);", "f(a = (1), \"s\", 2.5, 5.0, 0.5);\n"},
        {"z = -2147483648 / 1;", "z = (div(neg(2147483647), 1));\n"},
        {"{ int a; ; { b(); }; } ;", "{ int a; ; { b(); } }\n"},
        {"function f() { #include in.s\n if (a) { } }", "function f() { #include in.s if (a) { } }\n"},
        {"a();\0 garbage %", "a();\n"},
        {"if (a) if (b) c(); else d();", "if (a) if (b) c(); else d();\n"},
    };
    for (const Case& c : cases) {
        if (c.text.starts_with("If")) continue;
        Parsed parsed;
        parse(parsed, c.text);
        // The minus is a separate operator, so the literal is range-checked before it is negated.
        // 2147483648 is one above the largest 32-bit int, so this row must fail and leaves the
        // loop before the tree comparison.
        if (std::string(c.text).find("2147483648") != std::string::npos) {
            EXPECT_FALSE(parsed.file.ok());
            continue;
        }
        // Has to stop the test here, because the next check dereferences the file.
        ASSERT_TRUE(parsed.file.ok()) << c.text << ": " << parsed.diagnostic.message << " at "
                                      << parsed.diagnostic.line;
        EXPECT_EQ(classic_testing::fileText(**parsed.file), c.tree) << c.text;
    }
}

TEST(ClassicParser, NulEndsTheText)
{
    Parsed parsed;
    // The explicit length 9 keeps the NUL and the text after it inside the view. Built from the
    // bare literal, the view would end at the NUL by itself.
    parse(parsed, std::string_view("a();\0 %%%", 9));
    ASSERT_TRUE(parsed.file.ok());
    // The stored source is the shortened text, without the NUL.
    EXPECT_EQ((*parsed.file)->source, "a();");
}

TEST(ClassicParser, PositionsAndLines)
{
    Parsed parsed;
    const std::string_view text = "int hp;\nfunction f(int a)\n{\n  x = a + 1 ;\n}\n#include  b.s  \n";
    parse(parsed, text);
    ASSERT_TRUE(parsed.file.ok());
    const File& file = **parsed.file;
    ASSERT_EQ(file.decls.size(), 3u);
    EXPECT_EQ(file.decls[0].var.start, 0u);
    // End offsets are exclusive: "int hp;" covers 0 to 6, so end is 7 and the semicolon belongs to
    // the declaration.
    EXPECT_EQ(file.decls[0].var.end, 7u);
    EXPECT_EQ(file.decls[0].var.line, 1u);
    const Decl& function = file.decls[1];
    EXPECT_EQ(function.line, 2u);
    EXPECT_EQ(function.start, text.find("function"));
    EXPECT_EQ(function.end, text.find("}") + 1);
    EXPECT_EQ(function.function.bodyStart, text.find("{"));
    const Statement& statement = function.function.body[0];
    EXPECT_EQ(statement.line, 4u);
    // An assignment node keeps the assigned value in left.
    const Node& value = *statement.expr->left;
    EXPECT_EQ(value.kind, NodeKind::Binary);
    EXPECT_EQ(value.start, text.find("a + 1"));
    // The expression ends after its last token, not at the semicolon, so the space before ";" is
    // left out.
    EXPECT_EQ(value.end, text.find("a + 1") + 5);
    const Decl& include = file.decls[2];
    EXPECT_EQ(include.argument, "b.s");
    EXPECT_EQ(include.directive.start, text.find("#include"));
    // The directive's range ends with the trimmed argument, leaving out the trailing spaces on its
    // line.
    EXPECT_EQ(include.directive.end, text.find("b.s") + 3);
}

TEST(ClassicParser, MessagesAndLines)
{
    // error defaults to ParseError, so only the rows where the lexer fails name another code.
    // Their message is the name of that error.
    struct Case {
        std::string_view text;
        const char* message;
        uint32_t line;
        Error error = Error::ParseError;
    };
    const Case cases[] = {
        {"function (", "expected function name", 1},
        {"function f {", "expected '(' after function name", 1},
        {"function f(int a, ) {}", "expected parameter type", 1},
        {"function f(bool b) {}", "expected parameter type", 1},
        {"function f(int) {}", "expected parameter name", 1},
        {"function f(int a;", "expected ')' after parameters", 1},
        {"function f()\n;", "expected '{'", 2},
        {"function f() {\n a();\n", "unexpected end of file, expected '}'", 3},
        {"int ;", "expected variable name", 1},
        {"int x = 5;", "expected ';' after variable declaration", 1},
        {"bool b;", "expected ';' after expression", 1},
        {"if a", "expected '(' after if", 1},
        {"if (a\n b();", "expected ')' after if condition", 2},
        {"function f() { return a }", "expected ';' after return", 1},
        {"If (a) b();", "expected ';' after expression", 1},
        {"f(a;", "expected ')' after arguments", 1},
        {"x = (a;", "expected ')'", 1},
        {"(a) = 3;", "expected ';' after expression", 1},
        {"x = ;", "expected expression", 1},
        {"\n\nx = ", "expected expression", 3},
        {"function f() {\n#inherit a\n}", "expected expression", 2},
        {"x = 2147483648;", "integer literal out of range", 1},
        {"x = -2147483648;", "integer literal out of range", 1},
        {"x = 1.2.3;", "bad float literal", 1},
        {"x = .;", "bad float literal", 1},
        {"/* a\nb", "UnterminatedComment", 1, Error::UnterminatedComment},
        {"x = \"a\n\";", "UnterminatedString", 1, Error::UnterminatedString},
        {"\n#define x", "UnknownDirective", 2, Error::UnknownDirective},
        {"x = a % b;", "UnexpectedChar", 1, Error::UnexpectedChar},
    };
    for (const Case& c : cases) {
        Parsed parsed;
        parse(parsed, c.text);
        ASSERT_FALSE(parsed.file.ok()) << c.text;
        EXPECT_EQ(parsed.file.error(), c.error) << c.text;
        EXPECT_EQ(std::string(parsed.diagnostic.message), c.message) << c.text;
        EXPECT_EQ(parsed.diagnostic.line, c.line) << c.text;
        // parseText is given no file name, so this stays empty here. The registry tests see the
        // name in loadError.
        EXPECT_TRUE(parsed.diagnostic.file.empty());
    }
}

TEST(ClassicParser, NestingPastTheLimitFails)
{
    struct Case {
        std::string text;
        bool parses;
    };
    const auto repeat = [](std::string_view part, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += part;
        return out;
    };
    // Each form that can recurse gets its own row, because a path without the depth check could
    // exhaust the stack. A plain sum counts too: "1 + 1 + 1" groups to the left, so 300 additions
    // build a tree 300 levels deep. One hundred parentheses must still parse.
    const Case cases[] = {
        {"x = " + repeat("(", 100) + "1" + repeat(")", 100) + ";", true},
        {"x = " + repeat("(", 100000) + "1" + repeat(")", 100000) + ";", false},
        {"x = " + repeat("-", 300) + "1;", false},
        {"x = 1" + repeat(" + 1", 300) + ";", false},
        {repeat("if (a) ", 300) + "b();", false},
        {repeat("{", 300) + repeat("}", 300), false},
        {repeat("a = ", 300) + "1;", false},
        {"f(" + repeat("g(", 300) + repeat(")", 301) + ";", false},
    };
    for (const Case& c : cases) {
        Parsed parsed;
        parse(parsed, c.text);
        // Only the first 40 characters are printed, as the longest text here has over 200,000.
        EXPECT_EQ(parsed.file.ok(), c.parses) << c.text.substr(0, 40);
        if (!c.parses) {
            EXPECT_EQ(parsed.file.error(), Error::ParseError);
            EXPECT_EQ(std::string(parsed.diagnostic.message), "nesting too deep") << c.text.substr(0, 40);
            EXPECT_EQ(parsed.diagnostic.line, 1u);
        }
    }
}

} // namespace
} // namespace qm::classic
