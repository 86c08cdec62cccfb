// Calling an object's method from the engine: the look-up along the class
// chain and the components, the depth limit, and how arguments bind to
// parameters.
#include "runtime_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::ScriptHarness;

// Methods are called through Runtime::callMethod and the outcome is compared as text. The helper
// passes both the interned id and the spelling, because ids ignore case while script methods are
// matched by exact spelling. The result then goes through printed, which folds an error, a missing
// answer and a value into one string. The binding table goes through harness.run instead, since
// named arguments are written in script code. Some tests also read the runtime's depth and
// outerCalls, which must be right after a failed call too.
CallResult call(ScriptHarness& harness, Object& object, std::string_view name, std::vector<Value> args = {})
{
    return harness.runtime.callMethod(object, *names::intern(name), name, args);
}

// The error is looked at first, then whether anything answered, and the value last. A method that
// returns nil thus prints "nil", which stays distinct from "unanswered".
std::string printed(const CallResult& result)
{
    if (result.error != Error::None) return std::string(errorName(result.error));
    return result.answered ? ScriptHarness::printed(result.value) : "unanswered";
}

TEST(InvokeDepth, TheSixtyFourthLevelRunsAndTheNextFails)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter {\n"
                             "    fn down(n) { if (n > 1) { return self.down(n - 1); } return n; }\n"
                             "}\n"));
    // Each level calls the next with n - 1, so 64 runs through n = 64 down to 1, which is 64
    // nested calls, and the innermost 1 is handed back up. Starting from 65 needs one more level
    // and fails.
    EXPECT_EQ(printed(call(harness, *harness.probe, "down", {Value::ofInt(64)})), "1");
    EXPECT_EQ(printed(call(harness, *harness.probe, "down", {Value::ofInt(65)})), "StackOverflow");
    // The failed call must unwind the depth fully, or later calls would start with fewer levels
    // left. The nested calls do not count as outer calls, so two remain.
    EXPECT_EQ(harness.runtime.depth, 0u);
    EXPECT_EQ(harness.runtime.outerCalls, 2u);
}

TEST(InvokeLookup, AScriptMethodAnswersOnlyToItsOwnSpelling)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn init() { return \"component\"; } }\n"
                             "component Own for fighter { fn Init() { return \"own\"; } }\n"));
    // Own is never attached; its one function is put straight into the host's class. The text
    // "own" can therefore come just from the class, and "component" just from the attached Probe.
    harness.addMethod(*harness.host->cls, *harness.component("Own")->fns[0]);
    EXPECT_EQ(printed(call(harness, *harness.host, "Init")), "\"own\"");
    // The class's Init decides for "init" too: no answer, and the component is not asked.
    EXPECT_EQ(printed(call(harness, *harness.host, "init")), "unanswered");
}

TEST(InvokeLookup, ComponentsAnswerWhatTheClassChainLacks)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn greet(who) { return \"hi \" + who; } }\n"));
    EXPECT_EQ(printed(call(harness, *harness.host, "greet", {Value::ofString("x")})), "\"hi x\"");
    // Finding no method is not an error: error stays None and answered is false.
    EXPECT_EQ(printed(call(harness, *harness.host, "nothing")), "unanswered");
}

struct HiddenRow {
    std::string_view declared;  // the component method's name
    std::string_view asked;
    bool found;
};

class ComponentMethodNames : public ::testing::TestWithParam<HiddenRow> {};

TEST_P(ComponentMethodNames, EngineEventsAreNotReachedByName)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn " + std::string(GetParam().declared) + "() { } }\n"));
    // The component is asked directly, without callMethod, and a null component in the result
    // means not found. The id alone would match in any case, so the asked spelling is passed along
    // to decide the rows that differ by case.
    const ComponentMethod found =
        harness.host->findComponentMethod(*names::intern(GetParam().asked), GetParam().asked);
    EXPECT_EQ(found.component != nullptr, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Table, ComponentMethodNames,
                         ::testing::Values(HiddenRow{"OnDamage", "OnDamage", false},  // a live method of Game
                                           HiddenRow{"OnDamage", "ondamage", false},  // in any case
                                           HiddenRow{"OnHit", "OnHit", false},        // a live method of Fighter
                                           HiddenRow{"OnHit", "onhit", true},         // only byte for byte
                                           HiddenRow{"Frobnicate", "frobnicate", true}));

struct BindingRow {
    std::string_view name;
    std::string_view call;  // the body of run()
    std::string_view expected;
};

class Binding : public ::testing::TestWithParam<BindingRow> {};

// The row's text becomes the body of run, so the call is bound by the script interpreter, and the
// callee returns its parameters to show what they received.
TEST_P(Binding, BindsArgumentsToParameters)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter {\n"
                             "    fn run() { " +
                             std::string(GetParam().call) +
                             " }\n"
                             "    fn one(x: int) { return x; }\n"
                             "    fn obj(o: object) { return o; }\n"
                             "    fn two(a, b: string = \"d\") { return [a, b]; }\n"
                             "    fn later(a, b = a * 2) { return [a, b]; }\n"
                             "}\n"))
        << harness.loadError;
    EXPECT_EQ(harness.run("run"), GetParam().expected);
}

// Positional arguments bind first and named ones then replace them, the last one winning: one(1,
// x: 2) gives 2. Values are converted to the declared type, so 7 for a string parameter becomes
// "7". Defaults are worked out after that, with earlier parameters in view: later(a: 4) gives b =
// 4 * 2 = 8.
INSTANTIATE_TEST_SUITE_P(
    Table, Binding,
    ::testing::Values(BindingRow{"NamedOverridesPositional", "return one(1, x: 2);", "2"},
                      BindingRow{"LastNamedWins", "return one(x: 1, x: 3);", "3"},
                      BindingRow{"MissingIntIsZero", "return one();", "0"},
                      BindingRow{"MissingObjectIsTheEmptyString", "return obj();", "\"\""},
                      BindingRow{"ObjectBecomesItsName", "return obj(host);", "\"hero\""},
                      BindingRow{"DefaultWhenMissing", "return two(1);", "[1, \"d\"]"},
                      BindingRow{"DefaultSkippedForANamedArgument", "return two(1, b: 7);", "[1, \"7\"]"},
                      BindingRow{"DefaultSeesAnEarlierParameter", "return later(a: 4);", "[4, 8]"},
                      BindingRow{"ExtraPositionalsAreIgnored", "return one(5, 6, 7);", "5"},
                      BindingRow{"UnknownNamesAreIgnored", "return one(5, y: 6);", "5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BindingTraits, ATraitTypedParameterChecksItsValue)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter {\n"
                             "    fn pick(who: Hero) { return who; }\n"
                             "}\n"));
    FnDecl* pick = harness.function("pick");
    ASSERT_NE(pick->params[0].typeRef, nullptr);
    // The trait is set by hand on the parsed parameter, which is why typeRef must not be null
    // here.
    pick->params[0].typeRef->trait = targets::foundationTrait("Hero");
    Object& stranger = *harness.addObject("stranger");

    // Nil passes a trait-typed parameter without meeting the trait, so such a method must still
    // expect nil.
    EXPECT_EQ(printed(call(harness, *harness.probe, "pick", {Value::nil()})), "nil");
    EXPECT_EQ(printed(call(harness, *harness.probe, "pick", {stranger.asValue()})), "ScriptFault");
    EXPECT_EQ(harness.runtime.lastError.text(), "probe.qms:0: pick: who is not Hero");
    // The role is read at each call, so the object refused a moment ago is now accepted. The
    // answer "@stranger" is the object itself, not its name as with a parameter typed object.
    stranger.roleBits = kRoleHero;
    EXPECT_EQ(printed(call(harness, *harness.probe, "pick", {stranger.asValue()})), "@stranger");
}

TEST(InvokeCounts, OnlyCallsStartedAtTheTopAreOuterCalls)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter {\n"
                             "    fn outer() { return self.inner() + self.inner(); }\n"
                             "    fn inner() { return 1; }\n"
                             "}\n"));
    EXPECT_EQ(printed(call(harness, *harness.probe, "outer")), "2");
    EXPECT_EQ(printed(call(harness, *harness.probe, "inner")), "1");
    // Four method bodies run, outer once and inner three times, but the two inner calls made by
    // outer start below the top and are not counted.
    EXPECT_EQ(harness.runtime.outerCalls, 2u);
}

} // namespace
} // namespace qm
