// Class files on the interpreter's two engines: each row's class is built by
// the classic layer, and every function of it runs on a fresh object under
// register code and under the forced tree walker; both give the same answer
// or "ScriptFault: file:line: message", and leave the object's variables the
// same.
#include "classic_harness.h"

#include <gtest/gtest.h>

namespace qm::classic {
namespace {

using classic_testing::ClassicHarness;

// Both views point into string literals of the table below, so a row can be copied freely into the
// test parameter.
struct ClassRow {
    std::string_view name;
    std::string_view text;  // the class file "row.s"
};

// Every function's answer and the variables after it, one line each.
std::string runAll(std::string_view text, bool treeWalker)
{
    std::string out;
    std::vector<std::string> functions;
    {
        // This harness serves only to list the functions. The names are copied into strings
        // because the class they come from goes away with the harness at the closing brace.
        ClassicHarness probe;
        probe.add("row.s", text);
        const Result<Class*> cls = probe.cls("row.s");
        // The caller checks for this text by itself, since two runs that both fail to build the
        // class would otherwise compare equal.
        if (!cls) return "no class";
        for (const auto& entry : (*cls)->methods.entries())
            if (entry.value) functions.emplace_back(entry.value->name);
    }
    for (const std::string& function : functions) {
        // A harness per function keeps one function's writes to the variables out of the next
        // one's answer.
        ClassicHarness harness;
        harness.runtime.treeWalker = treeWalker;
        harness.add("row.s", text);
        Class* cls = *harness.cls("row.s");
        Object* object = harness.object(*cls, "keeper");
        // The three variables are set on the object whether or not the row's text declares them;
        // UnknownCalls, for one, uses hp without a declaration.
        harness.setVar(*object, "hp", Value::ofInt(10), TypeKind::Int);
        harness.setVar(*object, "speed", Value::ofFloat(1.5f), TypeKind::Float);
        harness.setVar(*object, "trail", Value::ofString(""), TypeKind::String);
        // No arguments are passed, so functions with parameters, such as fib(int n) or mix(a, b,
        // s), are also run with all of them missing.
        out += function + ": " + harness.call(*object, function) + " |";
        for (const char* name : {"hp", "speed", "trail"}) {
            const VarSlot* slot = object->varById(*names::intern(name));
            std::string text;
            StringWriter writer(text);
            if (slot) (void)slot->value.format(writer);
            // The space is added even when the object has no such slot, which keeps the three
            // positions apart in the line.
            out += " " + text;
        }
        out += "\n";
    }
    return out;
}

class ClassEngines : public ::testing::TestWithParam<ClassRow> {};

TEST_P(ClassEngines, GiveTheSameAnswersErrorsAndVariables)
{
    const std::string registers = runAll(GetParam().text, false);
    // Checked on one run only: the comparison below then covers the other.
    EXPECT_NE(registers, "no class");
    EXPECT_EQ(registers, runAll(GetParam().text, true));
}

// Rows hold no expected answers; what counts is that the two engines agree. The function deep has
// no end condition, so its row compares how each engine stops a recursion that would never return.
const ClassRow kClassRows[] = {
    {"Fib", "function fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
            "function run() { return fib(12); }\n"},
    {"OperatorsOfEveryKind", "int hp; float speed; string trail;\n"
                             "function mix(int a, float b, string s) {\n"
                             "  int n; float x;\n"
                             "  n = a * 2 + 1 - -3 / 4;\n"
                             "  x = b + .5 + speed;\n"
                             "  if (n > 3 && a != 2 || !hp) { hp = hp - n; } else if (a <= 0) n = 0;\n"
                             "  return n + x;\n"
                             "}\n"
                             "function run() { return mix(3, 2.5, \"s\") + mix(0, 1, \"t\"); }\n"
                             "function truths() { return (hp > 3) + (speed < 1) + !trail + (trail == \"\"); }\n"},
    {"AssignmentsInsideExpressions", "function run() { int a; int b; a = 1; b = (a = 5) + a; return a + b * (hp = 3); }\n"
                                     "function order() { int a; a = 2; return a - (a = 7); }\n"},
    {"StringsAndVariables", "string trail;\n"
                            "function run() { trail = trail + \"x\"; trail = trail + hp; return trail; }\n"
                            "function other() { return keeper + nobody + this; }\n"},
    {"FailuresOnTheirLines", "function run() {\n  string t;\n  t = \"q\";\n  return t\n   - 1;\n}\n"
                             "function deep(int n) { return deep(n + 1); }\n"},
    {"UnknownCalls", "function run() { return Nothing(1, 2) + missing + run2(); }\n"
                     "function run2() { hp = hp + 1; }\n"},
    {"TypedParameters", "function half(int x) { return x / 2; }\n"
                        "function run() { return half(\"9\") + half(8.5) + half(); }\n"},
};

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ClassEngines, ::testing::ValuesIn(kClassRows),
                         [](const ::testing::TestParamInfo<ClassRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm::classic
