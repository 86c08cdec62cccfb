// What the outermost call leaves in the runtime's scratch arena is released
// when the next one starts: memory stays flat over many calls, while what
// outlives a call (object variables, the last error, counted names) is kept.
#include "runtime_harness.h"
#include "fixtures/counting_resource.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>

namespace qm {
namespace {

using fixtures::CountingResource;
using testing::ScriptHarness;

constexpr std::string_view kChurner =
    "component Probe for fighter {\n"
    "    fn churn(n) {\n"
    "        var s = \"\";\n"
    "        for i in 0..n { s = s + \"ab\"; }\n"
    "        return [s, {\"k\": s}, S(s)];\n"
    "    }\n"
    "    fn S(v: string) { return v + \"!\"; }\n"
    "    fn bad() { return \"a\" + 1; }\n"
    "    fn keep() { kept = \"k\" + \"ept\"; }\n"
    "}\n";

// Goes through callMethod from C++, so each use is an outermost call and releases what the
// previous one left.
CallResult call(ScriptHarness& harness, std::string_view name, std::initializer_list<Value> args = {})
{
    return harness.runtime.callMethod(*harness.probe, *names::intern(name), name, args);
}

TEST(ScratchArena, MemoryStaysFlatOverManyOuterCalls)
{
    // Declared before the harness so that it outlives the runtime drawing on it.
    CountingResource upstream;
    ScriptHarness harness(upstream);
    ASSERT_TRUE(harness.load(kChurner)) << harness.loadError;
    // Warm-up calls let arenas and buffers reach their working size before the level is recorded.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(call(harness, "churn", {Value::ofInt(100)}).answered);
    const size_t settled = upstream.outstanding;
    // Even one block kept per call would add up over 2000 calls and break the equality.
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(call(harness, "churn", {Value::ofInt(100)}).answered);
    EXPECT_EQ(upstream.outstanding, settled);
}

TEST(ScratchArena, AnAnswerLivesUntilTheNextOuterCall)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kChurner)) << harness.loadError;
    // Two passes give "abab", and S adds the "!"; the value is printed before another call can
    // release it.
    const CallResult answer = call(harness, "churn", {Value::ofInt(2)});
    EXPECT_EQ(ScriptHarness::printed(answer.value), "[\"abab\", {\"k\": \"abab\"}, \"abab!\"]");
}

TEST(ScratchArena, TheLastErrorOutlivesTheRelease)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kChurner)) << harness.loadError;
    EXPECT_EQ(call(harness, "bad").error, Error::ScriptFault);
    const std::string failure = harness.runtime.lastError.text();
    EXPECT_EQ(failure, "probe.qms:8: \"a\" add 1");
    // Longer strings than before reuse the released memory, so an error text still pointing into
    // it would be overwritten.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(call(harness, "churn", {Value::ofInt(300)}).answered);
    EXPECT_EQ(harness.runtime.lastError.text(), failure);
}

TEST(ScratchArena, ObjectVariablesKeepTheirValues)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kChurner)) << harness.loadError;
    // Declared on the host first; keep() runs on the probe, yet its assignment to the bare name
    // reaches this variable.
    harness.setVar(*harness.host, "kept", Value::nil());
    // The script joins two pieces, so the stored string is made during the call and must be kept
    // beyond its release.
    ASSERT_EQ(call(harness, "keep").error, Error::None);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(call(harness, "churn", {Value::ofInt(300)}).answered);
    EXPECT_EQ(ScriptHarness::printed(harness.host->varById(*names::intern("kept"))->value), "\"kept\"");
}

} // namespace
} // namespace qm
