// The engine's ways into scripts by fixed names: the runtime's hook callers,
// variable accessors with their remembered index, calls by a fixed method
// name, and subscriptions of component methods to events.
#include "runtime_harness.h"

#include "platform/log.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::ScriptHarness;

// Small scripts are loaded into a ScriptHarness, objects get components or variables, and the
// engine-side hook, accessor or subscription is then called directly from C++. The hook and trait
// tests choose a component of this shared module by name, while the accessor tests use the objects
// that Objects sets up. VarAccessor keeps its remembered index and miss count as statics per name,
// outside the harness, so the tests compare misses with an earlier reading and not with zero. A
// script failure reaches the caller differently by route: fighterCanPush hides a fault,
// heroCanSelect passes OutOfMemory on, and callIfExistsC returns the error.
constexpr std::string_view kPushers = "component Probe for fighter { fn update() { ticks += 1; } }\n"
                                     "component Nil for fighter { fn CanPush() { return nil; } }\n"
                                     "component Zero for fighter { fn CanPush() { return 0; } }\n"
                                     "component Broken for fighter { fn CanPush() { return nothing; } "
                                     "fn CanSelect() { return Starve(); } fn update() { return nothing; } }\n";

// The parameter is the component to attach, with an empty name for none, and the answer expected
// from the hook.
class CanPush : public ::testing::TestWithParam<std::pair<std::string_view, bool>> {};

// A missing handler and a nil answer both give true. The integer 0 is a real answer and gives
// false, so nil must not be folded into zero.
TEST_P(CanPush, NoAnswerMeansMay)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kPushers)) << harness.loadError;
    Object& fighter = *harness.addObject("fighter1");
    if (!GetParam().first.empty()) harness.attachComponent(fighter, GetParam().first);
    const Result<bool> may = hooks::fighterCanPush(harness.runtime, fighter);
    ASSERT_TRUE(may.ok());
    EXPECT_EQ(*may, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Table, CanPush,
                         ::testing::Values(std::pair{"", true}, std::pair{"Nil", true}, std::pair{"Zero", false}));

TEST(HookCallers, AFailedHandlerIsNoAnswer)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kPushers)) << harness.loadError;
    Object& fighter = *harness.addObject("fighter1");
    harness.attachComponent(fighter, "Broken");
    // The event turns the failure into a warning line and goes on without it.
    log::Capture capture;
    // The capture begins after loading and attaching, so the single line counted below comes from
    // this call. Broken's CanPush reads the undeclared name nothing, and the caller gets the same
    // true as with no handler.
    EXPECT_EQ(*hooks::fighterCanPush(harness.runtime, fighter), true);
    EXPECT_EQ(capture.lines().size(), 1u);
}

// The error set here makes the script's call to Starve fail with OutOfMemory and not with an
// ordinary script fault.
void starveHooks(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.error = Error::OutOfMemory; }

TEST(HookCallers, HeroCanSelectPassesOutOfMemoryUp)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.runtime.registerNative("Starve", nullptr, starveHooks, NativeDescriptor{"int()", "", {}}));
    ASSERT_TRUE(harness.load(kPushers)) << harness.loadError;
    Object& hero = *harness.addObject("hero1");
    harness.attachComponent(hero, "Broken");
    // Broken's CanSelect calls Starve, so the shortage starts two calls down. It comes back as the
    // Result's error and not as a default answer, so a caller has to test ok() before reading the
    // value.
    const Result<bool> may = hooks::heroCanSelect(harness.runtime, hero);
    ASSERT_FALSE(may.ok());
    EXPECT_EQ(may.error(), Error::OutOfMemory);
}

TEST(TraitBits, TellWhetherAComponentImplementsTheName)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kPushers)) << harness.loadError;
    Object& fighter = *harness.addObject("fighter1");
    EXPECT_FALSE(traits::bit<"CanPush">(fighter));
    harness.attachComponent(fighter, "Zero");
    // Zero's CanPush answers 0, yet the bit is set: it tells that the method exists, not what it
    // returns.
    EXPECT_TRUE(traits::bit<"CanPush">(fighter));
    EXPECT_FALSE(traits::bit<"Leaves">(fighter));
}

// Objects of one class hold their variables in one order; another class may not.
struct Objects {
    ScriptHarness harness;
    Object* first = nullptr;
    Object* second = nullptr;
    Object* other = nullptr;

    // hint_a is at index 0 and hint_b at index 1 in first and second, and the other way round in
    // other. The hint_b values 2, 3 and 4 differ, so a read also shows which object it came from.
    Objects()
    {
        EXPECT_TRUE(harness.load(kPushers)) << harness.loadError;
        first = harness.addObject("first");
        second = harness.addObject("second");
        other = harness.addObject("other");
        for (Object* object : {first, second}) {
            harness.setVar(*object, "hint_a", Value::ofInt(1), TypeKind::Int);
            harness.setVar(*object, "hint_b", Value::ofInt(object == first ? 2 : 3), TypeKind::Int);
        }
        // The spaces around the digit matter: varInt still reads this text as 4, and a later test
        // checks that setVarInt leaves it untouched.
        harness.setVar(*other, "hint_b", Value::ofString(" 4 "), TypeKind::String);
        harness.setVar(*other, "hint_a", Value::ofFloat(1.5f), TypeKind::Float);
    }
};

TEST(VariableAccessors, TheRememberedIndexServesObjectsOfOneClass)
{
    Objects objects;
    using Accessor = VarAccessor<"hint_b">;
    EXPECT_EQ(varInt<"hint_b">(*objects.first), 2);
    // The count is taken after the first read, because that read may or may not miss, depending on
    // where the static hint stood before.
    const uint64_t misses = Accessor::hintMisses;
    EXPECT_EQ(Accessor::lastIndex, 1u);
    EXPECT_EQ(varInt<"hint_b">(*objects.second), 3);
    // second also holds hint_b at index 1, so the remembered index fits and no miss is added.
    EXPECT_EQ(Accessor::hintMisses, misses);

    // Another order: the map answers, and the hint moves.
    EXPECT_EQ(varInt<"hint_b">(*objects.other), 4);
    // Index 1 of other holds hint_a, so the remembered slot is rejected, one miss is counted and
    // the hint becomes 0. Trusting the index without checking the name would have read 1.5.
    EXPECT_EQ(Accessor::hintMisses, misses + 1);
    EXPECT_EQ(Accessor::lastIndex, 0u);
    EXPECT_EQ(varInt<"hint_b">(*objects.first), 2);
    EXPECT_EQ(Accessor::lastIndex, 1u);
}

TEST(VariableAccessors, SetVarIntKeepsTheDeclaredKind)
{
    Objects objects;
    ASSERT_NE(setVarInt<"hint_a">(*objects.first, 3), nullptr);
    EXPECT_EQ(ScriptHarness::printed(getVar<"hint_a">(*objects.first)->value), "3");
    ASSERT_NE(setVarInt<"hint_a">(*objects.other, 3), nullptr);
    // The integer 3 is stored as a float because the variable was declared so; the printed text
    // alone would not show the difference.
    EXPECT_TRUE(getVar<"hint_a">(*objects.other)->value.isFloat());
    EXPECT_EQ(ScriptHarness::printed(getVar<"hint_a">(*objects.other)->value), "3");
    // A non-null result means that the variable exists, not that it was written: the string
    // variable keeps its old text. A null result, as for hint_c below, means that there is no such
    // variable.
    ASSERT_NE(setVarInt<"hint_b">(*objects.other, 9), nullptr);
    EXPECT_EQ(ScriptHarness::printed(getVar<"hint_b">(*objects.other)->value), "\" 4 \"");
    EXPECT_EQ(setVarInt<"hint_c">(*objects.other, 9), nullptr);
    EXPECT_EQ(varInt<"hint_c">(*objects.other), 0);
}

TEST(VariableAccessors, ANameNoScriptDeclaredIsNotInterned)
{
    Objects objects;
    EXPECT_EQ(getVar<"zq_never_declared">(*objects.first), nullptr);
    EXPECT_FALSE(names::find("zq_never_declared").has_value());
    // Declaring the variable after a failed look-up must make the next read succeed, so an
    // accessor may not remember that the name was unknown.
    objects.harness.setVar(*objects.first, "zq_never_declared", Value::ofInt(8), TypeKind::Int);
    EXPECT_EQ(varInt<"zq_never_declared">(*objects.first), 8);
}

TEST(CallIfExists, CallsTheMethodAndGivesItsError)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kPushers)) << harness.loadError;
    // The script's ticks += 1 runs in the component but changes this variable of the host, which
    // is where the count of 2 is read.
    harness.setVar(*harness.host, "ticks", Value::ofInt(0), TypeKind::Int);
    EXPECT_EQ(callIfExistsC<"update">(harness.runtime, *harness.host), Error::None);
    EXPECT_EQ(callIfExistsC<"update">(harness.runtime, *harness.host), Error::None);
    EXPECT_EQ(varInt<"ticks">(*harness.host), 2);
    Object& broken = *harness.addObject("broken");
    // The object takes the component's class as its own, so update is found through the class and
    // not through an attached component.
    broken.cls = harness.componentClass("Broken");
    EXPECT_EQ(callIfExistsC<"update">(harness.runtime, broken), Error::ScriptFault);
    // A missing method also gives Error::None, so that result does not prove that anything ran.
    EXPECT_EQ(callIfExistsC<"zq_never_defined">(harness.runtime, broken), Error::None);
}

struct SubscribeRow {
    std::string_view name;
    std::string_view method;
    bool component;  // subscribe the component, or its host
    Error error;
};

class Subscribe : public ::testing::TestWithParam<SubscribeRow> {};

TEST_P(Subscribe, RefusesWhatCannotBeCalled)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn OnAlarm(level) { } }")) << harness.loadError;
    Object& subscriber = GetParam().component ? *harness.probe : *harness.host;
    // Probe has the single method OnAlarm. The host is refused although its component has that
    // method, and a component must give the name in its exact spelling. A refused call leaves the
    // list empty.
    const Result<bool> added = harness.runtime.subscribe(subscriber, "alarm", GetParam().method);
    EXPECT_EQ(added.ok() ? Error::None : added.error(), GetParam().error);
    EXPECT_EQ(harness.runtime.subscriptions.size(), added.ok() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, Subscribe,
                         ::testing::Values(SubscribeRow{"Added", "OnAlarm", true, Error::None},
                                           SubscribeRow{"NotAComponent", "OnAlarm", false, Error::NotInComponent},
                                           SubscribeRow{"OtherCase", "onalarm", true, Error::NoSuchMethod},
                                           SubscribeRow{"NoSuchName", "zq_no_such_handler", true, Error::NoSuchMethod},
                                           SubscribeRow{"NotAMethod", "update", true, Error::NoSuchMethod}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Subscriptions, AreAddedOnceAndKeepTheirOwnEventText)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn OnAlarm(level) { } }")) << harness.loadError;
    std::string event = "alarm";
    EXPECT_EQ(*harness.runtime.subscribe(*harness.probe, event, "OnAlarm"), true);
    // The same component, event and method give false and add nothing. Event text is compared with
    // case, so "Alarm" below is a second subscription.
    EXPECT_EQ(*harness.runtime.subscribe(*harness.probe, "alarm", "OnAlarm"), false);
    EXPECT_EQ(*harness.runtime.subscribe(*harness.probe, "Alarm", "OnAlarm"), true);
    // The new text has the same five characters' length, so it overwrites the string's buffer in
    // place; a subscription holding just a view would now read xxxxx.
    event.assign("xxxxx");
    ASSERT_EQ(harness.runtime.subscriptions.size(), 2u);
    EXPECT_EQ(harness.runtime.subscriptions[0].event, "alarm");
    EXPECT_EQ(harness.runtime.subscriptions[0].component, harness.probe);
    // The id found for the lower-case name is the one stored for OnAlarm, so ids ignore case and
    // the exact spelling has to be checked apart from them.
    EXPECT_EQ(harness.runtime.subscriptions[0].methodId, *names::find("onalarm"));
}

} // namespace
} // namespace qm
