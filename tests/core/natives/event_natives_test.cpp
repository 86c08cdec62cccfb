// Events that components raise by name: what subscribing and unsubscribing
// accept and answer, and what one emit runs: the handlers subscribed when it
// starts, minus those unsubscribed meanwhile and those of disabled owners,
// failures as warnings, nesting up to eight deep, and the battle log line.
#include "core/natives/natives.h"

#include "core/world_harness.h"
#include "platform/log.h"
#include "script/runtime/runtime_harness.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::eventNativesTest {
namespace {

using testing::ScriptHarness;

// Shared by all the tests here, because the note native is registered without a context pointer
// and has nowhere else to write. It outlives each EventWorld, so the constructor empties it, and a
// test that emits twice clears it in between.
std::string notes;

// Appends its arguments, parted by spaces and closed by a semicolon, so that one string shows
// which handlers ran, in what order and with what value. OnAlarm(5) run on probe calls it with
// self and 5 and leaves "@probe 5;".
void note(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) notes += (i == 0 ? "" : " ") + ScriptHarness::printed(args[i]);
    notes += ";";
    result.value = Value::ofInt(0);
}

// First changes the subscriptions of the very event that is calling it, Deep emits its own event
// again with n + 1, and Broken loads but fails when run, since it subtracts a string. First and
// Deep write their note before they touch events, so the note stays even when the later call
// fails.
constexpr std::string_view kModule = "component Probe for fighter {\n"
                                     "    fn OnAlarm(n) { test::note(self, n); }\n"
                                     "    fn OnBell(n) { test::note(self, n); }\n"
                                     "    fn First(n) {\n"
                                     "        test::note(self, \"first\");\n"
                                     "        events::Unsubscribe(\"alarm\", \"Second\");\n"
                                     "        events::Subscribe(\"alarm\", \"Third\");\n"
                                     "    }\n"
                                     "    fn Second(n) { test::note(self, \"second\"); }\n"
                                     "    fn Third(n) { test::note(self, \"third\"); }\n"
                                     "    fn Deep(n) { test::note(self, n); events::Emit(\"deep\", n + 1); }\n"
                                     "    fn Broken(n) { return n - \"x\"; }\n"
                                     "}\n";

// A script runtime whose natives act on a harness world, with one Probe module loaded. The tests
// call natives straight through their table entries, while the handlers run as real script.
class EventWorld {
public:
    EventWorld()
    {
        // The world becomes the context of the natives, which call() hands back to them as
        // entry.context. Both registrations come before the load because the module's handlers use
        // events:: and test::note.
        EXPECT_TRUE(natives::registerAll(script.runtime, &harness.world));
        EXPECT_TRUE(script.runtime.registerNative("Note", nullptr, note,
                                                  NativeDescriptor{"int(any who, any what)", "test::note", {}}));
        EXPECT_TRUE(script.load(kModule)) << script.loadError;
        // Tests that build one world per row would otherwise see the notes of the row before.
        notes.clear();
    }

    // Calls the native as a script of `current` would.
    std::string call(std::string_view native, const std::vector<Value>& args, Object* current)
    {
        // The native must be registered under exactly this name: the result of the lookup is
        // dereferenced at once.
        const NativeEntry& entry = script.runtime.natives.at(*names::find(native));
        // Subscribe and Unsubscribe learn who is asking from currentObject, so it is set for the
        // one call and put back afterwards. The self argument is the component's owner; an object
        // without an owner stands for itself, and nullptr stays nullptr.
        Object* const saved = script.runtime.currentObject;
        script.runtime.currentObject = current;
        NativeResult result;
        entry.fn(result, entry.context, script.runtime, current && current->owner ? current->owner : current,
                 args.data(), static_cast<uint32_t>(args.size()));
        script.runtime.currentObject = saved;
        // An error is answered by its name and a value by its printed form, so a row can expect
        // "1" or "NoSuchMethod" in the same column.
        if (result.error != Error::None) return std::string(errorName(result.error));
        return ScriptHarness::printed(result.value);
    }

    std::string subscribe(Object* component, std::string_view event, std::string_view handler)
    {
        return call("Subscribe", {Value::ofString(event), Value::ofString(handler)}, component);
    }

    // Emits with no current object, which Subscribe would refuse. The answer is the number of
    // handlers called, as text; unless a test passes its own argument, handlers see n = 1.
    std::string emit(std::string_view event, Value argument = Value::ofInt(1))
    {
        return call("Emit", {Value::ofString(event), argument}, nullptr);
    }

    // Declared before script so that it is destroyed after it: the natives registered in
    // script.runtime hold a pointer to this harness's world.
    testing::WorldHarness harness;
    ScriptHarness script;
};

TEST(EventNatives, SubscribeAnswersAddedOnceAndRefusesWhatCannotBeCalled)
{
    struct Row {
        std::string_view name;
        std::string_view event;
        std::string_view handler;
        int who;  // 0 the component, 1 its host, 2 nobody
        std::string_view answer;
    };
    // The rows share one world and run in order. "same again" answers 0 only because the row
    // before it has already added that pair, so moving or removing a row changes what later ones
    // expect.
    const Row rows[] = {
        {"first time", "alarm", "OnAlarm", 0, "1"},
        {"same again", "alarm", "OnAlarm", 0, "0"},
        {"other case of the event is another event", "Alarm", "OnAlarm", 0, "1"},
        {"handler in other case", "alarm", "onalarm", 0, "NoSuchMethod"},
        {"handler never interned", "alarm", "zq_never_a_name_here", 0, "NoSuchMethod"},
        {"no handler", "alarm", "", 0, "NoSuchMethod"},
        {"not a component", "alarm", "OnAlarm", 1, "NotInComponent"},
        {"no current object", "alarm", "OnAlarm", 2, "NotInComponent"},
    };
    EventWorld world;
    for (const Row& row : rows) {
        Object* const who = row.who == 0 ? world.script.probe : row.who == 1 ? world.script.host : nullptr;
        EXPECT_EQ(world.subscribe(who, row.event, row.handler), row.answer) << row.name;
    }
    // The two entries are alarm and Alarm, both with OnAlarm. The repeated row and the refused
    // rows have added nothing.
    EXPECT_EQ(world.script.runtime.subscriptions.size(), 2u);
    // Only the entry whose event matches in case is called: with alarm and Alarm both subscribed,
    // the count is 1 and OnAlarm writes one note.
    EXPECT_EQ(world.emit("alarm", Value::ofInt(5)), "1");
    EXPECT_EQ(notes, "@probe 5;");
}

TEST(EventNatives, UnsubscribeRemovesTheCallersOwnAndCountsThem)
{
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        int who;  // 0 the probe, 1 its host, 2 nobody
        std::string_view answer;
        uint32_t left;
    };
    // Each row starts from the same four subscriptions. Unsubscribing alarm as probe takes its
    // OnAlarm and OnBell and leaves 2: the entry of the other component and probe's own for bell.
    // Naming OnBell takes just the alarm entry, not the one for bell, and leaves 3.
    const Row rows[] = {
        {"every handler of the event", {Value::ofString("alarm")}, 0, "2", 2},
        {"one handler", {Value::ofString("alarm"), Value::ofString("OnBell")}, 0, "1", 3},
        {"a handler name never interned", {Value::ofString("alarm"), Value::ofString("zq_never_a_name")}, 0, "0", 4},
        {"the event in other case", {Value::ofString("ALARM")}, 0, "0", 4},
        {"the host is no component but may ask", {Value::ofString("alarm")}, 1, "0", 4},
        {"no current object", {Value::ofString("alarm")}, 2, "NotInComponent", 4},
    };
    for (const Row& row : rows) {
        EventWorld world;
        // A second component of the same class on the same host. Its alarm entry has to survive
        // probe's call, which shows that entries are matched by component and not by class or
        // host.
        Object* const other = world.script.attachComponent(*world.script.host, "Probe", "other");
        ASSERT_EQ(world.subscribe(world.script.probe, "alarm", "OnAlarm"), "1");
        ASSERT_EQ(world.subscribe(world.script.probe, "alarm", "OnBell"), "1");
        ASSERT_EQ(world.subscribe(other, "alarm", "OnAlarm"), "1");
        ASSERT_EQ(world.subscribe(world.script.probe, "bell", "OnBell"), "1");
        // The host owns no entries and gets a plain 0, whereas nobody at all is an error; in both
        // cases the list keeps its 4 entries.
        Object* const who = row.who == 0 ? world.script.probe : row.who == 1 ? world.script.host : nullptr;
        EXPECT_EQ(world.call("Unsubscribe", row.args, who), row.answer) << row.name;
        EXPECT_EQ(world.script.runtime.subscriptions.size(), row.left) << row.name;
    }
}

TEST(EventNatives, AnEmitRunsTheHandlersOfItsStartMinusThoseUnsubscribedMeanwhile)
{
    EventWorld world;
    Object* const probe = world.script.probe;
    // First has to be subscribed before Second, since it must run while Second is still waiting
    // for its turn.
    ASSERT_EQ(world.subscribe(probe, "alarm", "First"), "1");
    ASSERT_EQ(world.subscribe(probe, "alarm", "Second"), "1");
    // The emit starts with First and Second. First removes Second, which is then skipped, and adds
    // Third, which was not there at the start, so one handler is counted.
    EXPECT_EQ(world.emit("alarm"), "1");
    EXPECT_EQ(notes, "@probe \"first\";");
    notes.clear();
    // Third was subscribed during the first emit: only this one calls it.
    EXPECT_EQ(world.emit("alarm"), "2");
    EXPECT_EQ(notes, "@probe \"first\";@probe \"third\";");
}

TEST(EventNatives, DisabledOwnersAreSkippedAndDetachedComponentsPruned)
{
    EventWorld world;
    Object* const ghost = world.script.addObject("ghost");
    Object* const haunting = world.script.attachComponent(*ghost, "Probe", "haunting");
    ASSERT_EQ(world.subscribe(haunting, "alarm", "OnAlarm"), "1");
    ASSERT_EQ(world.subscribe(world.script.probe, "alarm", "OnAlarm"), "1");
    // Disabling the host is enough to silence its component. The entry itself stays, as the size
    // of 2 below shows, so the component can be called again once its host is enabled.
    ghost->enabled = 0;
    EXPECT_EQ(world.emit("alarm"), "1");
    EXPECT_EQ(notes, "@probe 1;");
    EXPECT_EQ(world.script.runtime.subscriptions.size(), 2u);
    // A component no longer among its owner's components leaves the list at the next emit.
    world.script.probe->owner = ghost;
    // Only probe's owner pointer was moved, so ghost's own component list does not hold it. With
    // ghost enabled again haunting runs, while probe is not called and its entry goes, leaving 1.
    ghost->enabled = 1;
    notes.clear();
    EXPECT_EQ(world.emit("alarm"), "1");
    EXPECT_EQ(notes, "@haunting 1;");
    EXPECT_EQ(world.script.runtime.subscriptions.size(), 1u);
}

TEST(EventNatives, TheNinthNestedEmitFailsAndTheOuterEightComplete)
{
    EventWorld world;
    ASSERT_EQ(world.subscribe(world.script.probe, "deep", "Deep"), "1");
    log::Capture capture;
    // The outer emit counts the one handler it called itself, not those run by the emits nested
    // inside it.
    EXPECT_EQ(world.emit("deep"), "1");
    EXPECT_EQ(notes, "@probe 1;@probe 2;@probe 3;@probe 4;@probe 5;@probe 6;@probe 7;@probe 8;");
    // The eighth handler's emit failed: its handler failed and was reported once.
    const std::vector<std::string> lines = capture.lines();
    // Deep(8) writes its note and then tries the ninth emit, which fails and makes that handler
    // fail. The eighth emit turns this into a warning and still answers, so Deep(7) and those
    // above it finish normally and add no line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("EmitTooDeep"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(probe.Deep)"), std::string::npos) << lines[0];
    // The depth has to come back to 0 even though the innermost handler failed; a level left
    // behind would shorten the nesting allowed to later emits.
    EXPECT_EQ(world.script.runtime.emitDepth, 0u);
    // Eight emits already running: the next fails at once.
    world.script.runtime.emitDepth = 8;
    EXPECT_EQ(world.emit("deep"), "EmitTooDeep");
    world.script.runtime.emitDepth = 7;
    notes.clear();
    // With seven running there is room for one more: this emit is the eighth and calls Deep(1),
    // whose own emit is the ninth and fails. The depth returns to the 7 it found, not to 0.
    EXPECT_EQ(world.emit("deep"), "1");
    EXPECT_EQ(notes, "@probe 1;");
    EXPECT_EQ(world.script.runtime.emitDepth, 7u);
}

TEST(EventNatives, AFailingHandlerIsCountedAndWarnedAndTheEmitGoesOn)
{
    EventWorld world;
    Object* const other = world.script.attachComponent(*world.script.host, "Probe", "other");
    // The failing handler is subscribed first, so the note from other proves that the emit carried
    // on after the failure.
    ASSERT_EQ(world.subscribe(world.script.probe, "alarm", "Broken"), "1");
    ASSERT_EQ(world.subscribe(other, "alarm", "OnAlarm"), "1");
    log::Capture capture;
    // Broken computes 1 - "x" and fails, yet it was called and so it counts: 2, with one note and
    // one warning.
    EXPECT_EQ(world.emit("alarm"), "2");
    EXPECT_EQ(notes, "@other 1;");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("(probe.Broken)"), std::string::npos) << capture.lines()[0];
}

TEST(EventNatives, AnEmitWritesItsCountIntoAnOpenBattleLog)
{
    struct Row {
        std::string_view name;
        bool active;
        bool subscribed;
        std::string_view log;
    };
    // The line is written even when nobody listens, with n=0. Without an active battle the handler
    // still runs and the emit answers 1, but the log stays empty although a writer is set.
    const Row rows[] = {
        {"no subscribers", true, false, "  emit alarm n=0\n"},
        {"one subscriber", true, true, "  emit alarm n=1\n"},
        {"no battle", false, true, ""},
    };
    for (const Row& row : rows) {
        EventWorld world;
        std::string written;
        StringWriter log(written);
        world.harness.world.battle.battleLog = &log;
        world.harness.world.battle.active = row.active ? 1 : 0;
        if (row.subscribed) {
            ASSERT_EQ(world.subscribe(world.script.probe, "alarm", "OnAlarm"), "1");
        }
        EXPECT_EQ(world.emit("alarm"), row.subscribed ? "1" : "0") << row.name;
        EXPECT_EQ(written, row.log) << row.name;
        // The writer and its string are declared after world and so are destroyed before it; the
        // pointer is taken back while both still exist.
        world.harness.world.battle.battleLog = nullptr;
        world.harness.world.battle.active = 0;
    }
}

} // namespace
} // namespace qm::eventNativesTest
