// The party put on a named area's points, and a battle fighter selected.
#include "core/world_harness.h"

#include "core/camera/projection.h"
#include "core/natives/natives.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/actor_anim.h"
#include "level/actors/party_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

using testing::WorldHarness;

// Checks how a party is put on the points of a named area and what selecting a battle fighter
// changes. SetUp adds two areas, then makes four heroes away from their points; members keeps them
// in the order in which points are handed out. The placement tests call placePartyAtPath, or reach
// it through a native and the animation service, and compare with expectAt. The selection table
// builds its own World per row and needs neither areas nor heroes.
class PartyPlacement : public ::testing::Test {
protected:
    WorldHarness harness;
    World& world = harness.world;
    std::vector<Object*> members;

    void SetUp() override
    {
        LevelArea gate;
        gate.name = "Gate";
        gate.points = {{100.0f, 200.0f, 0.5f}, {300.0f, 220.0f, 1.5f}};
        gate.controlPoint = {400.0f, 260.0f};
        // Stands first in the list, so a placement that ignored the name would put kate at (1, 1)
        // instead of (100, 200).
        world.geometry.areas.push_back(LevelArea{.name = "other", .points = {{1.0f, 1.0f, 0.0f}}});
        world.geometry.areas.push_back(gate);
        for (std::string_view name : {"kate", "rob", "ann", "max"}) members.push_back(hero(name));
    }

    Object* hero(std::string_view name)
    {
        Class* cls = harness.makeClass(name, {{"x", TypeKind::Float}, {"y", TypeKind::Float},
                                              {"z", TypeKind::Float}, {"angle", TypeKind::Float}});
        Object* made = harness.make(name, HostKind::Actor, cls, [](ClassRecord& record) { record.heroFlags = 1; });
        objectVars::setPosition(*made, -5.0f, -5.0f, 0.0f);
        return made;
    }

    // Area points are picture coordinates while actors stand in world coordinates, so the expected
    // spot first goes through the camera to the floor. The facing is compared as the area gives
    // it.
    void expectAt(const Object& member, float x, float y, float angle, const std::string& what)
    {
        const WorldPoint floor = projection::screenToFloor(world, false, x, y);
        const objectVars::Position at = objectVars::position(member);
        EXPECT_FLOAT_EQ(at.x, floor.x) << what;
        EXPECT_FLOAT_EQ(at.y, floor.y) << what;
        EXPECT_FLOAT_EQ(objectVars::asFloat(objectVars::angle(member)), angle) << what;
        EXPECT_EQ(member.host->actor.placed, 1) << what;
    }
};

// Members past the area's points all stand on its control point, facing as point 0.
TEST_F(PartyPlacement, FourMembersOnATwoPointArea)
{
    // The first hero starts with a queued action, a wait, a turn and a holder; placing has to drop
    // them, or it would carry on with them at the new spot.
    ActorState& busy = members[0]->host->actor;
    ASSERT_TRUE(busy.actions.push(world.runtime.worldArena(), ActorAction{}).ok());
    busy.waitTicks = 7;
    busy.turning = 1;
    busy.waitForAnimation = 1;
    busy.holder = members[3];
    // The area is called Gate, so its name has to match regardless of case.
    level::placePartyAtPath(world, "gATE", 0);
    expectAt(*members[0], 100.0f, 200.0f, 0.5f, "member 1");
    expectAt(*members[1], 300.0f, 220.0f, 1.5f, "member 2");
    expectAt(*members[2], 400.0f, 260.0f, 0.5f, "member 3");
    expectAt(*members[3], 400.0f, 260.0f, 0.5f, "member 4");
    EXPECT_EQ(busy.queuedActions(), 0u);
    EXPECT_EQ(busy.waitTicks, 0u);
    EXPECT_EQ(busy.turning, 0);
    EXPECT_EQ(busy.interrupted, 1);
    EXPECT_EQ(busy.holder, nullptr);
    EXPECT_EQ(busy.walk.secondGrid, 0);
}

TEST_F(PartyPlacement, ADisabledMemberStaysAndKeepsItsNumber)
{
    members[1]->enabled = 0;
    level::placePartyAtPath(world, "gate", 1);
    expectAt(*members[0], 100.0f, 200.0f, 0.5f, "member 1");
    EXPECT_FLOAT_EQ(objectVars::position(*members[1]).x, -5.0f);
    EXPECT_EQ(members[1]->host->actor.placed, 0);
    // Ann is still number 3 and gets the control point: the disabled hero keeps its claim on the
    // second point, which stays empty.
    expectAt(*members[2], 400.0f, 260.0f, 0.5f, "member 3");
    EXPECT_EQ(members[0]->host->actor.walk.secondGrid, 1);
    EXPECT_EQ(members[0]->host->actor.onBattleFloor, 1);
}

// The hero native places the party through the World's animation service.
TEST_F(PartyPlacement, ThePlaceHeroesNativeReachesThePlacement)
{
    actorAnim::WorldAnimation animation(world);
    // The World keeps a pointer to this local and outlives the test body, so the services are
    // reset at the end, before animation is destroyed.
    world.services.animation = &animation;
    NativeResult result;
    const Value args[] = {Value::ofString("GATE"), Value::ofInt(1)};
    // Finds the native by its classic name and calls it directly, without a script; the count 2
    // matches args.
    for (const natives::Registration& registration : natives::registrations())
        if (registration.classicName == "PlaceHeroes") registration.fn(result, &world, world.runtime, nullptr, args, 2);
    EXPECT_EQ(result.error, Error::None);
    ASSERT_TRUE(result.value.isInt());
    EXPECT_EQ(result.value.asInt(), 1);
    expectAt(*members[1], 300.0f, 220.0f, 1.5f, "member 2");
    EXPECT_EQ(members[1]->host->actor.walk.secondGrid, 1);
    EXPECT_EQ(world.play.camera.centreOnHero, 1);
    world.services = WorldServices::none();
}

TEST_F(PartyPlacement, NoSuchAreaLeavesThePartyAlone)
{
    level::placePartyAtPath(world, "nowhere", 0);
    level::placePartyAtPath(world, "", 0);  // only an unnamed area answers an empty name
    for (const Object* member : members) {
        EXPECT_FLOAT_EQ(objectVars::position(*member).x, -5.0f) << member->name;
        EXPECT_EQ(member->host->actor.placed, 0) << member->name;
    }
}

TEST_F(PartyPlacement, SelectingAFighterFocusesTheCameraAndPlaysItsLook)
{
    struct Row {
        const char* name;
        int32_t twoHanded;  // of the item in hand; -1: nothing in hand
        bool withSound;
        bool notShown;
        bool walking;
        std::string_view look;  // empty: no look played
    };
    // A two-handed weapon puts g_ before the look's name. The last two rows hold one too, yet a
    // fighter not shown or walking plays no look.
    const Row rows[] = {
        {"one-handed", 0, true, false, false, "fightlook"},
        {"two-handed", 1, false, false, false, "g_fightlook"},
        {"empty hands", -1, false, false, false, "fightlook"},
        {"not shown", 1, true, true, false, ""},
        {"walking", 1, false, false, true, ""},
    };
    for (const Row& row : rows) {
        WorldHarness fresh;
        World& w = fresh.world;
        Object* fighter = fresh.make("kate", HostKind::Actor);
        if (row.twoHanded >= 0) {
            Class* cls = fresh.makeClass("sword", {{"owner", TypeKind::String}, {"place", TypeKind::Int},
                                                   {"two_handed", TypeKind::Int}});
            Object* sword = fresh.make("sword", HostKind::Weapon, cls);
            // The fighter is called kate, so ownership too has to match regardless of case.
            objectVars::owner(*sword)->value = Value::ofString("KATE");
            objectVars::setPlace(*sword, inventory::kInHand);
            setVarInt<"two_handed">(*sword, row.twoHanded);
        }
        // Takes index 0, so that selecting 1 below has to reach kate by her zero-based index.
        w.battle.fighters.push_back(BattleFighter{.object = fresh.make("other", HostKind::Actor)});
        w.battle.fighters.push_back(BattleFighter{.object = fighter, .notShown = static_cast<uint8_t>(row.notShown)});
        ActorState& actor = fighter->host->actor;
        if (row.walking) {
            // A walk is under way while pathIndex is below pathLength, here 1 of 3.
            actor.pathIndex = 1;
            actor.pathLength = 3;
        }
        level::selectFighter(w, 1, row.withSound);
        EXPECT_EQ(w.play.camera.focus, fighter) << row.name;
        EXPECT_EQ(w.sound.sounds.size(), row.withSound ? 1u : 0u) << row.name;
        if (row.withSound && !w.sound.sounds.empty()) {
            EXPECT_EQ(w.sound.sounds.front().name, "selecthero") << row.name;
            EXPECT_EQ(w.sound.sounds.front().positional, 0) << row.name;
        }
        // A played look interrupts the actor, is waited for and does not loop; without one these
        // fields keep their zeros.
        EXPECT_EQ(actor.animationName, row.look) << row.name;
        EXPECT_EQ(actor.interrupted, row.look.empty() ? 0 : 1) << row.name;
        EXPECT_EQ(actor.waitForAnimation, row.look.empty() ? 0 : 1) << row.name;
        EXPECT_EQ(actor.animationLooping, 0) << row.name;
    }
}

TEST_F(PartyPlacement, SelectingAFighterTheBattleLacksDoesNothing)
{
    // This battle has no fighters, so 3 is out of range; camera and sound have to stay untouched
    // even though a sound is asked for.
    level::selectFighter(world, 3, true);
    EXPECT_EQ(world.play.camera.focus, nullptr);
    EXPECT_TRUE(world.sound.sounds.empty());
}

} // namespace
} // namespace qm
