// A checked project runs under the runtime with the engine's own natives
// table, class schema and lookups: the checker binds script-side names over
// the real table, refuses classic names with their script-side name as the
// hint, judges blocks by the schema, and the interpreter follows its targets.
#include "core/schema/kind_field.h"
#include "core/natives/natives.h"
#include "script/checker/check_harness.h"
#include "script/checker/checked_scenario.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CheckHarness;

// Checks four small modules against the engine's real native table and then runs their methods, so
// the checker and the interpreter are tested over the same entries. SetUp registers the natives,
// swaps the bodies of two for recorders, checks the project and builds a level object that carries
// the components. The tests call a method by name through call() and compare the printed text. The
// order in SetUp matters: the hooks must be set before the check, and the level must exist before
// attach() uses it.
const std::string kNativesProject = testing::scenarioProject("fighter::Damage(\"x\", amount = 5)") +
                             "component Watch for level {\n"
                             "    fn seen() { return object::Exists(\"level1\"); }\n"
                             "}\n"
                             "fighter scout {\n"
                             "    hp = 3;\n"
                             "}\n";

constexpr std::string_view kDropped = "component Broken for level {\n"
                                     "    fn run() { return nothing(); }\n"
                                     "}\n";

constexpr std::string_view kClassicName = "component Old for level {\n"
                                         "    fn run() { return EnableObject(\"door\"); }\n"
                                         "}\n";

constexpr std::string_view kNoSuchField = "fighter ghost {\n"
                                         "    wings = 2;\n"
                                         "}\n";

// What the stand-in of one native saw.
struct Seen {
    std::vector<Value> args;
    uint32_t calls = 0;
};

void recordCall(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    auto& seen = *static_cast<Seen*>(context);
    // Copied out, so a test can still read the arguments after the call has returned.
    seen.args.assign(args, args + count);
    ++seen.calls;
    // Answers the argument count, so the script's own result shows how many arguments arrived: 2
    // for the call with "x" and 5.
    result.value = Value::ofInt(static_cast<int32_t>(count));
}

class EngineCheckedProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime& runtime = harness.runtime;
        ASSERT_TRUE(natives::registerAll(runtime, nullptr));
        // Recorders stand in for the two natives whose families come later.
        NativeEntry& damage = runtime.natives.at(*names::find("FighterDamage"));
        // Only the body and its context change. The entry keeps its descriptor, so the call is
        // still checked against the registered signature.
        damage.fn = recordCall;
        damage.context = &damageSeen;
        NativeEntry& exists = runtime.natives.at(*names::find("IsObject"));
        exists.fn = recordCall;
        exists.context = &existsSeen;
        harness.schemaHook = false;
        harness.adjustHooks = [](CheckHooks& hooks) { natives::installKindField(hooks, true); };
        // The three modules that draw a warning are left out of the modules line, yet attach() can
        // still reach their declarations afterwards.
        ASSERT_EQ(harness.run({{"stage.qms", kNativesProject},
                               {"broken.qms", kDropped},
                               {"old.qms", kClassicName},
                               {"ghost.qms", kNoSuchField}}),
                  "warning: broken.qms:2: unknown function nothing (LinkError)\n"
                  "warning: old.qms:2: unknown function EnableObject (did you mean object::Enable) (LinkError)\n"
                  "warning: ghost.qms:2: fighter has no field wings (LinkError)\n"
                  "modules: stage.qms");
        Class* levelClass = *runtime.makeClass("level1", nullptr);
        level = *Object::make(runtime.worldArena(), "level1", levelClass);
        level->hostTrait = traits::findTrait("Level");
        ASSERT_TRUE(runtime.registerObject(*level));
        ASSERT_TRUE(
            level->putVar(runtime.worldArena(), "placement", VarSlot{Value::ofString("by the door"), TypeKind::Other}));
        stage = attach("stage.qms");
    }

    // A component object of a module's component, attached to the level.
    Object* attach(std::string_view source, size_t index = 0)
    {
        // Index 0 is the component that scenarioProject contributes; Watch is appended after it
        // and so has index 1.
        const ComponentDecl& declared = *harness.module(source)->decls[0].components[index];
        Class* cls = *harness.runtime.makeClass(declared.name, nullptr);
        // call() finds methods through this pointer. It points into the harness's module, which
        // therefore has to outlive the object.
        cls->componentDecl = &declared;
        Object* object = *Object::make(harness.runtime.worldArena(), declared.name, cls);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return the object.
        EXPECT_TRUE(level->attach(harness.runtime.worldArena(), *object));
        return object;
    }

    // Runs a method of a component object: the printed value, or the script error's text.
    std::string call(Object& component, std::string_view name)
    {
        for (const FnDecl* fn : component.cls->componentDecl->fns)
            if (fn->name == name) return testing::runMethod(harness.runtime, component, *fn);
        // Returned as text, so a misspelt method name shows up in the failed comparison instead of
        // crashing the test.
        return "no method " + std::string(name);
    }

    CheckHarness harness{CheckHarness::WithoutNatives{}};
    // The native table holds the addresses of both recorders, so they are members and not locals
    // of SetUp.
    Seen damageSeen;
    Seen existsSeen;
    Object* level = nullptr;
    Object* stage = nullptr;
};

TEST_F(EngineCheckedProject, SuperRunsTheFoundationsDefaultBody)
{
    EXPECT_EQ(call(*stage, "Placement"), "\"by the door\"");
}

TEST_F(EngineCheckedProject, ANamedNativeArgumentArrivesInItsSlot)
{
    EXPECT_EQ(call(*stage, "note"), "2");
    ASSERT_EQ(damageSeen.calls, 1u);
    ASSERT_EQ(damageSeen.args.size(), 2u);
    EXPECT_EQ(damageSeen.args[0].asString(), "x");
    // The script passes this one as amount = 5; the name is resolved to slot 1, and the native
    // sees plain positions.
    EXPECT_EQ(damageSeen.args[1].asInt(), 5);
}

TEST_F(EngineCheckedProject, ABoolNativeAnswersAScriptCallerWithABool)
{
    // The recorder answers int 1 for its single argument, so the bool is made from the native's
    // entry and not by its body.
    EXPECT_EQ(call(*attach("stage.qms", 1), "seen"), "true");
    EXPECT_EQ(existsSeen.calls, 1u);
}

TEST_F(EngineCheckedProject, TraitQualifiedCallsAndFunctionsRunTheBoundBodies)
{
    EXPECT_EQ(call(*stage, "moved"), "9");
}

TEST_F(EngineCheckedProject, CallsTheCheckerRefusedAreNotLinked)
{
    // The warning did not remove the method: it still starts, and fails only when it reaches the
    // refused call.
    EXPECT_EQ(call(*attach("broken.qms"), "run"), "broken.qms:2: nothing: not linked");
    EXPECT_EQ(call(*attach("old.qms"), "run"), "old.qms:2: EnableObject: not linked");
}

} // namespace
} // namespace qm
