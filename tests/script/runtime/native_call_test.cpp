// Natives called from script code: arguments converted by the signature, the
// calling object handed over, bool answers as truth values of the frame.
#include "runtime_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::ScriptHarness;

// One script statement calls a native, and both ends are checked: what the native received and
// what the script got back. describeArgs writes the caller and the converted arguments to this
// string, while harness.run gives the answer or the error as text. The string is shared by the
// whole table and must be cleared before each run, because a refused call leaves it untouched.
std::string seen;

void describeArgs(NativeResult& result, void*, Runtime&, Object* caller, const Value* args, uint32_t count)
{
    seen = caller ? std::string(caller->name) : "none";
    for (uint32_t i = 0; i < count; ++i) seen += " " + ScriptHarness::printed(args[i]);
    // Check and Count share this function and its answer of 5, so a different result in the script
    // comes from the signature's return type alone.
    result.value = Value::ofInt(5);
}

void refuseCall(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.error = Error::FileNotFound; }

struct NativeRow {
    std::string_view name;
    std::string_view body;
    std::string_view expected;
    std::string_view arguments;
    bool classic = false;
};

class NativeCall : public ::testing::TestWithParam<NativeRow> {};

TEST_P(NativeCall, ConvertsArgumentsAndAnswers)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.runtime.registerNative("Check", nullptr, describeArgs,
                                               NativeDescriptor{"bool(string who, int n, any x)", "test::check", {}}));
    ASSERT_TRUE(harness.runtime.registerNative("Count", nullptr, describeArgs,
                                               NativeDescriptor{"int(string who, int n, any x)", "test::count", {}}));
    ASSERT_TRUE(harness.runtime.registerNative("Refuse", nullptr, refuseCall, NativeDescriptor{"int()", "test::refuseCall", {}}));
    // The body starts on the third line of the source, which is the line number in the expected
    // error text.
    const std::string source = "component Probe for fighter {\n    fn run() {\n" + std::string(GetParam().body) +
                               "\n    }\n}\n";
    ASSERT_TRUE(harness.load(source)) << harness.loadError;
    seen.clear();
    EXPECT_EQ(harness.run("run", GetParam().classic), GetParam().expected);
    EXPECT_EQ(seen, GetParam().arguments);
    // These hold after a refused call too, so the native state must be restored on the error path.
    EXPECT_FALSE(harness.runtime.inNative);
    EXPECT_EQ(harness.runtime.currentObject, nullptr);
}

// For a string parameter, self and host both become "hero", since a component gives its owner's
// name, while the any parameter keeps the component as @probe. A true passed as a string arrives
// as the integer 1, without quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, NativeCall,
    ::testing::Values(
        NativeRow{"BoolAnswerIsABool", "return test::check(\"a\", 1, 2);", "true", "hero \"a\" 1 2"},
        NativeRow{"BoolAnswerIsAnIntInClassicCode", "return test::check(\"a\", 1, 2);", "1", "hero \"a\" 1 2", true},
        NativeRow{"IntAnswerStaysAnInt", "return test::count(\"a\", 1, 2);", "5", "hero \"a\" 1 2"},
        NativeRow{"ObjectsBecomeTheirOwnersNames", "return test::count(self, host, self);", "5",
            "hero \"hero\" \"hero\" @probe"},
        NativeRow{"BoolsBecomeIntsUnlessAny", "return test::count(true, false, true);", "5", "hero 1 0 true"},
        NativeRow{"AFailureIsAScriptError", "return test::refuseCall();", "probe.qms:3: test::refuseCall: FileNotFound", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm
