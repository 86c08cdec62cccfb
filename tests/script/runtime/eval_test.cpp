// The interpreter on snippets: each row runs a function body in a component
// method and compares the printed result, or "file:line: message" for a
// script fault.
#include "runtime_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::ScriptHarness;

struct EvalRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as gtest demands.
    std::string_view name;
    std::string_view body;  // the body of run(), on line 3 of probe.qms
    // Compared with the printed form, in which strings keep their quotes: "\"abcd\"" is a string
    // result, while a fault's text has no quotes around it.
    std::string_view expected;
    // The same text can give another result in this mode: 1 < 2 prints true as script and 1 as
    // classic, and an empty body gives nil or 0.
    bool classic = false;   // run() as a compiled classic function
};

// Adds the helper methods that the rows call. mark() appends its tag to the host variable trail
// and returns it, so trail afterwards shows the order in which operands were evaluated. A test
// that runs a body using mark() must therefore set trail on the host first.
std::string evalModuleFor(std::string_view body)
{
    return testing::probeModule(body, "    fn mark(tag) { trail += tag; return tag; }\n"
                                      "    fn twice(x: int) { return x * 2; }\n"
                                      "    fn pair(a, b = a + 1) { return [a, b]; }\n"
                                      "    fn fib(n) { if (n < 2) { return n; } return self.fib(n - 1) + self.fib(n - 2); }\n");
}

class Evaluation : public ::testing::TestWithParam<EvalRow> {};

// Every row gets a fresh harness, so a row that writes hp, speed or trail cannot change what a
// later row reads.
TEST_P(Evaluation, PrintsTheResultOrTheScriptError)
{
    ScriptHarness harness;
    // Stops the row when the module does not load, and shows the load error instead of a confusing
    // mismatch in the printed result.
    ASSERT_TRUE(harness.load(evalModuleFor(GetParam().body))) << harness.loadError;
    // The declared kinds matter as much as the values, because an assignment converts to the kind.
    // With hp an Int of 10, hp += 2.5 makes 12.5 and stores 12, and hp = "42" stores 0, while
    // speed, a Float, takes " 2.5 " as 2.5. Changing a start value or a kind here changes the
    // expected text of several rows.
    harness.setVar(*harness.host, "trail", Value::ofString(""), TypeKind::String);
    harness.setVar(*harness.host, "hp", Value::ofInt(10), TypeKind::Int);
    harness.setVar(*harness.host, "speed", Value::ofFloat(1.5f), TypeKind::Float);
    EXPECT_EQ(harness.run("run", GetParam().classic), GetParam().expected);
}

// Some results need a trace. BreakAndContinue skips the even numbers and stops at 5, so it adds 1
// + 3 = 4. ContinueRetestsTheCondition leaves out only 2, so it adds 1 + 3 + 4 + 5 = 13.
// MapEvaluatesKeysFirst marks both keys, a and c, before the values b and d. NamedArgument passes
// x twice and the named 4 wins, giving 8. ArgumentConvertedToTheParameterType cuts 2.9 to 2 before
// doubling it. Rows that end in true run in classic mode.
const EvalRow kEvalRows[] = {
    // operators and their type errors
    {"Precedence", "return 1 + 2 * 3;", "7"},
    {"IntDivisionTruncates", "return 7 / 2;", "3"},
    {"IntDivisionByZero", "return 1 / 0;", "0"},
    {"Remainder", "return -7 % 3;", "-1"},
    {"FloatDivision", "return 7.0 / 2;", "3.5"},
    {"IntWraps", "return 2147483647 + 1;", "-2147483648"},
    {"NegatingTheLeastIntKeepsIt", "var x = -2147483647 - 1; return -x;", "-2147483648"},
    {"Concatenation", "return \"ab\" + \"cd\";", "\"abcd\""},
    {"StringMinusInt", "return \"abc\" - 1;", "probe.qms:3: \"abc\" sub 1"},
    {"IntPlusNil", "return 1 + nil;", "probe.qms:3: 1 add nil"},
    {"StringPlusInt", "return \"a\" + 1;", "probe.qms:3: \"a\" add 1"},
    {"OrderingAString", "return \"a\" < 1;", "probe.qms:3: \"a\" lt 1"},
    {"NegatingAString", "return -\"a\";", "probe.qms:3: -\"a\""},
    {"EqualityAcrossNumbers", "return 1 == 1.0;", "true"},
    {"EqualityOfStrings", "return \"a\" != \"a\";", "false"},
    {"ListsCompareByIdentity", "return [1] == [1];", "false"},
    {"ErrorLineIsTheOperators", "var a = 1;\nvar b = \"x\";\nreturn a\n  - b;", "probe.qms:6: 1 sub \"x\""},
    // truth values
    {"NotOfAnEmptyList", "return not [];", "false"},
    {"EmptyStringOrZero", "return \"\" or 0;", "false"},
    {"OneAndNil", "return 1 and nil;", "false"},
    {"OrShortCircuits", "return 1 or nothing;", "true"},
    {"ComparisonIsABool", "return 1 < 2;", "true"},
    {"ClassicComparisonIsAnInt", "return 1 < 2;", "1", true},
    {"ClassicNotOfAnEmptyList", "return not [];", "0", true},
    {"ClassicAndOr", "return [1 and nil, \"\" or 1];", "[0, 1]", true},
    // classic operators
    {"ClassicEqOfStrings", "return classic::eq(\"a\", \"b\");", "1", true},
    {"ClassicNegOfPaddedString", "return classic::neg(\" 12 \");", "-12", true},
    {"ClassicNegOfWords", "return classic::neg(\"x\");", "0", true},
    {"ClassicTruthyOfAHalf", "return classic::truthy(0.5);", "0", true},
    {"ClassicEvaluatesRightToLeft", "classic::sub(mark(\"a\"), mark(\"b\")); return trail;", "\"ba\"", true},
    {"ListEvaluatesLeftToRight", "var xs = [mark(\"a\"), mark(\"b\")]; return trail;", "\"ab\""},
    {"MapEvaluatesKeysFirst", "var m = {mark(\"a\"): mark(\"b\"), mark(\"c\"): mark(\"d\")}; return trail;", "\"acbd\""},
    // variables, fields and assignment
    {"LocalDeclarationDefaults", "var object o; var float f; var bool b; var int i; var n; return [o, f, b, i, n];",
     "[\"\", 0, false, 0, nil]"},
    {"SelfVariableOfTheHost", "return hp;", "10"},
    {"MissingSelfVariable", "return nothing;", "probe.qms:3: no field or host variable nothing"},
    {"PlusAssignKeepsTheDeclaredKind", "hp += 2.5; return hp;", "12"},
    {"PlusAssignOnAFloat", "speed += 1; return speed;", "2.5"},
    {"PlusAssignConcatenates", "trail += \"x\"; trail += \"y\"; return trail;", "\"xy\""},
    {"PlusAssignNilFails", "var n = 1;\nn += nil; return n;", "probe.qms:4: 1 add nil"},
    {"ClassicPlusAssignKeepsTheNumericCore", "trail += \"x\"; var n = 1; n += nil; return [trail, n];",
     "[\"0\", 1]", true},
    {"MinusAssignOnAStringFails", "trail -= \"x\";", "probe.qms:3: \"\" sub \"x\""},
    {"AssignConvertsToTheDeclaredKind", "hp = \"42\"; speed = \" 2.5 \"; return [hp, speed];", "[0, 2.5]"},
    {"FieldOfAnObject", "return host.hp;", "10"},
    {"NameOfAnObject", "return host.name;", "\"hero\""},
    {"MissingFieldOfAnObjectIsNil", "return host.nope;", "nil"},
    {"FieldWriteOfAnObject", "host.hp = 3; return hp;", "3"},
    {"NameIsReadOnly", "host.Name = \"x\";", "probe.qms:3: hero.Name is read-only"},
    {"MissingVariableOfAnObject", "host.nope = 1;", "probe.qms:3: hero has no variable nope"},
    {"FieldOfANumber", "var n = 5; return n.x;", "probe.qms:3: 5 is no object"},
    {"HostOfAComponent", "return host;", "@hero"},
    {"ObjectByName", "return @HERO.name;", "\"hero\""},
    {"UnknownObjectByName", "return @nobody;", "nil"},
    // indexes, lists and maps
    {"ListIndex", "var xs = [1, 2, 3]; return xs[1];", "2"},
    {"ListIndexPastTheEnd", "var xs = [1, 2]; return xs[2];", "probe.qms:3: index 2 of a list of 2"},
    {"ListIndexNotAnInt", "var xs = [1, 2]; return xs[\"0\"];", "probe.qms:3: index \"0\" of a list of 2"},
    {"IndexOfANumber", "var n = 5; return n[0];", "probe.qms:3: 5[0]"},
    {"MapField", "var m = {\"a\": 1, \"b\": 2}; return m.b;", "2"},
    {"MapMissingField", "var m = {\"a\": 1}; return m.c;", "probe.qms:3: no field c"},
    {"MapMissingIndexIsNil", "var m = {\"a\": 1}; return m[\"c\"];", "nil"},
    {"MapIndexByEquality", "var m = {1: \"one\", \"1\": \"text\"}; return [m[1.0], m[\"1\"]];",
     "[\"one\", \"text\"]"},
    {"MapKeepsDuplicateKeys", "return {\"a\": 1, \"a\": 2};", "{\"a\": 1, \"a\": 2}"},
    // loops and control
    {"ForOverARange", "var s = 0; for i in 0..5 { s = s + i; } return s;", "10"},
    {"EmptyRange", "var s = 0; for (i in 3..3) { s = s + 1; } for i in 5..2 { s = s + 1; } return s;", "0"},
    {"RangeOfFloats", "for i in 0..2.5 { }", "probe.qms:3: a range is of ints: 0..2.5"},
    {"LoopVariableIsResetEachTurn", "var n = 0; for i in 0..3 { i = 10; n = n + 1; } return n;", "3"},
    {"ForOverAList", "var s = \"\"; for x in [\"a\", \"b\"] { s = s + x; } return s;", "\"ab\""},
    {"ForOverAMapTakesKeys", "var s = \"\"; for k in {\"x\": 1, \"y\": 2} { s = s + k; } return s;", "\"xy\""},
    {"ForOverAString", "for c in \"ab\" { }", "probe.qms:3: for over \"ab\""},
    {"BreakAndContinue",
     "var s = 0; for i in 0..10 { if (i == 5) { break; } if (i % 2 == 0) { continue; } s = s + i; } return s;", "4"},
    {"BreakInsideIfInsideWhile", "var i = 0; while (true) { i = i + 1; if (i > 3) break; } return i;", "4"},
    {"ContinueRetestsTheCondition", "var i = 0; var s = 0; while (i < 5) { i = i + 1; if (i == 2) continue; s = s + i; } return s;",
     "13"},
    {"ReturnInsideForInsideIf", "if (true) { for i in 0..10 { if (i == 3) { return i * 10; } } } return -1;", "30"},
    {"EmptyBodyReturnsNil", "", "nil"},
    {"EmptyClassicBodyReturnsZero", "", "0", true},
    {"Fail", "classic::fail(\"ParseError\", \"x.qms\", 7, \"boom\");", "x.qms:7: boom"},
    // calls bound by the test binder
    {"BoundCall", "return twice(21);", "42"},
    {"NamedArgument", "return twice(1, x: 4);", "8"},
    {"ArgumentConvertedToTheParameterType", "return twice(2.9);", "4"},
    {"MissingArgumentIsTheTypesZero", "return twice();", "0"},
    {"DefaultSeesEarlierParameters", "return pair(4);", "[4, 5]"},
    {"ThirtyThreeArgumentsFail", "return twice(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33);", "probe.qms:3: twice: more than 32 arguments"},
    {"ClassicThirtyThreeArgumentsGiveZero", "return twice(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33);", "0", true},
    {"MethodOnSelf", "return self.fib(10);", "55"},
    {"MethodOnAnObjectWithout", "return host.frobnicate();", "probe.qms:3: hero has no function frobnicate"},
    {"HostMethodSkipsTheCallingComponent", "return host.twice(2);", "probe.qms:3: hero has no function twice"},
};

// Names each instance after its row, so a single case can be picked with a filter such as
// Table/Evaluation.PrintsTheResultOrTheScriptError/Precedence. The string_view is copied into a
// std::string because gtest wants an owned name.
INSTANTIATE_TEST_SUITE_P(Table, Evaluation, ::testing::ValuesIn(kEvalRows),
                         [](const auto& info) { return std::string(info.param.name); });

// down() has no base case, so only the runtime's own depth limit can end it. The run must come
// back with an error instead of exhausting the native stack.
TEST(EvaluationDepth, RecursionPastTheLimitFails)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn down() { return self.down(); } }"));
    EXPECT_EQ(harness.run("down"), "StackOverflow");
    // Each level must give its depth back while the error unwinds; a count left above zero would
    // bring the next script closer to the limit before it starts.
    EXPECT_EQ(harness.runtime.depth, 0u);
}

TEST(EvaluationFail, ClassicFailRecordsTheLoadErrorAndKeepsItsCode)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(evalModuleFor("classic::fail(\"ParseError\", \"x.qms\", 7, \"boom\");")));
    // The declaration is edited in place after loading, which lets one parsed module stand in for
    // a compiled function with different codes.
    FnDecl* run = harness.function("run");
    run->isScript = false;
    // The parser gives project texts the script fault; a compiled classic
    // function keeps the code it names.
    run->body[0].fail->code = Error::ParseError;
    Value result;
    // Calls runBody directly, since the test needs the raw error code and not the text that
    // harness.run makes of it.
    EXPECT_EQ(harness.runtime.runBody(harness.probe, *run, {}, {}, result), Error::ParseError);
    EXPECT_EQ(harness.runtime.loadError.text(), "x.qms:7: boom");
    EXPECT_TRUE(harness.runtime.lastError.empty());

    // body[0].fail relies on the fail call being the first statement of run(). With this code the
    // error is still returned, but no load error text is recorded.
    run->body[0].fail->code = Error::IncludeCycle;
    // Clears the text left by the first call; otherwise the last check would see the old message.
    harness.runtime.loadError = {};
    EXPECT_EQ(harness.runtime.runBody(harness.probe, *run, {}, {}, result), Error::IncludeCycle);
    EXPECT_TRUE(harness.runtime.loadError.empty());
}

// A classic lookup of an unknown name gives 0 and is counted under the name as written: ghost and
// GHOST make two entries with their own counts. The name hero finds the host object, so it adds no
// entry.
TEST(EvaluationCounts, MissingClassicVariablesAreCounted)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(evalModuleFor("return [classic::name(\"ghost\"), classic::name(\"GHOST\"), classic::name(\"hero\")];")));
    EXPECT_EQ(harness.run("run"), "[0, 0, \"hero\"]");
    // Must be fatal, because the lookup with at() on the next line relies on the entry being
    // there.
    ASSERT_EQ(harness.runtime.missingVariables.size(), 2u);
    EXPECT_EQ(harness.runtime.missingVariables.at("ghost"), 1u);
}

// Strings and lists made during a run must still be readable from the host's variables after the
// arena for temporary strings has been emptied.
TEST(EvaluationStore, ObjectVariablesOutliveTheStringArena)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(evalModuleFor("trail = \"ab\" + \"cd\"; host.hp = [1, \"x\"];")));
    harness.setVar(*harness.host, "trail", Value::ofString(""), TypeKind::String);
    // hp is declared Other here, unlike in the table, so that it can take a list; an Int variable
    // would convert what is stored in it.
    harness.setVar(*harness.host, "hp", Value::nil(), TypeKind::Other);
    EXPECT_EQ(harness.run("run"), "nil");
    harness.runtime.stringArena.release();
    // Scribble over what the arena gave back, then read the variables.
    std::pmr::monotonic_buffer_resource& arena = harness.runtime.stringArena;
    // Fills 64 blocks of 64 bytes, 4096 in all, with the letter z. A variable that still pointed
    // into released memory could otherwise print the right text by luck, because releasing an
    // arena does not erase its bytes.
    for (int i = 0; i < 64; ++i) std::memset(arena.allocate(64, 1), 'z', 64);
    EXPECT_EQ(ScriptHarness::printed(harness.host->varById(*names::intern("trail"))->value), "\"abcd\"");
    EXPECT_EQ(ScriptHarness::printed(harness.host->varById(*names::intern("hp"))->value), "[1, \"x\"]");
}

// The hook may give a number for a string stored in an Int variable. The host's action becomes -1,
// while the local n, given the same text, ends up as 0.
TEST(EvaluationStore, StringToIntHookNumbersActionStrings)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(evalModuleFor("action = \"walk\"; var int n; n = \"walk\"; return [action, n];")));
    harness.setVar(*harness.host, "action", Value::ofInt(0), TypeKind::Int);
    // An empty optional means the hook has no number for this text, and the usual conversion
    // applies. The check on the variable's name keeps the answer to action alone.
    harness.runtime.stringToInt = [](void*, std::string_view variable, std::string_view text) -> std::optional<int32_t> {
        if (variable == "action" && text == "walk") return -1;
        return std::nullopt;
    };
    EXPECT_EQ(harness.run("run"), "[-1, 0]");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// The same script runs before and after the hook is installed, so the change of tile from nil to 7
// can come only from the hook.
TEST(EvaluationHooks, FieldsTheObjectLacksComeFromTheEngineWhenInstalled)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(evalModuleFor("return [host.hp, host.tile, host.nothing];")));
    harness.setVar(*harness.host, "hp", Value::ofInt(10), TypeKind::Int);
    EXPECT_EQ(harness.run("run"), "[10, nil, nil]");
    harness.runtime.installFieldHooks(
        nullptr,
        [](void*, Runtime&, Object& object, std::string_view field) -> std::optional<Value> {
            if (field == "tile" && object.name == "hero") return Value::ofInt(7);
            // This answer must never show up: the host has its own hp, so the second run still
            // prints 10. A -1 there would mean that the hook was asked ahead of the object's
            // variables.
            if (field == "hp") return Value::ofInt(-1);
            // No answer from the hook leaves the field nil, as the third element of the list
            // shows.
            return std::nullopt;
        },
        nullptr);
    EXPECT_EQ(harness.run("run"), "[10, 7, nil]");
}

// The steps build on each other: the role check fails first, then the role is present without a
// hook, and then the hook supplies the result.
TEST(EvaluationHooks, NativeMethodsOfRolesGoToTheEngine)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(evalModuleFor("return host.skill(3);")));
    EXPECT_EQ(harness.run("run"), "probe.qms:3: skill: hero is not Hero");
    // The role comes from these bits and not from the object's name: an object called hero is
    // refused until the bit is set.
    harness.host->roleBits = kRoleHero;
    EXPECT_EQ(harness.run("run"), "nil");  // no engine hook installed
    harness.runtime.installMethodHook(nullptr, [](NativeResult& result, void*, Runtime&, Object& object,
                                                  std::string_view method, const Value* args, uint32_t count) {
        // Folds the checks on the arguments, method and object into the result: skill(3) gives 3 *
        // 10 = 30 only when all of them match, and -1 otherwise.
        result.value = Value::ofInt(count == 1 && method == "skill" && object.name == "hero" ? args[0].asInt() * 10 : -1);
    });
    EXPECT_EQ(harness.run("run"), "30");

    // Needs a module of its own because the call differs. No method hook is installed here, yet a
    // wrong count is a fault and not nil, so the check does not depend on the hook.
    ScriptHarness wrongCount;
    ASSERT_TRUE(wrongCount.load(evalModuleFor("return host.skill();")));
    wrongCount.host->roleBits = kRoleHero;
    EXPECT_EQ(wrongCount.run("run"), "probe.qms:3: skill takes 1 arguments");
}

} // namespace
} // namespace qm
