// Calls inside scripts: calls by id from classic code, the kinds of resolved
// call targets (records, enum values by name, default bodies, trait methods),
// named-argument limits and enum paths.
#include "runtime_harness.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::ScriptHarness;

constexpr std::string_view kModule = "struct S { int a = 3; string b; }\n"
                                    "enum E { x, y }\n"
                                    "component Probe for fighter {\n"
                                    "    fn run() { return 0; }\n"
                                    "    fn take(a, b) { return [a, b]; }\n"
                                    "    fn echo(v) { return v; }\n"
                                    "}\n";

// Written by note and read by the test after the call, because a native's result has no room for
// what it saw.
std::string noted;

// Records the caller's name, the current object's name, whether the runtime counts as inside a
// native, and then each argument. It returns 7 so that a test can also see the result come back.
void note(NativeResult& result, void*, Runtime& runtime, Object* caller, const Value* args, uint32_t count)
{
    noted = std::string(caller ? caller->name : "none") + "/" +
            std::string(runtime.currentObject ? runtime.currentObject->name : "none") +
            (runtime.inNative ? " in" : " out");
    for (uint32_t i = 0; i < count; ++i) noted += " " + ScriptHarness::printed(args[i]);
    result.value = Value::ofInt(7);
}

// These two differ just in their error, because a classic call treats running out of memory
// differently from other failures.
void refuse(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.error = Error::FileNotFound; }
void starve(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.error = Error::OutOfMemory; }

struct Calls : ::testing::Test {
    ScriptHarness harness;
    CallFrame frame;

    void SetUp() override
    {
        ASSERT_TRUE(harness.runtime.registerNative("Note", nullptr, note, NativeDescriptor{"int(any...)", "", {}}));
        ASSERT_TRUE(harness.runtime.registerNative("Refuse", nullptr, refuse, NativeDescriptor{"int()", "", {}}));
        ASSERT_TRUE(harness.runtime.registerNative("Starve", nullptr, starve, NativeDescriptor{"int()", "", {}}));
        ASSERT_TRUE(harness.load(kModule)) << harness.loadError;
        FnDecl* run = harness.function("run");
        // With isScript off, the frame passes for one of classic code, which is the kind of caller
        // these tests are about.
        run->isScript = false;
        frame.self = harness.probe;
        frame.function = run;
    }

    // A classic call by name, without a resolved target.
    std::string byId(std::string_view name, std::vector<Value> args = {})
    {
        // Failures come back as the error's name and successes as the printed value, so a test can
        // compare either with one string.
        Value out;
        const Error error = harness.runtime.callById(frame, *names::intern(name), name, args, out);
        if (error != Error::None) return std::string(errorName(error));
        return ScriptHarness::printed(out);
    }

};

TEST_F(Calls, AClassicCallOfNothingCountsTheName)
{
    // No function has this name, yet each call succeeds with 0, and the runtime keeps a count per
    // name.
    std::string name = "zq_nowhere";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(byId(name), "0");
    // The new text has the same length and overwrites the characters in place. If the runtime had
    // kept a view of the caller's text as its key, the lookup below would fail.
    name.assign("xxxxxxxxxx");
    EXPECT_EQ(harness.runtime.unmatchedCalls.at("zq_nowhere"), 3u);
}

TEST_F(Calls, AClassicCallReachesALongNamedMethod)
{
    // The name is 200 characters long, so a call by id has to work without a small limit on the
    // length of names.
    const std::string longName(200, 'q');
    ScriptHarness script;
    ASSERT_TRUE(script.load("component Probe for fighter { fn " + longName + "(v) { return v + 1; } }\n"));
    // This frame has a self but no function, and the call still finds the method on that self.
    CallFrame classic;
    classic.self = script.probe;
    Value out;
    ASSERT_EQ(script.runtime.callById(classic, *names::intern(longName), longName, {{Value::ofInt(1)}}, out),
              Error::None);
    EXPECT_EQ(ScriptHarness::printed(out), "2");
}

TEST_F(Calls, AClassicNativeCallGetsTheOwnerAndTheCurrentObject)
{
    EXPECT_EQ(byId("Note", {Value::ofBool(true), harness.host->asValue()}), "7");
    // The caller is hero, the object that owns the probe, and the current object is the probe
    // itself, although the frame's self is the probe. The call counts as out of a native.
    EXPECT_EQ(noted, "hero/probe out true @hero");
    // The current object is set for the length of the call and is null again afterwards.
    EXPECT_EQ(harness.runtime.currentObject, nullptr);
}

TEST_F(Calls, AFailingClassicNativeIsAWarningAndZero)
{
    log::Capture capture;
    // An ordinary error from a native does not stop classic code: it is logged and the call gives
    // 0. OutOfMemory is passed on to the caller instead, as the last line shows.
    EXPECT_EQ(byId("Refuse"), "0");
    EXPECT_EQ(capture.text(), "warning: builtin Refuse: FileNotFound\n");
    EXPECT_EQ(byId("Starve"), "OutOfMemory");
}

TEST_F(Calls, ARecordTakesNamedArgumentsDefaultsAndZeros)
{
    // The struct gives a the default 3 and b none, so a missing b becomes an empty string. Values
    // are fitted to the field's type: the string "12" does not turn into a number and gives 0,
    // while the object reference @Hero becomes the string "Hero".
    for (const auto& [body, expected] : std::vector<std::pair<std::string, std::string>>{
             {"return S(b: \"q\");", "{\"a\": 3, \"b\": \"q\"}"},
             {"return S();", "{\"a\": 3, \"b\": \"\"}"},
             {"return S(a: \"12\", b: @Hero);", "{\"a\": 0, \"b\": \"Hero\"}"}}) {
        // Each row loads a module of its own, because the body differs and the call's target is
        // written into that module's tree.
        ScriptHarness script;
        ASSERT_TRUE(script.load(std::string(kModule).replace(kModule.find("return 0;"), 9, body))) << script.loadError;
        // A struct is stored among the hosts of its module. The record target set below takes its
        // fields and defaults from this declaration.
        const HostDecl* own = script.module->decls[0].hosts[0];
        *script.function("run")->body[0].returnStmt.value->call.target = targets::record(own);
        EXPECT_EQ(script.run("run"), expected) << body;
    }
}

TEST_F(Calls, AnEnumValueFromItsName)
{
    // The name has to match exactly, so "X" does not find x. A number or a second argument gives
    // nil and no error.
    for (const auto& [argument, expected] : std::vector<std::pair<std::string, std::string>>{
             {"\"x\"", "\"x\""}, {"\"X\"", "nil"}, {"1", "nil"}, {"\"x\", 2", "nil"}}) {
        ScriptHarness script;
        const std::string body = "return E::from(" + argument + ");";
        ASSERT_TRUE(script.load(std::string(kModule).replace(kModule.find("return 0;"), 9, body))) << script.loadError;
        *script.function("run")->body[0].returnStmt.value->call.target =
            targets::enumFromName(script.module->decls[0].enums[0]);
        EXPECT_EQ(script.run("run"), expected) << argument;
    }
}

TEST_F(Calls, DefaultBodies)
{
    struct Case {
        std::string body;
        // This serves as a yes or no: each row's module looks up its own echo, and a null here
        // means that there is no default body to run.
        const FnDecl* function;
        bool check;
        TraitRef trait;
        std::string expected;
    };
    // The object is made once in the fixture's harness and handed to each row's host as a
    // variable, so the fixture must outlive the rows, as it does here.
    Object& pusher = *harness.addObject("pusher");
    Class* noPush = *harness.runtime.makeClass("NoPush", nullptr);
    noPush->nativeComponent = &traits::abilities()[14];
    pusher.cls = noPush;
    harness.setVar(*harness.host, "pusher", pusher.asValue());
    const FnDecl* echo = harness.function("echo");
    // In the qualified form the first argument becomes self and the rest are passed on, so
    // NoPush::echo(pusher, 5) gives 5. With the check on, a self without the trait is an error,
    // whether it is another object or, like 1, no object at all. A super call without a body gives
    // nil.
    const std::vector<Case> cases = {
        {"return super.echo(4);", nullptr, false, {}, "nil"},
        {"return super.echo(4);", echo, false, {}, "4"},
        {"return NoPush::echo(pusher, 5);", echo, true, targets::ability("NoPush"), "5"},
        {"return NoPush::echo(host, 5);", echo, true, targets::ability("NoPush"),
         "probe.qms:4: NoPush::echo: self is not NoPush"},
        {"return NoPush::echo(1, 5);", echo, true, targets::ability("NoPush"),
         "probe.qms:4: NoPush::echo: self is not NoPush"},
    };
    for (const Case& row : cases) {
        ScriptHarness script;
        ASSERT_TRUE(script.load(std::string(kModule).replace(kModule.find("return 0;"), 9, row.body)))
            << script.loadError;
        script.setVar(*script.host, "pusher", pusher.asValue());
        // The body is taken from the module that is about to run and not from the fixture's.
        const FnDecl* body = row.function ? script.function("echo") : nullptr;
        *script.function("run")->body[0].returnStmt.value->call.target =
            targets::defaultBody(body, row.check, row.trait);
        EXPECT_EQ(script.run("run"), row.expected) << row.body;
    }
}

TEST_F(Calls, ATraitMethodMissingOnSelfNamesBoth)
{
    ScriptHarness script;
    ASSERT_TRUE(script.load(std::string(kModule).replace(kModule.find("return 0;"), 9, "return nope();")));
    CallTarget target;
    // The target says that this is a trait method, but the probe has no function called nope, so
    // the lookup on self fails when the call runs.
    target.kind = CallTargetKind::TraitMethod;
    *script.function("run")->body[0].returnStmt.value->call.target = target;
    EXPECT_EQ(script.run("run"), "probe.qms:4: probe has no method nope");
}

TEST_F(Calls, NamedArgumentsUpToSixteen)
{
    std::string sixteen;
    // The text grows as ", n0: 0, n1: 1" and so on, with the leading comma joining it to the
    // positional 1.
    for (int i = 0; i < 16; ++i) sixteen += ", n" + std::to_string(i) + ": " + std::to_string(i);
    // take has no parameters called n0 to n15. Sixteen unknown names are ignored and b stays nil,
    // while a seventeenth named argument is an error even though b does exist.
    for (const auto& [named, expected] : std::vector<std::pair<std::string, std::string>>{
             {sixteen, "[1, nil]"}, {sixteen + ", b: 2", "probe.qms:4: take: too many named arguments"}}) {
        ScriptHarness script;
        const std::string body = "return take(1" + named + ");";
        ASSERT_TRUE(script.load(std::string(kModule).replace(kModule.find("return 0;"), 9, body))) << script.loadError;
        EXPECT_EQ(script.run("run"), expected);
    }
}

// The least a checker has to answer for this test: no component has traits, and K and m::K are the
// enum prefixes.
class EnumsOnly final : public CheckerState {
public:
    std::span<const TraitRef> componentTraits(const ComponentDecl&) const override { return {}; }
    bool isEnumPrefix(std::string_view prefix) const override { return prefix == "K" || prefix == "m::K"; }
};

TEST_F(Calls, EnumPathsLoseTheirQualification)
{
    EXPECT_EQ(harness.runtime.stripEnumPrefix("K::V"), "K::V");  // no checker: nothing is an enum
    // The runtime owns the checker from here on, and the answers change from those of the line
    // above.
    harness.runtime.checker = std::make_unique<EnumsOnly>();
    // The part before the last :: is what has to be an enum, so m::K::V is shortened to V in one
    // step and S::V is left alone. Texts without a ::, including a single colon, come back
    // unchanged.
    for (const auto& [text, expected] : std::vector<std::pair<std::string_view, std::string_view>>{
             {"K::V", "V"}, {"m::K::V", "V"}, {"S::V", "S::V"}, {"V", "V"}, {"K", "K"}, {":", ":"}})
        EXPECT_EQ(harness.runtime.stripEnumPrefix(text), expected) << text;
}

} // namespace
} // namespace qm
