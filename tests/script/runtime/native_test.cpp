// Native registration, the checker's lookup by name, and the parameter types
// read from native signatures.
#include "script/runtime/runtime.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Registers natives in a Runtime and checks what a lookup by name answers for them, and separately
// reads parameter types out of signature text by index. The stub here only gives the registrations
// a function to point at: no test calls it. A lookup sees the natives registered in the same
// Runtime, so registration comes first.
void answerOne(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.value = Value::ofInt(1); }

TEST(NativeSignature, ParameterTypes)
{
    const std::string_view strike = "int(string who, int amount, ?string kind, ?string from)";
    EXPECT_EQ(signature::paramType(strike, 0), "string");
    EXPECT_EQ(signature::paramType(strike, 1), "int");
    EXPECT_EQ(signature::paramType(strike, 2), "string");
    // Four parameters have indexes 0 to 3, so 4 is one past the end and gives empty text.
    EXPECT_EQ(signature::paramType(strike, 4), "");
    // A last parameter with dots answers for later indexes too: 5 is past the two listed, yet
    // gives its type, without the question mark.
    EXPECT_EQ(signature::paramType("int(string event, ?any args...)", 5), "any");
    EXPECT_EQ(signature::paramType("int()", 0), "");
    EXPECT_EQ(signature::paramType("broken", 0), "");
}

TEST(NativeLookup, ScriptNamesAreAcceptedAndClassicNamesRefused)
{
    Runtime runtime;
    NativeDescriptor enable{"bool(string)", "object::Enable", {}};
    NativeDescriptor plain{"int()", "", {}};
    // Differs from `plain` only in the third number, which is enough to get it refused below.
    NativeDescriptor classicOnly{"int()", "", {0, 0, 1, 0}};
    ASSERT_TRUE(runtime.registerNative("EnableObject", nullptr, answerOne, enable));
    ASSERT_TRUE(runtime.registerNative("Plain", nullptr, answerOne, plain));
    ASSERT_TRUE(runtime.registerNative("Hidden", nullptr, answerOne, classicOnly));

    const NativeLookup byScriptName = natives::lookupByName(runtime, "object::Enable");
    EXPECT_TRUE(byScriptName.found);
    EXPECT_FALSE(byScriptName.refusal.has_value());
    EXPECT_EQ(byScriptName.signature, "bool(string)");
    // The id is that of the registered name, not of the script name used to look it up.
    EXPECT_EQ(byScriptName.id, *names::find("EnableObject"));

    const NativeLookup byClassicName = natives::lookupByName(runtime, "EnableObject");
    EXPECT_TRUE(byClassicName.found);
    // A refused name is still found, so callers must test both fields; the refusal carries the
    // name to use instead.
    EXPECT_EQ(byClassicName.refusal, std::optional<std::string_view>("object::Enable"));

    EXPECT_TRUE(natives::lookupByName(runtime, "Plain").found);
    EXPECT_FALSE(natives::lookupByName(runtime, "Plain").refusal.has_value());

    const NativeLookup hidden = natives::lookupByName(runtime, "Hidden");
    EXPECT_TRUE(hidden.found);
    // An empty text is still a refusal, one with no other name to offer; acceptance is an optional
    // without a value.
    EXPECT_EQ(hidden.refusal, std::optional<std::string_view>(""));

    EXPECT_FALSE(natives::lookupByName(runtime, "enableobject").found);  // classic names compare exactly
    EXPECT_FALSE(natives::lookupByName(runtime, "Nothing").found);
}

} // namespace
} // namespace qm
