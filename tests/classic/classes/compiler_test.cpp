// The classic compiler: the trees it emits for the forms whose typed or
// classic operator form depends on what is known of the operands, local
// states across branches, and the compiled functions under the interpreter.
#include "classic/classes/compiler.h"
#include "classic_harness.h"

#include <gtest/gtest.h>

#include <cctype>

namespace qm::classic {
namespace {

// The printed tree without its line and span marks.
std::string shape(const std::string& printed)
{
    // Gives the index of the first character at or after the start that is not a digit. With no
    // digit there it returns the start itself, which the caller uses to tell whether a number was
    // present.
    const auto digits = [&](size_t at) {
        while (at < printed.size() && std::isdigit(static_cast<unsigned char>(printed[at]))) ++at;
        return at;
    };
    std::string out;
    for (size_t i = 0; i < printed.size();) {
        // A mark is " @" with a digit behind it, either a line alone or a line with a span. From
        // "return @3 10+9" only "return" is left: the scan passes 3, then 10, the plus sign and 9,
        // and goes on from there. An " @" without a digit is ordinary text and is copied.
        if (printed.compare(i, 2, " @") == 0 && i + 2 < printed.size() && std::isdigit(static_cast<unsigned char>(printed[i + 2]))) {
            size_t at = digits(i + 2);
            if (at < printed.size() && printed[at] == ' ') {
                const size_t plus = digits(at + 1);
                // The second part is dropped only if it is a number followed by a plus sign.
                // Otherwise just the line mark goes, and the space and the text behind it stay in
                // the output.
                if (plus > at + 1 && plus < printed.size() && printed[plus] == '+') at = digits(plus + 1);
            }
            i = at;
            continue;
        }
        out += printed[i++];
    }
    return out;
}

// Ignores its arguments, so a test that adds 1 to the answer expects 8.
void answerSeven(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t)
{
    result.value = Value::ofInt(7);
}

// A class with "int hp;", an int engine function "fi" that only reads (flag
// b0), and a function under test.
struct Fixture {
    // Declared before the class pointer, which refers to a class that this harness's runtime
    // built.
    classic_testing::ClassicHarness harness;
    Class* cls = nullptr;

    // The parameters take slots 0 to 6 in order: x, y, s, a, b, fa, fb. The first local declared
    // in a body therefore gets slot 7, which is the number the expected trees use.
    explicit Fixture(std::string_view body)
    {
        // The descriptor states an int answer. That is what lets the compiler use a typed operator
        // on a call of fi, while a call of an unregistered name such as nf keeps the classic form.
        NativeDescriptor pureInt{"int()", "", {1, 0, 0, 0}};
        (void)harness.runtime.registerNative("fi", nullptr, &answerSeven, pureInt);
        // The body starts on a line of its own and ends with a line break, so a directive or
        // comment in it cannot swallow the closing brace.
        harness.add("t.s", "int hp;\nfunction f(int x, float y, string s, int a, int b, float fa, float fb) {\n" +
                               std::string(body) + "\n}\nfunction g() { return 1; }\n");
        cls = *harness.cls("t.s");
    }
    std::string tree() { return shape(harness.compiled(*cls, "f")); }
};

// An operator becomes a typed node only where the operand kinds are known and that operator has a
// typed form for them; otherwise the classic operator is kept to decide at run time.
TEST(ClassicCompiler, OperatorFormsByOperandKinds)
{
    struct Case {
        const char* body;
        const char* tree;
    };
    // Known kinds are not enough by themselves: for two ints "==" is typed, but "!=" and "<=" stay
    // classic, and so does "==" on two floats. An int parameter serves directly as a condition,
    // whereas hp is an object variable and is wrapped in a truthy test even though it is declared
    // int.
    const Case cases[] = {
        {"return x + 1;", "return\n  binary add\n    local 0\n    literal int 1\n"},
        {"return hp + 1;", "return\n  classic-op add\n    classic-var \"hp\"\n    literal int 1\n"},
        {"return a == b;", "return\n  binary eq\n    local 3\n    local 4\n"},
        {"return fa == fb;", "return\n  classic-op eq\n    local 5\n    local 6\n"},
        {"return a != b;", "return\n  classic-op ne\n    local 3\n    local 4\n"},
        {"return a <= b;", "return\n  classic-op le\n    local 3\n    local 4\n"},
        {"return fi() + 1;", "return\n  binary add\n    call fi\n    literal int 1\n"},
        {"return nf() + 1;", "return\n  classic-op add\n    call nf\n    literal int 1\n"},
        {"if (x) return 1;", "if\n  local 0\n  then\n    return\n      literal int 1\n"},
        {"if (hp) return 1;", "if\n  classic-op truthy\n    classic-var \"hp\"\n  then\n    return\n      literal int 1\n"},
        {"return a && g();", "return\n  classic-op and\n    local 3\n    call g\n"},
        {"return hp && 1;", "return\n  and\n    classic-op truthy\n      classic-var \"hp\"\n    literal int 1\n"},
        {"return -s;", "return\n  classic-op neg\n    local 2\n"},
        {"return !fa;", "return\n  classic-op not\n    local 5\n"},
        {"return -y;", "return\n  unary minus\n    local 1\n"},
        {"return !x;", "return\n  unary not\n    local 0\n"},
        {"return y * x;", "return\n  binary mul\n    local 1\n    local 0\n"},
        {"return;", "return\n  literal int 0\n"},
        {"return x < \"s\";", "return\n  classic-op lt\n    local 0\n    literal string \"s\"\n"},
        {"hp = 3;", "assign\n  to classic-var \"hp\" =\n    literal int 3\n"},
        {"x = y = 2.5;", "assign\n  to local 0 =\n    assign-expr\n      to local 1 =\n        literal float 2.5\n"},
    };
    for (const Case& c : cases) {
        // A new fixture per case, because the body under test is part of the class text.
        Fixture fixture(c.body);
        EXPECT_EQ(fixture.tree(), c.tree) << c.body;
    }
}

// What is known of a name after an if is what both branches agree on; these cases cover one
// branch, two equal kinds, two different kinds and none.
TEST(ClassicCompiler, LocalStatesAcrossBranches)
{
    struct Case {
        const char* body;
        const char* last;  // the tree of the final return
    };
    const Case cases[] = {
        // Declared only in the then branch: afterwards a classic variable carrying the slot.
        {"if (x) { int c; c = 1; }\nreturn c;", "return\n  classic-var \"c\" slot 7\n"},
        // Declared on both paths with one kind: a local.
        {"if (x) { int c; } else { int c; }\nreturn c;", "return\n  local 7\n"},
        // Two kinds: a local of unknown kind, so the sum keeps the classic form.
        {"if (x) { int c; } else { float c; }\nreturn c + 1;", "return\n  classic-op add\n    local 7\n    literal int 1\n"},
        // Not declared at all: an object variable.
        {"return c;", "return\n  classic-var \"c\"\n"},
    };
    for (const Case& c : cases) {
        Fixture fixture(c.body);
        const std::string tree = fixture.tree();
        // Only the end of the tree is compared, since the if statement is printed before the
        // return under test.
        EXPECT_TRUE(tree.ends_with(c.last)) << c.body << "\n" << tree;
    }
}

// Statements pulled in by an include keep the position in their own file and also carry the place
// of the directive in the including file.
TEST(ClassicCompiler, LinesSpansAndSources)
{
    classic_testing::ClassicHarness harness;
    // The included file adds its statement straight into the body, so two statements are expected
    // and no node for the directive.
    harness.add("s.s", "function f() {\n  a = 1 /* c */ ;\n  #include inc.s\n}\n");
    harness.add("inc.s", "b = 2;\n");
    Class* cls = *harness.cls("s.s");
    Result<FnDecl*> function = harness.runtime.compileClassic(*harness.method(*cls, "f"));
    ASSERT_TRUE(function.ok());
    const FnDecl& fn = **function;
    ASSERT_EQ(fn.body.size(), 2u);
    // The same text as the class file above. The expected offsets are searched in it, so the two
    // must be changed together.
    const std::string_view source = "function f() {\n  a = 1 /* c */ ;\n  #include inc.s\n}\n";
    const Stmt& first = fn.body[0];
    EXPECT_EQ(first.line, 2u);
    EXPECT_EQ(first.source, "s.s");
    EXPECT_EQ(first.span.offset, source.find("a = 1"));
    EXPECT_EQ(first.span.end(), source.find(";") + 1);  // past the ";" behind the comment
    // Empty for a statement written directly in the class file; this is how the two origins are
    // told apart.
    EXPECT_TRUE(first.includeSpan.empty());
    const Stmt& included = fn.body[1];
    EXPECT_EQ(included.source, "inc.s");
    EXPECT_EQ(included.line, 1u);
    // Counted from the start of inc.s, not of s.s. The statement "b = 2;" is six characters long,
    // so its span runs from 0 to 6 and leaves out the line break.
    EXPECT_EQ(included.span.offset, 0u);
    EXPECT_EQ(included.span.end(), 6u);
    // This span counts in s.s again and covers the directive through the last of the five
    // characters of the file name.
    EXPECT_EQ(included.includeSpan.offset, source.find("#include"));
    EXPECT_EQ(included.includeSpan.end(), source.find("inc.s") + 5);
    EXPECT_EQ(fn.name, "f");
    EXPECT_EQ(fn.sourceName, "s.s");
    EXPECT_FALSE(fn.isScript);
}

TEST(ClassicCompiler, CompiledFunctionsRunUnderTheInterpreter)
{
    struct Case {
        const char* body;
        std::vector<Value> args;
        const char* answer;
    };
    // Arguments are given by position, so a case that needs s or y fills the parameters before it
    // with zeros. Examples: 4 * 2 + 1 prints "9", and the string "7" negated prints "-7". In the
    // sixth case c is declared only inside the if, yet with x = 1 the return after it still finds
    // the 5.
    const Case cases[] = {
        {"return x * 2 + 1;", {Value::ofInt(4)}, "9"},
        {"return;", {}, "0"},
        {"hp = x; return hp + 1;", {Value::ofInt(4)}, "5"},
        {"if (x > 2 && x < 9) return 1; else return 2;", {Value::ofInt(4)}, "1"},
        {"if (x > 2 && x < 9) return 1; else return 2;", {Value::ofInt(10)}, "2"},
        {"int n; n = x; if (x) { int c; c = 5; } return c;", {Value::ofInt(1)}, "5"},
        {"return -s;", {Value::ofInt(0), Value::ofFloat(0), Value::ofString("7")}, "-7"},
        {"return fi() + 1;", {}, "8"},
        {"return y / 2;", {Value::ofInt(0), Value::ofFloat(3)}, "1.5"},
        {"return !hp;", {}, "1"},
        {"return g() + g();", {}, "2"},
    };
    for (const Case& c : cases) {
        Fixture fixture(c.body);
        Object* object = fixture.harness.object(*fixture.cls);
        // Each object starts with hp at 0, which is why "return !hp;" answers 1.
        fixture.harness.setVar(*object, "hp", Value::ofInt(0), TypeKind::Int);
        EXPECT_EQ(fixture.harness.call(*object, "f", c.args), c.answer) << c.body;
    }
}

// A compiled function is kept and handed out again until the runtime's generation changes; the
// next request then compiles it anew.
TEST(ClassicCompiler, CompiledOncePerGeneration)
{
    Fixture fixture("return x;");
    ClassMethod* method = fixture.harness.method(*fixture.cls, "f");
    Result<FnDecl*> first = fixture.harness.runtime.compileClassic(*method);
    Result<FnDecl*> again = fixture.harness.runtime.compileClassic(*method);
    ASSERT_TRUE(first.ok() && again.ok());
    // Pointers are compared, not contents: the second request must return the very same tree.
    EXPECT_EQ(*first, *again);

    // A class that defines a function named like an engine function makes
    // every compiled function stale.
    fixture.harness.add("other.s", "function fi() { return 1; }\n");
    // Read before the new class is loaded, so that the next check measures the effect of this one
    // load.
    const uint32_t generation = fixture.harness.runtime.generation;
    ASSERT_TRUE(fixture.harness.cls("other.s").ok());
    EXPECT_EQ(fixture.harness.runtime.generation, generation + 1);
    fixture.harness.add("third.s", "function fi() { return 2; }\n");
    ASSERT_TRUE(fixture.harness.cls("third.s").ok());
    // The second class with a function fi changes nothing: the name already stopped counting as a
    // plain engine function with the first one, so no compiled function becomes stale again.
    EXPECT_EQ(fixture.harness.runtime.generation, generation + 1);
    Result<FnDecl*> recompiled = fixture.harness.runtime.compileClassic(*method);
    ASSERT_TRUE(recompiled.ok());
    EXPECT_NE(*recompiled, *first);
    // "fi" is now classic code: nothing is assumed of its answer.
    Fixture after("return fi() + 1;");
    // The override is loaded before the fixture first asks for the compiled body of f, so the tree
    // shows the classic operator where the earlier operator test has "binary add" for the same
    // body.
    after.harness.add("other.s", "function fi() { return 1; }\n");
    ASSERT_TRUE(after.harness.cls("other.s").ok());
    EXPECT_EQ(after.tree(), "return\n  classic-op add\n    call fi\n    literal int 1\n");
}

// Recognises a plain assignment of a constant to a variable the class declares, and gives the
// constant in the declared kind.
TEST(ClassicCompiler, ConstantWritesToDeclaredVariables)
{
    struct Case {
        const char* statement;
        const char* value;  // printed; empty: not recognised
    };
    // A sign in front of a number is accepted, but a sum of two constants is not worked out. The
    // value takes the declared kind: 2.9 for an int gives 2, and 12 for a string gives "12". The
    // name "other" is not declared by the class, and x is a local and not a constant.
    const Case cases[] = {
        {"hp = -5;", "-5"},
        {"hp = 5 + 1;", ""},
        {"hp = 2.9;", "2"},  // converted to the declared int
        {"speed = 3;", "3"},
        {"name = 12;", "\"12\""},
        {"other = 1;", ""},
        {"nameID = 4;", "4"},
        {"hp = x;", ""},
    };
    for (const Case& c : cases) {
        classic_testing::ClassicHarness harness;
        // The declaration of x comes first, so the statement under test is the second one of the
        // body, at index 1.
        harness.add("c.s", "int hp; float speed; string name; int nameID;\nfunction init() { int x; " +
                               std::string(c.statement) + " }\n");
        Class* cls = *harness.cls("c.s");
        Result<FnDecl*> function = harness.runtime.compileClassic(*harness.method(*cls, "init"));
        ASSERT_TRUE(function.ok());
        const Stmt& statement = (*function)->body[1];
        const std::optional<ConstVarInit> init =
            harness.runtime.classicCompiler.constVarInit(harness.runtime.classicCompiler.context, statement, *cls);
        if (!*c.value) {
            EXPECT_FALSE(init.has_value()) << c.statement;
            continue;
        }
        ASSERT_TRUE(init.has_value()) << c.statement;
        std::string printed;
        StringWriter out(printed);
        (void)init->constant.format(out);
        EXPECT_EQ(printed, c.value) << c.statement;
    }
}

// In the level class the compiler stores engine names in the tree, not the classic ones. This
// holds for the declared frontPlane and also for nameID, which this text does not declare.
TEST(ClassicCompiler, NameIdMapsThroughTheKindsTable)
{
    classic_testing::ClassicHarness harness;
    harness.add("level.s", "float frontPlane;\nfunction init() { frontPlane = 2; nameID = 3; }\n");
    Class* cls = *harness.cls("level.s");
    Result<FnDecl*> function = harness.runtime.compileClassic(*harness.method(*cls, "init"));
    ASSERT_TRUE(function.ok());
    EXPECT_EQ((*function)->body[0].assign.classicVar.nameId, *names::intern("near_plane"));
    EXPECT_EQ((*function)->body[1].assign.classicVar.nameId, *names::intern("classic_id"));
    const std::optional<ConstVarInit> init =
        harness.runtime.classicCompiler.constVarInit(harness.runtime.classicCompiler.context, (*function)->body[0], *cls);
    ASSERT_TRUE(init.has_value());
    EXPECT_EQ(init->field, "near_plane");
    // The script assigns the int literal 2, but the variable is declared float, so the constant
    // comes out as a float.
    EXPECT_TRUE(init->constant.isFloat());
}

// The scan collects the object variables a body reads or writes, and reports whether it could
// follow the body to its end.
TEST(ClassicCompiler, TouchedVariablesStopAtCallsReturnsAndFailures)
{
    struct Case {
        const char* body;
        bool followed;
        size_t touched;
    };
    // Variables are counted once however often they occur, and both branches of an if count: the
    // second case touches hp and speed, while the local n is left out. In "hp = g();" the call
    // ends the scan, yet hp is still among the touched ones.
    const Case cases[] = {
        {"hp = 1; speed = hp + 2;", true, 2},
        {"int n; n = hp; if (n) { speed = 1; } else { hp = 2; }", true, 2},
        {"hp = g();", false, 1},
        {"g();", false, 0},
        {"return 1;", false, 0},
        {"#include missing.s", false, 0},
    };
    for (const Case& c : cases) {
        classic_testing::ClassicHarness harness;
        // The line break before the closing brace matters for the include case, where the brace
        // would otherwise stand on the directive's line.
        harness.add("v.s", "int hp; float speed;\nfunction f() { " + std::string(c.body) + "\n}\n");
        Class* cls = *harness.cls("v.s");
        Result<FnDecl*> function = harness.runtime.compileClassic(*harness.method(*cls, "f"));
        ASSERT_TRUE(function.ok());
        IdSet touched;
        const Result<bool> followed = scanBodyVars((*function)->body.span(), touched);
        // The scan itself must succeed even where it stops early; stopping is told by the bool
        // inside the result.
        ASSERT_TRUE(followed.ok());
        EXPECT_EQ(*followed, c.followed) << c.body;
        EXPECT_EQ(touched.size(), c.touched) << c.body;
    }
}

// Literals are listed in the order they are written, from assignments, conditions, call arguments
// and both branches alike. The int argument 1 is not listed.
TEST(ClassicCompiler, StringLiteralsInSourceOrder)
{
    classic_testing::ClassicHarness harness;
    harness.add("l.s", "function f() { a = \"one\"; if (b == \"two\") g(\"three\", 1); else return \"four\"; }\n");
    Class* cls = *harness.cls("l.s");
    const ClassicCompiler& seam = harness.runtime.classicCompiler;
    Result<std::span<const std::string_view>> literals =
        seam.stringLiterals(seam.context, harness.runtime, *harness.method(*cls, "f"));
    ASSERT_TRUE(literals.ok());
    const std::vector<std::string_view> expected = {"one", "two", "three", "four"};
    EXPECT_EQ(std::vector<std::string_view>(literals->begin(), literals->end()), expected);
}

} // namespace
} // namespace qm::classic

namespace qm::classic {
namespace {

// The last write, hp = 5, is a constant that could be applied early, but peek reads hp before it.
// Applied too soon, it would make seen 5 instead of 1.
TEST(ClassicCompiler, ConstantWriteAfterAReadingCallIsNotHoisted)
{
    classic_testing::ClassicHarness harness;
    harness.add("h.s", "int hp;\nint seen;\n"
                       "function init() { hp = 1; seen = peek(); hp = 5; }\n"
                       "function peek() { return hp; }\n");
    Class* cls = *harness.cls("h.s");
    // Two objects of one class run init in turn, so the second runs after the class's functions
    // have been used once, and must see the same order of writes.
    for (const char* name : {"first", "second"}) {
        Object* object = harness.object(*cls, name);
        harness.setVar(*object, "hp", Value::ofInt(0), TypeKind::Int);
        harness.setVar(*object, "seen", Value::ofInt(0), TypeKind::Int);
        // The function ends without a return statement, and its answer prints as "0".
        EXPECT_EQ(harness.call(*object, "init"), "0");
        EXPECT_EQ(object->varById(*names::intern("seen"))->value.asInt(), 1) << name;
        EXPECT_EQ(object->varById(*names::intern("hp"))->value.asInt(), 5) << name;
    }
}

} // namespace
} // namespace qm::classic
