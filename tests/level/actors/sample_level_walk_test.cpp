// The sample game's L01 made as a run makes it, over its classic archives: a
// hero planned across the wall of its walk map goes through the link
// "patrol", raising the link's node events in track order (in reverse on the
// way back), and arrives; each event names "patrol.pth", a class of the
// level whose "NodeResponse" takes the node.
#include "core/camera/projection.h"
#include "core/classes/world_objects.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "fixtures/walk_fixtures.h"
#include "level/actors/walking.h"
#include "level/sample_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

class SampleLevelWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample_.open();
        ASSERT_FALSE(HasFatalFailure());
        world_ = sample_.world();
        ASSERT_EQ(world_->currentLevel->name, "L01");
        // The level's own actors declare no position; the hero's class does.
        Result<Class*> cls = world_->runtime.makeClass("hero", nullptr);
        ASSERT_TRUE(cls);
        for (const std::string_view name : {"x", "y", "z", "angle"}) {
            const ClassDeclaration declared{name, TypeKind::Float};
            ASSERT_TRUE((*cls)->declarations.push(world_->runtime.worldArena(), declared));
        }
        const Result<Object*> hero = world::createObjectOfKind(*world_, "hero", *cls, ".hro");
        ASSERT_TRUE(hero);
        hero_ = *hero;
        ASSERT_EQ(hero_->host->kind, HostKind::Actor);
    }

    // Stands the hero on the floor under a point of the background picture,
    // at the walk map's height there.
    void standAt(float px, float py)
    {
        const WalkMap& walk = *world_->geometry.walk;
        const auto cell = walk.cells[static_cast<size_t>(py / 8) * walk.width + static_cast<size_t>(px / 8)];
        const WorldPoint p = projection::unproject(world_->camera, px, py, cell.height);
        objectVars::setPosition(*hero_, p.x, p.y, p.z);
    }

    // The node markers of the planned path: "link:track point:forward".
    std::vector<std::string> nodeMarkers() const
    {
        std::vector<std::string> out;
        for (const PathMarker& m : hero_->host->actor.walk.markers.span())
            if (m.node)
                out.push_back(std::to_string(m.link) + ":" + std::to_string(m.trackPoint) + ":" +
                              std::to_string(m.forward));
        return out;
    }

    // The walk-map cell under the path's point i.
    std::pair<uint32_t, uint32_t> pathCell(uint32_t i) const
    {
        const ActorState& state = hero_->host->actor;
        const PathPoint p = state.walk.points[i];
        const ProjectedPoint q = projection::project(world_->camera, {p.x, p.y, state.walk.heights[i]});
        return {static_cast<uint32_t>(q.x / 8), static_cast<uint32_t>(q.y / 8)};
    }

    // The index of the path's first node point.
    uint32_t firstNode() const
    {
        const ActorState& state = hero_->host->actor;
        uint32_t i = 0;
        while (i < state.walk.markers.size() && !state.walk.markers[i].node) ++i;
        return i;
    }

    // Steps the walk until it ends (at most `limit` ticks) and hands every
    // node event to the path class's object, as the object update does; the
    // events as "class track point forward", and the tick of arrival (0: none).
    uint32_t walkToTheEnd(uint32_t limit, std::vector<std::string>& events)
    {
        ActorState& state = hero_->host->actor;
        for (uint32_t tick = 1; tick <= limit; ++tick) {
            EXPECT_TRUE(level::walking::step(*world_, *hero_)) << tick;
            level::path::ClassFileName name;
            const Result<std::optional<std::string_view>> taken =
                level::path::takeNodeEventClass(*world_, *hero_, name);
            EXPECT_TRUE(taken) << tick;
            if (taken && *taken) {
                const auto& event = state.walk.nodeEvent;
                events.push_back(std::string(**taken) + " " + std::to_string(event.trackPoint) + " " +
                                 std::to_string(event.forward));
                respond(**taken, event.trackPoint, event.forward);
            }
            if (state.pathIndex >= state.pathLength) return tick;
        }
        return 0;
    }

    // The path object of the level's class file, made on its first event.
    void respond(std::string_view classFile, int32_t node, int32_t forward)
    {
        if (!path_) {
            const Result<Class*> cls = world_->runtime.classicClass(classFile);
            ASSERT_TRUE(cls) << errorName(cls.error());
            const Result<Object*> made = world::createObjectOfKind(*world_, "patrol", *cls, ".pth");
            ASSERT_TRUE(made);
            path_ = *made;
        }
        const Value args[] = {Value::ofInt(node), Value::ofInt(forward)};
        const CallResult result =
            world_->runtime.callMethod(*path_, *names::intern("NodeResponse"), "NodeResponse", args);
        EXPECT_EQ(result.error, Error::None);
    }

    int32_t pathVar(std::string_view name) const
    {
        const VarSlot* slot = path_ ? path_->varById(*names::find(name)) : nullptr;
        return slot ? slot->value.classicInt() : -1;
    }

    // The hero stands within a step's reach of the centre of the target's
    // cell, lifted to the cell's height: the path's last point.
    void expectArrivedAt(float px, float py)
    {
        const WalkMap& walk = *world_->geometry.walk;
        const auto cx = static_cast<uint32_t>(px / 8), cy = static_cast<uint32_t>(py / 8);
        const float height = walk.cells[size_t{cy} * walk.width + cx].height;
        const WorldPoint goal = projection::unproject(world_->camera, static_cast<float>(cx) * 8 + 4,
                                                      static_cast<float>(cy) * 8 + 4, height);
        const objectVars::Position at = objectVars::position(*hero_);
        const float reach = std::sqrt(1.5f) * level::walking::walkSpeed(*world_, hero_->host->actor);
        EXPECT_LT(std::hypot(at.x - goal.x, at.y - goal.y), reach);
        EXPECT_NEAR(at.z, height, 1.0f);
    }

    testing::SampleLevel sample_;
    World* world_ = nullptr;
    Object* hero_ = nullptr;
    Object* path_ = nullptr;
};

TEST_F(SampleLevelWalk, AHeroCrossesTheWallThroughThePatrolLinkAndArrives)
{
    // The level's walk map and its link as the fixture writer wrote them.
    const WalkMap& walk = *world_->geometry.walk;
    ASSERT_EQ(walk.width, 80u);
    ASSERT_EQ(world_->geometry.paths.size(), 2u);
    EXPECT_EQ(world_->geometry.paths[0].name, "patrol");

    // From the start area, left of the wall, to the gate right of it.
    standAt(200, 300);
    ASSERT_TRUE(level::walking::planWalk(*world_, *hero_, 520, 180));
    ASSERT_GT(hero_->host->actor.pathLength, 0u) << "a way over the wall";
    EXPECT_EQ(nodeMarkers(), (std::vector<std::string>{"0:0:1", "0:1:1", "0:2:1", "0:3:1"}));
    // Onto the track from the first end's cell; the last node is the second end's centre.
    const uint32_t first = firstNode();
    ASSERT_GT(first, 0u);
    const auto [firstX, firstY] = fixtures::kPatrolFirstEnd;
    const auto [secondX, secondY] = fixtures::kPatrolSecondEnd;
    EXPECT_EQ(pathCell(first - 1), std::make_pair(firstX, firstY));
    EXPECT_EQ(pathCell(first + 3), std::make_pair(secondX, secondY));
    std::vector<std::string> events;
    EXPECT_NE(walkToTheEnd(3000, events), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"patrol.pth 0 1", "patrol.pth 1 1", "patrol.pth 2 1",
                                                "patrol.pth 3 1"}));
    expectArrivedAt(520, 180);
    EXPECT_EQ(pathVar("passed"), 4);
    EXPECT_EQ(pathVar("lastNode"), 3);
    EXPECT_EQ(pathVar("lastForward"), 1);

    // And back: the link from its second end, the track in reverse.
    ASSERT_TRUE(level::walking::planWalk(*world_, *hero_, 240, 300));
    EXPECT_EQ(nodeMarkers(), (std::vector<std::string>{"0:3:0", "0:2:0", "0:1:0", "0:0:0"}));
    events.clear();
    EXPECT_NE(walkToTheEnd(3000, events), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"patrol.pth 3 0", "patrol.pth 2 0", "patrol.pth 1 0",
                                                "patrol.pth 0 0"}));
    expectArrivedAt(240, 300);
    EXPECT_EQ(pathVar("passed"), 8);
    EXPECT_EQ(pathVar("lastNode"), 0);
    EXPECT_EQ(pathVar("lastForward"), 0);

    // Without its links the wall has no way over.
    world_->geometry.paths.clear();
    ASSERT_TRUE(level::walking::planWalk(*world_, *hero_, 520, 180));
    EXPECT_EQ(hero_->host->actor.pathLength, 0u);
}

TEST_F(SampleLevelWalk, WalksOnOneSideOfTheWallKeepOffTheLink)
{
    // The door and the start area share the left side; the lamp, the pillar
    // and the gate the right one: no node on either walk.
    const struct {
        float fromX, fromY, toX, toY;
    } walks[] = {{240, 300, 200, 150}, {400, 150, 440, 200}, {440, 200, 520, 180}};
    for (const auto& one : walks) {
        SCOPED_TRACE(std::to_string(one.fromX) + "," + std::to_string(one.fromY));
        standAt(one.fromX, one.fromY);
        ASSERT_TRUE(level::walking::planWalk(*world_, *hero_, one.toX, one.toY));
        ASSERT_GT(hero_->host->actor.pathLength, 0u);
        EXPECT_TRUE(nodeMarkers().empty());
        std::vector<std::string> events;
        EXPECT_NE(walkToTheEnd(3000, events), 0u);
        EXPECT_TRUE(events.empty());
        expectArrivedAt(one.toX, one.toY);
    }
}

} // namespace
} // namespace qm
