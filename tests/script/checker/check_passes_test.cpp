// The two checker phases as a world's set-up runs them: which modules stay,
// which warning lines are written, what lands in the load error, and the
// engine fault of a foundation that does not parse.
#include "check_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CheckHarness;

// Dropping b.qms must not disturb its neighbours: the call to a() in c.qms still binds.
TEST(CheckerPasses, SecondOfThreeFailingLeavesTheFirstAndThird)
{
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"a.qms", "fn a() {}\n"},
                           {"b.qms", "fn b() {\n    nothing();\n}\n"},
                           {"c.qms", "fn c() { a(); }\n"}}),
              "warning: b.qms:2: unknown function nothing (LinkError)\n"
              "modules: a.qms c.qms");
    // The load error holds the bare message, without the "warning: " prefix and the error name.
    EXPECT_EQ(harness.runtime.loadError.text(), "b.qms:2: unknown function nothing");
}

TEST(CheckerPasses, ModulesBeforeADroppedOneAreCheckedAgain)
{
    // a binds b() while b is still registered; once b is dropped the check
    // starts over and a can no longer bind it.
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"a.qms", "fn a() { b(); }\n"},
                           {"b.qms", "fn b() { nothing(); }\n"},
                           {"c.qms", "fn c() {}\n"}}),
              "warning: b.qms:1: unknown function nothing (LinkError)\n"
              "warning: a.qms:1: unknown function b (LinkError)\n"
              "modules: c.qms");
}

// The first definition stays, so tick() in c.qms binds to the one in a.qms.
TEST(CheckerPasses, ARegistrationFailureDropsOnlyThatModule)
{
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"a.qms", "fn tick() {}\n"}, {"b.qms", "fn tick() {}\n"}, {"c.qms", "fn c() { tick(); }\n"}}),
              "warning: b.qms:1: tick is defined twice (LinkError)\n"
              "modules: a.qms c.qms");
}

TEST(CheckerPasses, AProjectSourceNamedEngineQmsIsCheckedLikeAnyOther)
{
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"engine.qms", "fn f() {\n    nothing();\n}\n"}}),
              "warning: engine.qms:2: unknown function nothing (LinkError)\n"
              "modules:");

    // Its types are its own, not the foundation's.
    CheckHarness second;
    // The foundation's own text is reported under the name engine.qms too, so the name alone must
    // not put Extra into the foundation namespace.
    EXPECT_EQ(second.run({{"engine.qms", "struct Extra { int a; }\n"},
                          {"m.qms", "fn f() { return foundation::Extra(a = 1); }\nfn g() { return Extra(a = 1); }\n"}}),
              "warning: m.qms:1: unknown function foundation::Extra (LinkError)\n"
              "modules: engine.qms");
}

TEST(CheckerPasses, ASourceThatDoesNotParseIsSkippedWithItsWarning)
{
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"a.qms", "fn a() {}\n"}, {"p.qms", "\n1 + 2;\n"}}),
              "warning: p.qms:2: expected a declaration or a call (ParseError)\n"
              "modules: a.qms");
}

// Dropping a module and recording the load error must not depend on the log level.
TEST(CheckerPasses, WithWarningsOffTheModuleIsStillDropped)
{
    CheckHarness harness;
    // The level is shared by the whole process, so it is saved here and put back right after the
    // run, or later tests would lose their warnings.
    const uint8_t saved = log::level();
    std::string out;
    {
        log::Capture capture;
        log::setLevel(0);
        out = harness.run({{"a.qms", "fn a() { nothing(); }\n"}});
        log::setLevel(saved);
    }
    EXPECT_EQ(out, "modules:");
    EXPECT_EQ(harness.runtime.loadError.text(), "a.qms:1: unknown function nothing");
}

TEST(CheckerPasses, EmptyProjectPasses)
{
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"a.qms", ""}}), "modules: a.qms");
    // The foundation is registered ahead of the project's first module; run() leaves it out of its
    // list.
    EXPECT_TRUE(harness.checker->modules.front()->foundation);
}

TEST(CheckerPasses, NearMissEventNamesAreKeptForTheConsole)
{
    CheckHarness harness;
    // Swapped letters (OnHti) and wrong case (Onhit) are recorded, while onhit and Update are not.
    // A record is no warning, so a.qms stays.
    EXPECT_EQ(harness.run({{"a.qms", "component C for fighter {\n    fn OnHti(a, w, n) {}\n    fn Onhit(a, w, n) {}\n"
                                     "    fn onhit() {}\n    fn Update() {}\n}\n"},
                           {"b.qms", "fn b() { nothing(); }\n"}}),
              "warning: b.qms:1: unknown function nothing (LinkError)\n"
              "modules: a.qms");
    // The check of a.qms ran twice; its records are there once.
    ASSERT_EQ(harness.checker->methodRecords.size(), 2u);
    const EventWarning& first = harness.checker->methodRecords[0];
    EXPECT_EQ(first.message, "OnHti: no event of fighter (OnHit?)");
    EXPECT_EQ(first.file, "a.qms");
    EXPECT_EQ(first.line, 2u);
    EXPECT_EQ(first.method, "OnHti");
    EXPECT_EQ(first.event, "OnHit");
    EXPECT_EQ(first.hostKind, "fighter");
    EXPECT_EQ(harness.checker->methodRecords[1].message, "Onhit: no event of fighter (OnHit?)");
}

TEST(CheckerPasses, ACycleIsReportedOnlyWhenItsMemberIsChecked)
{
    CheckHarness harness;
    EXPECT_EQ(harness.firstWarning({{"m.qms", "trait Z : X {}\ntrait X : Y {}\ntrait Y : X {}\n"}}),
              "warning: m.qms:2: trait X: a trait can't be its own supertrait (X: Y: X) (LinkError)");
}

TEST(CheckerPasses, ACycleThroughADiamondNamesTheFirstPath)
{
    CheckHarness harness;
    // From A the first way is B, then D. D's first supertrait, C, leads back only to D; its
    // second, A, closes the path A: B: D: A.
    EXPECT_EQ(harness.firstWarning({{"m.qms", "trait A : B, C {}\ntrait B : D {}\ntrait C : D {}\ntrait D : C, A {}\n"}}),
              "warning: m.qms:1: trait A: a trait can't be its own supertrait (A: B: D: A) (LinkError)");
}

TEST(CheckerPasses, ADeepDiamondWithoutACyclePasses)
{
    std::string source;
    // C has two supertraits and each level but the last doubles the ways up, which makes 2^24, or
    // 16,777,216, paths to the top. A search that walked each path separately would take far too
    // long.
    constexpr int kLevels = 24;
    for (int level = 0; level < kLevels; ++level) {
        const std::string next = std::to_string(level + 1);
        // The last level, 23, has no supertraits, so the chain ends there.
        const std::string parents = level + 1 < kLevels ? " : L" + next + ", R" + next : "";
        source += "trait L" + std::to_string(level) + parents + " {}\n";
        source += "trait R" + std::to_string(level) + parents + " {}\n";
    }
    source += "component C : L0, R0 {}\n";
    CheckHarness harness;
    EXPECT_EQ(harness.run({{"m.qms", source}}), "modules: m.qms");
}

// The engine's own text is compiled in; a broken copy is an engine fault.
void registerWithBrokenFoundation()
{
    testing::CheckHarness harness;
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    // This source parses, so the result can be dereferenced without a test.
    Module* module = *parseModule(arena, "fn a() {}\n", "a.qms", diagnostic);
    const checker::PhaseInput input{*harness.checker, arena, harness.runtime.loadError, "trait Broken {\n"};
    (void)checker::registerPhase(input, *module);
}

TEST(CheckerPassesDeathTest, AFoundationThatDoesNotParseStopsTheProgram)
{
    // GoogleTest runs the call in a child process and matches the pattern against its standard
    // error; the program must exit with code 1.
    EXPECT_EXIT(registerWithBrokenFoundation(), ::testing::ExitedWithCode(1), "engine\\.qms:2: ");
}

} // namespace
} // namespace qm
