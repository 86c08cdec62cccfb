// Native calls held back while a level switch is pending: which calls are
// held, ignored or run now, the deep copies of their arguments, and their
// replay in the new level under the natives of their kinds.
#include "core/world/deferred_calls.h"

#include "core/natives/natives.h"
#include "script/values/arena.h"
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

namespace qm {
namespace {

using natives::Deferral;
using natives::DeferredKind;

// Arguments are kept as printed text, so they can be compared after the arena holding the values
// is gone. The replaying flag is noted at the time of the call, because it is cleared again before
// the test can look.
struct Recorded {
    std::string native;
    Object* caller = nullptr;
    bool replaying = false;
    std::vector<std::string> args;
};

// Stands in for a native of the new level: notes each call it gets.
struct Recorder {
    std::string_view native;
    std::vector<Recorded>* seen = nullptr;
    const natives::DeferredCalls* deferred = nullptr;
};

// Has the signature of a native, so it can replace a registered entry; the context pointer tells
// which Recorder it acts for. It returns 0 and sets no error, so the replay goes on to the next
// call.
void record(NativeResult& result, void* context, Runtime&, Object* caller, const Value* args, uint32_t count)
{
    const Recorder& recorder = *static_cast<Recorder*>(context);
    Recorded call{std::string(recorder.native), caller, recorder.deferred->replaying, {}};
    for (uint32_t i = 0; i < count; ++i) call.args.push_back(testing::ScriptHarness::printed(args[i]));
    recorder.seen->push_back(call);
    result.value = Value::ofInt(0);
}

// The fixture has the same short name as the type it tests, so that type must be written
// natives::DeferredCalls in here.
class DeferredCalls : public ::testing::Test {
protected:
    // Runs `body` as the engine would run a script: one outer call, one level deep.
    template <class Body>
    void inScriptRun(Body&& body)
    {
        const Runtime::OuterCall outer(runtime);
        // The serial rises only at depth zero, so a nested run would keep the serial of the outer
        // one. This is what lets the tests tell the same run from a later one.
        if (runtime.depth == 0) ++runtime.outerCalls;
        ++runtime.depth;
        body();
        --runtime.depth;
    }

    // An error is reported as a test failure and answered with ActNow, so the caller can go on.
    Deferral defer(DeferredKind kind, std::span<const Value> args = {})
    {
        const Result<Deferral> answer = natives::deferIfSwitching(deferred, switchTarget, runtime, kind, args);
        EXPECT_TRUE(answer.ok());
        return answer.ok() ? *answer : Deferral::ActNow;
    }

    // The script run that asks for a switch stores its serial, as the level natives do.
    void requestSwitch()
    {
        switchTarget = "harbour";
        // Must be called inside inScriptRun, since the serial stored is that of the run in
        // progress.
        deferred.switchSerial = runtime.outerCalls;
    }

    // The storage is declared first because the runtime and the held calls are built on it;
    // members are destroyed in reverse order, so it also outlives them.
    std::pmr::monotonic_buffer_resource worldStorage;
    Runtime runtime{worldStorage};
    std::string_view switchTarget;  // the world's
    natives::DeferredCalls deferred{worldStorage};
};

TEST_F(DeferredCalls, WhatIsHeldIgnoredOrRunNow)
{
    enum class Caller { SameRun, LaterRun, OutsideScripts, Replay };
    struct Row {
        std::string_view name;
        bool pending;
        Caller caller;
        DeferredKind kind;
        Deferral expected;
    };
    // With a switch pending, calls from the run that asked for it are held. From a later run or
    // from outside scripts, a level load is ignored while fade in and place actor run at once. The
    // replay rows also call from outside a script, but there the flag wins: the level load that
    // would be ignored is held.
    constexpr Row rows[] = {
        {"no switch pending", false, Caller::SameRun, DeferredKind::LevelLoad, Deferral::ActNow},
        {"place heroes, same run", true, Caller::SameRun, DeferredKind::PlaceHeroes, Deferral::Deferred},
        {"level load, same run", true, Caller::SameRun, DeferredKind::LevelLoad, Deferral::Deferred},
        {"level load, later run", true, Caller::LaterRun, DeferredKind::LevelLoad, Deferral::Ignore},
        {"fade in, later run", true, Caller::LaterRun, DeferredKind::FadeIn, Deferral::ActNow},
        {"level load, outside scripts", true, Caller::OutsideScripts, DeferredKind::LevelLoad, Deferral::Ignore},
        {"place actor, outside scripts", true, Caller::OutsideScripts, DeferredKind::PlaceActor, Deferral::ActNow},
        {"disable heroes, replaying", true, Caller::Replay, DeferredKind::DisableHeroes, Deferral::Deferred},
        {"level load, replaying", true, Caller::Replay, DeferredKind::LevelLoad, Deferral::Deferred},
    };
    for (const Row& row : rows) {
        // The rows share one fixture, so the target and the held calls are cleared before each; an
        // empty target means that no switch is pending.
        switchTarget = {};
        deferred.calls.clear();
        Deferral answer = Deferral::ActNow;
        inScriptRun([&] {
            if (row.pending) requestSwitch();
            if (row.caller == Caller::SameRun) answer = defer(row.kind);
        });
        // A second run raises outerCalls by one, so the stored serial no longer matches.
        if (row.caller == Caller::LaterRun) inScriptRun([&] { answer = defer(row.kind); });
        if (row.caller == Caller::OutsideScripts) answer = defer(row.kind);
        if (row.caller == Caller::Replay) {
            deferred.replaying = true;
            answer = defer(row.kind);
            deferred.replaying = false;
        }
        EXPECT_EQ(answer, row.expected) << row.name;
        const bool held = row.expected == Deferral::Deferred;
        // An ignored call must leave nothing behind, just like one that runs now.
        ASSERT_EQ(deferred.calls.size(), held ? 1u : 0u) << row.name;
        if (held) {
            EXPECT_EQ(deferred.calls[0].kind, row.kind) << row.name;
        }
    }
}

TEST_F(DeferredCalls, AHeldListArgumentOutlivesTheNextOuterCall)
{
    inScriptRun([&] {
        requestSwitch();
        // A list made by the running script lies in the runtime's scratch arena.
        Value* items = *arena::allocateArray<Value>(runtime.stringArena, 2);
        items[0] = Value::ofString(*arena::copyText(runtime.stringArena, "north gate"));
        items[1] = Value::ofInt(3);
        // The argument array lies on the stack, its texts and list items in the scratch arena.
        // Holding the call therefore takes a copy of all three levels: array, items and text.
        const Value args[] = {Value::ofString(*arena::copyText(runtime.stringArena, "entry")),
                              Value::ofList(items, 2)};
        EXPECT_EQ(defer(DeferredKind::PlaceHeroes, args), Deferral::Deferred);
    });
    // The next outer call releases the scratch arena; scribble over what it reuses.
    inScriptRun([&] {
        // Fills the reused memory with 512 values of -1, so an argument still pointing there would
        // print wrongly below.
        for (int i = 0; i < 64; ++i) {
            Value* junk = *arena::allocateArray<Value>(runtime.stringArena, 8);
            for (int j = 0; j < 8; ++j) junk[j] = Value::ofInt(-1);
        }
    });
    ASSERT_EQ(deferred.calls.size(), 1u);
    const std::span<const Value> held = deferred.calls[0].arguments();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(testing::ScriptHarness::printed(held[0]), "\"entry\"");
    EXPECT_EQ(testing::ScriptHarness::printed(held[1]), "[\"north gate\", 3]");
}

TEST_F(DeferredCalls, ALevelLoadAfterBattleIsHeldAsALevelLoadAndReplayedSo)
{
    // The level natives record their calls under the kind of the native
    // they run again as: LEVEL_LoadAB is a level load.
    EXPECT_EQ(natives::replayName(DeferredKind::LevelLoad), "LEVEL_Load");
    EXPECT_EQ(natives::replayName(DeferredKind::PlaceHeroes), "PlaceHeroes");
    EXPECT_EQ(natives::replayName(DeferredKind::PlaceActor), "PlaceActor");
    EXPECT_EQ(natives::replayName(DeferredKind::FadeIn), "FadeIn");
    EXPECT_EQ(natives::replayName(DeferredKind::DisableHeroes), "DisableHeroes");
    inScriptRun([&] {
        requestSwitch();
        // The call is recorded as a level load, so only the LEVEL_Load recorder may see it.
        // LEVEL_LoadAB gets a recorder too, which would reveal a replay under the wrong native.
        const Value loadAB[] = {Value::ofString("camp")};
        const Value place[] = {Value::ofString("dock"), Value::ofInt(1)};
        EXPECT_EQ(defer(DeferredKind::LevelLoad, loadAB), Deferral::Deferred);
        EXPECT_EQ(defer(DeferredKind::PlaceHeroes, place), Deferral::Deferred);
    });

    // The new level's world, its level natives recording what they are called with.
    std::pmr::monotonic_buffer_resource newStorage;
    testing::ScriptHarness next(newStorage);
    ASSERT_TRUE(next.load("component probe {}\n"));
    ASSERT_TRUE(natives::registerAll(next.runtime, nullptr));
    natives::DeferredCalls newDeferred{newStorage};
    std::vector<Recorded> seen;
    Recorder recorders[] = {{"LEVEL_Load", &seen, &newDeferred},
                            {"LEVEL_LoadAB", &seen, &newDeferred},
                            {"PlaceHeroes", &seen, &newDeferred}};
    // Runs after registerAll, since the entries must exist to be replaced. The loop variable is a
    // reference because each entry keeps the recorder's address, and the array has to outlive the
    // replay.
    for (Recorder& recorder : recorders) {
        NativeEntry& entry = next.runtime.natives.at(*names::find(recorder.native));
        entry.fn = record;
        entry.context = &recorder;
    }

    // The calls come from the old level's list, while the replaying flag is raised on the new
    // level's state. That is the object the recorders read.
    ASSERT_TRUE(natives::replayDeferred(newDeferred, next.runtime, next.host, deferred.calls));
    EXPECT_FALSE(newDeferred.replaying);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].native, "LEVEL_Load");
    EXPECT_EQ(seen[1].native, "PlaceHeroes");
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{"\"camp\""}));
    EXPECT_EQ(seen[1].args, (std::vector<std::string>{"\"dock\"", "1"}));
    for (const Recorded& call : seen) {
        EXPECT_EQ(call.caller, next.host);
        EXPECT_TRUE(call.replaying);
    }
}

// FadeIn is held first and made to fail, so its error must come back from the replay although
// another call waits behind it. The replaying flag has to be cleared on this path too, or later
// calls would be held as if the replay were still going on.
TEST_F(DeferredCalls, AFailingReplayedCallEndsTheReplayWithItsError)
{
    inScriptRun([&] {
        requestSwitch();
        EXPECT_EQ(defer(DeferredKind::FadeIn), Deferral::Deferred);
        EXPECT_EQ(defer(DeferredKind::DisableHeroes), Deferral::Deferred);
    });
    Runtime next;
    ASSERT_TRUE(natives::registerAll(next, nullptr));
    next.natives.at(*names::find("FadeIn")).fn = [](NativeResult& result, void*, Runtime&, Object*, const Value*,
                                                   uint32_t) { result.error = Error::NoSuchPlace; };
    natives::DeferredCalls newDeferred{worldStorage};
    const Status replayed = natives::replayDeferred(newDeferred, next, nullptr, deferred.calls);
    ASSERT_FALSE(replayed.ok());
    EXPECT_EQ(replayed.error(), Error::NoSuchPlace);
    EXPECT_FALSE(newDeferred.replaying);
}

} // namespace
} // namespace qm
