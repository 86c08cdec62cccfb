// Classic lifecycle functions: flattened once per class into hoisted variable
// writes and set-up native calls, replayed for every object before the rest
// of the function runs; and lazy compilation of classic methods.
#include "classic_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::ClassicDouble;
using testing::ScriptHarness;

// Classic functions written as script; classic variables are hp (int), speed
// (float) and mood (int).
constexpr std::string_view kClassicModule =
    "component Probe for fighter {\n"
    "    fn follows() {\n"
    "        classic::name(\"hp\") = 5;\n"
    "        var int n;\n"
    "        n = 4;\n"
    "        SetUp(n, classic::name(\"hp\"), \"x\");\n"
    "        if (classic::name(\"hp\") > 3) { classic::name(\"mood\") = 1; }\n"
    "        classic::name(\"speed\") = 2;\n"
    "    }\n"
    "    fn reads() {\n"
    "        classic::name(\"hp\") = 5;\n"
    "        if (classic::name(\"hp\") > 3) { classic::name(\"mood\") = classic::name(\"speed\"); }\n"
    "        classic::name(\"speed\") = 2;\n"
    "    }\n"
    "    fn calls() {\n"
    "        classic::name(\"hp\") = 5;\n"
    "        if (classic::name(\"hp\") > 3) { Peek(); }\n"
    "        classic::name(\"speed\") = 2;\n"
    "    }\n"
    "    fn peek() { classic::name(\"mood\") = classic::name(\"speed\"); }\n"
    "    fn takes(x) { classic::name(\"hp\") = 5; }\n"
    "    fn plain() { classic::name(\"hp\") = 5; SetUp(1, 2, \"y\"); }\n"
    "}\n";

// setUp is a plain function without a context pointer, so its log is kept at file level. The Level
// constructor clears it, which means that a second Level made within a test would wipe the first
// one's entries.
std::vector<std::string> nativeCalls;

// An entry holds the caller, a slash, the runtime's current object and then the printed arguments,
// for example first/first 4 5 "x". Both objects are logged because a replayed call has to set up
// the two of them just as a normal call does.
void setUp(NativeResult& result, void*, Runtime& runtime, Object* caller, const Value* args, uint32_t count)
{
    std::string call = caller ? std::string(caller->name) : "none";
    call += runtime.currentObject ? "/" + std::string(runtime.currentObject->name) : "/none";
    for (uint32_t i = 0; i < count; ++i) call += " " + ScriptHarness::printed(args[i]);
    nativeCalls.push_back(call);
    result.value = Value::ofInt(1);
}

// One class, guard, holds the classic variables' declarations and the method Peek. A test adds its
// own method under a lifecycle name, makes objects and calls init; the memo and the double's
// counters then show what was flattened or compiled.
struct Level {
    ScriptHarness harness;
    // The double is built from harness, so harness has to stay declared before it.
    ClassicDouble classic{harness};
    Class* cls = nullptr;

    Level()
    {
        nativeCalls.clear();
        EXPECT_TRUE(harness.runtime.registerNative("SetUp", nullptr, setUp,
                                                   NativeDescriptor{"int(int, int, string)", "", {0, 1, 0, 0}}));
        EXPECT_TRUE(harness.load(kClassicModule)) << harness.loadError;
        cls = *harness.runtime.makeClass("guard", nullptr);
        declare(*cls);
        classic.method(*cls, "peek", "Peek");
    }

    // Declarations give the names and kinds for a class; the values are set on each object by
    // make. The subclass test calls this again for the subclass rather than relying on the base.
    void declare(Class& target)
    {
        for (const ClassDeclaration declared : {ClassDeclaration{"hp", TypeKind::Int},
                                                ClassDeclaration{"speed", TypeKind::Float},
                                                ClassDeclaration{"mood", TypeKind::Int}})
            (void)target.declarations.push(harness.runtime.worldArena(), declared);
    }

    // An object of the class with hp 0, speed 7 and mood 0.
    Object& make(std::string_view name, Class* of = nullptr)
    {
        Object& object = *harness.addObject(name);
        object.cls = of ? of : cls;
        harness.setVar(object, "hp", Value::ofInt(0), TypeKind::Int);
        harness.setVar(object, "speed", Value::ofFloat(7), TypeKind::Float);
        harness.setVar(object, "mood", Value::ofInt(0), TypeKind::Int);
        return object;
    }

    Error init(Object& object)
    {
        return harness.runtime.callMethod(object, *names::intern("Init"), "Init", {}).error;
    }

    // The look-up result is used without a null check, so the object must have the three
    // variables; the bare object of a later test must not be passed here.
    static std::string variables(const Object& object)
    {
        std::string text;
        for (const char* name : {"hp", "speed", "mood"})
            text += std::string(text.empty() ? "" : " ") + name + "=" +
                    ScriptHarness::printed(object.varById(*names::intern(name))->value);
        return text;
    }

    // Entries are keyed by class and method together, so an inherited method has one entry for
    // each class it ran for. A null result means that no flattening was tried for that pair.
    const MemoEntry* entry(const ClassMethod& method, const Class* of = nullptr) const
    {
        const auto found = harness.runtime.memo.find(MemoKey{of ? of : cls, &method});
        return found == harness.runtime.memo.end() ? nullptr : found->second;
    }
};

struct FlattenRow {
    std::string_view name;
    std::string_view function;
    uint32_t actions;
    uint32_t residualStatements;
    std::string_view variables;  // after the call
};

class Flattening : public ::testing::TestWithParam<FlattenRow> {};

TEST_P(Flattening, HoistsWhatNoKeptStatementCanSee)
{
    const FlattenRow& row = GetParam();
    Level level;
    const ClassMethod* init = level.classic.method(*level.cls, row.function, "Init");
    Object& first = level.make("first");
    Object& second = level.make("second");
    ASSERT_EQ(level.init(first), Error::None);
    // The first call builds the memo entry and the second object finds it ready. Both must end
    // with equal variables, which shows that replaying gives the same result as the call that did
    // the flattening.
    ASSERT_EQ(level.init(second), Error::None);

    const MemoEntry* entry = level.entry(*init);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->memoisable);
    EXPECT_EQ(entry->actions.size(), row.actions);
    // Actions are the hoisted steps and the residual is the body still run as script after them.
    EXPECT_EQ(entry->residual->body.size(), row.residualStatements);
    EXPECT_EQ(Level::variables(first), row.variables);
    EXPECT_EQ(Level::variables(second), row.variables);
}

// In "follows" the if reads hp and writes mood, so the write of speed may move ahead of it: three
// actions, three statements left. In "reads" the if copies speed to mood, so only hp is hoisted
// and mood gets the old 7; hoisting speed as well would give 2. "calls" ends the same way because
// Peek does the copying.
INSTANTIATE_TEST_SUITE_P(
    Table, Flattening,
    ::testing::Values(
        // hp, SetUp and speed hoisted; the local, its value and the if stay.
        FlattenRow{"AWriteTheWalkerCanPassIsHoisted", "follows", 3, 3, "hp=5 speed=2 mood=1"},
        // The if reads speed, so its write stays after it.
        FlattenRow{"AWriteAVariableReaderSeesStays", "reads", 1, 2, "hp=5 speed=2 mood=7"},
        // The if calls a method, which the walker cannot follow.
        FlattenRow{"AWriteBehindACallStays", "calls", 1, 2, "hp=5 speed=2 mood=7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lifecycle, ReplaysTheNativeCallWithItsConstantArgumentsForEveryObject)
{
    Level level;
    level.classic.method(*level.cls, "follows", "Init");
    Object& first = level.make("first");
    Object& second = level.make("second");
    ASSERT_EQ(level.init(first), Error::None);
    ASSERT_EQ(level.init(second), Error::None);
    // The 4 comes from the local n and the 5 from the earlier write to hp; both were worked out as
    // constants while flattening, even though the statements for n stay in the residual. The
    // object names must be those of the object being initialised, not of the one that built the
    // entry.
    EXPECT_EQ(nativeCalls, (std::vector<std::string>{"first/first 4 5 \"x\"", "second/second 4 5 \"x\""}));
    EXPECT_EQ(level.harness.runtime.currentObject, nullptr);
}

TEST(Lifecycle, TheConstantPartIsWorkedOutOncePerClass)
{
    Level level;
    const ClassMethod* init = level.classic.method(*level.cls, "follows", "Init");
    Class* subclass = *level.harness.runtime.makeClass("sentry", level.cls);
    level.declare(*subclass);
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(level.init(level.make(name)), Error::None);
    // Three objects of one class cost a single look, as the later two use the stored entry.
    EXPECT_EQ(level.classic.firstStatementLooks, 1u);
    for (const char* name : {"d", "e"}) ASSERT_EQ(level.init(level.make(name, subclass)), Error::None);
    // The subclass inherits the method but needs its own entry, hence a second look. The compiled
    // function is shared between the classes, so the compile count stays at 1.
    EXPECT_EQ(level.classic.firstStatementLooks, 2u);
    EXPECT_EQ(level.classic.compiles, 1u);
    EXPECT_EQ(nativeCalls.size(), 5u);
    EXPECT_NE(level.entry(*init, subclass), nullptr);

    // A later generation recompiles the method, and its flattening is made anew.
    ++level.harness.runtime.generation;
    ASSERT_EQ(level.init(level.make("f")), Error::None);
    EXPECT_EQ(level.classic.compiles, 2u);
    // A raised generation makes the stored entry stale although class and method are unchanged.
    // Replaying it would mean using a flattening of the earlier compiled body.
    EXPECT_EQ(level.classic.firstStatementLooks, 3u);
}

TEST(Lifecycle, AFunctionWithParametersIsNeverFlattened)
{
    Level level;
    const ClassMethod* init = level.classic.method(*level.cls, "takes", "Init");
    Object& object = level.make("a");
    ASSERT_EQ(level.init(object), Error::None);
    ASSERT_NE(level.entry(*init), nullptr);
    // The refusal itself is stored as an entry that is not memoisable. The function then runs
    // whole, which the hp of 5 shows.
    EXPECT_FALSE(level.entry(*init)->memoisable);
    EXPECT_EQ(Level::variables(object), "hp=5 speed=7 mood=0");
}

TEST(Lifecycle, OnlyLifecycleNamesAreFlattened)
{
    Level level;
    level.classic.method(*level.cls, "plain", "Update");
    Object& object = level.make("a");
    // The method was added as "Update" and is called as "update", yet it runs: a classic method
    // answers in any case, unlike a script method. The memo stays empty because the name is not a
    // lifecycle name.
    ASSERT_EQ(level.harness.runtime.callMethod(object, *names::intern("update"), "update", {}).error, Error::None);
    EXPECT_TRUE(level.harness.runtime.memo.empty());
    EXPECT_EQ(Level::variables(object), "hp=5 speed=7 mood=0");
}

TEST(Lifecycle, RunsWholeWhenFlatteningIsOffOrTheCompilerDoesNotCache)
{
    for (const bool uncached : {false, true}) {
        Level level;
        // Each pass switches off one thing: the first turns flattening off with a caching
        // compiler, the second leaves it on with a compiler that does not cache. Two calls thus
        // cost one compile in the first pass and two in the second, while SetUp is called twice in
        // both.
        level.harness.runtime.memoLifecycle = uncached;
        level.classic.cacheable = !uncached;
        level.classic.method(*level.cls, "plain", "Init");
        Object& object = level.make("a");
        ASSERT_EQ(level.init(object), Error::None);
        ASSERT_EQ(level.init(object), Error::None);
        EXPECT_TRUE(level.harness.runtime.memo.empty());
        EXPECT_EQ(level.classic.compiles, uncached ? 2u : 1u);
        EXPECT_EQ(nativeCalls, (std::vector<std::string>{"a/a 1 2 \"y\"", "a/a 1 2 \"y\""}));
    }
}

TEST(Lifecycle, AHoistedWriteToAMissingVariableIsCounted)
{
    Level level;
    level.classic.method(*level.cls, "plain", "Init");
    Object& object = *level.harness.addObject("bare");
    object.cls = level.cls;
    ASSERT_EQ(level.init(object), Error::None);
    ASSERT_EQ(level.init(object), Error::None);
    // The object has the class but none of its variables. Each call still succeeds and adds one to
    // the count under the variable's name, so two calls give 2.
    EXPECT_EQ(level.harness.runtime.missingVariables.at("hp"), 2u);
}

TEST(ClassicCompile, NothingClassicRunsWithoutTheCompiler)
{
    Level level;
    level.classic.method(*level.cls, "plain", "Init");
    // The method is still in the class, but without a compiler its body cannot be produced, and
    // the call reports NoSuchMethod as if it were absent.
    level.harness.runtime.classicCompiler = ClassicCompiler{};
    EXPECT_EQ(level.init(level.make("a")), Error::NoSuchMethod);
}

TEST(ClassicCompile, NativeCallInfoReadsTheDescriptor)
{
    Level level;
    const names::NameId id = *names::intern("SetUp");
    const NativeCallInfo info = level.harness.runtime.nativeCallInfo(id);
    EXPECT_TRUE(info.answersNumber);
    EXPECT_FALSE(info.flag0);
    EXPECT_TRUE(info.replayable);
    // Once a script function has the same id, the native may no longer be replayed, though its
    // descriptor has not changed. An unknown name gives an info that answers no number, not a
    // failure.
    level.harness.runtime.scriptFunctionIds.insert(id);
    EXPECT_FALSE(level.harness.runtime.nativeCallInfo(id).replayable);
    EXPECT_FALSE(level.harness.runtime.nativeCallInfo(*names::intern("nothing")).answersNumber);
}

class LifecycleNames : public ::testing::TestWithParam<std::pair<std::string_view, bool>> {};

TEST_P(LifecycleNames, AreKnownInAnyCase)
{
    EXPECT_EQ(lifecycle::isLifecycleName(GetParam().first), GetParam().second);
}

// The whole name has to match: "initialize" begins with a lifecycle name and is still refused.
// PostInit is known with and without the underscore.
INSTANTIATE_TEST_SUITE_P(Table, LifecycleNames,
                         ::testing::Values(std::pair{"init", true}, std::pair{"RESTORE", true},
                                           std::pair{"PostInit", true}, std::pair{"post_init", true},
                                           std::pair{"initcamera", true}, std::pair{"update", false},
                                           std::pair{"initialize", false}));

} // namespace
} // namespace qm
