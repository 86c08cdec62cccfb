// The two engines of the interpreter side by side: each row runs one program
// under register code and under the forced tree walker, and both must give
// the same printed result or "file:line: message", the same trail of side
// effects in evaluation order, and use register code where it is wanted.
// Rows spread expressions over lines, so a failure's line shows which node the
// frame stood at.
#include "classic_double.h"
#include "runtime_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::ScriptHarness;

// Runs small script programs through both engines and compares what comes out as text. Three
// tables feed parameterised suites: plain programs go through runUnder, classic ones through
// runClassicUnder, and calls with hand-made targets through runTargetUnder. Each of these builds a
// fresh harness, loads the source, sets the starting variables, calls run() and returns an
// Outcome, once with the tree walker off and once with it on. The rows hold no expected answers,
// so the suites show agreement only; fixed answers, and checks on what compiled code keeps or
// drops, are in the EnginesChoice tests.
struct EngineRow {
    std::string_view name;
    std::string_view body;  // the body of run(), from line 3 of probe.qms
};

// Wraps a row's body in a module with helpers the rows share. mark appends its argument to trail
// and returns it, so putting self.mark("a") around an operand records when it was evaluated
// without changing its value. bad fails on the second line of its expression, deep calls itself
// without an end, and fails raises a failure that names its own file and line. pair's default for
// b is computed from a, so pair(1) needs a bound first.
std::string moduleFor(std::string_view body)
{
    return testing::probeModule(body,
                                "    fn mark(tag) { trail += tag; return tag; }\n"
                                "    fn add(a, b) { return a + b; }\n"
                                "    fn typed(x: int) { return x * 2; }\n"
                                "    fn pair(a, b = a + 1) { return [a, b]; }\n"
                                "    fn deep(n) { return self.deep(n + 1); }\n"
                                "    fn bad(x) {\n        return x +\n            nil;\n    }\n"
                                "    fn fails() { classic::fail(\"ParseError\", \"x.qms\", 7, \"stop\"); }\n",
                                "fn twice(x) { return x * 2; }\n"
                                "fn count(n) { var s = 0; for i in 0..n { s = s + i; } return s; }\n");
}

// Adds its int arguments (nil counts 0); anything else fails.
void sum(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    int32_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The signature makes b and c optional, so a nil standing for one that was left out adds
        // nothing instead of failing.
        if (args[i].isNil()) continue;
        if (!args[i].isInt()) {
            // Stops at the first bad argument and leaves result.value unwritten; the error alone
            // tells the caller.
            result.error = Error::ScriptFault;
            return;
        }
        total += args[i].asInt();
    }
    result.value = Value::ofInt(total);
}

// Answers whether its argument is the int 0.
void isZero(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    // A missing argument and a value that is not an int both answer 0. That also makes this a
    // useful replacement for sum: called with (1, 2) it gives 0 where sum gives 3, so a test can
    // tell which of the two ran.
    result.value = Value::ofInt(count > 0 && args[0].isInt() && args[0].asInt() == 0 ? 1 : 0);
}

// Both parts are plain text, so values, failures and side effects are all compared with one string
// equality. A run that fails still fills trail with what happened before the failure.
struct Outcome {
    std::string result;
    std::string trail;
};

Outcome runUnder(std::string_view body, bool treeWalker)
{
    // A harness for each run keeps one engine's writes to trail and hp, and anything it remembered
    // of its call sites, away from the other.
    ScriptHarness harness;
    harness.runtime.treeWalker = treeWalker;
    (void)harness.runtime.registerNative("ProbeSum", nullptr, sum,
                                         NativeDescriptor{"int(int a, ?int b, ?int c)", "probe::sum", {}});
    (void)harness.runtime.registerNative("ProbeZero", nullptr, isZero,
                                         NativeDescriptor{"bool(any x)", "probe::zero", {}});
    // A source that does not load is reported through the result under the prefix "load: ", which
    // the tests look for before they compare.
    if (!harness.load(moduleFor(body))) return {"load: " + harness.loadError, {}};
    // These are variables of the host object, not of self: a bare hp in a body reads the host's.
    // trail starts as an empty string so that += appends to it, and hp starts at 10, so a body
    // with hp = hp + 5 leaves 15.
    harness.setVar(*harness.host, "trail", Value::ofString(""), TypeKind::String);
    harness.setVar(*harness.host, "hp", Value::ofInt(10), TypeKind::Int);
    Outcome outcome;
    outcome.result = harness.run("run");
    // Read after the run, so it holds every mark that was reached. "none" keeps a variable that is
    // absent apart from one that is empty.
    const VarSlot* trail = harness.host->varById(*names::intern("trail"));
    outcome.trail = trail ? ScriptHarness::printed(trail->value) : "none";
    return outcome;
}

class Engines : public ::testing::TestWithParam<EngineRow> {};

TEST_P(Engines, GiveTheSameAnswerValueErrorLineAndTrail)
{
    const Outcome registers = runUnder(GetParam().body, false);
    const Outcome walker = runUnder(GetParam().body, true);
    // Without this, a row whose source is broken would fail to load in the same way under both
    // engines and pass as equal. Checking one side is enough: if only the walker's load failed,
    // the comparison of results below would catch it.
    ASSERT_EQ(registers.result.rfind("load: ", 0), std::string::npos) << registers.result;
    EXPECT_EQ(registers.result, walker.result);
    EXPECT_EQ(registers.trail, walker.trail);
}

const EngineRow kEngineRows[] = {
    // arithmetic, comparisons and their failures, operands on other lines
    {"IntLoop", "var s = 0; for i in 0..1000 { s = s + i % 7; } return s;"},
    {"Wrapping", "var x = 2147483647; x = x + 1; return [x, x - 1, x * 3, x / -1, x % -1, 7 / 0];"},
    {"FloatsAndInts", "var f = 1.5; return [f + 1, 2 * f, f < 2, 3 > f, f == 1.5, f != 1];"},
    {"Strings", "var s = \"\"; for i in 0..5 { s = s + \"ab\"; } return [s, s == \"ababababab\", s < \"b\"];"},
    {"FailureOnTheOperatorLine", "var a = \"x\";\nvar b = a\n -\n 1;\nreturn b;"},
    {"FailureOfAConstantLeft", "return 1 -\n \"y\";"},
    {"ComparisonFailsInACondition", "if (\"a\"\n < 1) { return 1; }\nreturn 2;"},
    {"ComparisonFailsInAWhile", "var i = 0;\nwhile (i <\n nil) { i = i + 1; }\nreturn i;"},
    {"NegatingAStringOnItsLine", "var t = \"q\";\nreturn -\n t;"},
    {"NegatingNumbers", "var i = 5; var f = 2.5; return [-i, -f, !i, !nil];"},
    // and/or: truth values, short circuits and the line they leave
    {"LogicalValues", "return [1 && 0, nil || \"x\", 0 || 0, 2 && 3];"},
    {"ShortCircuitSkipsSideEffects", "var a = self.mark(\"a\") || self.mark(\"b\"); var b = 0 && self.mark(\"c\"); "
                                     "return [a, b];"},
    {"LogicalThenFailingCall", "return nothing_here(1 ||\n 2);"},
    {"LogicalLeftDecidesThenFails", "var n = nil;\nreturn -(1 ||\n n);"},
    {"LogicalRightDecidesThenFails", "var n = nil;\nreturn -(0 ||\n n);"},
    // statements and control flow
    {"IfElseChains", "var r = 0; for i in 0..6 { if (i == 0) { r = r + 1; } else { if (i < 2) { continue; } else { r = r * 3; } } } "
                     "return r;"},
    {"BreakAndContinue", "var s = 0; for i in 0..100 { if (i % 2 == 0) { continue; } if (i > 9) { break; } s = s + i; } "
                         "return s;"},
    {"WhileWithBreak", "var i = 0; while (true) { i = i + 1; if (i >= 7) { break; } } return i;"},
    {"BreakOutsideALoop", "var x = 1; if (x) { break; } return 2;"},
    {"RangeOfNonInts", "var a = 1;\nfor i in a..\n\"z\" { }\nreturn 0;"},
    {"RangeEmptyAndBackwards", "var n = 0; for i in 5..5 { n = n + 1; } for j in 3..1 { n = n + 1; } return n;"},
    {"LoopVariableReassigned", "var n = 0; for i in 0..5 { i = 100; n = n + 1; } return n;"},
    {"ForOverAList", "var s = 0; for v in [1, 2, 3] { s = s + v; } return s;"},
    {"ForOverARecordsKeys", "for k in {\"a\": 1, \"b\": 2} { trail += k; } return trail;"},
    {"ForOverAnInt", "var x = 3;\nfor v in\n x { }\nreturn 0;"},
    {"TypedLocals", "var int n = 0; n = \"12\"; var float f = 1; f = f + 1; var string s; s = 4; var bool b = 2; return [n, f, s, b];"},
    {"CompoundAssignments", "var n = 1; n += 2; n -= 5; hp += 1; return [n, hp];"},
    {"AssigningAMissingVariable", "var x = 1;\nnothing_at_all =\n x;\nreturn x;"},
    {"FailStatement", "var x = 1;\nif (x) {\n classic::fail(\"ParseError\", \"y.qms\", 3, \"no way\");\n}\nreturn 2;"},
    {"LocalsStartNil", "var x; return x;"},
    // calls: functions, methods on self, defaults, named arguments, failures inside callees
    {"FunctionCalls", "return [twice(4), count(10), twice(twice(3))];"},
    {"MethodCalls", "var s = 0; for i in 0..50 { s = self.add(s, i % 3); } return s;"},
    {"MethodArgumentsInOrder", "return self.add(self.mark(\"1\"), self.mark(\"2\"));"},
    {"MethodWithFewerArguments", "return [self.pair(1), self.pair(1, 5), self.add(1)];"},
    {"MethodWithNamedArguments", "return self.pair(2, b = 9);"},
    {"MethodWithExtraArguments", "return self.add(1, 2, 3);"},
    {"TypedParameter", "return [self.typed(\"21\"), self.typed(2)];"},
    {"UnknownMethodBeforeItsArguments", "return self.nothing(\n self.mark(\"x\"));"},
    {"FailureInsideACallee", "return self.bad(\n 1);"},
    {"FailStatementInACallee", "var x = self.fails(); return x;"},
    {"RecursionTooDeep", "return self.deep(0);"},
    {"UnboundCallOnItsLine", "var a = 1;\nreturn unknown_fn(a,\n a);"},
    {"NestedCallsAndSelf", "return [self.add(self.add(1, 2), twice(self.add(3, 4))), self];"},
    // natives: conversions by signature, named arguments, failures on the call's line
    {"NativeCalls", "var s = 0; for i in 0..20 { s = s + probe::sum(i % 3, 1); } return [s, probe::sum(1, true)];"},
    {"NativeAnswersABool", "return [probe::zero(0), probe::zero(1), probe::zero(self)];"},
    {"NativeNamedArguments", "return [probe::sum(1, b = 2), probe::sum(c = 5), probe::sum(1, 2, c = hp)];"},
    {"NativeFailsOnItsLine", "var t = \"x\";\nreturn probe::sum(1,\n t);"},
    {"NativeNamedFails", "return probe::sum(1,\n b = \"q\");"},
    // nodes the register code hands to the tree walker
    {"ListsRecordsAndIndexes", "var l = [1, [2, 3]]; var m = {\"k\": l}; return [l[1][0], m[\"k\"], m.k, l[5]];"},
    {"IndexFailureLine", "var l = [1];\nreturn l[\n 3];"},
    {"RecordIndexByEquality", "var m = {1: \"one\", \"1\": \"text\"}; return [m, m[1.0], m[\"1\"], m[1], m[2]];"},
    {"IndexIntoItself", "var i = 1; var l = [5, 0]; i = l[i]; l = [l, l[i]]; return [i, l];"},
    {"ListItemsInOrder", "return [self.mark(\"a\"), [self.mark(\"b\"), self.mark(\"c\")], {self.mark(\"k\"): self.mark(\"v\")}];"},
    {"SelfVariables", "hp = hp + 1;\ntrail = trail + \"x\";\nreturn [hp, trail,\n nothing_here];"},
    {"FieldsOfOtherObjects", "var h = @hero; h.hp = h.hp + 2; return [h.hp, h.name, h.missing, @nobody, host, self.hp];"},
    {"FieldStoreOnAMissingVariable", "var h = @hero;\nh.nothing =\n 3;\nreturn 1;"},
    {"FieldStoreOfTheName", "var h = @hero;\nh.name =\n \"x\";\nreturn 1;"},
    {"FieldOfNil", "var n = nil;\nreturn n\n.hp;"},
    {"FieldStoreOnNil", "var n = nil;\nn.hp = self.mark(\"v\");\nreturn 1;"},
    {"MethodOnAnotherReceiver", "var p = self; var s = 0; for i in 0..5 { s = s + p.add(i, 1); } return [s, p.pair(3)];"},
    {"MethodOnTheHost", "return [@hero.add(1, 2), host.add(3, 4)];"},
    {"MethodOnNil", "var n = nil;\nreturn n.add(\n self.mark(\"x\"));"},
    {"MethodOnAnObjectWithoutIt", "var h = @hero;\nreturn h.nothing(\n self.mark(\"x\"));"},
    {"MethodWithNamedArgumentsOnAReceiver", "var p = self; return p.pair(2, b = self.mark(\"n\"));"},
    {"NamedArgumentsOfFunctions", "return [twice(x = 4), count(n = 3), twice(1, x = self.mark(\"5\")), twice(y = 1)];"},
    {"TraitQueries", "return [self is Fighter, @hero is Fighter, 3 is Fighter, @hero.as(Fighter), self.as(Fighter)];"},
    {"TraitQueryOfNil", "var n = nil;\nreturn n\n.get(Fighter);"},
    {"Paths", "return [some::path, other::thing];"},
    {"FieldsOfSelf", "hp = hp + 5; trail = \"t\"; return [hp, self.hp, @hero];"},
};

// The row's name becomes the last part of the test's name, as in
// Table/Engines.GiveTheSameAnswerValueErrorLineAndTrail/IntLoop. GoogleTest accepts only letters,
// digits and underscores there and wants each name once per table.
INSTANTIATE_TEST_SUITE_P(Table, Engines, ::testing::ValuesIn(kEngineRows),
                         [](const ::testing::TestParamInfo<EngineRow>& info) { return std::string(info.param.name); });

// Classic programs: every function of the component becomes a classic method
// of the class "keeper" (calls by name unresolved, as classic code makes
// them), and run() is called on an object of it whose variables trail and hp
// are compared after.
struct ClassicRow {
    // Ends up in the test's name, so it follows the same naming rule as the names in kEngineRows.
    std::string_view name;
    std::string_view members;  // functions of a component, from line 2 of probe.qms
};

// Declared ahead because the walkers call each other: statements and lists lead to expressions,
// and expressions lead back to lists.
void unbindExpr(Expr& expr);
void unbindList(const ExprList& list)
{
    for (Expr* expr : list) unbindExpr(*expr);
}
// Clears the resolution of calls throughout a function body, so that they have to be found by name
// when they run. It goes deeper than the double's own pass, which leaves calls in assignments,
// returns and loops alone. For "return [who(), who()];" it goes from the return to the list and
// clears both calls. It has to run before the function is first called, because the trees are
// changed in place and code compiled earlier would have been made from the resolved calls.
void unbindStatements(StmtList& statements)
{
    for (Stmt& stmt : statements) {
        switch (stmt.kind) {
        case StmtKind::Expression: unbindExpr(*stmt.expression.expr); break;
        // Only the assigned value is walked; the target side is left as it was loaded.
        case StmtKind::Assign: unbindExpr(*stmt.assign.value); break;
        case StmtKind::If:
            unbindExpr(*stmt.ifStmt.condition);
            unbindStatements(stmt.ifStmt.thenBody);
            unbindStatements(stmt.ifStmt.elseBody);
            break;
        case StmtKind::Return: unbindExpr(*stmt.returnStmt.value); break;
        case StmtKind::While:
            unbindExpr(*stmt.whileStmt.condition);
            unbindStatements(stmt.whileStmt.body);
            break;
        case StmtKind::For:
            unbindExpr(*stmt.forStmt.iterable);
            // The end is there only for a range such as 0..n; a loop over a list has none, and its
            // iterable alone is walked.
            if (stmt.forStmt.rangeEnd) unbindExpr(*stmt.forStmt.rangeEnd);
            unbindStatements(stmt.forStmt.body);
            break;
        default: break;
        }
    }
}
// Clears the call at this node, if it is one, and goes on into its operands. An expression kind
// that has no case here is not entered, so a call inside it keeps its resolution; a new classic
// row that puts calls in such a place needs a case of its own.
void unbindExpr(Expr& expr)
{
    switch (expr.kind) {
    case ExprKind::Call:
        expr.call.target = nullptr;
        // The arguments are walked as well, since a call may be an argument of another, as in
        // fib(fib(3)).
        unbindList(expr.call.args);
        break;
    case ExprKind::ClassicOp: unbindList(expr.classicOp.args); break;
    case ExprKind::Unary: unbindExpr(*expr.unary.operand); break;
    case ExprKind::Binary:
        unbindExpr(*expr.binary.left);
        unbindExpr(*expr.binary.right);
        break;
    case ExprKind::Logical:
        unbindExpr(*expr.logical.left);
        unbindExpr(*expr.logical.right);
        break;
    case ExprKind::List: unbindList(expr.list.items); break;
    case ExprKind::Index:
        unbindExpr(*expr.index.object);
        unbindExpr(*expr.index.index);
        break;
    default: break;
    }
}

// Does for classic programs what runUnder does for plain ones, but calls run() as a method found
// by name on an object of a class made here, and collects two variables instead of one. A row
// therefore has to define run() itself; all its functions go into the one component.
Outcome runClassicUnder(std::string_view members, bool treeWalker)
{
    ScriptHarness harness;
    harness.runtime.treeWalker = treeWalker;
    (void)harness.runtime.registerNative("ProbeSum", nullptr, sum,
                                         NativeDescriptor{"int(int a, ?int b, ?int c)", "probe::sum", {}});
    (void)harness.runtime.registerNative("ProbeZero", nullptr, isZero,
                                         NativeDescriptor{"bool(any x)", "probe::zero", {}});
    if (!harness.load("component Probe for fighter {\n" + std::string(members) + "}\n"))
        return {"load: " + harness.loadError, {}};
    // Made after the harness and kept until the function returns, because the runtime calls back
    // into it while run() is executed.
    testing::ClassicDouble classic(harness);
    Class* cls = *harness.runtime.makeClass("keeper", nullptr);
    // Each function is added to the class under its own name, so a call by name such as fib(n - 1)
    // can find its method there. All of them are in place before run() is called.
    for (FnDecl* fn : harness.module->decls[0].components[0]->fns) {
        unbindStatements(fn->body);
        (void)classic.method(*cls, fn->name, fn->name);
    }
    // The object is registered with the runtime as well, as one row reads classic::name("keeper").
    Object* keeper = *Object::make(harness.runtime.worldArena(), "keeper", cls);
    (void)harness.runtime.registerObject(*keeper);
    harness.setVar(*keeper, "trail", Value::ofString(""), TypeKind::String);
    harness.setVar(*keeper, "hp", Value::ofInt(10), TypeKind::Int);
    Outcome outcome;
    const CallResult result = harness.runtime.callMethod(*keeper, *names::intern("run"), "run", {});
    // A script fault carries a message with its place in the source, so that text is what gets
    // compared. Other errors have only their name, and a success is printed as a value.
    if (result.error == Error::ScriptFault) {
        outcome.result = harness.runtime.lastError.text();
    } else if (result.error != Error::None) {
        outcome.result = errorName(result.error);
    } else {
        outcome.result = ScriptHarness::printed(result.value);
    }
    // Collected after a failure too, so writes made before the fault must agree as well. Each
    // value is closed by a semicolon: a row that leaves hp alone ends in "10;".
    for (const char* name : {"trail", "hp"}) {
        const VarSlot* slot = keeper->varById(*names::intern(name));
        outcome.trail += slot ? ScriptHarness::printed(slot->value) : "none";
        outcome.trail += ";";
    }
    return outcome;
}

class ClassicEngines : public ::testing::TestWithParam<ClassicRow> {};

TEST_P(ClassicEngines, GiveTheSameAnswerValueErrorLineAndVariables)
{
    const Outcome registers = runClassicUnder(GetParam().members, false);
    const Outcome walker = runClassicUnder(GetParam().members, true);
    // Guards against a row that loads under neither engine and would compare as equal.
    ASSERT_EQ(registers.result.rfind("load: ", 0), std::string::npos) << registers.result;
    EXPECT_EQ(registers.result, walker.result);
    EXPECT_EQ(registers.trail, walker.trail);
}

const ClassicRow kClassicRows[] = {
    {"Fib", "fn run() { return fib(15); }\n"
            "fn fib(n: int) { if (n < 2) { return n; } return classic::add(fib(n - 1), fib(n - 2)); }\n"},
    {"ClassicOperators", "fn run() { return [classic::add(1, 2.5), classic::sub(\"7\", 2), classic::eq(\"a\", 0), "
                         "classic::ne(1.5, 1), classic::and(2, \"x\"), classic::or(0, nil), classic::neg(\"3\"), "
                         "classic::not(0), classic::truthy(2.5), classic::lt(\"b\", \"a\"), classic::div(7, 0), "
                         "classic::mul(65536, 65536), classic::ge(2, 2.5), classic::le(1, 1)]; }\n"},
    {"OperandsLastToFirst", "fn run() { return [classic::sub(mark(\"a\"), mark(\"b\")), mark(\"c\") - mark(\"d\")]; }\n"
                            "fn mark(t) { classic::name(\"trail\") = classic::name(\"trail\") + t; return 1; }\n"},
    {"TruthValuesAreInts", "fn run() { var a = 3; var s = \"x\"; return [a < 5, a == 3, 2.5 > a, !a, !s, a && 0, "
                           "a || 0, s == \"x\", s != 1, 1 <= a, 3 >= 4]; }\n"},
    {"Conditions", "fn run() { var n = 0; var i = 0; while (i < 10) { if (i % 3 == 0 || i == 7) { n = n + i; } "
                   "i = i + 1; } if (classic::truthy(n)) { return n; } return -1; }\n"},
    {"NativesByName", "fn run() { return [ProbeSum(1, 2), ProbeZero(0), ProbeZero(4), ProbeSum(\"x\"), "
                      "ProbeSum(true, 1)]; }\n"},
    {"UnknownCallsGiveZero", "fn run() { return [nothing(1, 2), classic::name(\"nothing\")]; }\n"},
    {"RecursionTooDeep", "fn run() { return deep(0); }\nfn deep(n) { return deep(n + 1); }\n"},
    {"TypedParameters", "fn run() { return [half(\"9\"), half(8), half(2.5), half(), both(1.5, \"2\")]; }\n"
                        "fn half(x: int) { return x / 2; }\n"
                        "fn both(a: float, b: string) { return [a, b]; }\n"},
    {"FewerAndMoreArguments", "fn run() { return [pair(1), pair(1, 2, 3), pair()]; }\n"
                              "fn pair(a, b) { return [a, b]; }\n"},
    {"ClassicVariables", "fn run() { classic::name(\"hp\") = classic::name(\"hp\") + 5; var x = 4; "
                         "return [classic::name(\"hp\"), classic::name(\"this\"), classic::name(\"keeper\"), "
                         "classic::maybe(\"x\")]; }\n"},
    {"FailureOnTheOperatorLine", "fn run() {\nvar s = \"x\";\nreturn s\n -\n 1;\n}\n"},
    {"FailureInACallee", "fn run() {\nvar a = 1;\nreturn [a,\n bad(a)];\n}\nfn bad(x) {\nreturn x\n + nil;\n}\n"},
    {"FailStatement", "fn run() {\nvar x = 1;\nif (x) {\n classic::fail(\"ParseError\", \"y.qms\", 3, \"no way\");\n}\n"
                      "return 2;\n}\n"},
    {"ReturnsIntZeroAtTheEnd", "fn run() { return [none(), early(1), early(0)]; }\nfn none() { var x = 1; }\n"
                               "fn early(x) { if (x) { return; } }\n"},
    {"TypedLocals", "fn run() { var int n = 0; n = \"12\"; var float f = 1; f = f + 1; var string s; s = 4; "
                    "return [n, f, s]; }\n"},
    {"MethodAddedDeepInARecursion", "fn run() { return [count(5), count(0)]; }\n"
                                    "fn count(n) { if (n <= 0) { return 0; } return classic::add(1, count(n - 1)); }\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, ClassicEngines, ::testing::ValuesIn(kClassicRows),
                         [](const ::testing::TestParamInfo<ClassicRow>& info) { return std::string(info.param.name); });

// A classic call by name that register code remembered gives way to a new
// classic generation and to a method the class gains later.
TEST(EnginesChoice, RememberedClassicTargetsFollowNewGenerationsAndMethods)
{
    ScriptHarness harness;
    harness.runtime.treeWalker = false;
    ASSERT_TRUE(harness.load("component Probe for fighter {\n"
                             "fn run() { return [who(), who()]; }\n"
                             "fn who() { return \"parent\"; }\n"
                             "fn other() { return \"child\"; }\n"
                             "}\n"))
        << harness.loadError;
    testing::ClassicDouble classic(harness);
    Class* parent = *harness.runtime.makeClass("parent", nullptr);
    Class* child = *harness.runtime.makeClass("child", parent);
    // All three functions are unbound before the first call, so who() in run() carries no target
    // from loading and has to be looked up on the class.
    for (FnDecl* fn : harness.module->decls[0].components[0]->fns) unbindStatements(fn->body);
    (void)classic.method(*child, "run", "run");
    (void)classic.method(*parent, "who", "who");
    // The object is of the child class, which has run but no who yet, so who() is first found on
    // the parent.
    Object* keeper = *Object::make(harness.runtime.worldArena(), "keeper", child);
    const names::NameId run = *names::intern("run");
    EXPECT_EQ(ScriptHarness::printed(harness.runtime.callMethod(*keeper, run, "run", {}).value),
              "[\"parent\", \"parent\"]");
    // Raising the generation alone must not change the answer: what was remembered is given up,
    // and the new lookup arrives at the parent's method again.
    ++harness.runtime.generation;
    EXPECT_EQ(ScriptHarness::printed(harness.runtime.callMethod(*keeper, run, "run", {}).value),
              "[\"parent\", \"parent\"]");
    (void)classic.method(*child, "other", "who");
    // The child has just gained a who of its own, made from the function other, and it hides the
    // parent's. The test does not raise the generation this time, so adding the method must be
    // enough for both call sites to notice.
    EXPECT_EQ(ScriptHarness::printed(harness.runtime.callMethod(*keeper, run, "run", {}).value),
              "[\"child\", \"child\"]");
}

// Calls whose targets only the checker makes: a struct's record, a trait
// method of self, a trait's default body. Each row's call is the first call
// of run()'s assignments and returns; both engines give the same answer, error
// line and trail.
struct TargetRow {
    std::string_view name;
    std::string_view body;  // run()'s body, from line 3
    // Selects the target that replaces the one the call got from loading. Record uses the struct
    // S, DefaultBody reads the two flags below, and any other kind is treated as a trait method.
    CallTargetKind kind;
    bool withBody = true;   // a default body: echo(), else none
    bool check = false;     // a default body: the first argument must be a fighter
};

// The first call of the statements, in assignments, returns and the left of and/or.
Expr* firstCall(Expr* expr)
{
    // An outer call is returned as it stands, without a look at its arguments: for S(b:
    // self.mark("b")) the answer is the call of S.
    if (expr->kind == ExprKind::Call) return expr;
    if (expr->kind == ExprKind::Logical) return firstCall(expr->logical.left);
    return nullptr;
}
Expr* firstCall(StmtList& statements)
{
    // Goes through the statements in source order and does not enter ifs or loops. In "r = 1; r =
    // S(a: r);" the first assignment holds no call and is passed over, and the second gives S.
    for (Stmt& stmt : statements) {
        Expr* found = nullptr;
        if (stmt.kind == StmtKind::Return) found = firstCall(stmt.returnStmt.value);
        if (stmt.kind == StmtKind::Assign) found = firstCall(stmt.assign.value);
        if (found) return found;
    }
    return nullptr;
}

// Loads a row's program, swaps the target of its first call by hand and only then runs it. The
// order matters, since a function may be compiled on its first call and a later change to the
// target could go unseen.
Outcome runTargetUnder(const TargetRow& row, bool treeWalker)
{
    ScriptHarness harness;
    harness.runtime.treeWalker = treeWalker;
    const std::string source = "struct S { int a = 3; string b; float c = 1.5; }\n" +
                               testing::probeModule(row.body, "    fn mark(tag) { trail += tag; return tag; }\n"
                                                              "    fn add(a, b) { return a + b; }\n"
                                                              "    fn echo(v, w) { return [v, w]; }\n");
    if (!harness.load(source)) return {"load: " + harness.loadError, {}};
    harness.setVar(*harness.host, "trail", Value::ofString(""), TypeKind::String);
    const Expr* value = firstCall(harness.function("run")->body);
    // Uses the load prefix although loading worked, so that a row without a usable call is
    // rejected by the test instead of passing as equal under both engines.
    if (!value || value->kind != ExprKind::Call || !value->call.target) return {"load: no call", {}};
    // The call node already points at this target, so overwriting it in place changes what the
    // call does without touching the node.
    CallTarget& target = *value->call.target;
    if (row.kind == CallTargetKind::Record) {
        target = targets::record(harness.module->decls[0].hosts[0]);
    } else if (row.kind == CallTargetKind::DefaultBody) {
        // Without a body the target gets a null function, which is the case NoDefaultBody covers.
        // The check flag asks for a first argument that is a Fighter.
        target = targets::defaultBody(row.withBody ? harness.function("echo") : nullptr, row.check,
                                      targets::foundationTrait("Fighter"));
    } else {
        // Resets the target to its defaults before setting the kind, so nothing that loading
        // stored in it is left over.
        target = CallTarget{};
        target.kind = CallTargetKind::TraitMethod;
    }
    Outcome outcome;
    outcome.result = harness.run("run");
    const VarSlot* trail = harness.host->varById(*names::intern("trail"));
    outcome.trail = trail ? ScriptHarness::printed(trail->value) : "none";
    return outcome;
}

class TargetEngines : public ::testing::TestWithParam<TargetRow> {};

TEST_P(TargetEngines, GiveTheSameAnswerValueErrorLineAndTrail)
{
    const Outcome registers = runTargetUnder(GetParam(), false);
    const Outcome walker = runTargetUnder(GetParam(), true);
    // Also catches a row in which no call was found, as that is reported under the same prefix.
    ASSERT_EQ(registers.result.rfind("load: ", 0), std::string::npos) << registers.result;
    EXPECT_EQ(registers.result, walker.result);
    EXPECT_EQ(registers.trail, walker.trail);
}

// The two values at the end of a row are withBody and check; a row that leaves them out has echo()
// as its body and does not check the first argument. The first row names b before a while S
// declares a before b, so the marks in trail show which of the two orders an engine follows. The
// fighter rows differ in their first argument: @hero in one, the int 1 in the other.
const TargetRow kTargetRows[] = {
    {"RecordFieldsInDeclarationOrder", "return S(b: self.mark(\"b\"), a: self.mark(\"4\"), c: 2);",
     CallTargetKind::Record},
    {"RecordDefaultsZerosAndNames", "return S(self.mark(\"p\"), b: @hero);", CallTargetKind::Record},
    {"RecordInALocal", "var r = 1; r = S(a: r); return r;", CallTargetKind::Record},
    {"TraitMethodOfSelf", "return add(1,\n b: self.mark(\"n\"));", CallTargetKind::TraitMethod},
    {"TraitMethodMissing", "var x = 1;\nreturn nope(x,\n self.mark(\"x\"), k: self.mark(\"y\"));",
     CallTargetKind::TraitMethod},
    {"DefaultBody", "return echo(self.mark(\"v\"),\n w: self.mark(\"w\"));", CallTargetKind::DefaultBody},
    {"NoDefaultBody", "var a = 1;\nreturn echo(a,\n w: self.mark(\"w\")) ||\n -a;", CallTargetKind::DefaultBody,
     false},
    {"DefaultBodyOfAFighter", "return echo(@hero, 2, w: self.mark(\"w\"));", CallTargetKind::DefaultBody, true,
     true},
    {"DefaultBodyOfNoFighter", "return echo(\n 1, 2, w: self.mark(\"w\"));", CallTargetKind::DefaultBody, true,
     true},
};

INSTANTIATE_TEST_SUITE_P(Table, TargetEngines, ::testing::ValuesIn(kTargetRows),
                         [](const ::testing::TestParamInfo<TargetRow>& info) { return std::string(info.param.name); });

// Register code is what runs unless the tree walker is forced: a checked
// function is compiled on its first call, once per runtime.
TEST(EnginesChoice, RegisterCodeRunsCheckedFunctionsUnlessTheWalkerIsForced)
{
    ScriptHarness harness;
    harness.runtime.treeWalker = false;
    ASSERT_TRUE(harness.load(moduleFor("return count(4);"))) << harness.loadError;
    // A range leaves out its end, so count(4) adds 0, 1, 2 and 3.
    EXPECT_EQ(harness.run("run"), "6");
    const FnDecl* run = harness.function("run");
    const registers::RegisterCode* code = harness.runtime.registerEngine.codeOf(*run, harness.runtime.generation);
    ASSERT_NE(code, nullptr);
    // The same pointer a second time shows that the code is kept and not built again for each
    // request.
    EXPECT_EQ(harness.runtime.registerEngine.codeOf(*run, harness.runtime.generation), code);
    // A new classic generation drops the code; the function is compiled again.
    ++harness.runtime.generation;
    EXPECT_EQ(harness.run("run"), "6");
    // Only the presence of code for the new generation is tested. The earlier pointer is not used
    // after the generation is raised, since what it points to may be gone.
    EXPECT_NE(harness.runtime.registerEngine.codeOf(*run, harness.runtime.generation), nullptr);
}

// A native that a classic call by name remembered gives way to a new
// registration and to a method of the same name the class gains later.
TEST(EnginesChoice, RememberedClassicNativesFollowRegistrationsAndMethods)
{
    // Each engine is held to the same fixed answers here, so an error shared by both would show as
    // well.
    for (const bool treeWalker : {false, true}) {
        ScriptHarness harness;
        harness.runtime.treeWalker = treeWalker;
        (void)harness.runtime.registerNative("ProbeSum", nullptr, sum,
                                             NativeDescriptor{"int(int a, ?int b, ?int c)", "probe::sum", {}});
        ASSERT_TRUE(harness.load("component Probe for fighter {\n"
                                 "fn run() { return [ProbeSum(1, 2), ProbeSum(3, 4)]; }\n"
                                 "fn mine(a, b) { return \"mine\"; }\n"
                                 "}\n"))
            << harness.loadError;
        testing::ClassicDouble classic(harness);
        Class* cls = *harness.runtime.makeClass("keeper", nullptr);
        // Clears the calls to ProbeSum, so that they are looked up by name while running.
        for (FnDecl* fn : harness.module->decls[0].components[0]->fns) unbindStatements(fn->body);
        (void)classic.method(*cls, "run", "run");
        Object* keeper = *Object::make(harness.runtime.worldArena(), "keeper", cls);
        const names::NameId run = *names::intern("run");
        // The two sites add 1 + 2 and 3 + 4. This first run also gives each site the chance to
        // remember sum.
        EXPECT_EQ(ScriptHarness::printed(harness.runtime.callMethod(*keeper, run, "run", {}).value), "[3, 7]");
        (void)harness.runtime.registerNative("ProbeSum", nullptr, isZero,
                                             NativeDescriptor{"int(int a, ?int b, ?int c)", "probe::sum", {}});
        // isZero now stands under the same name and sees the first arguments 1 and 3, neither of
        // them 0. An answer of 3 and 7 would mean that a site still called sum.
        EXPECT_EQ(ScriptHarness::printed(harness.runtime.callMethod(*keeper, run, "run", {}).value), "[0, 0]");
        (void)classic.method(*cls, "mine", "ProbeSum");
        // A method of the object's class goes before a native of the same name, even where the
        // native had already been found by an earlier run.
        EXPECT_EQ(ScriptHarness::printed(harness.runtime.callMethod(*keeper, run, "run", {}).value),
                  "[\"mine\", \"mine\"]");
    }
}

// The nodes of ordinary game code compile to register code of their own:
// none of them is handed to the tree walker.
TEST(EnginesChoice, GameCodeNodesRunWithoutTheTreeWalker)
{
    ScriptHarness harness;
    harness.runtime.treeWalker = false;
    ASSERT_TRUE(harness.load(moduleFor("var h = @hero; h.hp = h.hp + hp; trail = \"t\"; var l = [1, {\"k\": 2}];\n"
                                       "var p = self; return [l[1][\"k\"], l[1].k, p.add(1, 2), twice(x = 3), host, "
                                       "self is Fighter, some::path, self.hp];")))
        << harness.loadError;
    // Set after loading and before the run: the body adds the host's hp to itself, and that needs
    // a number to start from.
    harness.setVar(*harness.host, "trail", Value::ofString(""), TypeKind::String);
    harness.setVar(*harness.host, "hp", Value::ofInt(5), TypeKind::Int);
    // In order: l[1]["k"] and l[1].k both read 2, p.add(1, 2) is 3 and twice(x = 3) is 6. The host
    // prints as @hero, the probe is no Fighter, and a bare path gives its own text. self.hp is nil
    // because hp belongs to the host and not to the probe.
    EXPECT_EQ(harness.run("run"), "[2, 2, 3, 6, @hero, false, \"some::path\", nil]");
    const registers::RegisterCode* code =
        harness.runtime.registerEngine.codeOf(*harness.function("run"), harness.runtime.generation);
    ASSERT_NE(code, nullptr);
    // Eval is the instruction that would hand a node over to the tree walker. Only the code of
    // run() is searched, not that of add or twice, so a node to be covered has to stand in run()
    // itself.
    for (const registers::Instruction& instruction : code->code) EXPECT_NE(instruction.op, registers::Op::Eval);
}

// What register code remembers of a call site gives way when the world
// changes under it: a method added to the receiver's class, a native
// registered again under its name.
TEST(EnginesChoice, RememberedCalleesFollowNewMethodsAndNatives)
{
    for (const bool treeWalker : {false, true}) {
        ScriptHarness harness;
        harness.runtime.treeWalker = treeWalker;
        (void)harness.runtime.registerNative("ProbeSum", nullptr, sum,
                                             NativeDescriptor{"int(int a, ?int b, ?int c)", "probe::sum", {}});
        ASSERT_TRUE(harness.load("component Probe for fighter { fn run() { return [self.who(), probe::sum(1, 2)]; } }\n"
                                 "component Parent for fighter { fn who() { return \"parent\"; } }\n"
                                 "component Child for fighter { fn who() { return \"child\"; } }\n"))
            << harness.loadError;
        // Probe has no who of its own, so its class gets Parent's as a parent before the first
        // run, and self.who() is found through it.
        harness.probe->cls->parent = harness.componentClass("Parent");
        EXPECT_EQ(harness.run("run"), "[\"parent\", 3]");
        // Puts Child's who directly on the probe's class, where it hides the inherited one that
        // the first run used.
        harness.addMethod(*harness.probe->cls, *harness.component("Child")->fns[0]);
        (void)harness.runtime.registerNative("ProbeSum", nullptr, isZero,
                                             NativeDescriptor{"int(int a, ?int b, ?int c)", "probe::sum", {}});
        // The native now answers whether 1 is 0, which gives 0 where sum gave 3. The test does not
        // raise the generation, so both changes have to be noticed without it.
        EXPECT_EQ(harness.run("run"), "[\"child\", 0]");
    }
}

} // namespace
} // namespace qm
