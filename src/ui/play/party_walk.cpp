/*
 * Plans walks for the hero and spreads the rest of the party around the place the hero is going
 * to. A party walk first settles the target cell and the hero's path, and only then fills a window
 * of reachable cells from which the members draw random places. Each place taken is struck from
 * that window, so the order of the party decides who chooses first. The walk-possible flag in the
 * World tells other code whether the last walk could be taken. Random numbers come from one shared
 * generator, so adding or dropping a draw changes the later results.
 */
#include "ui/play/party_walk.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "level/actors/action_queue.h"
#include "level/actors/walking.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace qm::ui::play {

namespace {

constexpr float kCellSize = 8.0f;
constexpr float kArrivedDistance = 40.0f;
constexpr int32_t kNearSearchLow = -4;
constexpr int32_t kNearSearchHigh = 3;
// The formation window: offsets -15 to +14 around the centre cell.
constexpr int32_t kWindowSide = 30;
constexpr int32_t kWindowLow = -15;
constexpr int32_t kStandDisc = 16;  // squared cells kept free around a member
constexpr int32_t kMaxPlaceTries = 1000;
constexpr float kNearbyCells = 15.0f;

struct Cell {
    int32_t x = 0;
    int32_t y = 0;
};

const WalkMap* walkGridOf(const World& world, const Object& hero)
{
    // Without a second grid the actor falls back to the first; with no grid at all the result is
    // null, which makes no cell walkable.
    const bool second = hero.host && hero.host->actor.walk.secondGrid && world.geometry.walk2.has_value();
    const std::optional<WalkMap>& grid = second ? world.geometry.walk2 : world.geometry.walk;
    return grid ? &*grid : nullptr;
}

bool walkableCell(const WalkMap* grid, int32_t x, int32_t y)
{
    // Negative values are ruled out before the casts to unsigned, and the bounds before the cell
    // is read.
    if (!grid || x < 0 || y < 0 || static_cast<uint32_t>(x) >= grid->width || static_cast<uint32_t>(y) >= grid->height)
        return false;
    return (grid->cells[static_cast<size_t>(y) * grid->width + static_cast<size_t>(x)].flags & 1u) != 0;
}

Cell cellOf(float x, float y)
{
    // Rounds down and not towards zero: x = -1 gives cell -1, outside the map, where a plain cast
    // would give cell 0.
    return {static_cast<int32_t>(std::floor(x / kCellSize)), static_cast<int32_t>(std::floor(y / kCellSize))};
}

platform::FPoint centreOf(Cell cell)
{
    // Cell 12 gives 100, the middle of the pixels 96 to 103.
    return {(static_cast<float>(cell.x) + 0.5f) * kCellSize, (static_cast<float>(cell.y) + 0.5f) * kCellSize};
}

bool hasWalkSteps(const Object& actor)
{
    return actor.host && actor.host->actor.pathLength > actor.host->actor.pathIndex;
}

float distanceTo(const World& world, const Object& actor, platform::FPoint point)
{
    const PicturePoint at = projection::projectObject(world, actor);
    return std::hypot(at.x - point.x, at.y - point.y);
}

// The flood-filled cells of the window around the centre that a member may take.
class Formation {
public:
    Formation(const WalkMap* grid, Cell centre) : centre_(centre)
    {
        // A cell is marked before it is pushed and so enters the stack at most once, which is why
        // one slot per window cell is enough.
        std::array<Cell, kWindowSide * kWindowSide> open{};
        size_t count = 0;
        if (walkableCell(grid, centre.x, centre.y)) {
            marks_[index(0, 0)] = 1;
            open[count++] = {0, 0};
        }
        while (count > 0) {
            const Cell at = open[--count];
            // Spreads only through shared sides, so a place behind a wall is left out unless a way
            // round lies inside the window.
            for (const Cell step : {Cell{0, -1}, Cell{-1, 0}, Cell{1, 0}, Cell{0, 1}}) {
                const int32_t dx = at.x + step.x;
                const int32_t dy = at.y + step.y;
                if (!inWindow(dx, dy) || marks_[index(dx, dy)]) continue;
                if (!walkableCell(grid, centre.x + dx, centre.y + dy)) continue;
                marks_[index(dx, dy)] = 1;
                open[count++] = {dx, dy};
            }
        }
        // The hero's own standing room; done after the fill, which has to start from this very
        // cell.
        clearDisc(centre);
    }

    bool marked(Cell cell) const
    {
        const int32_t dx = cell.x - centre_.x;
        const int32_t dy = cell.y - centre_.y;
        return inWindow(dx, dy) && marks_[index(dx, dy)] != 0;
    }

    void clearDisc(Cell around)
    {
        for (int32_t dy = -4; dy <= 4; ++dy) {
            for (int32_t dx = -4; dx <= 4; ++dx) {
                // Offset (4, 0) gives 16 and is cleared; (3, 3) gives 18 and stays free for
                // others.
                if (dx * dx + dy * dy > kStandDisc) continue;
                const int32_t wx = around.x + dx - centre_.x;
                const int32_t wy = around.y + dy - centre_.y;
                if (inWindow(wx, wy)) marks_[index(wx, wy)] = 0;
            }
        }
    }

    float cellsFromCentre(Cell cell) const
    {
        return std::hypot(static_cast<float>(cell.x - centre_.x), static_cast<float>(cell.y - centre_.y));
    }

    Cell windowCell(int32_t column, int32_t row) const
    {
        // Column 0 is 15 cells left of the centre and column 29 is 14 cells right of it.
        return {centre_.x + kWindowLow + column, centre_.y + kWindowLow + row};
    }

private:
    static bool inWindow(int32_t dx, int32_t dy)
    {
        return dx >= kWindowLow && dy >= kWindowLow && dx < kWindowLow + kWindowSide && dy < kWindowLow + kWindowSide;
    }
    static size_t index(int32_t dx, int32_t dy)
    {
        // Rows lie one after another: (-15, -15) is 0, (0, 0) is 465 and (14, 14) is 899. Callers
        // check the window first.
        return static_cast<size_t>(dy - kWindowLow) * kWindowSide + static_cast<size_t>(dx - kWindowLow);
    }

    Cell centre_;
    std::array<uint8_t, kWindowSide * kWindowSide> marks_{};
};

// The member must have a host. Its old walk is stopped before the new actions are queued, and the
// queue is started at once.
Status queueMemberWalk(World& world, Object& member, Cell cell, Formation& formation)
{
    ActorState& actor = member.host->actor;
    level::walking::stopWalk(world, member);
    // Only places towards the window's corners lie further out than 15 cells: (-12, -10) is about
    // 15.6 away and gets no wait.
    if (formation.cellsFromCentre(cell) <= kNearbyCells && isIdle(actor)) {
        ActorAction wait;
        wait.kind = ActionKind::Wait;
        // A wait of 15 to 49, queued ahead of the walk, so that idle members do not all set off
        // together.
        wait.count = static_cast<uint32_t>(15 + crt_rand::global.next() % 35);
        QM_TRY(actor.actions.push(world.runtime.worldArena(), wait));
    }
    const platform::FPoint target = centreOf(cell);
    ActorAction walk;
    walk.kind = ActionKind::WalkTo;
    walk.x = target.x;
    walk.y = target.y;
    QM_TRY(actor.actions.push(world.runtime.worldArena(), walk));
    return level::actionQueue::runActorActions(world, member);
}

} // namespace

Result<bool> walkHeroTo(World& world, Object& hero, platform::FPoint point)
{
    QM_TRY(level::walking::planWalk(world, hero, point.x, point.y));
    // True also without steps when the hero already stands close by, so a click at its feet does
    // not count as unreachable.
    const bool arrived = hasWalkSteps(hero) || distanceTo(world, hero, point) < kArrivedDistance;
    world.flags.walkPossible = arrived ? 1 : 0;
    return arrived;
}

Result<bool> walkPartyTo(World& world, Object& hero, platform::FPoint point)
{
    const WalkMap* grid = walkGridOf(world, hero);
    Cell target = cellOf(point.x, point.y);
    // Only a blocked target is moved; a walkable one keeps the exact point and not its cell's
    // centre. If the search finds nothing, the planner gets the original point.
    if (!walkableCell(grid, target.x, target.y)) {
        bool found = false;
        int32_t best = 0;
        Cell nearest = target;
        for (int32_t dy = kNearSearchLow; dy <= kNearSearchHigh; ++dy) {
            for (int32_t dx = kNearSearchLow; dx <= kNearSearchHigh; ++dx) {
                if (!walkableCell(grid, target.x + dx, target.y + dy)) continue;
                const int32_t distance = dx * dx + dy * dy;
                // On equal distances the first cell found wins, the one with the smaller y and
                // then the smaller x.
                if (found && distance >= best) continue;
                found = true;
                best = distance;
                nearest = {target.x + dx, target.y + dy};
            }
        }
        if (found) {
            target = nearest;
            point = centreOf(target);
        }
    }
    QM_TRY(level::walking::planWalk(world, hero, point.x, point.y));
    const bool steps = hasWalkSteps(hero);
    if (!steps) {
        const bool near = distanceTo(world, hero, point) < kArrivedDistance;
        world.flags.walkPossible = near ? 1 : 0;
        // Leaves before the formation is built, so the others stay where they are when the hero
        // cannot go.
        if (!near) return false;
    } else {
        world.flags.walkPossible = 1;
    }
    Cell centre = target;
    // The fill marks nothing from a blocked centre, so the end of the hero's path takes its place.
    if (!walkableCell(grid, centre.x, centre.y) && hero.host && hero.host->actor.walk.points.size() > 0) {
        const PathPoint& last = hero.host->actor.walk.points[hero.host->actor.walk.points.size() - 1];
        centre = cellOf(last.x, last.y);
    }
    // One formation serves the whole loop, which is how later members see the places already
    // taken.
    Formation formation(grid, centre);
    const world::Party party = world::party(world);
    for (Object* member : party.objects()) {
        if (!member || member == &hero || !member->enabled || !member->host) continue;
        if (objectVars::outsideParty(*member) == 1 || !member->host->actor.placed) continue;
        // Drawn even for a member whose cell turns out not to be marked.
        const int r = crt_rand::global.next();
        const PicturePoint at = projection::projectObject(world, *member);
        const Cell own = cellOf(at.x, at.y);
        // The limit is 5 to 14 cells: r = 23 gives 8, so a member 8 cells from the centre stays
        // and one 9 away moves. Staying also reserves the member's room.
        if (formation.marked(own) && formation.cellsFromCentre(own) <= static_cast<float>(5 + r % 10)) {
            formation.clearDisc(own);
            continue;
        }
        // Random cells are tried until a free one turns up. A member that finds none in all its
        // tries gets no new walk.
        for (int32_t attempt = 0; attempt < kMaxPlaceTries; ++attempt) {
            const int32_t column = crt_rand::global.next() % kWindowSide;
            const int32_t row = crt_rand::global.next() % kWindowSide;
            const Cell cell = formation.windowCell(column, row);
            if (!formation.marked(cell)) continue;
            // Taken before the walk is queued, so that the next member cannot draw a cell within 4
            // of this one.
            formation.clearDisc(cell);
            QM_TRY(queueMemberWalk(world, *member, cell, formation));
            break;
        }
    }
    return true;
}

Status walkPartyToNamedPoint(World& world, Object& hero, std::string_view name)
{
    // The level's named walk cells are not kept by the world model yet:
    // without one of that name nothing walks.
    (void)world;
    (void)hero;
    (void)name;
    return success();
}

platform::FPoint approachPoint(const World& world, const Object& object)
{
    const float x = objectVars::asFloat(getVar<"approach_x">(object));
    const float y = objectVars::asFloat(getVar<"approach_y">(object));
    // One value other than 0 is enough: (0, 300) is used as it stands.
    if (x != 0.0f || y != 0.0f) return {x, y};
    const PicturePoint at = projection::projectObject(world, object);
    return {at.x, at.y};
}

} // namespace qm::ui::play
