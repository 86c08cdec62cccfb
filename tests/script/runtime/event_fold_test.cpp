// Engine events over a host's components: the handlers that run, in attach
// order, and how their answers fold by the method's combine mode.
#include "runtime_harness.h"

#include "platform/log.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::ScriptHarness;

// Each handler notes its call in the host's "calls" and the chain argument it
// saw in "seen". Line 2 holds Broken's failing statement.
constexpr std::string_view kHandlers =
    "component Probe for fighter { }\n"
    "component Broken for fighter { fn OnUse(user, target) { return nothing; } fn CanSelect() { return nothing; } }\n"
    "component Yes for fighter { fn CanPush() { calls += \"y\"; return 1; } fn OnUse(user, target) { calls += \"y\"; return true; } }\n"
    "component No for fighter { fn CanPush() { calls += \"n\"; return 0; } fn OnUse(user, target) { calls += \"n\"; return 0; } }\n"
    "component Silent for fighter { fn CanPush() { calls += \"s\"; return nil; } fn ExtraAction() { calls += \"s\"; return nil; } }\n"
    "component Three for fighter { fn WalkRange(range) { calls += \"3\"; seen = range; return 3; } }\n"
    "component Five for fighter { fn WalkRange(range) { calls += \"5\"; seen = range; return \" 5 \"; } }\n"
    "component Two for fighter { fn TurnPriority(side) { return 2; } }\n"
    "component TwoNine for fighter { fn TurnPriority(side) { return 2.9; } }\n"
    "component True for fighter { fn TurnPriority(side) { return true; } }\n"
    "component Won for fighter { fn ExtraAction() { calls += \"w\"; return \"won\"; } }\n"
    "component Lost for fighter { fn ExtraAction() { calls += \"l\"; return \"lost\"; } }\n"
    "component CanSelect for fighter { fn CanSelect() { calls += \"c\"; return 0; } }\n";

// Names a component class of kHandlers. The order in a row's list is the attach order, and so the
// order in which the handlers run.
struct Attached {
    std::string_view component;
    // Zero means no filter; otherwise the component takes part only when the host has a matching
    // role.
    uint8_t roleFilter = 0;
};

struct FoldRow {
    std::string_view name;
    std::string_view method;  // Trait.Method
    std::vector<Attached> components;
    std::vector<Value> args;
    std::string_view answer;  // printed, or "unanswered"
    std::string_view calls;   // the handlers that ran, in order
    // The default is the value the test gives the variable before the event, so it also states
    // that no handler stored an argument.
    std::string_view seen = "nil";
    std::string_view lastArg = "";  // the caller's last argument afterwards, when it has one
    // Written without the "warning: " prefix, which the test adds. Left empty, the row demands
    // that nothing at all is logged.
    std::string_view warning = "";
};

class EventFold : public ::testing::TestWithParam<FoldRow> {};

// Builds a host from the row, sends it one event and checks the answer, the handlers that ran and
// the side effects. A failing handler is only logged, so the call itself must report no error in
// every row.
TEST_P(EventFold, FoldsTheAnswersByTheCombineMode)
{
    const FoldRow& row = GetParam();
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kHandlers)) << harness.loadError;
    Object& host = *harness.addObject("fighter1");
    host.roleBits = kRoleHero;
    // The handlers append to calls and assign seen by bare name, and a name the host lacks is a
    // script fault, so both must exist before the event.
    harness.setVar(host, "calls", Value::ofString(""), TypeKind::String);
    harness.setVar(host, "seen", Value::nil());
    for (const Attached& attached : row.components)
        ASSERT_NE(harness.attachComponent(host, attached.component, {}, attached.roleFilter), nullptr);
    // An unknown name gives null, so a misspelt method in a row stops here before the pointer is
    // used.
    const TraitMethod* method = traits::findMethod(row.method);
    ASSERT_NE(method, nullptr);

    // A copy, because a chain event writes its last answer back into the caller's arguments, and
    // the row is const.
    std::vector<Value> args = row.args;
    log::Capture capture;
    const CallResult result = harness.runtime.callEvent(host, *method, args);
    EXPECT_EQ(result.error, Error::None);
    // Keeps "no answer" apart from an answer by value, which the printed value alone would not
    // show.
    EXPECT_EQ(result.answered ? ScriptHarness::printed(result.value) : "unanswered", row.answer);
    EXPECT_EQ(ScriptHarness::printed(host.varById(*names::intern("calls"))->value), "\"" + std::string(row.calls) + "\"");
    EXPECT_EQ(ScriptHarness::printed(host.varById(*names::intern("seen"))->value), row.seen);
    // For most modes this checks that the argument came back unchanged; for a chain it must hold
    // the final answer.
    if (!args.empty()) {
        EXPECT_EQ(ScriptHarness::printed(args.back()), row.lastArg);
    }
    const std::vector<std::string> lines = capture.lines();
    if (row.warning.empty()) {
        EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "warning: " + std::string(row.warning));
    }
    EXPECT_EQ(harness.runtime.depth, 0u);
}

// Handed to TurnPriority, whose handlers here ignore it. It prints with quotes, which is why the
// sum row expects "\"hero\"" as its last argument.
const Value kSide = Value::ofString("hero");

INSTANTIATE_TEST_SUITE_P(
    Table, EventFold,
    ::testing::Values(
        FoldRow{"NoHandlerIsUnanswered", "Fighter.CanPush", {{"Three"}}, {}, "unanswered", ""},
        FoldRow{"VetoStopsAtTheFirstFalse", "Fighter.CanPush", {{"Yes"}, {"No"}, {"Yes"}}, {}, "false", "yn"},
        FoldRow{"VetoWithTrueAndNilIsTrue", "Fighter.CanPush", {{"Yes"}, {"Silent"}}, {}, "true", "ys"},
        FoldRow{"OnlyNilAnswersAreNoAnswer", "Fighter.CanPush", {{"Silent"}, {"Silent"}}, {}, "unanswered", "ss"},
        FoldRow{"ChainPassesEachAnswerOn", "Fighter.WalkRange", {{"Three"}, {"Five"}}, {Value::ofInt(7)}, "5", "35", "3",
            "5"},
        FoldRow{"ChainWithoutTheArgumentWritesNothing", "Fighter.WalkRange", {{"Three"}, {"Five"}}, {}, "5", "35"},
        FoldRow{"SumOfMixedAnswers", "Fighter.TurnPriority", {{"Two"}, {"TwoNine"}, {"True"}}, {kSide}, "5", "", "nil",
            "\"hero\""},
        FoldRow{"FirstAnswerWins", "Fighter.ExtraAction", {{"Silent"}, {"Won"}, {"Lost"}}, {}, "\"won\"", "sw"},
        FoldRow{"HandledGoesOnPastAFailure", "Item.OnUse", {{"Broken"}, {"No"}, {"Yes"}},
            {Value::nil(), Value::nil()}, "true", "ny", "nil", "nil",
            "probe.qms:2: no field or host variable nothing (Broken.OnUse)"},
        FoldRow{"HandledWithoutATrueAnswerIsFalse", "Item.OnUse", {{"No"}}, {Value::nil(), Value::nil()}, "false", "n",
            "nil", "nil"},
        FoldRow{"ARoleFilteredComponentIsSkipped", "Fighter.CanPush", {{"No", kRoleEnemy}, {"Yes", kRoleHero}}, {}, "true",
            "y"}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept at file scope because the hook is a plain function without a context argument. A test that
// reads it must first set it to zero.
int abilityCalls = 0;

// The engine's answer for an ability: NoPush refuses pushes.
CallResult abilityAnswer(Runtime&, Object&, uint8_t kind, std::string_view method, std::span<const Value>)
{
    ++abilityCalls;
    CallResult result;
    if (method == "CanPush") {
        result.answered = true;
        result.value = Value::ofBool(kind != 14);
    }
    // Fails on purpose, so that a test can follow an engine error to the log. Methods other than
    // these two come back unanswered.
    if (method == "CanSelect") result.error = Error::FileNotFound;
    return result;
}

// Attaches an engine ability by hand, since an ability has no script class in kHandlers to attach
// by name. The harness member owns the runtime that host belongs to, so host must not be used
// after this struct is gone.
struct AbilityHost {
    ScriptHarness harness;
    Object* host = nullptr;

    explicit AbilityHost(std::string_view ability)
    {
        // A fatal ASSERT returns from its function, which gtest does not allow in a constructor,
        // so this one only records the failure.
        EXPECT_TRUE(harness.load(kHandlers)) << harness.loadError;
        host = harness.addObject("hero1");
        harness.setVar(*host, "calls", Value::ofString(""), TypeKind::String);
        // The loop takes a reference so that the pointer stored in the class leads to the table's
        // entry and not to a copy that ends with the iteration. The name must match an entry
        // exactly, or nothing is attached.
        for (const Ability& candidate : traits::abilities()) {
            if (candidate.name != ability) continue;
            Class* cls = *harness.runtime.makeClass(candidate.name, nullptr);
            cls->nativeComponent = &candidate;
            // The mask decides which events reach the component: a method whose bit is missing is
            // skipped without asking the engine.
            cls->traitMask = candidate.mask;
            Object* component = *Object::make(harness.runtime.worldArena(), candidate.name, cls);
            (void)host->attach(harness.runtime.worldArena(), *component);
        }
        // From here on, events that reach the ability are answered by the function above.
        harness.runtime.nativeComponentCall = abilityAnswer;
    }
    std::string calls() const { return ScriptHarness::printed(host->varById(*names::intern("calls"))->value); }
};

TEST(EventAbilities, TheEngineAnswersForAnAbility)
{
    AbilityHost fighter("NoPush");
    EXPECT_EQ(*hooks::fighterCanPush(fighter.harness.runtime, *fighter.host), false);
}

TEST(EventAbilities, AnAbilityWithoutTheMethodsBitIsSkipped)
{
    // Guard's mask lacks CanPush; Yes gives the host the bit.
    AbilityHost fighter("Guard");
    fighter.harness.attachComponent(*fighter.host, "Yes");
    // Clears what earlier tests in the same process may have counted.
    abilityCalls = 0;
    const CallResult result =
        fighter.harness.runtime.callEvent(*fighter.host, traits::hookMethod<"Fighter.CanPush">(), {});
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(ScriptHarness::printed(result.value), "true");
    EXPECT_EQ(fighter.calls(), "\"y\"");
    // The answer true would not prove the skip, because a veto fold could also take a true from
    // the engine. The untouched counter does.
    EXPECT_EQ(abilityCalls, 0);
}

TEST(EventAbilities, AnAbilitysErrorIsAScriptErrorOfTheComponent)
{
    AbilityHost hero("BattleOnly");
    log::Capture capture;
    EXPECT_EQ(*hooks::heroCanSelect(hero.harness.runtime, *hero.host), true);
    EXPECT_EQ(capture.text(), "warning: BattleOnly:0: FileNotFound (BattleOnly.CanSelect)\n");
}

TEST(EventWarnings, AFailedCanSelectNamesTheHeroAndTheMethod)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kHandlers)) << harness.loadError;
    Object& hero = *harness.addObject("hero");
    // The third argument names the component, and the warning shows that name, hero1, and not its
    // class, Broken.
    harness.attachComponent(hero, "Broken", "hero1");
    log::Capture capture;
    EXPECT_EQ(*hooks::heroCanSelect(harness.runtime, hero), true);
    EXPECT_EQ(capture.text(), "warning: probe.qms:2: no field or host variable nothing (hero1.CanSelect)\n");
}

// The handler calls itself without end. This error has no script position, so the warning gives
// only the component, the method and the error's name, and the push is still allowed.
TEST(EventWarnings, OtherHandlerErrorsNameTheError)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { }\n"
                             "component Deep for fighter { fn CanPush() { return self.CanPush(); } }\n"))
        << harness.loadError;
    Object& fighter = *harness.addObject("fighter1");
    harness.attachComponent(fighter, "Deep", "deep1");
    log::Capture capture;
    const Result<bool> mayPush = hooks::fighterCanPush(harness.runtime, fighter);
    EXPECT_EQ(*mayPush, true);
    EXPECT_EQ(capture.text(), "warning: deep1.CanPush: StackOverflow\n");
}

// The fold runs across hosts as well as components: 2 from the first and 2.9 from the third add up
// to 4, with the fraction dropped. The middle host's component has no TurnPriority, so it adds
// nothing.
TEST(EventHosts, EachHostWithTheBitRunsItsComponents)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kHandlers)) << harness.loadError;
    Object& first = *harness.addObject("a");
    Object& bare = *harness.addObject("b");
    Object& second = *harness.addObject("c");
    for (Object* host : {&first, &bare, &second}) harness.setVar(*host, "calls", Value::ofString(""), TypeKind::String);
    harness.attachComponent(first, "Two");
    harness.attachComponent(bare, "Silent");
    harness.attachComponent(second, "TwoNine");
    Object* const hosts[] = {&first, &bare, &second};
    // An array that can be written to, because a chain event stores its answer in its arguments.
    Value args[] = {kSide};
    const CallResult result = harness.runtime.callEvent(hosts, *traits::findMethod("Fighter.TurnPriority"), args);
    EXPECT_EQ(ScriptHarness::printed(result.value), "4");
}

// An event remembers which method of a class answered it; a method the chain
// gains later (here one that hides the parent's) is the one that answers next.
TEST(EventHosts, AMethodAddedToTheClassChainAnswersTheNextEvent)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kHandlers)) << harness.loadError;
    Object& host = *harness.addObject("fighter1");
    harness.setVar(host, "calls", Value::ofString(""), TypeKind::String);
    harness.setVar(host, "seen", Value::nil());
    const TraitMethod& walkRange = *traits::findMethod("Fighter.WalkRange");
    // Child starts without methods of its own, so the first event has to find WalkRange in its
    // parent, Three.
    Class& child = **harness.runtime.makeClass("Child", harness.componentClass("Three"));
    // The bit is set by hand because this class is not loaded from script; without it the event
    // would pass the component over.
    child.traitMask.set(static_cast<uint32_t>(walkRange.bit));
    Object& component = **Object::make(harness.runtime.worldArena(), "child1", &child);
    ASSERT_TRUE(host.attach(harness.runtime.worldArena(), component).ok());

    Value args[] = {Value::ofInt(1)};
    EXPECT_EQ(ScriptHarness::printed(harness.runtime.callEvent(host, walkRange, args).value), "3");
    // fns[0] is WalkRange, the only function Five declares. Adding it after the first event is the
    // point: a remembered lookup that was not dropped would still answer 3.
    harness.addMethod(child, *harness.component("Five")->fns[0]);
    EXPECT_EQ(ScriptHarness::printed(harness.runtime.callEvent(host, walkRange, args).value), "5");
    // Each event ran exactly one handler: Three's the first time and Five's the second, with the
    // hidden parent method not called again.
    EXPECT_EQ(ScriptHarness::printed(host.varById(*names::intern("calls"))->value), "\"35\"");
}

} // namespace
} // namespace qm
