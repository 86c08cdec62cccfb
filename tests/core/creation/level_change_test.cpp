// Moving the party between levels on the World host: the level left is kept
// and found again by identity, held calls leave with deep copies of their
// arguments, entering a battle-named level keeps a snapshot of the game and
// moves the shared random numbers on, and a failed change leaves the World
// it started from current (or none, when that World was a battle level).
#include "core/creation/level_change.h"

#include "core/block_world.h"
#include "core/classes/world_objects.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "fixtures/memory_game_data.h"
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include <string>
#include <string_view>

namespace qm {
namespace {

Object* addActor(World& world, std::string_view name, bool hero)
{
    ClassRecord record;
    record.initForExtension("");
    record.kind = HostKind::Actor;
    Object* const made = *world::createObject(world, name, *world.runtime.makeClass(name, nullptr), record);
    if (hero) made->host->heroFlags = 1;
    return made;
}

struct Layers final : WalkAreaService {
    Status setAreaWalkable(World&, std::string_view, bool, int32_t) override { return success(); }
    Status testFloorChange(World&, std::string_view, int32_t) override { return success(); }

    static Status prepare(void* context, World& world)
    {
        world.sceneServices.walkAreas = static_cast<Layers*>(context);
        if (!world.runtime.findObject("Anna")) addActor(world, "Anna", true);
        return success();
    }
};

struct Levels {
    rules::RulesState rules;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    Layers layers;
    WorldHost host;

    Levels()
    {
        host.maker.rules = &rules;
        host.maker.builder = &builder;
        host.maker.layers = {&layers, &Layers::prepare};
    }
    ~Levels() { world::deinit(host); }

    World& open(std::string_view name) { return **world::restart(host, name, WorldOptions{}, nullptr); }
};

TEST(LevelChange, TheLevelLeftIsKeptAndFoundAgainByIdentity)
{
    Levels levels;
    World& aa = levels.open("aa");
    aa.selectedHero = "Anna";
    const Result<ChangeResult> toBb = world::changeLevel(levels.host, "bb");
    ASSERT_TRUE(toBb.ok());
    EXPECT_EQ(toBb->oldLevel, "aa");
    EXPECT_FALSE(toBb->reuseKeptPlayState);
    EXPECT_FALSE(toBb->freeOldPlayState);
    ASSERT_NE(levels.host.current, nullptr);
    EXPECT_EQ(levels.host.current->levelName, "bb");
    EXPECT_EQ(levels.host.keptWorlds.at("aa"), &aa);
    EXPECT_EQ(levels.host.previousLevel, "aa");

    const Result<ChangeResult> back = world::changeLevel(levels.host, "AA");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(levels.host.current, &aa);
    EXPECT_TRUE(back->reuseKeptPlayState);
    EXPECT_EQ(levels.host.keptWorlds.count("aa"), 0u);
    EXPECT_EQ(levels.host.keptWorlds.count("bb"), 1u);
    EXPECT_EQ(levels.host.previousLevel, "bb");
    EXPECT_EQ(aa.selectedHero, "Anna");
}

TEST(LevelChange, HeldCallsLeaveWithTheirOwnCopies)
{
    Levels levels;
    World& aa = levels.open("aa");
    aa.switchTarget = "bb";
    const Value args[] = {Value::ofString(*arena::copyText(aa.stringArena, "bb")), Value::ofInt(3)};
    aa.deferredCalls.calls.push_back({args, 2, natives::DeferredKind::PlaceActor});
    aa.afterBattleMark = 1;
    Result<ChangeResult> changed = world::changeLevel(levels.host, "bb");
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(aa.deferredCalls.calls.empty());
    EXPECT_TRUE(aa.switchTarget.empty());
    EXPECT_EQ(aa.afterBattleMark, 0);
    EXPECT_TRUE(changed->afterBattle);
    ASSERT_EQ(changed->deferred.size(), 1u);
    const natives::DeferredCall& held = changed->deferred[0];
    EXPECT_EQ(held.kind, natives::DeferredKind::PlaceActor);
    ASSERT_EQ(held.count, 2u);
    EXPECT_NE(held.args, args);
    EXPECT_NE(held.args[0].asString().data(), args[0].asString().data());
    // The copies outlive every World.
    world::deinit(levels.host);
    EXPECT_EQ(held.args[0].asString(), "bb");
    EXPECT_EQ(held.args[1].asInt(), 3);
}

TEST(LevelChange, ABattleNamedLevelTakesASnapshotAndMovesTheRandomNumbersOn)
{
    struct Case {
        std::string_view target;
        bool snapshot;
        bool draws;
    };
    const Case cases[] = {
        {"xx__bb", true, true}, {"x__bbb", false, true}, {"xx__b", false, true}, {"xxbb", false, false},
    };
    for (const Case& c : cases) {
        Levels levels;
        levels.open("aa");
        crt_rand::Lcg expected = crt_rand::global;
        if (c.draws) expected.skip(1440);
        ASSERT_TRUE(world::changeLevel(levels.host, c.target).ok()) << c.target;
        EXPECT_EQ(crt_rand::global.state, expected.state) << c.target;
        EXPECT_EQ(levels.host.battleSnapshot.has_value(), c.snapshot) << c.target;
        if (c.snapshot) {
            EXPECT_EQ(levels.host.battleLevel, c.target);
            EXPECT_EQ(levels.host.battleSnapshot->current, "aa");
            ASSERT_NE(levels.host.battleSnapshot->findLevel("aa"), nullptr);
        }
        // Deinit keeps the battle's records.
        world::deinit(levels.host);
        EXPECT_EQ(levels.host.battleSnapshot.has_value(), c.snapshot) << c.target;
    }
}

TEST(LevelChange, AFailedChangeLeavesTheWorldItStartedFrom)
{
    for (const std::string_view name : {"../x", "/etc/passwd", "a\\b", ""}) {
        Levels levels;
        World& aa = levels.open("aa");
        EXPECT_EQ(world::changeLevel(levels.host, name).error(), Error::NotFound) << name;
        EXPECT_EQ(levels.host.current, &aa) << name;
        EXPECT_TRUE(levels.host.keptWorlds.empty()) << name;
    }
    Levels levels;
    World& aa = levels.open("aa");
    levels.builder.failure = Error::NoSuchLevel;
    EXPECT_EQ(world::changeLevel(levels.host, "bb").error(), Error::NoSuchLevel);
    EXPECT_EQ(levels.host.current, &aa);
    EXPECT_TRUE(levels.host.keptWorlds.empty());

    WorldHost empty;
    EXPECT_EQ(world::changeLevel(empty, "bb").error(), Error::NoWorld);
}

TEST(LevelChange, TheHeroesAndTheirItemsAreCarried)
{
    Levels levels;
    World& aa = levels.open("aa");
    addActor(aa, "Guard", false);
    ASSERT_TRUE(world::changeLevel(levels.host, "bb").ok());
    World& bb = *levels.host.current;
    EXPECT_NE(bb.runtime.findObject("Anna"), nullptr);
    EXPECT_EQ(bb.runtime.findObject("Guard"), nullptr);
    EXPECT_FALSE(bb.selectedHero.empty());
}

// An actor that was on a path link's run of points when the party left
// stands at the run's last point, its walk ended; any other walker stays.
TEST(LevelChange, AWalkerOnALinkedRunStandsAtItsEnd)
{
    struct Case {
        const char* name;
        uint32_t next;                  // the next path point
        std::array<uint8_t, 5> linked;  // the points' node flags
        float x, y, z;                  // where it stands afterwards
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"halfway up the run", 2, {0, 1, 1, 1, 0}, 30, 31, 33},
        {"the run's height is none", 1, {1, 1, 0, 0, 0}, 10, 11, 5},
        {"only the next point is linked", 1, {0, 1, 1, 1, 0}, 5, 5, 5},
        {"not yet on the run", 0, {1, 1, 1, 1, 1}, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Levels levels;
        World& aa = levels.open("aa");
        Class* const cls = *aa.runtime.makeClass("Walker", nullptr);
        for (const std::string_view axis : {"x", "y", "z"})
            ASSERT_TRUE(cls->declarations.push(aa.runtime.worldArena(), ClassDeclaration{axis, TypeKind::Float}).ok());
        ClassRecord record;
        record.initForExtension("");
        record.kind = HostKind::Actor;
        Object* const walker = *world::createObject(aa, "Walker", cls, record);
        ActorState& state = walker->host->actor;
        std::pmr::memory_resource& arena = aa.runtime.worldArena();
        for (uint32_t i = 0; i < 5; ++i) {
            ASSERT_TRUE(state.walk.points.push(arena, PathPoint{i * 10.0f, i * 10.0f + 1}).ok());
            ASSERT_TRUE(state.walk.heights.push(arena, i == 1 ? nan : i * 11.0f).ok());
            ASSERT_TRUE(state.walk.markers.push(arena, PathMarker{.link = 0, .trackPoint = static_cast<uint16_t>(i),
                                                                 .forward = 1, .node = c.linked[i]})
                            .ok());
        }
        state.pathLength = 5;
        state.pathIndex = c.next;
        objectVars::setPosition(*walker, 5, 5, 5);
        ASSERT_TRUE(world::changeLevel(levels.host, "bb").ok());
        const objectVars::Position at = objectVars::position(*walker);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        EXPECT_EQ(at.z, c.z);
    }
}

// The battle transition: under the classic rules a name with "__"; under the
// project's rules a "battle" block of that name, the name's "__" (counted as a
// classic fall-back) only while no modules are loaded.
TEST(LevelChange, TheTransitionFollowsTheRulesInForce)
{
    testing::BlockWorld project({{"b.qms", "battle ambush { }\nlevel ford__x { }\n"}});
    testing::WorldHarness bare;
    bare.rules.setProjectRules(true);
    testing::WorldHarness classic;
    struct Case {
        std::string_view name;
        const World* world;
        std::string_view level;
        bool expected;
        uint32_t fallbacks;
    };
    const Case cases[] = {
        {"classic with __", &classic.world, "L01__B", true, 0},
        {"classic without __", &classic.world, "ambush", false, 0},
        {"project battle block", &project.world, "AMBUSH", true, 0},
        {"project without a battle block", &project.world, "ford__x", false, 0},
        {"project without modules", &bare.world, "L01__B", true, 1},
        {"project without modules, no __", &bare.world, "ambush", false, 1},
    };
    for (const Case& c : cases) {
        const uint32_t before = c.world->rules.classicFallbacks();
        EXPECT_EQ(world::usesTransition(*c.world, c.level), c.expected) << c.name;
        EXPECT_EQ(c.world->rules.classicFallbacks() - before, c.fallbacks) << c.name;
    }
}

} // namespace
} // namespace qm
