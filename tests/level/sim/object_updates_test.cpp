// The object update on a small World: anims and active anims by their sprite
// frame counts, scripted moves, the actor steps (sound events of the fixture
// actor model, the battle's freeze, follow links, the morph's end, fade
// sounds) and the order of the update's parts.
#include "level/sim/object_updates.h"

#include "classic/classes/layer.h"
#include "core/block_world.h"
#include "core/camera/projection.h"
#include "core/classes/component_attach.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "level/actors/actor_anim.h"
#include "level/actors/actor_steps.h"
#include "level/actors/morph_start.h"
#include "level/model_fakes.h"
#include "loaders/levels/game_data.h"
#include "platform/log.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"
#include "script/values/names.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

// "ten" has 10 frames, "four" 4, "one" 1; anything else none.
class SpriteCounts final : public GameData {
public:
    uint32_t spriteFrameCount(std::string_view name) override
    {
        // A name outside the table answers 0 on purpose: the rows with the sprite "none" rely on
        // it to show an Anim that does not wrap and an active anim held on frame 0.
        if (name == "ten") return 10;
        if (name == "four") return 4;
        if (name == "one") return 1;
        return 0;
    }
    std::optional<BackgroundSize> readBackgroundImage() override { return std::nullopt; }
    Result<GeometryRead> readLevelGeometry() override { return Error::NotFound; }
    bool hasVoice(std::string_view) override { return false; }
    Result<ScriptletFile> readScriptlets(std::string_view) override { return Error::NotFound; }
    Result<std::vector<DialogLine>> readDialog(std::string_view, uint8_t) override { return Error::NotFound; }
    Result<LevelBackground> readBackground() override { return Error::NotFound; }
};

class ObjectUpdatesTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;
    SpriteCounts sprites;
    testing::MemoryModels memory;
    ModelCache cache{memory.source()};

    void SetUp() override
    {
        // The World is lent pointers to the fixture's own provider and cache. The mesh "strider"
        // that actor() gives its objects names the model registered here, and the fixed seed keeps
        // draws from crt_rand alike from run to run.
        world.provider = &sprites;
        memory.models["strider"] = fixtures::actorModel();
        world.modelCache = &cache;
        crt_rand::global.seed(3);
    }

    // numbers is the declared kind of frame and state alone, so a test can have them as Float or
    // String and watch whether the update keeps the kind. The counter in the class and object
    // names keeps several anims of one test apart.
    Object* anim(HostKind kind, std::string_view sprite, int32_t fps, TypeKind numbers = TypeKind::Int)
    {
        Class* cls = harness.makeClass("Anim" + std::to_string(++made_), {{"sprite", TypeKind::String},
                                                                            {"frame", numbers},
                                                                            {"frames_per_second", TypeKind::Int},
                                                                            {"state", numbers},
                                                                            {"one_shot", TypeKind::Int},
                                                                            {"pos_x", TypeKind::Int},
                                                                            {"pos_y", TypeKind::Int}});
        Object* object = harness.make("anim" + std::to_string(made_), kind, cls);
        getVar<"sprite">(*object)->value = Value::ofString(sprite);
        setVarInt<"frames_per_second">(*object, fps);
        return object;
    }

    // An actor is placed by default because an unplaced one raises no sound events. The class
    // declares hp as Int, which a morph test later sets against a class that has it as Float.
    Object* actor(std::string_view name = "strider")
    {
        Class* cls = harness.makeClass("Strider" + std::to_string(++made_), {{"x", TypeKind::Float},
                                                                               {"y", TypeKind::Float},
                                                                               {"z", TypeKind::Float},
                                                                               {"angle", TypeKind::Float},
                                                                               {"hp", TypeKind::Int},
                                                                               {"mesh", TypeKind::String}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        objectVars::mesh(*object)->value = Value::ofString("strider");
        object->host->actor.placed = 1;
        return object;
    }

    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) ASSERT_TRUE(level::updateObjects(world).ok());
    }

    // Hands over the requests so far and empties the list, so a second call reports what was added
    // in between. Tests that run several rows on one World depend on this.
    std::vector<std::string> sounds()
    {
        std::vector<std::string> names;
        for (const SoundRequest& sound : world.sound.sounds) names.emplace_back(sound.name);
        world.sound.sounds.clear();
        return names;
    }

private:
    int made_ = 0;
};

int32_t frameOf(const Object& object) { return varInt<"frame">(object); }
int32_t stateOf(const Object& object) { return varInt<"state">(object); }

TEST_F(ObjectUpdatesTest, AnAnimLoopsItsSpriteAtItsFrameRate)
{
    // 10 frames at 15 per second: one frame every second tick, 9 wraps to 0.
    Object* lamp = anim(HostKind::Anim, "ten", 15);
    std::vector<int32_t> frames;
    for (int i = 0; i < 20; ++i) {
        tick();
        frames.push_back(frameOf(*lamp));
    }
    // The update runs 30 times a second, so 15 frames per second add half a frame a tick. The
    // first tick reaches 0.5 and still shows 0, the second reaches 1.0 and shows 1, and the
    // twentieth reaches 10.0, which wraps to 0 in a sprite of 10.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 0}));

    struct Row {
        std::string_view what;
        std::string_view sprite;
        int32_t fps, frame;
        TypeKind kind;
        int ticks;
        std::string_view after;
        bool isFloat = false;
    };
    // From frame 8, 90 per second adds 3: 11 less the sprite's 10 frames is 1. With no frames
    // there is nothing to wrap at, so 41 goes on to 43 in two ticks.
    const Row rows[] = {
        {"90 per second: three frames a tick", "ten", 90, 8, TypeKind::Int, 1, "1"},
        {"a sprite without frames never wraps", "none", 30, 41, TypeKind::Int, 2, "43"},
        {"a float frame stays a float", "four", 30, 1, TypeKind::Float, 1, "2", true},
        {"a string frame is left alone", "four", 30, 1, TypeKind::String, 1, "\"1\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* object = anim(HostKind::Anim, row.sprite, row.fps, row.kind);
        getVar<"frame">(*object)->value = row.kind == TypeKind::String ? Value::ofString("1") : Value::ofInt(row.frame);
        setVarInt<"frame">(*object, row.frame);
        tick(row.ticks);
        std::string printed;
        StringWriter out(printed);
        // The printed text shows a string by its quotes but prints the float 2 as "2" just like an
        // int, so the kind needs the separate isFloat check.
        ASSERT_TRUE(getVar<"frame">(*object)->value.format(out));
        EXPECT_EQ(printed, row.after);
        EXPECT_EQ(getVar<"frame">(*object)->value.isFloat(), row.isFloat);
        // The rows share one World; a disabled object is passed over, so the next row's ticks do
        // not go on moving this one.
        object->enabled = 0;
    }
}

TEST_F(ObjectUpdatesTest, ActiveAnimStates)
{
    struct Row {
        std::string_view what;
        std::string_view sprite;
        int32_t fps, state, frame, oneShot;
        std::vector<std::pair<int32_t, int32_t>> frameAndState;  // after each tick
    };
    // With 4 frames the last is 3: state 1 counts up to it and then becomes 2, unless one_shot is
    // set, when frame 3 is shown for its tick in state 1 and the next tick gives frame 0 in state
    // 0. State 3 counts down; at 15 per second a tick is half a frame, so from 2 the frames are 2,
    // 1, 1, 0, and the state becomes 0 on reaching frame 0.
    const Row rows[] = {
        {"state 0 rests on frame 0", "four", 30, 0, 3, 0, {{0, 0}, {0, 0}}},
        {"state 1 stops on its last frame in state 2", "four", 30, 1, 0, 0, {{1, 1}, {2, 1}, {3, 2}, {3, 2}}},
        {"one_shot shows the last frame a tick, then frame 0 in state 0", "four", 30, 1, 0, 1,
         {{1, 1}, {2, 1}, {3, 1}, {0, 0}, {0, 0}}},
        {"state 2 rests on the last frame", "four", 30, 2, 0, 0, {{3, 2}}},
        {"state 3 from frame 2 at 30 per second reaches 0 in two ticks", "four", 30, 3, 2, 0, {{1, 3}, {0, 0}}},
        {"state 3 at 15 per second", "four", 15, 3, 2, 0, {{2, 3}, {1, 3}, {1, 3}, {0, 0}}},
        {"another state keeps the frame", "four", 30, 7, 2, 0, {{2, 7}}},
        {"a sprite without frames shows frame 0", "none", 30, 1, 2, 0, {{0, 1}}},
        {"a one-frame sprite in state 1", "one", 30, 1, 0, 0, {{0, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* object = anim(HostKind::ActiveAnim, row.sprite, row.fps);
        setVarInt<"state">(*object, row.state);
        setVarInt<"frame">(*object, row.frame);
        setVarInt<"one_shot">(*object, row.oneShot);
        for (const auto& [frame, state] : row.frameAndState) {
            tick();
            EXPECT_EQ(frameOf(*object), frame);
            EXPECT_EQ(stateOf(*object), state);
        }
        object->enabled = 0;
    }
    // State 2 is written in the variable's kind.
    Object* floating = anim(HostKind::ActiveAnim, "four", 90, TypeKind::Float);
    // 90 per second moves three frames in one tick, from 0 to the last frame 3, so the change from
    // state 1 to 2 happens at once and its kind can be checked after a single tick.
    getVar<"state">(*floating)->value = Value::ofFloat(1.0f);
    tick();
    EXPECT_TRUE(getVar<"state">(*floating)->value.isFloat());
    EXPECT_EQ(getVar<"state">(*floating)->value.asFloat(), 2.0f);
}

TEST_F(ObjectUpdatesTest, AScriptedMoveOfAQuarterEndsOnTheFourthTick)
{
    Object* object = anim(HostKind::ActiveAnim, "four", 0);
    // The move runs from (100, 200) to (140, 100) with a step of 0.25 and progress starting at 0.
    // A tick writes the point for the progress it finds and then adds the step: 0.25 gives 100 +
    // 40 * 0.25 = 110 and 200 - 100 * 0.25 = 175. When the progress reaches 1, the same tick
    // writes the end point and clears active.
    object->host->scriptedMove = {100, 200, 140, 100, 0.25f, 0.0f, 1};
    std::vector<std::pair<int32_t, int32_t>> written;
    for (int i = 0; i < 5; ++i) {
        // What the previous tick wrote is what this one starts from.
        tick();
        written.emplace_back(varInt<"pos_x">(*object), varInt<"pos_y">(*object));
        EXPECT_EQ(object->host->scriptedMove.active, i < 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(written, (std::vector<std::pair<int32_t, int32_t>>{{100, 200}, {110, 175}, {120, 150}, {140, 100},
                                                                  {140, 100}}));
    // The fourth tick wrote the 0.75 point before the end point.
    Object* traced = anim(HostKind::ActiveAnim, "four", 0);
    // Starting at progress 0.5, the first tick writes 40 * 0.5 = 20. The second writes 30 for
    // 0.75, reaches 1 and overwrites it with 40, so 30 is not seen from outside.
    traced->host->scriptedMove = {0, 0, 40, -40, 0.25f, 0.5f, 1};
    tick();
    EXPECT_EQ(varInt<"pos_x">(*traced), 20);
    tick();
    EXPECT_EQ(varInt<"pos_x">(*traced), 40);
    EXPECT_EQ(varInt<"pos_y">(*traced), -40);
}

TEST_F(ObjectUpdatesTest, SoundEventsSoundOncePerCycleAlsoAcrossAWrap)
{
    // "idle" runs frames 0 to 7 looping: "step" on frame 3, "scrape" on 7.
    struct Row {
        std::string_view what;
        float timeStep;  // extra time added before each tick (frames skipped)
        int ticks;
        std::vector<std::string> heard;
    };
    // The second row adds 2 to the tick's own 1, so time goes three frames at a time from -1: the
    // ticks end on frames 2, 5, 0, 3, 6, 1, 4 and 7. Most events fall between two of these, such
    // as 7 between 5 and 0, and have to be found in the stretch passed since the last tick. Eight
    // ticks cover 24 frames, three cycles, hence six sounds.
    const Row rows[] = {
        {"one frame a tick, two cycles", 0.0f, 16, {"step", "scrape", "step", "scrape"}},
        {"three frames a tick: a wrap between two ticks", 2.0f, 8, {"step", "scrape", "step", "scrape", "step", "scrape"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* strider = actor();
        ActorState& state = strider->host->actor;
        actorAnim::playAnim(state, "idle", true, false);
        state.blendCounter = 0;
        state.animationTime = -1.0f;  // frame 0 after the first tick
        for (int i = 0; i < row.ticks; ++i) {
            state.animationTime += row.timeStep;
            tick();
        }
        EXPECT_EQ(sounds(), row.heard);
        strider->enabled = 0;
    }
}

TEST_F(ObjectUpdatesTest, SilentActors)
{
    struct Row {
        std::string_view what;
        std::function<void(World&, Object&, ActorState&)> set;
    };
    // Without the row's change these three ticks would pass frame 3 of "idle", where "step" sits,
    // as time starts at 2. The empty list is therefore due to the one condition set here.
    const Row rows[] = {
        {"a frozen fighter",
         [](World& world, Object& actor, ActorState&) {
             world.battle.active = 1;
             BattleFighter fighter;
             fighter.object = &actor;
             fighter.freezeTurns = 1;
             world.battle.fighters.push_back(fighter);
         }},
        {"an unplaced actor", [](World&, Object&, ActorState& state) { state.placed = 0; }},
        {"a muted animation", [](World&, Object&, ActorState& state) { state.soundsMuted = 1; }},
        {"a blend", [](World&, Object&, ActorState& state) { state.blendCounter = 10; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* strider = actor();
        ActorState& state = strider->host->actor;
        actorAnim::playAnim(state, "idle", true, false);
        state.blendCounter = 0;
        state.animationTime = 2.0f;
        row.set(world, *strider, state);
        tick(3);
        EXPECT_EQ(sounds(), std::vector<std::string>{});
        if (row.what == "a frozen fighter") {
            EXPECT_EQ(state.paused, 1);
            EXPECT_EQ(state.animationTime, 2.0f) << "a paused actor's time stands still";
            // The freeze asks for an entry that is still in the fight: with removed set the actor
            // is let go. Its time still reads 2, so the first free tick reaches frame 3 and the
            // step sounds.
            world.battle.fighters.back().removed = 1;
            tick();
            EXPECT_EQ(state.paused, 0) << "a removed fighter is not held";
            EXPECT_EQ(sounds(), std::vector<std::string>{"step"}) << "and goes on from the first frame";
            // The battle belongs to the World the rows share; left active, it would still be
            // running for the actors of the rows after this one.
            world.battle.active = 0;
            world.battle.fighters.clear();
        }
        strider->enabled = 0;
    }
}

TEST_F(ObjectUpdatesTest, FadeSoundsPlayOnceAtTheActor)
{
    Object* strider = actor();
    objectVars::setPosition(*strider, 40.0f, 20.0f, 0.0f);
    strider->host->actor.fadeSound = "in_fadein";
    tick(2);
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    const SoundRequest& sound = world.sound.sounds.front();
    // The request carries the actor's point on the level picture, not its world position, so the
    // expected values come from the projection.
    const PicturePoint at = projection::projectObject(world, *strider);
    EXPECT_EQ(sound.name, "in_fadein");
    EXPECT_EQ(sound.positional, 1);
    EXPECT_EQ(sound.loop, 0);
    EXPECT_FLOAT_EQ(sound.x, at.x);
    EXPECT_FLOAT_EQ(sound.y, at.y);
}

TEST_F(ObjectUpdatesTest, AFollowLinkFadesInPullsAndLetsGo)
{
    Object* carrier = actor("carrier");
    Object* follower = actor("follower");
    objectVars::angle(*carrier)->value = Value::ofFloat(1.5707964f);
    objectVars::setPosition(*follower, 90.0f, 50.0f, 10.0f);
    objectVars::setPosition(*carrier, 100.0f, 50.0f, 10.0f);
    follower->host->actor.forcedIdle = "idle";
    // The link ties the follower to the carrier's "hand_r" point, raised by 2. The pull shows in
    // the follower's drawOffset, which the checks below compare with a tenth of the way to the
    // hand.
    carrier->host->actor.followLink = {follower, "hand_r", 2.0f, 0.0f, 1, 1, 0, 1};
    tick();
    const actorAnim::ModelPointAt hand = actorAnim::actorModelPoint(world, *carrier, "hand_r");
    ASSERT_TRUE(hand.found);
    const std::array<float, 3>& offset = follower->host->actor.drawOffset;
    // After one tick the link has faded in by a tenth, so the offset is a tenth of the distance
    // from the follower at (90, 50, 10) to the hand; the z line adds the link's lift of 2 before
    // scaling.
    EXPECT_NEAR(offset[0], (hand.x - 90.0f) * 0.1f, 1e-4f);
    EXPECT_NEAR(offset[2], (hand.z - 10.0f + 2.0f) * 0.1f, 1e-4f);
    // The delay of 1 runs out on the next tick; the fade-out then takes the
    // alpha back to 0 and the link lets go.
    tick();
    // One step of 0.1 was all the fade had gained, so one step back ends it. Letting go has to
    // reset the follower's offset and forced idle, or it would stay drawn away from its place.
    EXPECT_EQ(carrier->host->actor.followLink.active, 0);
    EXPECT_EQ(follower->host->actor.drawOffset, (std::array<float, 3>{}));
    EXPECT_EQ(follower->host->actor.forcedIdle, "");
}

TEST_F(ObjectUpdatesTest, AMorphThatCannotResolveWarnsAndKeepsHp)
{
    struct Row {
        std::string_view what;
        bool keepHp;
        int32_t hpAfter;
    };
    // Both rows end at 40: the class was not swapped, so there is no new hp to fill, with or
    // without keep-hp.
    const Row rows[] = {{"keep-hp restores", true, 40}, {"without keep-hp", false, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* strider = actor();
        Class* const before = strider->cls;
        setVarInt<"hp">(*strider, 40);
        ActorState& state = strider->host->actor;
        // No class file is registered under this name, unlike in the next test, so resolving it
        // fails.
        state.morph = {"ghoul.ftr", "ghoul", "rise", static_cast<uint8_t>(row.keepHp ? 1 : 0), 1};
        state.morphCountdown = 1;  // the fade runs out on this tick
        log::Capture capture;
        tick();
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: morph ghoul.ftr: ParseError"});
        EXPECT_EQ(strider->cls, before) << "the object stays as it was";
        EXPECT_EQ(varInt<"hp">(*strider), row.hpAfter);
        // The request is dropped after the failure, so the next tick does not try and warn again.
        EXPECT_EQ(state.morph.present, 0);
        EXPECT_EQ(state.morphDone, 0);
        EXPECT_EQ(objectVars::meshName(*strider), "strider");
        strider->enabled = 0;
    }
}

TEST_F(ObjectUpdatesTest, AMorphTakesTheClassicClassAndKeepsHp)
{
    // hp is Float here and Int in the old class, so the kept 40 has to be converted on its way
    // into the variables of the new class.
    Class* ghoul = harness.makeClass("ghoul", {{"hp", TypeKind::Float}, {"mesh", TypeKind::String}});
    harness.classFiles["ghoul.ftr"] = ghoul;
    Object* strider = actor();
    setVarInt<"hp">(*strider, 40);
    ActorState& state = strider->host->actor;
    state.morph = {"ghoul.ftr", "ghoulmesh", "", 1, 1};
    // morphDone stands for a fade that has run out, so the swap takes place on the very next tick
    // without a countdown.
    state.morphDone = 1;
    tick();
    EXPECT_EQ(strider->cls, ghoul);
    EXPECT_EQ(objectVars::meshName(*strider), "ghoulmesh");
    EXPECT_EQ(varInt<"hp">(*strider), 40) << "written back in the variable's kind";
    EXPECT_EQ(state.morph.present, 0);
}

TEST_F(ObjectUpdatesTest, AStartedMorphSwapsTheClassOnceItsTicksRunOut)
{
    struct Row {
        std::string_view what;
        bool keepHp;
        int32_t hpAfter;
    };
    const Row rows[] = {{"keeping hp", true, 40}};
    // The tunable sets how many ticks the fade lasts. With 3, two ticks leave the old class in
    // place and the third swaps it.
    ASSERT_TRUE(world.rules.tunables().put("morf_life2", tunables::Value::ofInt(3)).ok());
    Class* ghoul = harness.makeClass("ghoul", {{"hp", TypeKind::Int}, {"mesh", TypeKind::String}});
    harness.classFiles["ghoul.ftr"] = ghoul;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* strider = actor();
        setVarInt<"hp">(*strider, 40);
        ASSERT_TRUE(
            level::morph::morphObject(world.battle, world, *strider, "ghoul.ftr", "", "", std::nullopt, row.keepHp)
                .ok());
        tick(2);
        EXPECT_NE(strider->cls, ghoul) << "still fading";
        tick();
        EXPECT_EQ(strider->cls, ghoul);
        EXPECT_EQ(varInt<"hp">(*strider), row.hpAfter);
        EXPECT_EQ(strider->host->actor.morph.present, 0);
        strider->enabled = 0;
    }
}

TEST_F(ObjectUpdatesTest, AHeroLeftOnItsWalkAnimationReturnsToItsIdles)
{
    actorAnim::WorldAnimation animation(world);
    world.services.animation = &animation;
    // "roll" stands for the walk animation: the model has it.
    struct Row {
        std::string_view what;
        std::function<void(World&, Object&, ActorState&)> set;
        std::string_view after;
    };
    // The first row meets the whole condition and goes to "idle"; each of the others breaks one
    // part of it and must stay on "roll". A new condition in the step wants a row of its own here.
    const Row rows[] = {
        {"a hero with nothing to do", [](World&, Object&, ActorState&) {}, "idle"},
        {"not a hero", [](World&, Object& actor, ActorState&) { actor.host->hero = 0; }, "roll"},
        {"in a cutscene", [](World& world, Object&, ActorState&) { world.play.screen.cutscene = 1; }, "roll"},
        {"while a battle runs", [](World& world, Object&, ActorState&) { world.battle.active = 1; }, "roll"},
        {"with a queued action",
         [](World& world, Object&, ActorState& state) {
             ActorAction wait;
             wait.kind = ActionKind::Wait;
             ASSERT_TRUE(state.actions.push(world.runtime.worldArena(), wait).ok());
         },
         "roll"},
        {"waiting ticks", [](World&, Object&, ActorState& state) { state.waitTicks = 3; }, "roll"},
        {"the walk animation once", [](World&, Object&, ActorState& state) { state.animationLooping = 0; }, "roll"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Object* hero = actor();
        hero->host->hero = 1;
        ActorState& state = hero->host->actor;
        IdleSet& idles = state.look.idles[0];
        idles.entries[0] = IdleEntry{"idle", 1, 0};
        idles.count = 1;
        // A leftover walk is one whose playing name matches walk.animation; the looping "roll"
        // started next provides that match.
        state.walk.animation = "roll";
        actorAnim::playAnim(state, "roll", true, false);
        row.set(world, *hero, state);
        tick();
        EXPECT_EQ(state.animationName, row.after);
        hero->enabled = 0;
        // Cutscene and battle are World state and would carry over to the next row, unlike the
        // flags kept in the actor.
        world.play.screen.cutscene = 0;
        world.battle.active = 0;
    }
    // animation is a local that dies with this test body, before the fixture's World does; the
    // service pointer is put back so that it does not dangle.
    world.services.animation = WorldServices::none().animation;
}

TEST_F(ObjectUpdatesTest, ABoxOpensOnceItsCountdownAndAnimationAreOver)
{
    Object* box = actor("box");
    ActorState& state = box->host->actor;
    actorAnim::playAnim(state, "roll", false, false);  // frames 8 to 11 of the model
    state.blendCounter = 0;
    state.animationTime = 0.0f;
    state.holdAtEnd = 1;
    // The 2 is the countdown in ticks. The pending flag goes with it: the loop below reads the
    // flag to learn when the box has opened.
    world.containerOpening = {box, nullptr, 2};
    world.containerOpeningPending = 1;
    int ticks = 0;
    while (world.containerOpeningPending && ticks < 20) {
        tick();
        ++ticks;
    }
    // Two ticks of countdown; the box's step comes before the actor steps
    // that advance its time, so the fifth tick finds the four frames played
    // (time 4) and opens the box.
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(world.containerOpening.box, nullptr);
}

TEST_F(ObjectUpdatesTest, DisabledAndDeletedObjectsAreSkipped)
{
    Object* disabled = anim(HostKind::Anim, "ten", 30);
    // The three anims are alike but for one flag. At 30 per second two ticks mean two frames, so
    // the running one at 2 shows that the ticks did count while the others stayed at 0.
    disabled->enabled = 0;
    Object* deleted = anim(HostKind::Anim, "ten", 30);
    deleted->host->deleted = 1;
    Object* running = anim(HostKind::Anim, "ten", 30);
    tick(2);
    EXPECT_EQ(frameOf(*disabled), 0);
    EXPECT_EQ(frameOf(*deleted), 0);
    EXPECT_EQ(frameOf(*running), 2);
}

TEST_F(ObjectUpdatesTest, TheWalkStepRunsInTheActorUpdate)
{
    // An actor with a path of one point ahead walks toward it every tick.
    Object* strider = actor();
    objectVars::angle(*strider)->value = Value::ofFloat(0.0f);
    ActorState& state = strider->host->actor;
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    // Points, heights and markers run in parallel, one entry for a path point, so all three lists
    // get one. Their memory comes from the runtime's world arena.
    ASSERT_TRUE(state.walk.points.push(arena, PathPoint{10.0f, 0.0f}).ok());
    ASSERT_TRUE(state.walk.heights.push(arena, 0.0f).ok());
    ASSERT_TRUE(state.walk.markers.push(arena, PathMarker{}).ok());
    state.pathIndex = 0;
    state.pathLength = 1;
    state.walk.speed = 1.0f;
    state.walk.noTurn = 1;
    tick(3);
    EXPECT_GT(objectVars::position(*strider).x, 0.0f);
}


// A project whose level counts its "update" calls and OnUpdate events, an
// anim and an actor that count theirs, an area that counts who enters and
// leaves, and three heroes.
constexpr std::string_view kCountingProject = R"(use foundation;
level hall {
    var int updates = 0;
    var int events = 0;
    fn update() { updates = updates + 1; }
    fn OnUpdate() { events = events + 1; }
}
anim torch {
    var int events = 0;
    fn OnUpdate() { events = events + 1; }
}
actor guard {
    var int updates = 0;
    fn update() { updates = updates + 1; }
}
area gate {
    var string log = "";
    fn OnEnter(hero) { log = log + "+" + hero.name; }
    fn OnLeave(hero) { log = log + "-" + hero.name; }
}
module heroes { hero anna { } hero boris { } hero clara { } }
)";

class ScriptedUpdatesTest : public ::testing::Test {
public:
    testing::BlockWorld blocks{{{"hall.qms", std::string(kCountingProject)}}, {true, "hall"}};
    World& world = blocks.world;

    void SetUp() override
    {
        ASSERT_EQ(blocks.checkLog, "");
        // The update reaches the level's own script through currentLevel, which the fixture sets
        // by hand; an ASSERT failing in SetUp keeps the test body from running.
        world.currentLevel = blocks.made("level hall");
        ASSERT_NE(world.currentLevel, nullptr);
    }

    Object* hero(std::string_view key)
    {
        Object* made = blocks.made(key);
        if (made) made->host->heroFlags = 1;
        return made;
    }

    // Stands the actor on the floor under a point of the level picture.
    void standAt(Object& actor, float x, float y)
    {
        // Tests give picture coordinates, the ones the area polygon uses, so a hero can be put
        // inside or outside by the polygon's own numbers. unproject turns them into the world
        // point at height 0.
        const WorldPoint p = projection::unproject(world.camera, x, y, 0.0f);
        objectVars::setPosition(actor, p.x, p.y, p.z);
        actor.host->actor.placed = 1;
    }

    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) ASSERT_TRUE(level::updateObjects(world).ok());
    }
};

TEST_F(ScriptedUpdatesTest, UpdateAndOnUpdateOncePerObjectAndTick)
{
    Object* torch = blocks.made("anim torch");
    Object* guard = blocks.made("actor guard");
    Object* gate = blocks.made("area gate");
    ASSERT_TRUE(torch && guard && gate);
    // The classes differ on purpose: the level has both update and OnUpdate, the torch OnUpdate
    // alone and the guard update alone, so the two ways of being called are counted apart.
    tick(3);
    EXPECT_EQ(testing::BlockWorld::var(*world.currentLevel, "updates"), "3");
    EXPECT_EQ(testing::BlockWorld::var(*world.currentLevel, "events"), "3");
    EXPECT_EQ(testing::BlockWorld::var(*torch, "events"), "3");
    EXPECT_EQ(testing::BlockWorld::var(*guard, "updates"), "3");
    guard->enabled = 0;
    tick();
    EXPECT_EQ(testing::BlockWorld::var(*guard, "updates"), "3") << "a disabled object is passed over";
    EXPECT_EQ(testing::BlockWorld::var(*world.currentLevel, "updates"), "4");
}

TEST_F(ScriptedUpdatesTest, AreaEnterAndLeaveOnceEach)
{
    // The gate's polygon on the level picture: (100, 100) to (300, 300).
    LevelArea polygon;
    polygon.points = {{100, 100, 0}, {300, 100, 0}, {300, 300, 0}, {100, 300, 0}};
    // The outline is derived from the points, so it is computed after they are set and before the
    // area is copied into the geometry.
    polygon.outline = levelFiles::areaOutline(polygon.points);
    world.geometry.areas.push_back(polygon);
    Object* gate = blocks.made("area gate");
    Object* anna = hero("hero heroes::anna");
    Object* boris = hero("hero heroes::boris");
    Object* clara = hero("hero heroes::clara");
    ASSERT_TRUE(gate && anna && boris && clara);
    standAt(*anna, 50, 50);
    standAt(*boris, 200, 200);
    clara->host->actor.placed = 0;
    standAt(*clara, 210, 210);
    // standAt has just set placed again, so it is cleared once more; clara stands inside at (210,
    // 210) but does not count until the step that places her.
    clara->host->actor.placed = 0;

    struct Step {
        std::string_view what;
        std::function<void()> change;
        std::string_view log;
    };
    // The steps build on one another and the log keeps growing, so their order matters. A "+" or
    // "-" is added on a change of side: boris at (200, 200) is inside from the first tick, adds
    // nothing in the second, and leaves at (400, 200), beyond the right edge at 300.
    const Step steps[] = {
        {"boris stands inside; clara is not placed", [] {}, "+boris"},
        {"standing inside raises nothing", [] {}, "+boris"},
        {"anna walks in", [&] { standAt(*anna, 150, 150); }, "+boris+anna"},
        {"boris leaves", [&] { standAt(*boris, 400, 200); }, "+boris+anna-boris"},
        {"a disabled member counts as outside", [&] { anna->enabled = 0; }, "+boris+anna-boris-anna"},
        {"clara is placed inside", [&] { clara->host->actor.placed = 1; }, "+boris+anna-boris-anna+clara"},
        {"and stays", [] {}, "+boris+anna-boris-anna+clara"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        tick();
        EXPECT_EQ(testing::BlockWorld::var(*gate, "log"), "\"" + std::string(step.log) + "\"");
    }
}

// A project whose classes answer OnUpdate but have no "update" method.
constexpr std::string_view kQuietProject = R"(use foundation;
level still {
    var int events = 0;
    fn OnUpdate() { events = events + 1; }
}
anim candle {
    var int events = 0;
    fn OnUpdate() { events = events + 1; }
}
actor sentry {
    var int rounds = 0;
    fn patrol() { rounds = rounds + 1; }
}
)";

// Runs in a process of its own, where "update" was never interned: ticks a
// World whose classes have no "update" method, then one whose classes have
// it. Each unmet expectation is a line on the error stream; the process
// exits 0 only when all are met.
void tickBeforeAndAfterUpdateIsInterned()
{
    std::string failures;
    const auto expect = [&](bool met, std::string_view what) {
        // Failures are gathered as text because this runs in a child process, where a gtest EXPECT
        // would not reach the parent's result.
        if (!met) failures += std::string(what) + "\n";
    };
    // The test has meaning only while "update" is unknown to the name table, so an earlier
    // interning ends the process with 2, apart from the 1 of unmet expectations.
    if (names::find("update")) {
        std::fputs("\"update\" was interned before the test\n", stderr);
        std::exit(2);
    }
    {
        // std::exit does not destroy locals; the inner block makes both Worlds go before the final
        // exit is reached.
        testing::BlockWorld quiet{{{"still.qms", std::string(kQuietProject)}}, {true, "still"}};
        World& world = quiet.world;
        world.currentLevel = quiet.made("level still");
        Object* candle = quiet.made("anim candle");
        Object* sentry = quiet.made("actor sentry");
        expect(quiet.checkLog.empty() && world.currentLevel && candle && sentry, "the quiet project loads");
        if (!failures.empty()) {
            std::fputs(failures.c_str(), stderr);
            std::exit(1);
        }
        for (int i = 0; i < 3; ++i) expect(level::updateObjects(world).ok(), "a quiet tick succeeds");
        expect(!names::find("update"), "ticks without update methods leave \"update\" uninterned");
        expect(testing::BlockWorld::var(*world.currentLevel, "events") == "3", "the level's OnUpdate runs each tick");
        expect(testing::BlockWorld::var(*candle, "events") == "3", "the anim's OnUpdate runs each tick");
        expect(testing::BlockWorld::var(*sentry, "rounds") == "0", "the actor's other method is not called");
        const uint32_t countBefore = names::table().count();

        // Loading classes with "update" interns the name and grows the table:
        // the miss remembered above must not hide their methods.
        testing::BlockWorld counting{{{"hall.qms", std::string(kCountingProject)}}, {true, "hall"}};
        World& hall = counting.world;
        hall.currentLevel = counting.made("level hall");
        Object* guard = counting.made("actor guard");
        expect(counting.checkLog.empty() && hall.currentLevel && guard, "the counting project loads");
        expect(names::find("update").has_value() && names::table().count() > countBefore,
               "loading fn update() interns the name");
        if (failures.empty()) {
            for (int i = 0; i < 3; ++i) expect(level::updateObjects(hall).ok(), "a counting tick succeeds");
            expect(testing::BlockWorld::var(*hall.currentLevel, "updates") == "3",
                   "the level's update runs once per tick after the name is interned");
            expect(testing::BlockWorld::var(*guard, "updates") == "3",
                   "the actor's update runs once per tick after the name is interned");
            expect(testing::BlockWorld::var(*hall.currentLevel, "events") == "3", "OnUpdate still once per tick");
            // The quiet World ticks a fourth time with the name now in the table: its classes
            // still lack the method, and that must be no error.
            expect(level::updateObjects(world).ok(), "the quiet World still ticks");
            expect(testing::BlockWorld::var(*world.currentLevel, "events") == "4", "and its OnUpdate runs");
        }
    }
    if (!failures.empty()) {
        std::fputs(failures.c_str(), stderr);
        std::exit(1);
    }
    std::exit(0);
}

TEST(ObjectUpdatesDeathTest, UpdateIsNotLookedUpUntilInternedThenCalledOncePerTick)
{
    // A process of its own: in this one, other tests may have interned "update".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test binary afresh for the death test, so the name table
    // holds nothing that other tests added; a plain fork would inherit it.
    EXPECT_EXIT(tickBeforeAndAfterUpdateIsInterned(), ::testing::ExitedWithCode(0), "");
}

// Reports the World's current node event while a hook runs,
// "actor@link:point/forward", and how often the path object's NodeResponse
// has answered by then.
void reportNodeEvent(NativeResult& result, void* context, Runtime& runtime, Object*, const Value*, uint32_t)
{
    World& world = *static_cast<World*>(context);
    const NodeEventRecord& event = world.walk.currentNodeEvent;
    std::string text = event.active ? std::string(event.actor->name) + "@" + std::to_string(event.link) + ":" +
                                          std::to_string(event.trackPoint) + "/" + std::to_string(event.forward)
                                    : "none";
    // Link 1 is "patrol" in the test below. Its responses count is read while OnNode runs, so the
    // text "walker@1:5/0 after 2" proves that NodeResponse for this node has already answered.
    const Object* path = world.pathLinkObjects.size() > 1 ? world.pathLinkObjects[1] : nullptr;
    text += " after " + (path ? testing::BlockWorld::var(*path, "responses") : std::string("-"));
    // text is a local string, so its characters are copied to the world arena, where they outlive
    // this call for the script to store.
    result.value = Value::ofString(*arena::copyText(runtime.worldArena(), text));
}

constexpr std::string_view kPathClass = "int responses;\r\nint lastNo;\r\nint lastDir;\r\n"
                                        "function NodeResponse(int no, int dir) {\r\n"
                                        "  responses = responses + 1;\r\n  lastNo = no;\r\n  lastDir = dir;\r\n}\r\n";

TEST(NodeEvents, NodeResponseThenPathOnNodeOncePerNode)
{
    testing::BlockWorld blocks({{"walk.qms", "use foundation;\n"
                                             "component Watcher for path {\n"
                                             "    var int calls = 0;\n"
                                             "    var int no = -1;\n"
                                             "    var int dir = -1;\n"
                                             "    var string walker = \"\";\n"
                                             "    var string seen = \"\";\n"
                                             "    fn OnNode(no, dir, walker) {\n"
                                             "        calls = calls + 1;\n"
                                             "        self.no = no;\n"
                                             "        self.dir = dir;\n"
                                             "        self.walker = walker.name;\n"
                                             "        seen = test::NodeEvent();\n"
                                             "    }\n"
                                             "}\n"
                                             "actor walker { }\n"}},
                               {true, "hall", [](World& world) {
                                    ASSERT_TRUE(classic::install(world.runtime));
                                    const NativeDescriptor descriptor{"string()", "test::NodeEvent"};
                                    EXPECT_TRUE(world.runtime.registerNative("NodeEvent", &world, &reportNodeEvent,
                                                                             descriptor));
                                }});
    ASSERT_EQ(blocks.checkLog, "");
    World& world = blocks.world;
    fixtures::MemoryLevel level;
    // Of the two paths below, "patrol" has a class file in this listing; "gone" at link 0 has none
    // and is used at the end. The entry is written "Patrol.pth" and the path "patrol": the match
    // ignores case.
    level.entries = {"L01.ap", "Patrol.pth"};
    fixtures::MemoryGameData provider{level};
    world.provider = &provider;
    world.generatedSources.emplace("Patrol.pth", kPathClass);
    world.geometry.paths = {LevelPath{"gone", {}, {}}, LevelPath{"patrol", {}, {}}};
    Object* walker = blocks.made("actor walker");
    ASSERT_NE(walker, nullptr);
    ActorWalk& walk = walker->host->actor.walk;

    // The first event makes the path object from "patrol.pth"; its NodeResponse answers.
    walk.nodeEvent = PathMarker{1, 4, 1, 0, 1, 0};
    // The marker's first three numbers are the link, the point and the direction: link 1, point 4,
    // direction 1. NodeResponse gets the last two and stores them as lastNo and lastDir.
    walk.nodePending = 1;
    ASSERT_TRUE(level::updateObjects(world).ok());
    ASSERT_EQ(world.pathLinkObjects.size(), 2u);
    Object* path = world.pathLinkObjects[1];
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->name, "patrol");
    EXPECT_EQ(testing::BlockWorld::var(*path, "responses"), "1");
    EXPECT_EQ(testing::BlockWorld::var(*path, "lastno"), "4");
    EXPECT_EQ(testing::BlockWorld::var(*path, "lastdir"), "1");
    EXPECT_EQ(walk.nodePending, 0);

    // With a component listening, each node gives NodeResponse and then
    // Path.OnNode, once, the current node event set only meanwhile.
    const ComponentDecl* watcherDecl = nullptr;
    for (Module* module : blocks.modules())
        for (const Decl& decl : module->decls)
            for (const ComponentDecl* component : decl.components)
                if (component->name == "Watcher") watcherDecl = component;
    ASSERT_NE(watcherDecl, nullptr);
    Object& watcher = **world::attachComponent(world, *path, *watcherDecl, {});
    struct Row {
        PathMarker marker;
        std::string_view calls, no, dir, seen;
    };
    // responses already stands at 1 from the event before the component was attached, so the first
    // row reads "after 2" and the second "after 3".
    const Row rows[] = {
        {PathMarker{1, 5, 0, 0, 1, 0}, "1", "5", "0", "\"walker@1:5/0 after 2\""},
        {PathMarker{1, 6, 1, 0, 1, 0}, "2", "6", "1", "\"walker@1:6/1 after 3\""},
    };
    for (const Row& row : rows) {
        // nodeEvent holds the marker and nodePending says that it is to be raised; the update
        // clears the flag, so both are set anew for each node.
        walk.nodeEvent = row.marker;
        walk.nodePending = 1;
        ASSERT_TRUE(level::updateObjects(world).ok());
        ASSERT_TRUE(level::updateObjects(world).ok());  // nothing pending: nothing raised
        EXPECT_EQ(testing::BlockWorld::var(watcher, "calls"), row.calls);
        EXPECT_EQ(testing::BlockWorld::var(watcher, "no"), row.no);
        EXPECT_EQ(testing::BlockWorld::var(watcher, "dir"), row.dir);
        EXPECT_EQ(testing::BlockWorld::var(watcher, "walker"), "\"walker\"");
        EXPECT_EQ(testing::BlockWorld::var(watcher, "seen"), row.seen);
    }
    EXPECT_EQ(testing::BlockWorld::var(*path, "responses"), "3");
    EXPECT_EQ(world.walk.currentNodeEvent.active, 0);

    // A link whose class file the level does not list drops its event without a word.
    walk.nodeEvent = PathMarker{0, 1, 1, 0, 1, 0};
    walk.nodePending = 1;
    log::Capture capture;
    ASSERT_TRUE(level::updateObjects(world).ok());
    EXPECT_EQ(world.pathLinkObjects[0], nullptr);
    EXPECT_EQ(capture.text(), "");
    // provider and level are declared after blocks and so are destroyed before it; the World must
    // not be left pointing at them.
    world.provider = nullptr;
}

// A data level makes the path object from its "path" block of the link's
// name, whose own OnNode answers.
TEST(NodeEvents, ADataLevelsPathBlockAnswers)
{
    testing::BlockWorld blocks({{"hall.qms", "use foundation;\n"
                                             "level hall {\n"
                                             "    path Patrol {\n"
                                             "        var int nodes = 0;\n"
                                             "        var int last = -1;\n"
                                             "        fn OnNode(no, dir, walker) { nodes = nodes + 1; last = no; }\n"
                                             "    }\n"
                                             "}\n"
                                             "actor walker { }\n"}},
                               {true, "hall"});
    ASSERT_EQ(blocks.checkLog, "");
    World& world = blocks.world;
    fixtures::MemoryLevel level;
    level.levelBlockKey = "level hall";
    fixtures::MemoryGameData provider{level};
    world.provider = &provider;
    // The link is called "patrol" and the block "Patrol", so they are matched without regard to
    // case.
    world.geometry.paths = {LevelPath{"patrol", {}, {}}};
    Object* walker = blocks.made("actor walker");
    ASSERT_NE(walker, nullptr);
    ActorWalk& walk = walker->host->actor.walk;
    // Two events on one link: nodes reaching 2 below shows that the second used the object the
    // first had made, and last keeps the later point, 3.
    for (const uint16_t point : {2, 3}) {
        walk.nodeEvent = PathMarker{0, point, 1, 0, 1, 0};
        walk.nodePending = 1;
        ASSERT_TRUE(level::updateObjects(world).ok());
    }
    ASSERT_EQ(world.pathLinkObjects.size(), 1u);
    Object* path = world.pathLinkObjects[0];
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->name, "hall::Patrol");
    // The object has a general path class; what the block declares comes in as its one component,
    // and not as a class of its own.
    EXPECT_EQ(path->cls->name, "qm:path");
    EXPECT_EQ(path->components.size(), 1u) << "the block's own code";
    EXPECT_EQ(testing::BlockWorld::var(*path, "nodes"), "2");
    EXPECT_EQ(testing::BlockWorld::var(*path, "last"), "3");
    world.provider = nullptr;
}

} // namespace
} // namespace qm
