// Walking: the walk planner that turns a target on the background picture
// into a path of floor points over the walk grid and the level's path links,
// the path search it runs, and the movement step that moves an actor along
// its path a little every tick.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>

namespace qm::level {

struct WalkCellPos {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const WalkCellPos&, const WalkCellPos&) = default;
};

namespace walkGrid {

// The cell itself when it is in the grid and walkable; else the nearest
// walkable cell of the ring around it, then of the ring at distance 2
// (smallest squared distance, ties to the first in row order); else none.
std::optional<WalkCellPos> nearestWalkable(const WalkMap& grid, int32_t x, int32_t y);

} // namespace walkGrid

// What one path search did, for tests and benchmarks.
struct WalkSearchReport {
    uint32_t expanded = 0;  // nodes taken from the open list
    uint32_t created = 0;   // nodes made
    int32_t cost = 0;       // the start cell's cost from the target when found
    bool found = false;
};

namespace walking {

// Plans the actor's walk to a point of the background picture and starts
// it. No target or start cell, or no path, stops the actor and succeeds.
// Nodes and the search stack come from `searchMemory` (the World's
// allocator by default) and are freed when the search ends. Errors:
// OutOfMemory, at once; the points written so far stay and the walk
// animation does not start.
Status planWalk(World& world, Object& actor, float targetX, float targetY);
Status planWalk(World& world, Object& actor, float targetX, float targetY, std::pmr::memory_resource& searchMemory,
                WalkSearchReport* report = nullptr);

// Forgets the path; returns to an idle when the actor was walking (or
// played its walk animation looping), unless it waits for an animation.
void stopWalk(World& world, Object& actor);

// Empties the path with its heights and markers, from the first point, and
// clears the walk-turn record; the animation is left as it is.
// Errors: OutOfMemory.
Status resetPath(World& world, ActorState& state);

// Appends a floor point with its height (NaN: keep the current height) and
// marker to the path. Errors: OutOfMemory.
Status appendPathPoint(World& world, ActorState& state, float x, float y, float height, PathMarker marker);

// The actor's own speed for "walk" (its named speed under the engine's own
// rules, its classic walk code's otherwise) times the level's speed scale.
float walkSpeed(const World& world, const ActorState& state);

// One tick of walking along the path: moves by the walk speed, or takes
// the reached points (as many as the tick allows) and arrives at the last.
// Nothing while the actor does not walk. Errors: OutOfMemory.
Status step(World& world, Object& actor);

} // namespace walking

namespace path {

inline constexpr size_t kClassFileNameCapacity = 112;

struct ClassFileName {
    std::array<char, kClassFileNameCapacity> bytes{};
    size_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

// Writes `name` and ".pth" into the buffer. Errors: NoSpaceLeft when it does not fit.
Status classFileName(ClassFileName& out, std::string_view name);

// Takes the actor's pending node event: the class file name of the link it
// names, or none when there was no event, the link is gone, the name does
// not fit or the safe-path check refuses it (warned once per name).
// Errors: OutOfMemory.
Result<std::optional<std::string_view>> takeNodeEventClass(World& world, Object& actor, ClassFileName& out);

} // namespace path
} // namespace qm::level
