// A checked project runs under the runtime: the interpreter follows the call
// targets and trait lists the checker left, with no name lookup of its own.
#include "check_harness.h"
#include "checked_scenario.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CheckHarness;

// Runs scripts on top of a real checker pass, to show that what the checker bound is enough for
// the interpreter. Setup checks one good and one broken module together and builds a level object.
// Each test then attaches a component made from a declaration, calls one of its methods and
// compares the printed answer.
const std::string kProject = testing::scenarioProject("Note(\"x\", level = 5)");

constexpr std::string_view kDropped = "component Broken for level {\n"
                                     "    fn run() { return nothing(); }\n"
                                     "}\n";

class CheckedProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The broken module costs a warning and its place in the modules line, while the good one
        // is still accepted.
        ASSERT_EQ(harness.run({{"stage.qms", kProject}, {"broken.qms", kDropped}}),
                  "warning: broken.qms:2: unknown function nothing (LinkError)\n"
                  "modules: stage.qms");
        Runtime& runtime = harness.runtime;
        Class* levelClass = *runtime.makeClass("level1", nullptr);
        level = *Object::make(runtime.worldArena(), "level1", levelClass);
        // Set by hand, because this level is made directly and not loaded from a script.
        level->hostTrait = traits::findTrait("Level");
        ASSERT_TRUE(runtime.registerObject(*level));
        // The super test expects exactly this string back.
        ASSERT_TRUE(level->putVar(runtime.worldArena(), "placement", VarSlot{Value::ofString("by the door"), TypeKind::Other}));
    }

    // A component object of the declaration, attached to the level.
    Object* attach(const ComponentDecl& component)
    {
        Runtime& runtime = harness.runtime;
        Class* cls = *runtime.makeClass(component.name, nullptr);
        // Ties the runtime class to the checked declaration, so this must be the node from the
        // harness's tree.
        cls->componentDecl = &component;
        Object* object = *Object::make(runtime.worldArena(), component.name, cls);
        EXPECT_TRUE(level->attach(runtime.worldArena(), *object));
        return object;
    }

    static const ComponentDecl& componentOf(const Module& module)
    {
        // Relies on each source declaring its component first at the top level.
        return *module.decls[0].components[0];
    }

    static const FnDecl& method(const ComponentDecl& component, std::string_view name)
    {
        for (const FnDecl* fn : component.fns)
            if (fn->name == name) return *fn;
        // Records the failure and still returns a valid reference, so the test can finish.
        ADD_FAILURE() << "no method " << name;
        return *component.fns[0];
    }

    std::string call(Object& self, const FnDecl& fn) { return testing::runMethod(harness.runtime, self, fn); }

    CheckHarness harness;
    Object* level = nullptr;
};

TEST_F(CheckedProject, SuperRunsTheFoundationsDefaultBody)
{
    const ComponentDecl& stage = componentOf(*harness.module("stage.qms"));
    Object* component = attach(stage);
    EXPECT_EQ(call(*component, method(stage, "Placement")), "\"by the door\"");
}

TEST_F(CheckedProject, ANamedNativeArgumentArrivesInItsSlot)
{
    const ComponentDecl& stage = componentOf(*harness.module("stage.qms"));
    Object* component = attach(stage);
    EXPECT_EQ(call(*component, method(stage, "note")), "2");
    ASSERT_EQ(harness.nativeCalls.size(), 1u);
    const std::vector<Value>& args = harness.nativeCalls[0].args;
    // Only "x" and level were given, so two values arrive; the omitted times adds none.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0].asString(), "x");
    EXPECT_EQ(args[1].asInt(), 5);
}

TEST_F(CheckedProject, TraitQualifiedCallsAndFunctionsRunTheBoundBodies)
{
    const ComponentDecl& stage = componentOf(*harness.module("stage.qms"));
    Object* component = attach(stage);
    EXPECT_EQ(call(*component, method(stage, "moved")), "9");
}

TEST_F(CheckedProject, ACallTheCheckerDidNotBindIsNotLinked)
{
    // The parse tree of the refused module can still be fetched, which lets its unbound call be
    // run.
    const ComponentDecl& broken = componentOf(*harness.module("broken.qms"));
    Object* component = attach(broken);
    EXPECT_EQ(call(*component, method(broken, "run")), "broken.qms:2: nothing: not linked");
}

} // namespace
} // namespace qm
