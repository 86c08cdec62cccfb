// Walk planning, the path search and the movement step on small walk maps,
// with a stand-in animation seam that records what the walk starts.
#include "level/actors/walking.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "fixtures/walk_fixtures.h"
#include "loaders/levels/paths_file.h"
#include "loaders/levels/walk_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

class RecordingWalkAnimation final : public ActorAnimation {
public:
    std::vector<std::string> calls;
    void playAnim(Object&, std::string_view name, bool loop, bool playing) override
    {
        calls.push_back("play " + std::string(name) + (loop ? " loop" : "") + (playing ? " wait" : ""));
    }
    void pickIdle(Object&) override { calls.emplace_back("idle"); }
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
};

// Fails once its budget is spent.
class BudgetResource final : public std::pmr::memory_resource {
public:
    explicit BudgetResource(size_t budget) : budget_(budget) {}
    size_t outstanding = 0;

private:
    void* do_allocate(size_t bytes, size_t align) override
    {
        if (bytes > budget_) throw std::bad_alloc();
        budget_ -= bytes;
        outstanding += bytes;
        return std::pmr::new_delete_resource()->allocate(bytes, align);
    }
    void do_deallocate(void* p, size_t bytes, size_t align) override
    {
        outstanding -= bytes;
        std::pmr::new_delete_resource()->deallocate(p, bytes, align);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    size_t budget_;
};

fixtures::WalkFixture walkOf(uint32_t width, uint32_t height, std::vector<std::pair<uint32_t, uint32_t>> walkable)
{
    fixtures::WalkFixture map;
    map.width = width;
    map.height = height;
    map.cells.assign(size_t{width} * height, fixtures::WalkCellRow{});
    for (const auto& [x, y] : walkable) map.cells[size_t{y} * width + x].flags = 1;
    return map;
}

class WalkingTest : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    RecordingWalkAnimation animation;
    Object* actor = nullptr;

    void SetUp() override
    {
        world.services.animation = &animation;
        actor = harness.make("hero", HostKind::Actor,
                             harness.makeClass("Hero", {{"x", TypeKind::Float},
                                                        {"y", TypeKind::Float},
                                                        {"z", TypeKind::Float},
                                                        {"angle", TypeKind::Float}}));
    }

    ActorState& state() { return actor->host->actor; }

    void load(const fixtures::WalkFixture& map)
    {
        world.geometry.walk = *levelFiles::readWalkMap(map.walkFile());
        world.geometry.paths = *levelFiles::parsePaths(map.pathsFile());
    }

    // Stands the actor on the floor under a point of the background picture.
    void standAt(float px, float py, float height = 0.0f)
    {
        const WorldPoint p = projection::unproject(world.camera, px, py, height);
        objectVars::setPosition(*actor, p.x, p.y, p.z);
    }

    PicturePoint pathPicturePoint(uint32_t i)
    {
        const PathPoint p = state().walk.points[i];
        const ProjectedPoint q = projection::project(world.camera, {p.x, p.y, state().walk.heights[i]});
        return {q.x, q.y};
    }

    // The cells of the path's ordinary points (their picture points / 8).
    std::vector<std::pair<int, int>> pathCells()
    {
        std::vector<std::pair<int, int>> out;
        for (uint32_t i = 0; i < state().walk.points.size(); ++i) {
            if (state().walk.markers[i].node) {
                out.emplace_back(-1, state().walk.markers[i].trackPoint);
                continue;
            }
            const PicturePoint q = pathPicturePoint(i);
            out.emplace_back(static_cast<int>(std::floor(q.x / 8.0f + 1e-3f)),
                             static_cast<int>(std::floor(q.y / 8.0f + 1e-3f)));
        }
        return out;
    }

    uint32_t walkUntilArrival(uint32_t limit)
    {
        for (uint32_t tick = 1; tick <= limit; ++tick) {
            EXPECT_TRUE(level::walking::step(world, *actor));
            if (state().pathIndex >= state().pathLength) return tick;
        }
        return 0;
    }
};

TEST_F(WalkingTest, NearestWalkableTable)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> walkable;
        int32_t x, y;
        std::optional<level::WalkCellPos> expected;
    };
    const std::vector<Case> cases = {
        {"itself", {{5, 5}}, 5, 5, level::WalkCellPos{5, 5}},
        {"side before corner", {{4, 4}, {6, 5}}, 5, 5, level::WalkCellPos{6, 5}},
        {"corners tie to row order", {{6, 4}, {4, 4}, {4, 6}}, 5, 5, level::WalkCellPos{4, 4}},
        {"ring two nearest", {{7, 7}, {5, 7}, {3, 6}}, 5, 5, level::WalkCellPos{5, 7}},
        {"ring two ties", {{7, 5}, {3, 5}}, 5, 5, level::WalkCellPos{3, 5}},
        {"too far", {{8, 5}}, 5, 5, std::nullopt},
        {"outside the grid", {{0, 0}}, -2, -2, level::WalkCellPos{0, 0}},
        {"far outside", {{0, 0}}, -2000000000, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        const fixtures::WalkFixture map = walkOf(12, 12, c.walkable);
        const WalkMap grid = *levelFiles::readWalkMap(map.walkFile());
        EXPECT_EQ(level::walkGrid::nearestWalkable(grid, c.x, c.y), c.expected) << c.name;
    }
}

TEST_F(WalkingTest, EdgeCases)
{
    // A target on a blocked cell with walkable cells 3 and 4 away takes the nearer.
    {
        fixtures::WalkFixture map = walkOf(20, 20, {{2, 2}, {13, 10}, {10, 14}});
        load(map);
        standAt(20, 20);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 84, 84));  // cell (10, 10)
        // No way from (2, 2) to (13, 10): the walk stops without a path.
        EXPECT_EQ(state().pathLength, 0u);
    }
    {
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        for (uint32_t x = 0; x < 20; ++x) cells.emplace_back(x, 2);
        for (uint32_t y = 2; y < 20; ++y) cells.emplace_back(13, y);
        cells.emplace_back(10, 14);
        for (uint32_t x = 10; x < 13; ++x) cells.emplace_back(x, 17);
        for (uint32_t y = 14; y < 17; ++y) cells.emplace_back(10, y);
        load(walkOf(20, 20, cells));
        standAt(20, 20);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 84, 84));
        ASSERT_GT(state().pathLength, 0u);
        EXPECT_EQ(pathCells().back(), (std::pair<int, int>{13, 10})) << "3 cells away beats (10, 14) at 4";
    }
    {
        // Two at equal distance: the upper one.
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        for (uint32_t y = 0; y < 20; ++y) cells.emplace_back(2, y);
        for (uint32_t x = 2; x < 20; ++x) cells.emplace_back(x, 7), cells.emplace_back(x, 13);
        load(walkOf(20, 20, cells));
        standAt(20, 20);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 84, 84));
        EXPECT_EQ(pathCells().back(), (std::pair<int, int>{10, 7}));
    }
    // More than 5 cells from any walkable cell: a running walk stops.
    {
        load(walkOf(30, 30, {{1, 1}, {2, 1}, {3, 1}}));
        standAt(12, 12);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 28, 12));
        ASSERT_EQ(state().pathLength, 3u);
        state().animationLooping = 1;  // the walk animation plays
        state().animationName = "walk";
        animation.calls.clear();
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 8 * 15 + 4, 8 * 15 + 4));
        EXPECT_EQ(state().pathLength, 0u);
        EXPECT_EQ(animation.calls, std::vector<std::string>{"idle"});
    }
    // An actor on a blocked cell next to a walkable one starts from it.
    {
        load(walkOf(10, 10, {{3, 2}, {4, 2}, {5, 2}, {6, 2}}));
        standAt(21, 20);  // cell (2, 2), 7 pixels from (3, 2)
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 52, 20));
        const auto cells = pathCells();
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells.front(), (std::pair<int, int>{3, 2}));
        EXPECT_EQ(cells.back(), (std::pair<int, int>{6, 2}));
    }
    // Open grid: diagonal n cells cost 7n, straight 5n.
    {
        fixtures::WalkFixture map = walkOf(30, 30, {});
        for (auto& cell : map.cells) cell.flags = 1;
        load(map);
        level::WalkSearchReport report;
        standAt(2 * 8 + 4, 2 * 8 + 4);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 12 * 8 + 4, 12 * 8 + 4, world.worldAllocator, &report));
        EXPECT_TRUE(report.found);
        EXPECT_EQ(report.cost, 70);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 2 * 8 + 4, 20 * 8 + 4, world.worldAllocator, &report));
        EXPECT_EQ(report.cost, 90);
    }
    // The first path point 20 pixels away: 3 points at 1/3, 2/3 and all of it.
    {
        load(walkOf(10, 10, {{2, 2}, {3, 2}}));
        standAt(0.0f, 20.0f);  // cell (0, 2), blocked: start (2, 2) at 20 px
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 28, 20));
        ASSERT_EQ(state().pathLength, 4u);
        const float xs[] = {20.0f / 3.0f, 40.0f / 3.0f, 20.0f, 28.0f};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(pathPicturePoint(i).x, xs[i], 1e-3f) << i;
            EXPECT_NEAR(pathPicturePoint(i).y, 20.0f, 1e-3f) << i;
        }
    }
}

TEST_F(WalkingTest, WithoutAWalkGridTheActorWalksStraightAndArrivesOnThePredictedTick)
{
    world.geometry.walk.reset();
    standAt(100, 100);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 130, 100));
    ASSERT_EQ(state().pathLength, 1u);
    EXPECT_EQ(animation.calls, std::vector<std::string>{"play walk loop"});
    const WorldPoint goal = projection::unproject(world.camera, 130, 100, 0);
    EXPECT_FLOAT_EQ(state().walk.points[0].x, goal.x);
    EXPECT_FLOAT_EQ(state().walk.points[0].y, goal.y);
    const objectVars::Position at = objectVars::position(*actor);
    const double distance = std::hypot(goal.x - at.x, goal.y - at.y);
    // Speed 1: a move a tick while the point is sqrt(1.5) away or more, then the tick that reaches it.
    const auto moves = static_cast<uint32_t>(std::ceil(distance - std::sqrt(1.5)));
    animation.calls.clear();
    EXPECT_EQ(walkUntilArrival(200), moves + 1);
    EXPECT_EQ(animation.calls, std::vector<std::string>{"idle"});
}

// The facing follows the walk by the turn speed (0.1 without "turn_speed")
// while the actor moves on; only a battle walk's turn record makes it stand
// and turn first, so its arrival comes a tick later per unfinished step.
TEST_F(WalkingTest, TurningGoesByTheTurnSpeed)
{
    world.geometry.walk.reset();
    standAt(100, 100);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 130, 100));
    const objectVars::Position at = objectVars::position(*actor);
    const PathPoint goal = state().walk.points[0];
    const float direction = std::atan2(goal.y - at.y, goal.x - at.x);  // -30 degrees on the floor
    ASSERT_NEAR(direction, -0.5235988f, 1e-5f);
    ASSERT_TRUE(level::walking::step(world, *actor));
    EXPECT_NEAR(objectVars::asFloat(objectVars::angle(*actor)), -0.1f, 1e-6f);
    EXPECT_NE(objectVars::position(*actor).x, at.x) << "the actor moved while it turned";
    const double distance = std::hypot(goal.x - at.x, goal.y - at.y);
    const auto moves = static_cast<uint32_t>(std::ceil(distance - std::sqrt(1.5)));
    EXPECT_EQ(walkUntilArrival(200) + 1, moves + 1) << "the arrival tick is unchanged";
    EXPECT_NEAR(objectVars::asFloat(objectVars::angle(*actor)), direction, 1e-6f);

    // With a turn record: five steps of 0.1 leave 0.024; the sixth ends the
    // turn and moves in the same tick.
    objectVars::setPosition(*actor, at.x, at.y, at.z);
    objectVars::storeCoordinate(objectVars::angle(*actor), 0.0f);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 130, 100));
    state().walk.turn = WalkTurn{.animation = "sidestep", .startX = at.x, .startY = at.y, .active = 1};
    animation.calls.clear();
    for (int tick = 0; tick < 5; ++tick) ASSERT_TRUE(level::walking::step(world, *actor));
    EXPECT_EQ(objectVars::position(*actor).x, at.x) << "standing while it turns";
    EXPECT_TRUE(animation.calls.empty()) << "no stepping slot, no stepping";
    EXPECT_EQ(walkUntilArrival(200), moves + 1);
    EXPECT_EQ(animation.calls, (std::vector<std::string>{"play sidestep loop", "idle"}));
}

TEST_F(WalkingTest, SpeedTwoTakesThePointWithinTheSquareRootOfSix)
{
    world.geometry.walk.reset();
    standAt(100, 100);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 100, 100));
    state().walk.speed = 2.0f;
    const PathPoint p = state().walk.points[0];
    objectVars::setPosition(*actor, p.x + 2.46f, p.y, 0);
    ASSERT_TRUE(level::walking::step(world, *actor));
    EXPECT_EQ(state().pathLength, 1u) << "2.46 away: still moving";
    EXPECT_NEAR(objectVars::position(*actor).x, p.x + 0.46f, 1e-4f);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 100, 100));
    state().walk.speed = 2.0f;
    objectVars::setPosition(*actor, state().walk.points[0].x + 2.44f, state().walk.points[0].y, 0);
    ASSERT_TRUE(level::walking::step(world, *actor));
    EXPECT_EQ(state().pathLength, 0u) << "2.44 away: reached";
}

TEST_F(WalkingTest, GoldenPathOnTheCrossingMap)
{
    load(fixtures::crossingWalk());
    standAt(4 * 8 + 4, 3 * 8 + 4);
    level::WalkSearchReport report;
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 30 * 8 + 4, 26 * 8 + 4, world.worldAllocator, &report));
    std::string cells;
    for (const auto& [x, y] : pathCells()) cells += std::to_string(x) + "," + std::to_string(y) + " ";
    // Diagonally down to the link's first end, the track and the second end
    // marked as nodes, then diagonally and straight down to the target.
    EXPECT_EQ(cells, "4,3 5,4 6,5 7,6 8,7 9,8 10,9 11,10 12,11 13,12 14,13 15,14 16,15 17,15 -1,0 -1,1 -1,2 -1,3 "
                     "23,15 24,16 25,17 26,18 27,19 28,20 29,21 30,22 30,23 30,24 30,25 30,26 ");
    EXPECT_EQ(report.cost, 163);
    EXPECT_EQ(report.expanded, 938u);

    // The predicted arrival: at speed 1 each tick moves one unit toward the
    // next point while it is sqrt(1.5) away or more; a reached point gives way
    // to the next in the same tick, but a tick that reaches a node or the
    // last point does nothing more.
    std::vector<PathPoint> points(state().walk.points.begin(), state().walk.points.end());
    std::vector<uint8_t> nodes;
    for (const PathMarker& m : state().walk.markers.span()) nodes.push_back(m.node);
    double x = objectVars::position(*actor).x;
    double y = objectVars::position(*actor).y;
    uint32_t predicted = 1;
    for (size_t i = 0; i < points.size(); ++i) {
        for (;;) {
            const double dx = points[i].x - x;
            const double dy = points[i].y - y;
            const double d = std::hypot(dx, dy);
            if (d * d < 1.5) break;
            x += dx / d;
            y += dy / d;
            ++predicted;
        }
        if (nodes[i] && i + 1 < points.size()) ++predicted;  // the tick that reaches a node ends there
    }
    uint32_t tick = 0;
    while (state().pathIndex < state().pathLength && tick < 2000) {
        ++tick;
        ASSERT_TRUE(level::walking::step(world, *actor));
        level::path::ClassFileName name;
        ASSERT_TRUE(level::path::takeNodeEventClass(world, *actor, name));
    }
    EXPECT_EQ(tick, predicted);
    const WorldPoint goal = projection::unproject(world.camera, 30 * 8 + 4, 26 * 8 + 4, 12);
    EXPECT_NEAR(objectVars::position(*actor).x, goal.x, 1.3f);
    EXPECT_NEAR(objectVars::position(*actor).y, goal.y, 1.3f);
    EXPECT_NEAR(objectVars::position(*actor).z, 12.0f, 1e-3f);
}

TEST_F(WalkingTest, CrossingTheLinkBothWaysMarksTheTrack)
{
    load(fixtures::crossingWalk());
    standAt(12 * 8 + 4, 15 * 8 + 4);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 28 * 8 + 4, 15 * 8 + 4));
    std::string forward;
    for (const PathMarker& m : state().walk.markers.span())
        if (m.node) forward += std::to_string(m.link) + ":" + std::to_string(m.trackPoint) + ":" + std::to_string(m.forward) + " ";
    EXPECT_EQ(forward, "0:0:1 0:1:1 0:2:1 0:3:1 ");
    const auto cells = pathCells();
    // The track's first point starts the link: picture (148, 124) at height 4.
    uint32_t first = 0;
    while (!state().walk.markers[first].node) ++first;
    EXPECT_NEAR(pathPicturePoint(first).x, 148.0f, 1e-3f);
    EXPECT_NEAR(pathPicturePoint(first).y, 124.0f, 1e-3f);
    EXPECT_FLOAT_EQ(state().walk.heights[first], 4.0f);
    EXPECT_FLOAT_EQ(state().walk.heights[first + 3], 12.0f) << "the second end's centre at the grid's height";
    EXPECT_EQ(cells[first - 1], (std::pair<int, int>{17, 15}));
    EXPECT_EQ(cells[first + 4], (std::pair<int, int>{23, 15}));

    // The node events come one per marked point, and a tick stops at each.
    std::vector<std::string> events;
    for (uint32_t tick = 0; tick < 400 && state().pathIndex < state().pathLength; ++tick) {
        ASSERT_TRUE(level::walking::step(world, *actor));
        level::path::ClassFileName name;
        const auto taken = level::path::takeNodeEventClass(world, *actor, name);
        ASSERT_TRUE(taken);
        if (*taken) events.push_back(std::string(**taken) + " " + std::to_string(state().walk.nodeEvent.trackPoint));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"ladder.pth 0", "ladder.pth 1", "ladder.pth 2", "ladder.pth 3"}));

    standAt(28 * 8 + 4, 15 * 8 + 4, 12);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 12 * 8 + 4, 15 * 8 + 4));
    std::string back;
    for (const PathMarker& m : state().walk.markers.span())
        if (m.node) back += std::to_string(m.link) + ":" + std::to_string(m.trackPoint) + ":" + std::to_string(m.forward) + " ";
    EXPECT_EQ(back, "0:3:0 0:2:0 0:1:0 0:0:0 ");
}

TEST_F(WalkingTest, FaultsOfLevelData)
{
    // Link ends that are not numbers or lie off the grid are passed over.
    fixtures::WalkFixture map = fixtures::crossingWalk();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const fixtures::Float4 link : {fixtures::Float4{nan, 15, 23, 15}, fixtures::Float4{17, 15, inf, 15},
                                        fixtures::Float4{17, 15, 40, 15}, fixtures::Float4{-1, 15, 23, 15},
                                        fixtures::Float4{17, 15, 23, -inf}}) {
        load(map);
        world.geometry.paths[0].link = link;
        standAt(12 * 8 + 4, 15 * 8 + 4);
        ASSERT_TRUE(level::walking::planWalk(world, *actor, 28 * 8 + 4, 15 * 8 + 4));
        EXPECT_EQ(state().pathLength, 0u) << "no way over the wall";
    }
    // A position that is not a number gives no start cell: the walk stops.
    load(map);
    standAt(12 * 8 + 4, 15 * 8 + 4);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 16 * 8 + 4, 15 * 8 + 4));
    ASSERT_GT(state().pathLength, 0u);
    state().animationLooping = 1;
    state().animationName = "walk";
    objectVars::setPosition(*actor, nan, 0, 0);
    animation.calls.clear();
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 16 * 8 + 4, 15 * 8 + 4));
    EXPECT_EQ(state().pathLength, 0u);
    EXPECT_EQ(animation.calls, std::vector<std::string>{"idle"});

    // A link name the safe-path check refuses: warned once, its node events dropped.
    load(map);
    world.geometry.paths[0].name = "../ladder";
    standAt(12 * 8 + 4, 15 * 8 + 4);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 28 * 8 + 4, 15 * 8 + 4));
    uint32_t named = 0;
    for (uint32_t tick = 0; tick < 400 && state().pathIndex < state().pathLength; ++tick) {
        ASSERT_TRUE(level::walking::step(world, *actor));
        level::path::ClassFileName name;
        const bool pending = state().walk.nodePending != 0;
        const auto taken = level::path::takeNodeEventClass(world, *actor, name);
        ASSERT_TRUE(taken);
        named += taken->has_value() ? 1 : 0;
        EXPECT_EQ(state().walk.nodePending, 0) << pending;
    }
    EXPECT_EQ(named, 0u);
    ASSERT_TRUE(world.loadProblems.contains("class ../ladder.pth"));
    EXPECT_EQ(world.loadProblems.at("class ../ladder.pth"), 1u);
}

TEST_F(WalkingTest, StartFarFromTheGridAndTheSecondGrid)
{
    // Nothing walkable within two cells of the actor: the cell of the 33 x 33
    // window nearest to both the actor's cell and the target starts the walk.
    std::vector<std::pair<uint32_t, uint32_t>> row;
    for (uint32_t x = 0; x < 40; ++x) row.emplace_back(x, 5);
    load(walkOf(40, 10, row));
    standAt(10 * 8 + 4, 1 * 8 + 4);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 30 * 8 + 4, 5 * 8 + 4));
    auto cells = pathCells();
    ASSERT_GE(cells.size(), 5u);
    EXPECT_EQ(std::vector(cells.end() - 5, cells.end()),
              (std::vector<std::pair<int, int>>{{26, 5}, {27, 5}, {28, 5}, {29, 5}, {30, 5}}));

    // The second-grid flag walks on the second grid when there is one.
    std::vector<std::pair<uint32_t, uint32_t>> other;
    for (uint32_t x = 0; x < 40; ++x) other.emplace_back(x, 2);
    world.geometry.walk2 = *levelFiles::readWalkMap(walkOf(40, 10, other).walkFile());
    state().walk.secondGrid = 1;
    standAt(4, 2 * 8 + 4);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 3 * 8 + 4, 2 * 8 + 4));
    cells = pathCells();
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
    world.geometry.walk2.reset();
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 3 * 8 + 4, 5 * 8 + 4));
    EXPECT_EQ(pathCells().back(), (std::pair<int, int>{3, 5})) << "without it, the first grid";
}

TEST_F(WalkingTest, ClassFileNameFitsItsBuffer)
{
    level::path::ClassFileName name;
    ASSERT_TRUE(level::path::classFileName(name, "patrol"));
    EXPECT_EQ(name.view(), "patrol.pth");
    EXPECT_TRUE(level::path::classFileName(name, std::string(108, 'a')));
    EXPECT_EQ(level::path::classFileName(name, std::string(109, 'a')).error(), Error::NoSpaceLeft);
}

TEST_F(WalkingTest, RunningOutOfMemoryKeepsThePointsWritten)
{
    load(fixtures::crossingWalk());
    standAt(12 * 8 + 4, 15 * 8 + 4);
    BudgetResource budget(256);
    animation.calls.clear();
    EXPECT_EQ(level::walking::planWalk(world, *actor, 28 * 8 + 4, 15 * 8 + 4, budget).error(), Error::OutOfMemory);
    EXPECT_TRUE(animation.calls.empty()) << "the walk animation does not start";
    EXPECT_EQ(budget.outstanding, 0u) << "nodes and stack are freed";
    // The same search with memory enough succeeds on the kept cell maps.
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 28 * 8 + 4, 15 * 8 + 4));
    EXPECT_GT(state().pathLength, 0u);
}

TEST_F(WalkingTest, StopWalkReturnsToAnIdle)
{
    world.geometry.walk.reset();
    standAt(100, 100);
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 200, 100));
    animation.calls.clear();
    level::walking::stopWalk(world, *actor);
    EXPECT_EQ(state().pathLength, 0u);
    EXPECT_EQ(animation.calls, std::vector<std::string>{"idle"});
    // Not walking, its looping walk animation plays: an idle too; another looping one: none.
    state().animationLooping = 1;
    state().animationName = "walk";
    level::walking::stopWalk(world, *actor);
    state().animationName = "dance";
    level::walking::stopWalk(world, *actor);
    // Waiting for an animation: no idle.
    ASSERT_TRUE(level::walking::planWalk(world, *actor, 200, 100));
    state().waitForAnimation = 1;
    level::walking::stopWalk(world, *actor);
    EXPECT_EQ(animation.calls, (std::vector<std::string>{"idle", "idle", "play walk loop"}));
}

} // namespace
} // namespace qm
