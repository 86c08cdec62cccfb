// Calls of other objects' functions by name (here, in another level's World
// and through an actor's queue) and the item natives beside them: item
// kinds, whether a hero holds an item, and the walk circle an item blocks.
#include "core/natives/natives.h"
#include "core/natives/script_call_natives.h"

#include "core/camera/projection.h"
#include "core/world_harness.h"
#include "core/world/world_services.h"
#include "platform/log.h"
#include "script/front/parser.h"
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qm::scriptCallNativesTest {
namespace {

using testing::ScriptHarness;

Value word(std::string_view text) { return Value::ofString(text); }

// Filled by note(), a plain function registered without a context, so it has nowhere else to
// write. It outlives the tests, which is why the tests that use it clear it before each row.
std::string notes;

// Logs its arguments the way the script harness prints them, with texts in quotes: Note(2, 3) adds
// "2 3;" and a text argument adds "\"hero\";".
void note(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) notes += (i == 0 ? "" : " ") + ScriptHarness::printed(args[i]);
    notes += ";";
    result.value = Value::ofInt(0);
}

// Which World saw which calling World while a function ran in it.
std::vector<std::pair<const World*, const World*>> callingWorlds;

// Has to look while the script function runs, since the link to the calling World is gone again
// once the call returns. The context is the World the native was registered in, so it tells where
// the function ran.
void seeCallingWorld(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    const auto* world = static_cast<const World*>(context);
    callingWorlds.emplace_back(world, world->callingWorld);
    result.value = Value::ofInt(0);
}

// Logs whose queue was run and returns a result the test can choose. It leaves the queue as it is,
// so the test can read the appended action afterwards.
class QueueLog final : public ActorAnimation {
public:
    void playAnim(Object&, std::string_view, bool, bool) override {}
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object& actor) override
    {
        runs += std::string(actor.name) + ";";
        return failure;
    }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}

    std::string runs;
    Status failure = success();
};

// Calls made by name from these functions go to the World's natives (the
// class's own functions first), as classic calls do.
void callByName(ExprList& expressions);

// Clearing the target leaves the call to be looked up by name when it runs. Arguments are walked
// too, but calls inside other expressions, such as one side of a sum, are not reached; the test
// scripts have none.
void callByName(Expr& expr)
{
    if (expr.kind != ExprKind::Call) return;
    expr.call.target = nullptr;
    callByName(expr.call.args);
}

void callByName(ExprList& expressions)
{
    for (Expr* expr : expressions) callByName(*expr);
}

// Covers expression statements and returned values, which is where the test scripts may call
// something. A call nested in another kind of statement would keep its target.
void callByName(StmtList& statements)
{
    for (Stmt& stmt : statements) {
        if (stmt.kind == StmtKind::Expression) callByName(*stmt.expression.expr);
        // The value is tested first because a return may have none.
        if (stmt.kind == StmtKind::Return && stmt.returnStmt.value) callByName(*stmt.returnStmt.value);
    }
}

// A World with the natives registered, to which a test can add objects with script functions of
// their own. Two of these side by side act as two levels.
class CallWorld {
public:
    CallWorld()
    {
        world.services.animation = &animation;
        EXPECT_TRUE(natives::registerAll(world));
        EXPECT_TRUE(world.runtime.registerNative("Note", nullptr, note, NativeDescriptor{"int(any)", "", {}}));
        // The World itself is the context, which seeCallingWorld() casts back. Registered this
        // way, each CallWorld reports under its own address.
        EXPECT_TRUE(world.runtime.registerNative("SeeCallingWorld", &world, seeCallingWorld,
                                                 NativeDescriptor{"int()", "", {}}));
    }

    // An object whose class has the functions, written as members of a component.
    Object* scripted(std::string_view name, HostKind kind, std::string_view functions)
    {
        // The classes made here all get both item fields, whatever the host kind, so a test can
        // give an owner to something that is not an item.
        Class* cls = harness.makeClass(name, {{"kind", TypeKind::Int}, {"owner", TypeKind::String}});
        ParseDiagnostic diagnostic;
        // The parser takes a module, not loose functions, so the text is wrapped in a component
        // first.
        const std::string source = "component Functions for level {\n" + std::string(functions) + "}\n";
        // A deque keeps its elements in place when it grows, so the text parsed for an earlier
        // object stays valid when another one is added.
        sources.push_back(source);
        const Result<Module*> parsed = parseModule(tree, sources.back(), "functions.qms", diagnostic);
        EXPECT_TRUE(parsed) << diagnostic.message;
        // EXPECT_TRUE lets the test go on, so a failed parse has to leave here before the module
        // is used.
        if (!parsed) return nullptr;
        // The first component of the first declaration is the wrapper written above, as the source
        // holds nothing else.
        for (FnDecl* fn : (*parsed)->decls[0].components[0]->fns) {
            callByName(fn->body);
            auto* method = static_cast<ClassMethod*>(
                world.runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
            // The arena hands out raw memory, so the object has to be constructed before its
            // fields are set.
            std::construct_at(method);
            // Points into the syntax tree, which therefore has to live as long as the class is
            // used; tree and sources are members for that reason.
            method->body = fn;
            method->owner = cls;
            method->name = fn->name;
            (void)cls->methods.insert(world.runtime.worldArena(), *names::intern(fn->name), method);
        }
        return harness.make(name, kind, cls);
    }

    // Gives the name of the error, or the printed value if there was none, so a row needs one
    // expected text for both outcomes.
    std::string call(std::string_view native, const std::vector<Value>& args, Object* caller = nullptr)
    {
        const NativeEntry& entry = world.runtime.natives.at(*names::find(native));
        NativeResult result;
        // A native that leaves the result alone would show up as ScriptFault instead of passing
        // for a success.
        result.error = Error::ScriptFault;
        entry.fn(result, entry.context, world.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        if (result.error != Error::None) return std::string(errorName(result.error));
        return ScriptHarness::printed(result.value);
    }

    testing::WorldHarness harness;
    World& world = harness.world;
    QueueLog animation;
    // Frees nothing until it is destroyed, so the function bodies that the methods point to stay
    // in place.
    std::pmr::monotonic_buffer_resource tree;
    std::deque<std::string> sources;
};

// The arguments after the object and the function name are handed on, and the function's answer
// comes back: Greet with 2 and 3 notes "2 3;" and gives 5. A missing object or function gives 0,
// while an error inside the function is passed on.
TEST(ScriptCallNatives, ObjectCallInThisWorld)
{
    CallWorld world;
    world.scripted("warden", HostKind::Actor,
                   "fn Greet(a, b) { Note(a, b); return a + b; }\n"
                   "fn Fail() { return 1 - \"x\"; }\n");
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        std::string_view answer;
        std::string_view notes;
    };
    const Row rows[] = {
        {"the function's answer", {word("WARDEN"), word("Greet"), Value::ofInt(2), Value::ofInt(3)}, "5", "2 3;"},
        {"no such function", {word("warden"), word("Wave")}, "0", ""},
        {"the function's error", {word("warden"), word("Fail")}, "ScriptFault", ""},
        {"no such object, no resolver", {word("nobody"), word("Greet")}, "0", ""},
        {"no arguments", {}, "0", ""},
    };
    for (const Row& row : rows) {
        notes.clear();
        EXPECT_EQ(world.call("GO_RunFun", row.args), row.answer) << row.name;
        EXPECT_EQ(notes, row.notes) << row.name;
    }
    // "nobody" was asked for and not found, yet GO_RunFun adds nothing to the missing names.
    EXPECT_TRUE(world.world.missingNames.empty());
}

// The calling World asks this resolver for other levels: "L02" is the
// other World, "broken" fails; every name asked is kept.
struct Resolver {
    World* other = nullptr;
    std::vector<std::string> asked;

    // A plain function with a context pointer, so it is static and gets its object back through
    // the cast. It gives three kinds of answer: an error, a World, or null.
    static Result<World*> resolve(void* context, std::string_view name)
    {
        auto& self = *static_cast<Resolver*>(context);
        // Logged before any decision, so the tests can tell a name that was refused earlier from
        // one that was asked for and not found.
        self.asked.emplace_back(name);
        if (name == "broken") return Error::NotFound;
        if (name == "L02") return self.other;
        // A null World is a success that says there is no such level; the call then answers 0 and
        // not an error. The cast gives the null its pointer type.
        return static_cast<World*>(nullptr);
    }
};

// When no object here has the name, it is taken as a level name and the resolver is asked. The
// function runs in the World it returns, whose callingWorld points back to the caller for as long
// as the call lasts.
TEST(ScriptCallNatives, ObjectCallOfAnotherLevelRunsThereWithTheCallerAsCallingWorld)
{
    CallWorld here;
    CallWorld there;
    // The object carries the level's own name, which is what the call looks for once it has
    // arrived in that World.
    there.scripted("L02", HostKind::Level,
                   "fn Visited(n) { SeeCallingWorld(); return n + 1; }\n"
                   "fn Name() { return \"far\"; }\n"
                   "fn Fail() { SeeCallingWorld(); return 1 - \"x\"; }\n");
    Resolver resolver{&there.world, {}};
    here.world.resolver = WorldResolver{&resolver, &Resolver::resolve, true};
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        std::string_view answer;
        std::vector<std::string> asked;
        // How often SeeCallingWorld ran: 1 for Visited and Fail, 0 for Name and for calls that
        // reach no function.
        size_t calls;
    };
    // The last two names hold a path separator and are turned down before the resolver is asked,
    // so their list of asked names is empty. "L03" is well formed, so it is asked for and comes
    // back as null.
    const Row rows[] = {
        {"the answer comes back", {word("L02"), word("Visited"), Value::ofInt(4)}, "5", {"L02"}, 1},
        {"a text answer is copied", {word("L02"), word("Name")}, "\"far\"", {"L02"}, 0},
        {"an error still clears the link", {word("L02"), word("Fail")}, "ScriptFault", {"L02"}, 1},
        {"the resolver's error", {word("broken"), word("Visited")}, "NotFound", {"broken"}, 0},
        {"no World of that name", {word("L03"), word("Visited")}, "0", {"L03"}, 0},
        {"a name that climbs out is never asked", {word("../L02"), word("Visited")}, "0", {}, 0},
        {"a path is no level name", {word("a/L02"), word("Visited")}, "0", {}, 0},
    };
    for (const Row& row : rows) {
        resolver.asked.clear();
        callingWorlds.clear();
        EXPECT_EQ(here.call("GO_RunFun", row.args), row.answer) << row.name;
        EXPECT_EQ(resolver.asked, row.asked) << row.name;
        // Stops on a wrong count, because the loop below would pass without checking anything if
        // the list were empty.
        ASSERT_EQ(callingWorlds.size(), row.calls) << row.name;
        for (const auto& [world, calling] : callingWorlds) {
            EXPECT_EQ(world, &there.world) << row.name;
            EXPECT_EQ(calling, &here.world) << row.name;
        }
        // Checked after each row, including the one whose function faults: a link left behind
        // would send the next scriptlet request to the wrong level.
        EXPECT_EQ(there.world.callingWorld, nullptr) << row.name;
        EXPECT_EQ(here.world.callingWorld, nullptr) << row.name;
    }
}

// Joins the two mechanisms: GO_RunFun sets the calling World, and SetAddonScriptlet follows it, so
// a name asked for in L02 is stored in the level the call came from.
TEST(ScriptCallNatives, TheNextSceneAFunctionOfAnotherLevelAsksForIsTheCallingLevels)
{
    CallWorld here;
    CallWorld there;
    there.scripted("L02", HostKind::Level, "fn Leave() { SetAddonScriptlet(\"outro\"); return 1; }\n");
    Resolver resolver{&there.world, {}};
    here.world.resolver = WorldResolver{&resolver, &Resolver::resolve, true};
    // A scene plays in the calling level: the next one waits for its end.
    here.world.play.scriptlet.active = 1;
    // The 1 is Leave's own answer, which shows that the function ran to its end over there.
    EXPECT_EQ(here.call("GO_RunFun", {word("L02"), word("Leave")}), "1");
    EXPECT_EQ(here.world.play.pendingName, "outro");
    EXPECT_EQ(there.world.play.pendingName, "");
    EXPECT_EQ(here.world.callingWorld, nullptr);
    EXPECT_EQ(there.world.callingWorld, nullptr);
}

// The first argument is handed to the function as its only argument, and the function's 42 is
// replaced by 0. An error is still passed on.
TEST(ScriptCallNatives, ActorCallHandsTheCallerAndDropsTheAnswer)
{
    CallWorld world;
    // No object called "hero" is made in this World, so the name is passed along as text without
    // being looked up. In Fail that text minus 1 is what faults.
    world.scripted("lamp", HostKind::Item, "fn Touched(who) { Note(who); return 42; }\n"
                                           "fn Fail(who) { return who - 1; }\n");
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        std::string_view answer;
        std::string_view notes;
    };
    const Row rows[] = {
        {"called with the caller's name", {word("hero"), word("lamp"), word("Touched")}, "0", "\"hero\";"},
        {"a number argument does nothing", {Value::ofInt(1), word("lamp"), word("Touched")}, "0", ""},
        {"two arguments do nothing", {word("hero"), word("lamp")}, "0", ""},
        {"no such object", {word("hero"), word("nobody"), word("Touched")}, "0", ""},
        {"the function's error", {word("hero"), word("lamp"), word("Fail")}, "ScriptFault", ""},
    };
    for (const Row& row : rows) {
        notes.clear();
        EXPECT_EQ(world.call("Actor_GORunFun", row.args), row.answer) << row.name;
        EXPECT_EQ(notes, row.notes) << row.name;
    }
}

// Two steps in a fixed order: the call is appended to the actor's queue, then the queue is run. If
// running fails, the error is returned and the action is already in the queue.
TEST(ScriptCallNatives, QueueCallAppendsTheCallAndRunsTheQueue)
{
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        Error runError;
        std::string_view answer;
        std::string_view queued;
    };
    const Row rows[] = {
        {"queued and run", {word("HERO"), word("lamp"), word("Touched")}, Error::None, "0", "lamp Touched"},
        {"the queue's error", {word("hero"), word("lamp"), word("Touched")}, Error::NotFound, "NotFound",
         "lamp Touched"},
        {"not an actor", {word("lamp"), word("hero"), word("Touched")}, Error::None, "0", ""},
        {"no such object", {word("hero"), word("nobody"), word("Touched")}, Error::None, "0", ""},
    };
    for (const Row& row : rows) {
        // A new World per row, so the hero's queue starts empty and the run log holds this row
        // alone.
        CallWorld world;
        Object* const hero = world.harness.make("hero", HostKind::Actor);
        // Made without any functions, so "Touched" does not exist on it; queueing succeeds without
        // looking for it.
        world.harness.make("lamp", HostKind::Item);
        if (row.runError != Error::None) world.animation.failure = row.runError;
        EXPECT_EQ(world.call("Actor_QueueGOScriptFunc", row.args), row.answer) << row.name;
        std::string queued;
        // The object's name is kept in text and the function's name in second.
        for (const ActorAction& action : hero->host->actor.actions) {
            EXPECT_EQ(action.kind, ActionKind::Call);
            queued += std::string(action.text) + " " + std::string(action.second);
        }
        EXPECT_EQ(queued, row.queued) << row.name;
        // The queue is run exactly when something was appended; the rows that queue nothing must
        // not run it.
        EXPECT_EQ(world.animation.runs, row.queued.empty() ? "" : "hero;") << row.name;
    }
}

// Both natives accept living objects of the item and weapon kinds. For anything else the kind is
// -1 and the question whether a hero holds it is answered with 0.
TEST(ScriptCallNatives, ItemKindsAndHeldItems)
{
    CallWorld world;
    Object* const lantern = world.scripted("lantern", HostKind::Item, "");
    Object* const axe = world.scripted("axe", HostKind::Weapon, "");
    Object* const gone = world.scripted("gone", HostKind::Item, "");
    Object* const statue = world.scripted("statue", HostKind::Anim, "");
    // The hero flag on the record is what sets the traveller apart from the goblin, who owns the
    // axe without that counting as held by a hero.
    Object* const traveller = world.harness.make("traveller", HostKind::Actor, nullptr,
                                                 [](ClassRecord& record) { record.heroFlags = 1; });
    world.harness.make("goblin", HostKind::Actor);
    // Writes straight into a field; the object's class must have one of that name.
    const auto set = [](Object& object, std::string_view name, Value value) {
        object.varById(*names::find(name))->value = value;
    };
    set(*lantern, "kind", Value::ofInt(10));
    set(*lantern, "owner", word("Traveller"));
    set(*axe, "kind", Value::ofInt(30));
    set(*axe, "owner", word("goblin"));
    set(*gone, "kind", Value::ofInt(20));
    set(*gone, "owner", word("traveller"));
    // Deleted but still present in the World, with a valid kind and a hero as its owner, so
    // nothing but this flag can explain the -1 and the 0.
    gone->host->deleted = 1;
    set(*statue, "owner", word("traveller"));
    struct Row {
        std::string_view native;
        std::vector<Value> args;
        Object* caller;
        std::string_view answer;
    };
    // "this" stands for the caller in any case of letters, so it gives 10 for the lantern and -1
    // for the traveller, who is no item. The lantern's owner is written "Traveller" and still
    // matches the hero "traveller".
    const Row rows[] = {
        {"Item_GetType", {word("this")}, lantern, "10"},
        {"Item_GetType", {word("THIS")}, traveller, "-1"},
        {"Item_GetType", {word("axe")}, nullptr, "30"},
        {"Item_GetType", {word("gone")}, nullptr, "-1"},
        {"Item_GetType", {word("statue")}, nullptr, "-1"},
        {"Item_GetType", {word("nobody")}, nullptr, "-1"},
        {"AnyHero_HaveItem", {word("lantern")}, nullptr, "1"},
        {"AnyHero_HaveItem", {word("axe")}, nullptr, "0"},
        {"AnyHero_HaveItem", {word("gone")}, nullptr, "0"},
        {"AnyHero_HaveItem", {word("statue")}, nullptr, "0"},
        {"AnyHero_HaveItem", {word("nobody")}, nullptr, "0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(world.call(row.native, row.args, row.caller), row.answer)
            << row.native << " " << ScriptHarness::printed(row.args[0]);
    // Two rows ask for "nobody", but the count stands at 1.
    EXPECT_EQ(world.world.missingNames.at("nobody"), 1u);
    // A text that is not the owner's name, or one of another kind, names nobody.
    set(*lantern, "owner", Value::ofInt(1));
    EXPECT_EQ(world.call("AnyHero_HaveItem", {word("lantern")}), "0");
}

// The cells (column, row) whose flag byte the change touched.
std::set<std::pair<uint32_t, uint32_t>> changedCells(const WalkMap& before, const WalkMap& after)
{
    // Cells are stored row by row, so index 252 in a map 20 wide is column 12, row 12. The maps
    // must be of equal size, as one index is used for both.
    std::set<std::pair<uint32_t, uint32_t>> cells;
    for (uint32_t i = 0; i < after.cells.size(); ++i)
        if (before.cells[i].flags != after.cells[i].flags) cells.emplace(i % after.width, i / after.width);
    return cells;
}

WalkMap blankMap(uint32_t width, uint32_t height)
{
    WalkMap map;
    map.width = width;
    map.height = height;
    // Widened before multiplying, so a large map's cell count does not wrap in 32 bits.
    map.cells.resize(static_cast<size_t>(width) * height);
    return map;
}

// The expected cells follow from sampling every 8 units, the size of a cell, starting one radius
// left of and above the centre, and taking the points strictly inside the circle.
TEST(ScriptCallNatives, TheWalkCircleSamplesALatticeFromItsCorner)
{
    using Cells = std::set<std::pair<uint32_t, uint32_t>>;
    struct Row {
        std::string_view name;
        int64_t cx;
        int64_t cy;
        int64_t radius;
        Cells cells;
    };
    // Radius 9 around 100 samples 91, 99 and 107, offsets -9, -1 and 7. With -1 and 7 the squares
    // add up to 50, below 81, so cells 12 and 13 pair up; 7 and 7 give 98 and drop out, hence
    // three cells and not four. Around 157 the third sample is 164, past the map's 160 units. The
    // far centres are 2^50 away, a distance whose square does not fit in 64 bits.
    const Row rows[] = {
        {"radius 8: the points 8 away lie on the circle", 100, 100, 8, {{12, 12}}},
        {"radius 9: the lattice is not symmetric", 100, 100, 9, {{12, 12}, {13, 12}, {12, 13}}},
        {"radius 0", 100, 100, 0, {}},
        {"points left of the map are skipped", 3, 3, 9, {{0, 0}, {1, 0}, {0, 1}}},
        {"a centre far outside", int64_t{1} << 50, 100, 9, {}},
        {"a centre far outside on the other side", 100, -(int64_t{1} << 50), 2000000000, {}},
        {"points past the map's end are skipped", 157, 157, 9, {{19, 19}}},
    };
    for (const Row& row : rows) {
        const WalkMap before = blankMap(20, 20);
        WalkMap after = before;
        natives::scriptCalls::changeWalkCircle(after, row.cx, row.cy, row.radius, true);
        EXPECT_EQ(changedCells(before, after), row.cells) << row.name;
    }
}

// Disabling clears the two low bits and enabling sets both, so the pair does not restore what was
// there before. Other bits and the cells outside the circle stay as they were.
TEST(ScriptCallNatives, DisableThenEnableLeavesTheTwoLowBitsSet)
{
    WalkMap map = blankMap(20, 20);
    const uint8_t patterns[] = {0x00, 0x01, 0x02, 0x03, 0xf0, 0xfe};
    // Six patterns repeat over the cells. The three covered ones, indexes 252, 253 and 272, get
    // 0x00, 0x01 and 0x02, and all three end up as 0x03.
    for (uint32_t i = 0; i < map.cells.size(); ++i) map.cells[i].flags = patterns[i % std::size(patterns)];
    const WalkMap before = map;
    natives::scriptCalls::changeWalkCircle(map, 100, 100, 9, false);
    // Looks at the cells that changed. Index 252 started at 0x00, so clearing its bits leaves it
    // out of this set.
    for (const auto& [column, row] : changedCells(before, map)) EXPECT_EQ(map.cells[row * 20 + column].flags & 3, 0);
    natives::scriptCalls::changeWalkCircle(map, 100, 100, 9, true);
    for (uint32_t i = 0; i < map.cells.size(); ++i) {
        const uint32_t column = i % 20;
        const uint32_t row = i / 20;
        // The same three cells that radius 9 gives in the test above.
        const bool covered = (column == 12 && row == 12) || (column == 13 && row == 12) || (column == 12 && row == 13);
        EXPECT_EQ(map.cells[i].flags, covered ? (before.cells[i].flags | 3) : before.cells[i].flags) << i;
    }
}

// The natives take the radius from the item and the centre from its projected position. A radius
// that cannot be used, like a missing walk map, leaves things unchanged, and the call still
// answers 0.
TEST(ScriptCallNatives, TheWalkCircleNativesReadTheRadiusAndCentreOfTheItem)
{
    struct Row {
        std::string_view name;
        Value radius;
        bool hasMap;
        bool changes;
    };
    const Row rows[] = {
        {"an int radius", Value::ofInt(40), true, true},
        {"a float radius is truncated", Value::ofFloat(40.9f), true, true},
        {"a text radius between spaces", Value::ofString(" 40 "), true, true},
        {"a text that does not parse", Value::ofString("40px"), true, false},
        {"a radius of 1", Value::ofInt(1), true, false},
        {"a huge float", Value::ofFloat(1e30f), true, false},
        {"a bool", Value::ofBool(true), true, false},
        {"no walk map", Value::ofInt(40), false, false},
    };
    for (const Row& row : rows) {
        CallWorld world;
        // The radius field has the type Other because the rows put an int, a float, a text and a
        // bool into it.
        Class* cls = world.harness.makeClass("crate", {{"walk_block_radius", TypeKind::Other},
                                                       {"x", TypeKind::Float},
                                                       {"y", TypeKind::Float},
                                                       {"z", TypeKind::Float}});
        Object* const crate = world.harness.make("crate", HostKind::Item, cls);
        crate->varById(*names::find("walk_block_radius"))->value = row.radius;
        crate->varById(*names::find("x"))->value = Value::ofFloat(40.0f);
        crate->varById(*names::find("y"))->value = Value::ofFloat(30.0f);
        // Projected here with the same function, then truncated, so the test can work out the
        // circle on its own.
        const PicturePoint centre = projection::projectObject(world.world, *crate);
        const auto cx = static_cast<int64_t>(centre.x);
        const auto cy = static_cast<int64_t>(centre.y);
        // Cells up to the centre plus 20 more, which is 160 units of room for a radius of 40. The
        // 0 keeps the size positive if the centre falls at a negative position.
        const uint32_t side = static_cast<uint32_t>(std::max<int64_t>({cx, cy, 0}) / 8 + 20);
        if (row.hasMap) world.world.geometry.walk = blankMap(side, side);
        // On a blank map disabling has no bits to clear, so the cells found below come from
        // enabling. The two calls also cover both ways to name the item, by its name and by
        // "this".
        EXPECT_EQ(world.call("Item_DisableWalkCircle", {word("crate")}), "0") << row.name;
        EXPECT_EQ(world.call("Item_EnableWalkCircle", {word("this")}, crate), "0") << row.name;
        // Without a map the two answers were the whole check, and there is nothing to dereference
        // below.
        if (!row.hasMap) continue;
        WalkMap expected = blankMap(side, side);
        // The radius is fixed at 40, so 40.9 and " 40 " pass only if the native reads them as
        // exactly that.
        natives::scriptCalls::changeWalkCircle(expected, cx, cy, 40, true);
        const auto changed = changedCells(blankMap(side, side), *world.world.geometry.walk);
        EXPECT_EQ(changed, row.changes ? changedCells(blankMap(side, side), expected) : decltype(changed){})
            << row.name;
        if (row.changes) {
            // Guards against a centre off the map, where both sets would be empty and the
            // comparison above would hold without proving anything.
            EXPECT_FALSE(changed.empty()) << row.name;
        }
    }
}

} // namespace
} // namespace qm::scriptCallNativesTest
