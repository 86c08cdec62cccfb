// The general natives: text comparison and equality, the print lines and
// their escaping, switching named objects on and off, the active-animation
// push, existence and here-ness of objects, the calling actor's own switch,
// the classic id and class name of "this" or a named object, text forms and
// action ids.
#include "core/natives/natives.h"

#include "core/world_harness.h"
#include "core/world/world_services.h"
#include "platform/log.h"
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::objectNativesTest {
namespace {

// Calls the general natives straight from the table and checks their answers and their effect on
// objects. ObjectWorld registers the table over a world with an item, an active animation and an
// actor; call() looks up an entry and runs its body, and answer() turns the result into text.
// Because this path skips callById, truth answers appear here as 1 and 0; one test goes through
// real scripts to see them become bools. Tests that change objects build a new world for each row
// or each test, so no state carries over.
class ObjectWorld {
public:
    ObjectWorld()
    {
        // EXPECT, because a fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(natives::registerAll(world));
        // The path form matters: GetClass is expected to answer "ci_lamp", without folder and
        // extension.
        Class* itemClass = harness.makeClass("classes/ci_lamp.itm", {{"classic_id", TypeKind::Int}});
        lamp = harness.make("lamp", HostKind::Item, itemClass);
        // Needs the class above to declare classic_id, since the variable is dereferenced
        // unchecked. GetNameID later answers this 77.
        lamp->varById(*names::find("classic_id"))->value = Value::ofInt(77);
        gate = harness.make("gate", HostKind::ActiveAnim, harness.makeClass("gate_door", {{"state", TypeKind::Int}}));
        hero = harness.make("hero", HostKind::Actor);
    }

    NativeResult call(std::string_view native, const std::vector<Value>& args, Object* caller = nullptr)
    {
        const NativeEntry& entry = world.runtime.natives.at(*names::find(native));
        NativeResult result;
        // Starts as a failure, so a native has to report success itself; otherwise answer() gives
        // the error's name.
        result.error = Error::ScriptFault;
        // With no arguments the pointer may be null, so a native must go by the count.
        entry.fn(result, entry.context, world.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        return result;
    }

    // The answer printed, or the name of the error it failed with.
    std::string answer(std::string_view native, const std::vector<Value>& args, Object* caller = nullptr)
    {
        const NativeResult result = call(native, args, caller);
        if (result.error != Error::None) return std::string(errorName(result.error));
        return testing::ScriptHarness::printed(result.value);
    }

    testing::WorldHarness harness;
    World& world = harness.world;
    Object* lamp = nullptr;
    Object* gate = nullptr;
    Object* hero = nullptr;
};

Value word(std::string_view text) { return Value::ofString(text); }

TEST(ObjectNatives, TextComparisonsFoldAsciiCase)
{
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
    };
    // The first differing byte decides, by its distance after folding: c against d is -1. If one
    // text is the start of the other, the lengths decide: 2 against 3 is -1. A number or missing
    // argument reads as empty text, so "abc" against 5 gives 3. Bytes count as unsigned, so 255
    // against 97 gives 158.
    const Row rows[] = {
        {"s_stricmp", {word("abc"), word("ABd")}, "-1"},
        {"s_stricmp", {word("ab"), word("abc")}, "-1"},
        {"s_stricmp", {word("B"), word("a")}, "1"},
        {"s_stricmp", {word("Door"), word("dOOR")}, "0"},
        {"s_stricmp", {word("abc"), Value::ofInt(5)}, "3"},
        {"s_stricmp", {}, "0"},
        {"s_stricmp", {word("\xff"), word("a")}, "158"},
        {"s_stricmp", {word("a"), word("\xff")}, "-158"},
        {"EqualsIgnoreCase", {word(""), word("")}, "1"},
        {"EqualsIgnoreCase", {word("Door"), word("dOOR")}, "1"},
        {"EqualsIgnoreCase", {word("door"), word("doors")}, "0"},
        {"EqualsIgnoreCase", {word("door"), Value::ofInt(1)}, "0"},
        {"EqualsIgnoreCase", {}, "1"},
    };
    ObjectWorld world;
    for (const Row& row : rows)
        EXPECT_EQ(world.answer(row.native, row.args), row.answer) << row.native << " " << row.answer;
}

TEST(ObjectNatives, TruthAnswersAreBoolsInScriptsAndIntsInClassicCode)
{
    testing::WorldHarness harness;
    testing::ScriptHarness script;
    // The script runtime is not the one inside the world harness, so the world is handed over
    // separately as what the natives work on.
    ASSERT_TRUE(natives::registerAll(script.runtime, &harness.world));
    ASSERT_TRUE(script.load(testing::probeModule("return EqualsIgnoreCase(\"\", \"\");",
                                                 "    fn exists() { return object::Exists(\"hero\"); }\n")))
        << script.loadError;
    EXPECT_EQ(script.run("run"), "true");
    // The second argument runs the same function as classic code, which gets the plain int.
    EXPECT_EQ(script.run("run", true), "1");
    EXPECT_EQ(script.run("exists"), "true");
    EXPECT_EQ(script.run("exists", true), "1");
}

TEST(ObjectNatives, PrintWritesOneEscapedInfoLineAnArgumentAtLevelInfoOnly)
{
    ObjectWorld world;
    {
        log::Capture capture;
        log::setLevel(2);
        // One call gives three lines, one for each argument. Texts are quoted and their control
        // bytes written as hex escapes; numbers are printed bare.
        EXPECT_EQ(world.answer("print", {Value::ofInt(1), word("red\x1b[31m"), Value::ofFloat(2.5f)}, world.hero),
                  "0");
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"info: hero: print 1",
                                                             "info: hero: print \"red\\x1b[31m\"",
                                                             "info: hero: print 2.5"}));
    }
    {
        log::Capture capture;
        log::setLevel(1);
        // The answer stays 0 when nothing is written, so the script cannot tell whether the log
        // level let the line through.
        EXPECT_EQ(world.answer("print", {Value::ofInt(1)}, world.hero), "0");
        EXPECT_TRUE(capture.lines().empty());
    }
    {
        log::Capture capture;
        log::setLevel(2);
        // The caller's name is escaped like the text, since a control byte in it would otherwise
        // reach the log line.
        Object* const bell = world.harness.make("bell\x07", HostKind::Actor);
        EXPECT_EQ(world.answer("print", {word("x")}, bell), "0");
        // Without a calling object the name is left empty, but the separators stay.
        EXPECT_EQ(world.answer("print", {word("y")}), "0");
        EXPECT_EQ(capture.lines(),
                  (std::vector<std::string>{"info: bell\\x07: print \"x\"", "info: : print \"y\""}));
    }
}

TEST(ObjectNatives, SwitchingNamedObjects)
{
    struct Row {
        std::string_view native;
        std::string_view name;
        uint8_t enabledBefore;
        uint8_t enabledAfter;
        uint8_t deletedAfter;
    };
    // The names differ in case from "lamp" on purpose, as lookup ignores case. Deleting also
    // switches the object off, while disabling leaves the deleted mark alone.
    const Row rows[] = {
        {"EnableObject", "LAMP", 0, 1, 0},
        {"DisableObject", "lamp", 1, 0, 0},
        {"DeleteObject", "Lamp", 1, 0, 1},
    };
    for (const Row& row : rows) {
        ObjectWorld world;
        world.lamp->enabled = row.enabledBefore;
        EXPECT_EQ(world.answer(row.native, {word(row.name)}), "0");
        EXPECT_EQ(world.lamp->enabled, row.enabledAfter) << row.native;
        EXPECT_EQ(world.lamp->host->deleted, row.deletedAfter) << row.native;
    }
}

TEST(ObjectNatives, DeletingAnUnknownNameCountsItAndChangesNothing)
{
    ObjectWorld world;
    EXPECT_EQ(world.answer("DeleteObject", {word("ghost")}), "0");
    EXPECT_EQ(world.answer("DeleteObject", {word("ghost")}), "0");
    // Both failed calls are counted under the one name, although each of them answered 0 like a
    // success.
    EXPECT_EQ(world.world.missingNames.at("ghost"), 2u);
    EXPECT_EQ(world.lamp->enabled, 1);
    EXPECT_EQ(world.lamp->host->deleted, 0);
    // A number names the empty name.
    EXPECT_EQ(world.answer("EnableObject", {Value::ofInt(3)}), "0");
    EXPECT_EQ(world.world.missingNames.at(""), 1u);
}

TEST(ObjectNatives, ImpulsePushesOnlyActiveAnimations)
{
    ObjectWorld world;
    EXPECT_EQ(world.answer("ABA_Impulse", {word("hero")}), "0");
    EXPECT_EQ(world.answer("ABA_Impulse", {word("lamp")}), "0");
    EXPECT_EQ(world.answer("ABA_Impulse", {word("nobody")}), "0");
    // Nothing has pushed the gate yet: the item, the actor and the unknown name must not reach it.
    EXPECT_EQ(world.gate->varById(*names::find("state"))->value.asInt(), 0);
    // A closed door starts opening, then closing.
    EXPECT_EQ(world.answer("ABA_Impulse", {word("GATE")}), "0");
    EXPECT_EQ(world.gate->varById(*names::find("state"))->value.asInt(), 1);
    EXPECT_EQ(world.answer("ABA_Impulse", {word("gate")}), "0");
    EXPECT_EQ(world.gate->varById(*names::find("state"))->value.asInt(), 3);
}

TEST(ObjectNatives, ExistenceAndHereness)
{
    ObjectWorld world;
    // Refers to the very same lamp but names another place, so being here depends on the cell in
    // the value and not on the object behind it.
    ObjectCell far{"lamp", "L02", world.lamp};
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        std::string_view answer;
    };
    // IsHere needs an object value: the text "lamp" answers 0, although IsObject finds the object
    // by that name.
    const Row rows[] = {
        {"IsObject", {word("LAMP")}, "1"},
        {"IsObject", {word("nobody")}, "0"},
        {"IsObject", {}, "0"},
        {"IsHere", {world.lamp->asValue()}, "1"},
        {"IsHere", {Value::ofObject(&far)}, "0"},
        {"IsHere", {word("lamp")}, "0"},
        {"IsHere", {}, "0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(world.answer(row.native, row.args), row.answer) << row.native << " " << row.answer;
    // Asking whether an object exists is no failed lookup, so unlike DeleteObject it leaves the
    // count of missing names untouched.
    EXPECT_TRUE(world.world.missingNames.empty());
}

TEST(ObjectNatives, DisableActsOnTheCallingActorOnly)
{
    ObjectWorld world;
    // The lamp is an item, so it stays enabled even as the caller. A call without a caller does
    // nothing, and only the hero is switched off.
    EXPECT_EQ(world.answer("Disable", {}, world.lamp), "0");
    EXPECT_EQ(world.lamp->enabled, 1);
    EXPECT_EQ(world.answer("Disable", {}), "0");
    EXPECT_EQ(world.answer("Disable", {}, world.hero), "0");
    EXPECT_EQ(world.hero->enabled, 0);
}

TEST(ObjectNatives, NamesIdsAndClasses)
{
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        bool lampCalls;
        std::string_view answer;
    };
    // "this" means the caller in any case, but must match exactly otherwise: with a trailing blank
    // it is looked up as a name and missed. GetNameID tells two misses apart: -1 for no such
    // object, and 0 for an object without a classic id, like the gate.
    const Row rows[] = {
        {"GetName", {}, true, "\"lamp\""},
        {"GetName", {}, false, "\"\""},
        {"GetNameID", {word("THIS")}, true, "77"},
        {"GetNameID", {word("tHiS")}, true, "77"},
        {"GetNameID", {word("lamp")}, false, "77"},
        {"GetNameID", {word("this ")}, true, "-1"},
        {"GetNameID", {word("gate")}, false, "0"},
        {"GetNameID", {word("nobody")}, false, "-1"},
        {"GetClass", {word("this")}, true, "\"ci_lamp\""},
        {"GetClass", {word("nobody")}, false, "\"\""},
    };
    for (const Row& row : rows) {
        ObjectWorld world;
        EXPECT_EQ(world.answer(row.native, row.args, row.lampCalls ? world.lamp : nullptr), row.answer)
            << row.native << " " << row.answer;
    }
}

TEST(ObjectNatives, TextForms)
{
    struct Row {
        std::vector<Value> args;
        std::string_view answer;
    };
    const Row rows[] = {
        {{}, "\"nil\""},
        {{Value::nil()}, "\"nil\""},
        {{Value::ofInt(-5)}, "\"-5\""},
        {{Value::ofFloat(1.5f)}, "\"1.5\""},
        {{word("door")}, "\"door\""},
        {{Value::ofBool(true)}, "\"true\""},
    };
    ObjectWorld world;
    for (const Row& row : rows) EXPECT_EQ(world.answer("str", row.args), row.answer);
    // Kept out of the rows because it needs the lamp of a world that already exists. An object's
    // text form is its name.
    EXPECT_EQ(world.answer("str", {world.lamp->asValue()}), "\"lamp\"");
}

TEST(ObjectNatives, ActionIds)
{
    ObjectWorld world;
    std::vector<rows::ActionRow> actions(2);
    actions[0].name = "open";
    actions[0].classicId = 7;
    // Equal to the first name once case is ignored, to settle which row wins: "OPEN" answers 7, so
    // the earlier one does.
    actions[1].name = "Open";
    actions[1].classicId = 9;
    rows::RowTables tables;
    tables.set<rows::ActionRow>(actions);
    // Has to come before the first ActionId call, which looks its names up in the published rows.
    ASSERT_TRUE(world.harness.rules.publishLookup(tables));
    struct Row {
        std::vector<Value> args;
        std::string_view answer;
    };
    // WALK answers -1 although no row defines it. An unknown name, an empty text, a number and a
    // missing argument all end in 0, the same answer as for "None". The number 7 is not taken as
    // an id, even though a row has that id.
    const Row rows[] = {
        {{word("WALK")}, "-1"}, {{word("walk")}, "-1"}, {{word("None")}, "0"},  {{word("")}, "0"},
        {{word("OPEN")}, "7"},  {{word("opens")}, "0"}, {{Value::ofInt(7)}, "0"}, {{}, "0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(world.answer("ActionId", row.args), row.answer) << testing::ScriptHarness::printed(
            row.args.empty() ? Value::nil() : row.args[0]);
}

} // namespace
} // namespace qm::objectNativesTest
