// Starting scriptlets by name and the scene step of the world tick: the
// cache, the queue behind a dialog, every wait kind, skipping, the end of a
// scene and what starts after it.
#include "level/scenes/scriptlets.h"

#include "classic/scenes/scene_harness.h"
#include "core/objects/object_vars.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm::scene {
namespace {

using testing::SceneHarness;

// Drives scriptlets built in memory instead of read from a game. The small helpers make commands
// and arguments, add files them under a name in the harness, startScriptlet fetches them through
// the loader and its cache, and tick advances the world by one scene step. Tests then look at the
// running scriptlet, the list of names read, the queue and the effects recorded by the harness
// services. A scene has to be added before it is started, and it runs commands until one of them
// makes it wait, so a scene without waits ends on its first tick.
ScriptletCommand command(std::string name, std::vector<ScriptletArg> args = {})
{
    return {std::move(name), std::move(args), 0};
}

ScriptletArg number(float value) { return SceneHarness::number(value); }
ScriptletArg word(std::string text) { return SceneHarness::word(std::move(text)); }

// GoogleTest builds a new fixture for each test, so files, cache and queue do not carry over
// between tests. Tests that loop over rows share one world and have to reset it themselves.
class Scenes : public ::testing::Test {
protected:
    // One tick of the scene: the step, then the dialog timer.
    Status tick()
    {
        ++h.world.tickCounter;
        const Status status = step(h.world);
        h.dialogs.tick(h.world);
        return status;
    }

    // Ticks until the scene ends (at most `limit`); the number of ticks run.
    uint32_t runToEnd(uint32_t limit = 1000)
    {
        for (uint32_t ticks = 1; ticks <= limit; ++ticks) {
            EXPECT_TRUE(tick().ok());
            if (h.scriptlet().active == 0) return ticks;
        }
        // Zero stands for a scene still running at the limit; a scene that ends gives at least 1,
        // as the count starts there.
        return 0;
    }

    // Replaces an earlier entry of that name but leaves the world's cache alone. A scene that has
    // already been read keeps its old commands until the cache is cleared.
    void add(std::string name, std::vector<ScriptletCommand> commands) { h.files[name] = {std::move(commands), {}, false}; }

    SceneHarness h;
};

TEST_F(Scenes, AScriptletIsReadOnceAndStartsAtItsFirstCommand)
{
    add("a", {command("DELAY", {number(5)}), command("FOO")});
    ASSERT_TRUE(startScriptlet(h.world, "a").ok());
    EXPECT_EQ(h.scriptlet().active, 1);
    EXPECT_EQ(h.scriptlet().name, "a");
    ASSERT_TRUE(tick().ok());
    // The DELAY has run and is being waited on, so the next command is already FOO at index 1.
    // Restarting the scene would have put this back to 0.
    EXPECT_EQ(h.scriptlet().nextCommand, 1u);
    // The running scene's own name again, in any case, changes nothing.
    ASSERT_TRUE(startScriptlet(h.world, "A").ok());
    EXPECT_EQ(h.scriptlet().nextCommand, 1u);
    // Drops the running scene but not the cache, so the start that follows is a real one and still
    // adds no second read.
    h.scriptlet() = {};
    ASSERT_TRUE(startScriptlet(h.world, "a").ok());
    EXPECT_EQ(h.reads, (std::vector<std::string>{"a"}));
}

TEST_F(Scenes, ANewSceneReplacesTheRunningOneAtOnce)
{
    add("a", {command("DELAY", {number(5)}), command("FOO")});
    add("b", {command("BAR")});
    ASSERT_TRUE(startScriptlet(h.world, "a").ok());
    ASSERT_TRUE(tick().ok());
    ASSERT_TRUE(startScriptlet(h.world, "b").ok());
    EXPECT_EQ(h.scriptlet().name, "b");
    // Only the new scene is left to run: BAR alone takes one tick, whereas the DELAY of "a" would
    // have taken longer.
    EXPECT_EQ(runToEnd(), 1u);
    EXPECT_EQ(h.world.loadProblems.count("scr:FOO"), 0u);
    // A command the player does not know is counted under "scr:" and its name, and the scene goes
    // on. That makes the missing FOO entry proof that "a" never got past its wait.
    EXPECT_EQ(h.world.loadProblems["scr:BAR"], 1u);
}

TEST_F(Scenes, ALevelWithoutTheSceneStartsNothingAndIsAskedOnce)
{
    add("a", {command("DELAY", {number(5)})});
    ASSERT_TRUE(startScriptlet(h.world, "a").ok());
    ASSERT_TRUE(startScriptlet(h.world, "gone").ok());
    ASSERT_TRUE(startScriptlet(h.world, "gone").ok());
    EXPECT_EQ(h.scriptlet().name, "a");
    // The absence of "gone" is remembered too: two starts cause one read, both succeed, and the
    // running scene is left as it was.
    EXPECT_EQ(h.reads, (std::vector<std::string>{"a", "gone"}));
}

TEST_F(Scenes, LoaderFailuresKeepNoCacheEntry)
{
    h.world.play.loader = nullptr;
    EXPECT_EQ(startScriptlet(h.world, "a").error(), Error::NotFound);
    EXPECT_TRUE(h.world.play.cache.empty());
    int calls = 0;
    // This loader fails with a real error, unlike a level that simply lacks the scene. The error
    // reaches the caller and nothing is cached, so the second start calls the loader again.
    h.world.play.loader = [&](std::string_view) -> Result<CachedScriptlet> {
        ++calls;
        return Error::Truncated;
    };
    EXPECT_EQ(startScriptlet(h.world, "a").error(), Error::Truncated);
    EXPECT_EQ(startScriptlet(h.world, "a").error(), Error::Truncated);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(h.world.play.cache.empty());
    EXPECT_EQ(h.scriptlet().active, 0);
}

TEST_F(Scenes, RequestsWhileADialogPlaysAreQueuedOnce)
{
    add("b", {});
    h.scriptlet().active = 1;
    // The name "dialog" on an active scene is what makes later starts queue up instead of
    // replacing it. It is set by hand, with no file behind it.
    h.scriptlet().name = "dialog";
    for (const char* name : {"b", "B", "b", "c"}) ASSERT_TRUE(startScriptlet(h.world, name).ok());
    EXPECT_EQ(h.scriptlet().name, "dialog");
    // Names are compared without regard to case, so "B" and the second "b" are dropped and the
    // order of first requests is kept. Queuing reads no file.
    EXPECT_EQ(h.world.scene.scriptletQueue, (std::pmr::vector<std::string_view>{"b", "c"}));
    EXPECT_TRUE(h.reads.empty());
}

TEST_F(Scenes, AScenePlaysInTheWorldThatCalledAndCallLoopsStop)
{
    SceneHarness other;
    other.files["a"] = {{command("DELAY", {number(5)})}, {}, false};
    h.world.callingWorld = &other.world;
    // The two worlds name each other as caller. The search for the world to play in has to stop
    // rather than go round for ever, and it settles on the other world, which is the only one
    // holding a file for "a".
    other.world.callingWorld = &h.world;
    ASSERT_TRUE(startScriptlet(h.world, "a").ok());
    EXPECT_EQ(other.world.play.scriptlet.active, 1);
    EXPECT_EQ(h.scriptlet().active, 0);
}

TEST_F(Scenes, WaitsEndOnTheirOwnTick)
{
    Object* door = h.make("door", HostKind::Anim, h.makeClass("door", {{"state", TypeKind::Int}}));
    Object* hero = h.make("hero", HostKind::Actor);
    struct Row {
        std::string name;
        ScriptletCommand wait;
        std::function<void(uint32_t tick)> each;  // run before every tick after the first
        uint32_t ticks;  // until the command after the wait has run, counting the waiting tick
    };
    // The counts include the tick that runs the wait itself. DELAY 4 is set on tick 1, counts 3,
    // 2, 1, 0 on ticks 2 to 5, and lets the next command run on tick 6; DELAY 0 still costs a
    // second tick.
    const Row rows[] = {
        {"DELAY 0", command("DELAY", {number(0)}), {}, 2},
        {"DELAY 4", command("DELAY", {number(4)}), {}, 6},
        {"actor busy for 3 ticks", command("WAITFORACTOR", {word("hero")}),
         [&](uint32_t tick) {
             ActorState& actor = hero->host->actor;
             actor.actions.clear();
             // The hook first runs before tick 2, so the actor has an action on that tick only and
             // is free on tick 3.
             if (tick < 3) (void)actor.actions.push(h.world.runtime.worldArena(), ActorAction{});
         },
         3},
        {"actor disabled", command("WAITFORACTOR", {word("hero")}),
         [&](uint32_t) {
             // The wait ticks alone would keep the actor busy, but a disabled actor is not waited
             // for, so the scene moves on at the next tick.
             hero->host->actor.waitTicks = 5;
             hero->enabled = 0;
         },
         2},
        {"animation playing backward, then stopped", command("WAITFORANIMATION", {word("door")}),
         [&](uint32_t tick) { (void)setVarInt<"state">(*door, tick < 4 ? 3 : 0); }, 4},
        {"animation stopped, its scripted move running", command("WAITFORANIMATION", {word("door")}),
         [&](uint32_t tick) {
             (void)setVarInt<"state">(*door, 0);
             // The animation itself is stopped from the start; the move stays active through tick
             // 4 and alone holds the scene until tick 5.
             door->host->scriptedMove.active = tick < 5 ? 1 : 0;
         },
         5},
        {"panorama 40, 38, ... -2 on its 22nd tick", command("PANORAMA_OFF"), {}, 23},
    };
    for (const Row& row : rows) {
        hero->enabled = 1;
        hero->host->actor.actions.clear();
        hero->host->actor.waitTicks = 0;
        (void)setVarInt<"state">(*door, 1);
        door->host->scriptedMove = {};
        // The bars are switched on first so that PANORAMA_OFF has something to slide away. The
        // final DELAY 0 keeps the scene active once the tested wait is over, and running it brings
        // nextCommand to 3, which the loop below looks for.
        add("w", {command("PANORAMA_ON"), row.wait, command("DELAY", {number(0)})});
        // The rows reuse the name "w", so without this the first row's commands would be played
        // again.
        h.world.play.cache.clear();
        ASSERT_TRUE(startScriptlet(h.world, "w").ok());
        ASSERT_TRUE(tick().ok());
        uint32_t ticks = 1;
        // The bound of 100 turns a wait that never ends into a failed count instead of a hang.
        while (h.scriptlet().active == 1 && h.scriptlet().nextCommand < 3 && ticks < 100) {
            if (row.each) row.each(ticks + 1);
            ASSERT_TRUE(tick().ok());
            ++ticks;
        }
        EXPECT_EQ(ticks, row.ticks) << row.name;
        // Starting a scene under the running scene's name does nothing, so "w" has to be cleared
        // before the next row.
        h.scriptlet() = {};
    }
    // These hold because the PANORAMA_OFF row is the last one; the other rows leave the bars on.
    EXPECT_EQ(h.world.play.screen.panorama, 0);
    EXPECT_EQ(h.world.play.screen.panoramaOffset, 42.0f);
}

TEST_F(Scenes, WaitingForAnActorEndsTheRepeatsTheRulesName)
{
    Object* hero = h.make("hero", HostKind::Actor);
    h.make("bo", HostKind::Actor);
    // A rule applies when both scene and actor match, whatever their case. The first row fits
    // scene "w" and "hero"; the second names another scene and the third another actor.
    const rows::RepeatTrimRow trims[] = {{"W", "HERO", "kneel"}, {"other", "hero", "sit"}, {"w", "bo", "sit"}};
    rows::RulesRecord record;
    // The record keeps a plain pointer and a count, so the array has to outlive its use and the 3
    // has to follow its length.
    record.lists[static_cast<size_t>(rows::RepeatTrimRow::kSlot)] = {reinterpret_cast<const std::byte*>(trims), 3};
    h.rules.publish(record);
    add("w", {command("WAITFORACTOR", {word("hero")})});
    ASSERT_TRUE(startScriptlet(h.world, "w").ok());
    // The path index is still below the length, so the actor counts as walking and the scene
    // waits. Setting the index to 2 further down finishes the path.
    hero->host->actor.pathLength = 2;
    ASSERT_TRUE(tick().ok());
    ASSERT_TRUE(tick().ok());
    hero->host->actor.pathIndex = 2;
    ASSERT_TRUE(tick().ok());
    EXPECT_EQ(h.actors.repeatsEnded, (std::vector<std::string>{"hero kneel", "hero kneel"}));
    EXPECT_EQ(h.scriptlet().active, 0);
}

TEST_F(Scenes, AHeightMoveStepsToItsTarget)
{
    Object* lift = h.make("lift", HostKind::Anim,
                          h.makeClass("lift", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}}));
    objectVars::setPosition(*lift, 1, 2, 0);
    add("up", {command("DELAY", {number(0)})});
    ASSERT_TRUE(startScriptlet(h.world, "up").ok());
    // Placed behind the only command, so the scene ends as soon as the wait does. The wait fields
    // are then filled in by hand.
    h.scriptlet().nextCommand = 1;
    h.scriptlet().waitKind = static_cast<uint8_t>(SceneWait::Height);
    h.scriptlet().waitObject = lift;
    h.scriptlet().waitHeight = 10;
    h.scriptlet().waitSpeed = 3;
    std::vector<float> heights;
    while (h.scriptlet().active == 1 && heights.size() < 10) {
        ASSERT_TRUE(tick().ok());
        heights.push_back(objectVars::position(*lift).z);
    }
    // From 0 at speed 3 the fourth step would reach 12 and is cut to the target of 10. The scene
    // ends on that same tick, or a further 10 would follow.
    EXPECT_EQ(heights, (std::vector<float>{3, 6, 9, 10}));
    EXPECT_EQ(objectVars::position(*lift).x, 1.0f);
}

TEST_F(Scenes, ASkippedSceneRunsThroughItsWaitsButNotAHold)
{
    add("long", {command("DELAY", {number(30)}), command("DELAY", {number(30)}), command("DELAY", {number(30)}),
                 command("SOUND", {word("end")})});
    add("held", {command("DELAY", {number(30)}), command("LOADLEVEL", {word("L02")}), command("SOUND", {word("end")})});
    ASSERT_TRUE(startScriptlet(h.world, "long").ok());
    h.scriptlet().skipRequested = 1;
    // Three waits of 30 ticks are passed in a single tick, yet the commands between and after them
    // still run, as the sound shows.
    EXPECT_EQ(runToEnd(), 1u);
    EXPECT_EQ(h.world.sound.sounds.size(), 1u);
    ASSERT_TRUE(startScriptlet(h.world, "held").ok());
    h.scriptlet().skipRequested = 1;
    ASSERT_TRUE(tick().ok());
    EXPECT_EQ(h.scriptlet().waitKind, static_cast<uint8_t>(SceneWait::Hold));
    EXPECT_EQ(h.scriptlet().nextCommand, 2u);
    ASSERT_TRUE(tick().ok());
    // The skip does not break a Hold: the scene stays before its SOUND command on the next tick
    // too, and the one sound counted is from the first scene.
    EXPECT_EQ(h.scriptlet().nextCommand, 2u);
    EXPECT_EQ(h.world.sound.sounds.size(), 1u);
}

TEST_F(Scenes, TheEndOfASceneResetsTheCameraMusicAndActors)
{
    Object* ann = h.make("ann", HostKind::Actor);
    Object* bo = h.make("bo", HostKind::Actor);
    Object* gone = h.make("gone", HostKind::Actor);
    gone->host->deleted = 1;
    h.make("door", HostKind::Anim);
    add("s", {command("MP3_PLAY", {word("theme")}), command("AUTOCAMERA_OFF")});
    ASSERT_TRUE(startScriptlet(h.world, "s").ok());
    EXPECT_EQ(runToEnd(), 1u);
    // The deleted actor and the door, which is no actor, are missing from the map.
    EXPECT_EQ(h.actors.endActions, (std::map<const Object*, uint32_t>{{ann, 3}, {bo, 3}}));
    EXPECT_EQ(h.world.play.camera.follow, 1);
    EXPECT_EQ(h.world.play.camera.zoomReset, 1);
    EXPECT_EQ(h.world.play.sceneMusic, 0);
    EXPECT_EQ(h.world.play.levelMusicResume, 1);
}

TEST_F(Scenes, WhatStartsAfterASceneEnds)
{
    add("end", {});
    add("named", {command("DELAY", {number(9)})});
    add("queued", {command("DELAY", {number(9)})});
    const ScriptletCommand kept[] = {command("DELAY", {number(9)})};
    struct Row {
        bool record;
        std::string_view pending;
        bool queue;
        std::string_view started;
        std::string warning;
    };
    // A stored record goes first, then a pending name, then the queue.
    const Row rows[] = {
        {true, "named", true, "kept", ""},
        {false, "named", true, "named", ""},
        {false, "", true, "queued", ""},
        {false, "ab", true, "", ""},  // a name of two bytes is dropped, the queue waits
        {false, "", false, "", ""},
    };
    for (const Row& row : rows) {
        h.world.play.scriptlet = {};
        // Rows where something else starts first leave "queued" behind, so the queue is emptied
        // before each row.
        h.world.scene.scriptletQueue.clear();
        if (row.record) {
            h.world.play.pendingScriptlet = {};
            h.world.play.pendingScriptlet.name = "kept";
            h.world.play.pendingScriptlet.commands = kept;
            h.world.play.pendingPresent = 1;
        }
        h.world.play.pendingName = row.pending;
        if (row.queue) h.world.scene.scriptletQueue.push_back("queued");
        // The scene has no commands, so a single tick both ends it and starts what follows.
        ASSERT_TRUE(startScriptlet(h.world, "end").ok());
        log::Capture capture;
        ASSERT_TRUE(tick().ok());
        EXPECT_EQ(h.scriptlet().name, row.started) << row.started;
        EXPECT_EQ(h.world.play.pendingPresent, 0);
        EXPECT_EQ(capture.text(), row.warning);
    }
}

TEST_F(Scenes, AFailingStartAfterASceneOnlyWarns)
{
    add("end", {command("ADDONSCRIPTLET", {word("next")})});
    ASSERT_TRUE(startScriptlet(h.world, "end").ok());
    // Removed only after "end" has been read, so the failure hits the follow-up scene. The step
    // still succeeds and the error appears only in the log.
    h.world.play.loader = nullptr;
    log::Capture capture;
    ASSERT_TRUE(tick().ok());
    EXPECT_EQ(capture.text(), "warning: scriptlet next: NotFound\n");
    EXPECT_EQ(h.scriptlet().active, 0);
}

} // namespace
} // namespace qm::scene
