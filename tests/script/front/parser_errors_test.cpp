// Every failure message of the script parser, each from one small source,
// with the line it reports.
#include "parse_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

struct ErrorCase {
    const char* source;
    const char* message;
    uint32_t line;
    // Passed on as ParseOptions::foundation; some forms are accepted only with it, so the same
    // source can fail at another point or with another message.
    bool foundation = false;
    Error error = Error::ParseError;
};

void expectFailures(const ErrorCase* begin, const ErrorCase* end)
{
    for (const ErrorCase* c = begin; c != end; ++c) {
        // A new object for each row, because parseInto does not clear the diagnostic and would
        // leave an earlier row's message in place.
        testing::Parsed parsed;
        testing::parseInto(parsed, c->source, c->foundation);
        // The source is printed with a mismatch, since the line that gtest reports is in this loop
        // and not at the row.
        EXPECT_EQ(parsed.error, c->error) << c->source;
        EXPECT_EQ(parsed.diagnostic.message, c->message) << c->source;
        EXPECT_EQ(parsed.diagnostic.line, c->line) << c->source;
        EXPECT_TRUE(parsed.diagnostic.text.empty());
    }
}

// The argument must be an array, not a pointer, for std::begin and std::end to find its bounds.
#define EXPECT_FAILURES(cases) expectFailures(std::begin(cases), std::end(cases))

TEST(ScriptParserErrors, LexerFailuresPassThrough)
{
    const ErrorCase cases[] = {
        {"fn f() {\n return 1 & 2; }", "UnexpectedChar", 2, false, Error::UnexpectedChar},
        {"Row(a = \"open\n);", "UnterminatedString", 1, false, Error::UnterminatedString},
        {"\n/* never closed", "UnterminatedComment", 2, false, Error::UnterminatedComment},
    };
    EXPECT_FAILURES(cases);
}

TEST(ScriptParserErrors, ExpressionMessages)
{
    // Integers stop at 2147483647. The minus is a separate token, so -2147483648 is refused as
    // well: its digits are too large before the sign is applied. Sigils are checked before their
    // string, so ~x"a" names the bad sigil, while ~a 5 passes that check and misses the string.
    // Calls to classic:: operators are checked for a known name and for their operand count: neg
    // takes 1, add takes 2. classic::maybe needs a function around it and a local of the given
    // name, so f(y) has no x to offer.
    const ErrorCase cases[] = {
        {"fn f() {\n return [1 2]; }", "expected ]", 2},
        {"fn f(a) {\n return a[0; }", "expected ]", 2},
        {"fn f(a) {\n return a.1; }", "expected a field after .", 2},
        {"fn f() {\n return 2147483648; }", "integer too large", 2},
        {"fn f() {\n return -2147483648; }", "integer too large", 2},
        {"fn f() {\n return (1; }", "expected )", 2},
        {"fn f() {\n return {1}; }", "expected : in the map", 2},
        {"fn f() {\n return {1: 2 3}; }", "expected }", 2},
        {"fn f() {\n return @1; }", "expected a name after @", 2},
        {"fn f() {\n return @a::1; }", "expected a name", 2},
        {"fn f() {\n return ~a 5; }", "expected a string after the sigil", 2},
        {"fn f() {\n return ~x\"a\"; }", "unknown sigil ~x", 2},
        {"fn f() {\n return ~ab\"a\"; }", "unknown sigil ~ab", 2},
        {"fn f() {\n return ~5; }", "unknown sigil ~", 2},
        {"component C { fn f() {\n return super; } }", "expected . after super", 2},
        {"component C { fn f() {\n return super.m; } }", "expected ( after super's method", 2},
        {"component C { fn f() {\n return super.if(); } }", "expected method", 2},
        {"fn f() {\n return self; }", "self outside a component", 2},
        {"fn f() {\n return host; }", "host outside a component", 2},
        {"fn f() {\n return while; }", "unexpected while", 2},
        {"Row(a =\n param);", "unexpected param", 2},
        {"fn f() {\n return x; }", "unknown name x", 2},
        {"fn f() {\n return ); }", "expected a value", 2},
        {"fn f() {\n classic::fail; }", "expected (", 2},
        {"Row(a = 1,\n 2);", "a positional argument after a named one", 2},
        {"fn f() {\n f(1 2); }", "expected )", 2},
        {"fn f() {\n return classic::1; }", "expected classic::<name>", 2},
        {"fn f() {\n return classic::foo; }", "classic::foo is no value", 2},
        {"fn f() {\n return classic::add(a = 1, b = 2); }", "classic::* takes no named arguments", 2},
        {"fn f() {\n return classic::name(1); }", "classic::name(\"x\")", 2},
        {"fn f() {\n return classic::maybe(\"a\", \"b\"); }", "classic::name(\"x\")", 2},
        {"Row(a =\n classic::maybe(\"x\"));", "classic::maybe outside a function", 2},
        {"fn f(y) {\n return classic::maybe(\"x\"); }", "classic::maybe: no local x", 2},
        {"fn f() {\n return classic::mod(1, 2); }", "unknown classic::mod", 2},
        {"fn f() {\n return classic::neg(1, 2); }", "classic::neg takes 1 arguments", 2},
        {"fn f() {\n return classic::add(1); }", "classic::add takes 2 arguments", 2},
        {"fn f() {\n return a::if; }", "expected function", 2},
        {"fn f(x) {\n return x is 1; }", "expected trait", 2},
        {"fn f(x) {\n return x.as(A::1); }", "expected trait", 2},
    };
    EXPECT_FAILURES(cases);
}

TEST(ScriptParserErrors, StatementMessages)
{
    // if and while insist on an opening parenthesis, but a for head without one is read on until
    // the missing in. An index is refused as a target with a message of its own, while a call or a
    // literal gets the general one. classic::fail is checked first for its shape, four arguments
    // with literal strings and an unsigned line, and then for its error name. ScriptFault exists
    // as an Error but is refused, in step with the names that classic::errorFromName knows.
    const ErrorCase cases[] = {
        {"fn f() {\n var x = 1 }", "expected ; after the variable", 2},
        {"fn f() {\n var in x; }", "expected variable name", 2},
        {"fn f() {\n var int if; }", "expected variable name", 2},
        {"fn f() {\n if x { } }", "expected ( after if", 2},
        {"fn f() {\n while x { } }", "expected ( after while", 2},
        {"fn f(x) {\n if (x { } }", "expected )", 2},
        {"fn f(x) {\n while (x { } }", "expected )", 2},
        {"fn f(xs) {\n for (i in xs { } }", "expected )", 2},
        {"fn f(xs) {\n for i of xs { } }", "expected in", 2},
        {"fn f(xs) {\n for (1 in xs) { } }", "expected loop variable", 2},
        {"fn f() {\n break }", "expected ;", 2},
        {"fn f() {\n continue }", "expected ;", 2},
        {"fn f() {\n return 1 }", "expected ; after return", 2},
        {"fn f(a) {\n a[0] = 1; }", "lists and maps are read-only (v1)", 2},
        {"fn f() {\n f() = 1; }", "cannot assign to this", 2},
        {"fn f() {\n 1 += 2; }", "cannot assign to this", 2},
        {"fn f(a) {\n a = 1 }", "expected ;", 2},
        {"fn f() {\n classic::fail(\"ParseError\", \"f\", -1, \"m\"); }", "classic::fail(error, file, line, message)", 2},
        {"fn f() {\n classic::fail(\"ParseError\", \"f\", 1); }", "classic::fail(error, file, line, message)", 2},
        {"fn f() {\n classic::fail(\"ParseError\", 2, 1, \"m\"); }", "classic::fail(error, file, line, message)", 2},
        {"fn f() {\n classic::fail(\"parseerror\", \"f\", 1, \"m\"); }", "unknown error", 2},
        {"fn f() {\n classic::fail(\"ScriptFault\", \"f\", 1, \"m\"); }", "unknown error", 2},
        {"fn f() {\n classic::fail(\"ParseError\", \"f\", 1, \"m\") }", "expected ;", 2},
        {"fn f() {\n return 1;", "expected }", 2},
    };
    EXPECT_FAILURES(cases);
}

TEST(ScriptParserErrors, ModuleMessages)
{
    const ErrorCase cases[] = {
        {"module a {\n use b;", "expected }", 2},
        {"module a\n;", "expected { after the module name", 2},
        {"module 1 { }", "expected module name", 1},
        {"use a\n\nfn f() {}", "expected ; after use", 3},
        {"use 1;", "expected namespace", 1},
        {"component C for x\n;", "expected { after the component's name", 2},
        {"component 1 { }", "expected component name", 1},
        {"component C for 1 { }", "expected host kind", 1},
        {"component C : 1 { }", "expected trait", 1},
        {"component C {\n x; }", "expected param, var, fn or }", 2},
        {"component C {\n native fn f() {} }", "native is the engine's (engine.qms)", 2},
        {"component C { param a;\n var A; }", "field A declared twice (names apart only by case clash)", 2},
        {"component C { fn f() {}\n fn f() {} }", "method f defined twice", 2},
        {"native fn f();", "native is the engine's (engine.qms)", 1},
        {"native fn f();", "native is the engine's (engine.qms)", 1, true},
        {"1 +\n 2;", "expected a declaration or a call", 2},
        {"}", "expected a value", 1},
        {"Row(a = 1)\n", "expected ;", 2},
        {"struct S\n;", "expected { after the struct's name", 2},
        {"struct if { }", "expected struct name", 1},
        {"struct S {\n fn f() {} }", "a struct is data: no fn", 2},
        {"host H : P\n;", "expected { after the host's name", 2},
        {"host if { }", "expected host name", 1},
        {"host H : 1 { }", "expected parent host", 1},
        {"host H { int a;\n int a; }", "field a declared twice", 2},
        {"enum E\n;", "expected { after the enum's name", 2},
        {"enum if { }", "expected enum name", 1},
        {"enum E {\n 1 }", "expected enum value", 2},
        {"enum E { A,\n A }", "value A declared twice", 2},
        {"enum E {\n A = x }", "expected a number", 2},
        {"enum E {\n A = 1.5 }", "expected a number", 2},
        {"enum E {\n A = -2147483648 }", "integer too large", 2},
        {"enum E {\n A = 2147483648 }", "integer too large", 2},
        {"enum E { A\n B }", "expected , or } in the enum", 2},
    };
    EXPECT_FAILURES(cases);
}

TEST(ScriptParserErrors, BlockMessages)
{
    const ErrorCase cases[] = {
        {"fighter a\n;", "expected {", 2},
        {"fighter a {\n 1 }", "expected a field, attach, a block or }", 2},
        {"fighter a {\n hp = 1;", "expected a field, attach, a block or }", 2},
        {"fighter a {\n param x; }", "expected a field, attach, a block or }", 2},
        {"fighter a {\n hp; }", "expected a field, attach, a block or }", 2},
        {"fighter a { import b;\n import \"c\"; }", "a block imports one block (import \xE2\x80\xA6 once)", 2},
        {"fighter a {\n import b<c; }", "expected > after the block kind", 2},
        {"fighter a {\n import b<1>; }", "expected block kind", 2},
        {"fighter a {\n import b::1; }", "expected block", 2},
        {"fighter a {\n attach C; }", "expected ( after the component", 2},
        {"fighter a {\n attach 1(); }", "expected component", 2},
        {"fighter a {\n attach C(1); }", "attach takes named parameters (p = value)", 2},
        {"fighter a {\n same_as = b; }", "write import: import characters::c_scout; import \"03_museum/card\";", 2},
        {"fighter a {\n Say(1); }", "commands are in scene and dialog blocks only", 2},
        {"fighter a {\n camera::Pan(1); }", "commands are in scene and dialog blocks only", 2},
        {"scene s {\n Say(1) + 1; }", "expected a command", 2},
        {"dialog d {\n Say(1) }", "expected ;", 2},
        {"fighter a {\n hp = 1 }", "expected ;", 2},
        {"fighter a {\n injects 1; }", "expected trait", 2},
        {"fighter a {\n injects T }", "expected ;", 2},
        {"fighter a { fn f() {}\n fn f() {} }", "method f defined twice", 2},
        {"fighter a :\n 1 { }", "expected archetype", 2},
        {"role trait\n X { }", "expected name", 1},
        {"mark trait X { }", "expected name", 1},
    };
    EXPECT_FAILURES(cases);
}

TEST(ScriptParserErrors, FieldTypeAndFunctionMessages)
{
    const ErrorCase cases[] = {
        {"host H {\n a; }", "expected the field's type and name", 2},
        {"component C {\n param a::b; }", "expected field name", 2},
        {"component C {\n param 1; }", "expected field name", 2},
        {"component C {\n var x = 1 \"doc\"; }", "expected ; after the field", 2},
        {"component C {\n var map<int> m; }", "map< takes no type argument (list<T> does)", 2},
        {"component C {\n var list<int m; }", "expected > after list<T>'s type", 2},
        {"component C {\n var list<1> m; }", "expected type", 2},
        {"fn f\n;", "expected ( after the function name", 2},
        {"fn 1() {}", "expected function name", 1},
        {"fn f(a,\n a) {}", "parameter a twice", 2},
        {"fn f(a\n b) {}", "expected )", 2},
        {"fn f(a,\n) {}", "expected parameter name", 2},
        {"fn f(a:\n 1) {}", "expected parameter type", 2},
        {"fn f(a: map<int>) {}", "map< takes no type argument (list<T> does)", 1},
        {"fn f()\n;", "expected {", 2},
        {"fn f() {\n", "expected }", 2},
        {"trait T { fn f(a \"x\",\n b); }", "every parameter has its meaning, or none", 2, true},
        {"trait T { fn f() default\n 1; }", "expected the default's text", 2, true},
    };
    EXPECT_FAILURES(cases);
}

TEST(ScriptParserErrors, TraitMessages)
{
    const ErrorCase cases[] = {
        {"trait T for\n fighter { }", "expected { after the trait's name", 1},
        {"trait T \"doc\" { }", "expected { after the trait's name", 1},
        {"trait T {\n native fn f(); }", "native is the engine's (engine.qms)", 2},
        {"trait T {\n var x; }", "a trait has no state (var): only param and fn", 2},
        {"trait T {\n var x; }", "a trait has no state (var): only param and fn", 2, true},
        {"trait T {\n chain fn f(); }", "a trait has no state (var): only param and fn", 2},
        {"trait T {\n live fn f(); }", "a trait has no state (var): only param and fn", 2},
        {"trait T {\n chain live fn f(); }", "a trait has no state (var): only param and fn", 2, true},
        {"trait T {\n live ; }", "a trait has no state (var): only param and fn", 2, true},
        {"trait T {\n native native fn f(); }", "a trait has no state (var): only param and fn", 2, true},
        {"trait T {\n", "a trait has no state (var): only param and fn", 2},
        {"trait T { param a;\n param A; }", "param A declared twice", 2},
        {"trait T { fn f();\n fn f(); }", "method f defined twice", 2},
        {"trait 1 { }", "expected trait name", 1},
        {"trait T : 1 { }", "expected trait", 1},
        {"trait T for 1 { }", "expected host kind", 1, true},
        {"role trait 1 { }", "expected trait name", 1, true},
    };
    EXPECT_FAILURES(cases);
}

std::string repeat(std::string_view piece, size_t times)
{
    std::string out;
    // The full size is known, so the string grows once even for 100,000 pieces.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// A parser that recursed without a limit would exhaust the stack on these sources and take the
// whole test program down, so the depth has to be refused as an ordinary ParseError.
TEST(ScriptParserErrors, DeepNestingFailsInsteadOfOverflowing)
{
    // Each row repeats a different construct, so that a path that skips the depth count shows up.
    // Many rows leave out the closing part: the limit has to stop the parser long before it
    // reaches the end and could complain about that instead.
    const std::string cases[] = {
        "\n\n" + repeat("(", 100000),
        "Row(a = " + repeat("(", 100000) + "1" + repeat(")", 100000) + ");",
        "fn f() { return " + repeat("-", 100000) + "1; }",
        "fn f() { return " + repeat("not ", 100000) + "1; }",
        "fn f() { return " + repeat("[", 100000) + "; }",
        "fn f() { return " + repeat("{1: ", 100000) + "; }",
        "fn f() " + repeat("{", 100000),
        "fn f(x) { " + repeat("if (x) ", 100000) + "return; }",
        "fn f(x) { " + repeat("while (x) ", 100000) + "break; }",
        repeat("module m { ", 100000),
        repeat("fighter a { ", 100000),
        "component C { var " + repeat("list<", 100000) + "int x; }",
        "Row(a = f(" + repeat("g(", 100000) + "));",
        // Chains that the parser reads in a loop still build deep trees.
        "fn f() { return 1" + repeat(" + 1", 100000) + "; }",
        "fn f(x) { return x" + repeat(".a", 100000) + "; }",
        "fn f(x) { return x" + repeat("[0]", 100000) + "; }",
        "fn f(x) { return x" + repeat(".m()", 100000) + "; }",
        "fn f(x) { return x" + repeat(" is T", 100000) + "; }",
        "fn f(x) { return x" + repeat(" or x", 100000) + "; }",
    };
    for (const std::string& source : cases) {
        testing::Parsed parsed;
        testing::parseInto(parsed, source);
        // Only the first 40 characters are printed, as the sources run to hundreds of thousands.
        EXPECT_EQ(parsed.error, Error::ParseError) << source.substr(0, 40);
        EXPECT_EQ(parsed.diagnostic.message, "nesting too deep") << source.substr(0, 40);
    }
    testing::Parsed parsed;
    testing::parseInto(parsed, cases[0]);
    EXPECT_EQ(parsed.diagnostic.line, 3u);
}

TEST(ScriptParserErrors, NestingWithinTheLimitParses)
{
    // The other side of the limit: 200 parentheses or additions and 100 nested blocks, list types
    // or modules must still parse. Lowering the limit below what these need breaks the test, and
    // the rows above keep it under 100,000.
    const std::string cases[] = {
        "Row(a = " + repeat("(", 200) + "1" + repeat(")", 200) + ");",
        "fn f() { return 1" + repeat(" + 1", 200) + "; }",
        "fn f() " + repeat("{", 100) + repeat("}", 100),
        "component C { var " + repeat("list<", 100) + "int" + repeat(">", 100) + " x; }",
        repeat("module m { ", 100) + repeat("}", 100),
    };
    for (const std::string& source : cases) {
        testing::Parsed parsed;
        testing::parseInto(parsed, source);
        EXPECT_EQ(parsed.error, Error::None) << source.substr(0, 40) << ": " << parsed.diagnostic.message;
    }
}

TEST(ScriptParserErrors, TooManyLocals)
{
    // 65,535 names fill the slots: a new name fails, a declared one still works.
    std::string body = "fn f() {";
    for (int i = 0; i < 65535; ++i) body += " var v" + std::to_string(i) + ";";
    {
        testing::Parsed parsed;
        // v7 is declared already and takes no new slot, so this parses although the slots are
        // full.
        testing::parseInto(parsed, body + " var v7; }");
        EXPECT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    }
    // The braces above end the first parse's life, so its large arena is freed before this one
    // fills.
    testing::Parsed parsed;
    testing::parseInto(parsed, body + "\n var extra; }");
    EXPECT_EQ(parsed.error, Error::ParseError);
    EXPECT_EQ(parsed.diagnostic.message, "too many locals");
    EXPECT_EQ(parsed.diagnostic.line, 2u);
}

} // namespace
} // namespace qm
