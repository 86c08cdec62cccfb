// The checker's error record, and a refusal the parser never lets reach the
// body checker from a source: a path value without "::".
#include "check_harness.h"

#include "script/checker/checker_context.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Drives the diagnostic record directly instead of through a checked project, and so reaches cases
// that sources do not produce. The record's helpers fill in file, line and message and return the
// link error in one step.
TEST(CheckerDiagnostic, AFoundationParseFailureIsReportedAsEngineQms)
{
    std::pmr::monotonic_buffer_resource arena;
    Diagnostic diagnostic;
    // Filled beforehand to show that reporting a new error empties notes left from an earlier one.
    diagnostic.notes[1] = "stale";
    std::string message = "expected }";
    EXPECT_EQ(diagnostic.inEngineQms(arena, 12, message), Error::LinkError);
    message = "changed";  // the record keeps its own copy
    EXPECT_EQ(diagnostic.file, "engine.qms");
    EXPECT_EQ(diagnostic.line, 12u);
    EXPECT_EQ(diagnostic.message, "expected }");
    for (const std::string_view note : diagnostic.notes) EXPECT_TRUE(note.empty());
}

TEST(CheckerDiagnostic, DefinedTwiceJoinsPrefixAndName)
{
    std::pmr::monotonic_buffer_resource arena;
    Diagnostic diagnostic;
    EXPECT_EQ(diagnostic.definedTwice(arena, "a.qms", 3, "trait ", "m::T"), Error::LinkError);
    // Built from the record's own fields to test the text a user would read.
    const ScriptError error{diagnostic.file, diagnostic.message, diagnostic.line};
    EXPECT_EQ(error.text(), "a.qms:3: trait m::T is defined twice");
}

TEST(CheckerDiagnostic, APathValueWithoutColonsIsAnUnknownName)
{
    testing::CheckHarness harness;
    // An empty module is enough; it gives the context a checker that has already run.
    ASSERT_EQ(harness.run({{"m.qms", ""}}), "modules: m.qms");
    std::pmr::monotonic_buffer_resource arena;
    Diagnostic diagnostic;
    const CheckHooks hooks;
    CheckContext context(*harness.checker, arena, hooks, diagnostic);
    context.source = "m.qms";
    // Put together by hand, with only the fields this refusal reads.
    Expr path;
    path.kind = ExprKind::Path;
    path.path.text = "x";
    path.line = 4;
    EXPECT_EQ(checker::checkExpr(context, path), Error::LinkError);
    const ScriptError error{diagnostic.file, diagnostic.message, diagnostic.line};
    EXPECT_EQ(error.text(), "m.qms:4: unknown name x");
}

} // namespace
} // namespace qm
