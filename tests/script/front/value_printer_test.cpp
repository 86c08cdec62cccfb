// The value printer: script text with the fewest parentheses, quoting and
// marks as written, and text that parses back to the same print.
#include "script/front/parser.h"
#include "script/front/value_printer.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <random>
#include <string>

namespace qm {
namespace {

// Prints the value of "P(v = <text>)"; the error's name when printing fails.
std::string printValue(std::string_view text)
{
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    // The call stands at the top level, so bare names in the text are read as paths and print back
    // as they were written.
    const std::string source = "P(v = " + std::string(text) + ");";
    Result<Module*> module = parseModule(arena, source, "print.qms", diagnostic);
    // The wording at the start matters: the round-trip test below recognises a failed parse by the
    // prefix "parse error".
    if (!module) return "parse error: " + std::string(diagnostic.message);
    const Expr& value = *(*module)->decls[0].calls[0]->call.named[0].value;
    std::string out;
    StringWriter writer(out);
    // The printer reports failure through its status, so the text is returned just when that is
    // good. After a failure out may hold part of an expression.
    const Status printed = syntax::printExpr(writer, value);
    if (!printed) return "error " + std::to_string(static_cast<int>(printed.error()));
    return out;
}

TEST(ValuePrinter, PrintsWithTheFewestParentheses)
{
    // Parentheses stay where dropping them would change the grouping. a - (b - c) keeps them
    // because subtraction groups from the left, while a < b == (c >= d) loses them because >=
    // binds tighter than ==. Spellings are unified, so || prints as or and not as !. Floats are
    // written out without an exponent and keep a decimal point, so 2.0 does not read back as an
    // integer.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"(a + b) * c", "(a + b) * c"},
        {"a + b * c", "a + b * c"},
        {"a - b - c", "a - b - c"},
        {"a - (b - c)", "a - (b - c)"},
        {"not (a and b)", "!(a and b)"},
        {"a || b && c", "a or b and c"},
        {"(a or b) and c", "(a or b) and c"},
        {"--x", "--x"},
        {"-(a + 1)", "-(a + 1)"},
        {"a < b == (c >= d)", "a < b == c >= d"},
        {"(a == b) == c", "a == b == c"},
        {"a == (b == c)", "a == (b == c)"},
        {"a % b / c", "a % b / c"},
        {"2.0", "2.0"},
        {"0.5", "0.5"},
        {"1.5e-7", "0.00000015"},
        {"123.25", "123.25"},
        {"-0.0", "-0.0"},
        {"1e20", "100000000000000000000.0"},
        {"7", "7"},
        {"\"say \\\"hi\\\"\\n\"", "\"say \\\"hi\\\"\\n\""},
        {"\"tab\\t back\\\\\"", "\"tab\\t back\\\\\""},
        {"~c\"soldier\"", "~c\"soldier\""},
        {"~w\"sword\"", "~w\"sword\""},
        {"@enemies::soldier", "@enemies::soldier"},
        {"@\"two words\"", "@\"two words\""},
        {"@\"if\"", "@\"if\""},
        {"@\"\"", "@\"\""},
        {"WeaponClass(name = 3, effect = \"sleep\")", "WeaponClass(name = 3, effect = \"sleep\")"},
        {"Name()", "Name()"},
        {"f(1, x = 2)", "f(1, x = 2)"},
        {"{a: 1, b: 2}", "{a: 1, b: 2}"},
        {"[1, [2], nil, true, false]", "[1, [2], nil, true, false]"},
        {"a.b[c + 1]", "a.b[c + 1]"},
        {"(a + b).c", "(a + b).c"},
        {"classic::name(\"hp\")", "classic::name(\"hp\")"},
        {"classic::add(1, 2)", "classic::add(1, 2)"},
        {"enemies::soldier", "enemies::soldier"},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(printValue(source), expected) << source;
}

TEST(ValuePrinter, TheMaybeFormOfAClassicVariable)
{
    // The node is built by hand because printValue has no function around its text, so no local
    // could match the name.
    Expr maybe;
    maybe.kind = ExprKind::ClassicVar;
    maybe.classicVar = ClassicVarExpr{};
    maybe.classicVar.text = "hp";
    // This flag picks the form: with it the same text prints as classic::maybe, and without it as
    // the classic::name seen in the table above.
    maybe.classicVar.hasLocal = true;
    std::string out;
    StringWriter writer(out);
    ASSERT_TRUE(syntax::printExpr(writer, maybe).ok());
    EXPECT_EQ(out, "classic::maybe(\"hp\")");
}

TEST(ValuePrinter, NodesWithoutAScriptFormFail)
{
    // Each of these can exist in a tree and yet has no way to be written: a local knows its slot
    // and not its name, and neither infinity nor a list held as a finished value has a literal.
    Expr local;
    local.kind = ExprKind::Local;
    Expr infinite;
    infinite.literal.value = Value::ofFloat(std::numeric_limits<float>::infinity());
    Value items[1] = {Value::ofInt(1)};
    Expr heldList;
    heldList.literal.value = Value::ofList(items, 1);
    for (const Expr* node : {&local, &infinite, &heldList}) {
        std::string out;
        StringWriter writer(out);
        EXPECT_EQ(syntax::printExpr(writer, *node).error(), Error::NoScriptForm);
    }
    // Deeper than the parser allows: refused, and no stack is spent past the limit.
    std::vector<Expr> chain(100'000);
    // Each node negates the next one, and the last keeps its default form. The vector already has
    // its full size, so the stored addresses stay valid.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i].kind = ExprKind::Unary;
        chain[i].unary = {&chain[i + 1], UnaryOp::Not};
    }
    std::string out;
    StringWriter writer(out);
    EXPECT_EQ(syntax::printExpr(writer, chain[0]).error(), Error::NoScriptForm);
}

// A random expression of the data forms, written with spare parentheses.
std::string generate(std::mt19937& random, int depth)
{
    // The result lies between 0 and n - 1, so n has to be positive.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Each level passes on depth - 1, so the recursion ends at 0. One time in four it stops
    // earlier, which varies the shapes.
    if (depth == 0 || pick(4) == 0) {
        switch (pick(7)) {
        case 0: return std::to_string(pick(1000));
        // The final 5 keeps the fraction from ending in zero: 12 and 40 give 12.405.
        case 1: return std::to_string(pick(100)) + "." + std::to_string(pick(100)) + "5";
        case 2: return "\"s" + std::to_string(pick(9)) + (pick(2) ? "\\n\\\"" : "") + "\"";
        case 3: return pick(2) ? "true" : "nil";
        case 4: return "name" + std::to_string(pick(5));
        case 5: return "@obj" + std::to_string(pick(5));
        default: return "~c\"who\"";
        }
    }
    static const char* const infix[] = {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=", "and", "or"};
    switch (pick(7)) {
    case 0:
    case 1:
        // The source puts parentheses around every infix expression, so its grouping never rests
        // on precedence. The printer has to work out which of them it can drop. The 13 matches the
        // length of the infix table.
        return "(" + generate(random, depth - 1) + " " + infix[pick(13)] + " " + generate(random, depth - 1) + ")";
    case 2: return (pick(2) ? "-" : "!") + std::string("(") + generate(random, depth - 1) + ")";
    case 3: return "Row(" + generate(random, depth - 1) + ", f = " + generate(random, depth - 1) + ")";
    case 4: return "[" + generate(random, depth - 1) + ", " + generate(random, depth - 1) + "]";
    case 5: return "{k: " + generate(random, depth - 1) + "}";
    default: return "(" + generate(random, depth - 1) + ")[" + generate(random, depth - 1) + "]";
    }
}

TEST(ValuePrinter, PrintedTextParsesBackToTheSamePrint)
{
    // The fixed seed makes a failure repeat from run to run.
    std::mt19937 random(16);
    for (int i = 0; i < 500; ++i) {
        const std::string source = generate(random, 6);
        const std::string printed = printValue(source);
        // The search starts and ends at position 0, so this asks whether the result begins with
        // "parse error".
        ASSERT_EQ(printed.rfind("parse error", 0), std::string::npos) << source << ": " << printed;
        // The first print is compared with the second and not with the source, whose spare
        // parentheses are meant to disappear.
        EXPECT_EQ(printValue(printed), printed) << source;
    }
}

} // namespace
} // namespace qm
