/*
 * Plans an actor's walk over the level's grid of cells, 8 units wide each, and then carries it
 * along the planned path call by call. planWalk empties the old path, searches from the target
 * back to the actor so that the parent chain already runs in walking order, and writes the cells
 * and crossed links as floor points, heights and markers. step then uses up these three parallel
 * lists one point at a time. Passing a link's point leaves a node event in the walk, which
 * takeNodeEventClass hands out once as a class file name. All of this progress lives in the
 * actor's ActorState.
 */
#include "level/actors/walking.h"

#include "core/camera/projection.h"
#include "core/classes/class_loading.h"
#include "core/objects/actor_look.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "level/actors/actor_anim.h"
#include "loaders/store/safe_path.h"
#include "platform/checked.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

namespace qm::level {
namespace {

// Stands for "none" throughout the search: an empty cell in either map, a free neighbour slot, a
// node without a parent and the end of the block chain.
constexpr uint32_t kNoWalkNode = ~uint32_t{0};
// Eight grid steps and one link crossing.
constexpr size_t kWalkNeighbourSlots = 9;
constexpr size_t kLinkTrackPoints = 16;
// These are bits of a cell's flags, to be tested with & and not compared: one cell can be walkable
// and the end of a link at once.
constexpr uint8_t kCellWalkable = 1;
constexpr uint8_t kCellFirstEnd = 2;
constexpr uint8_t kCellSecondEnd = 4;

// The open list, a list of nodes in their order, is held in blocks of up to
// kOpenBlockNodes node indices each; a block knows an f at least as great as
// any of its nodes' (f only ever falls in place), so an insertion skips the
// blocks whose nodes all come before it and scans one block.
constexpr uint32_t kOpenBlockNodes = 64;

// The live nodes are those in [begin, end). takeHead moves begin up, so a block can have free room
// at its front. Blocks are chained by their index in blocks_, which stays right when that vector
// grows and moves.
struct OpenBlock {
    std::array<uint32_t, kOpenBlockNodes> nodes{};
    uint32_t begin = 0;
    uint32_t end = 0;
    int32_t maxF = std::numeric_limits<int32_t>::min();
    uint32_t next = kNoWalkNode;
};

// A cell the search has reached. The parent lies one step nearer to the root; the neighbours are
// the nodes met while this one was expanded, kept so that relax can hand on a lowered cost. The
// link number counts only while hasLink is set.
struct SearchNode {
    int32_t h = 0;
    int32_t g = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t parent = kNoWalkNode;
    std::array<uint32_t, kWalkNeighbourSlots> neighbours{kNoWalkNode, kNoWalkNode, kNoWalkNode, kNoWalkNode, kNoWalkNode,
                                                        kNoWalkNode, kNoWalkNode, kNoWalkNode, kNoWalkNode};
    uint16_t link = 0;
    uint8_t hasLink = 0;
};

// A link's end cells as whole cell numbers; `usable` only when both ends
// are finite and lie in the grid.
struct SearchLink {
    WalkCellPos first;
    WalkCellPos second;
    bool usable = false;
};

// Takes 64-bit numbers so that callers can add an offset to a 32-bit cell number without overflow
// before asking.
bool inWalkGrid(const WalkMap& grid, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < static_cast<int64_t>(grid.width) && y < static_cast<int64_t>(grid.height);
}

// The cell must lie in the grid, as nothing is checked here. Cells are stored row by row: (3, 2)
// in a grid 10 wide is entry 23.
const WalkCell& walkCellAt(const WalkMap& grid, int64_t x, int64_t y)
{
    return grid.cells[static_cast<size_t>(y) * grid.width + static_cast<size_t>(x)];
}

bool walkableAt(const WalkMap& grid, int64_t x, int64_t y)
{
    return inWalkGrid(grid, x, y) && (walkCellAt(grid, x, y).flags & kCellWalkable) != 0;
}

// The range is tested before the cast, because casting a float that does not fit the integer is
// undefined. Truncation comes first, so 12.9 gives 12 and -0.5 gives 0, while -1 and a value equal
// to the size are refused.
std::optional<int32_t> linkEndCoordinate(float value, uint32_t size)
{
    if (!std::isfinite(value)) return std::nullopt;
    const float whole = std::trunc(value);
    if (whole < 0.0f || whole >= static_cast<float>(size)) return std::nullopt;
    return static_cast<int32_t>(whole);
}

// One search of `World.planWalk`: nodes in a list, an open list sorted by f
// threaded through them, and the World's two cell maps.
class PathSearch {
public:
    // Each map needs one entry per grid cell, all kNoWalkNode at the start. Grid, links and maps
    // are borrowed and must outlive the search. The goal is where run stops, which planOnGrid sets
    // to the actor's start cell.
    PathSearch(const WalkMap& grid, std::span<const SearchLink> links, std::span<uint32_t> openMap,
               std::span<uint32_t> closedMap, std::pmr::memory_resource& memory, WalkCellPos goal)
        : grid_(grid), links_(links), open_(openMap), closed_(closedMap), nodes_(&memory), f_(&memory),
          blocks_(&memory), freeBlocks_(&memory), stack_(&memory), goal_(goal)
    {
    }

    std::pmr::vector<SearchNode>& nodes() { return nodes_; }

    // Runs the search from the root to the goal: the goal's node, or none.
    // Throws std::bad_alloc.
    std::optional<uint32_t> run(WalkCellPos root, WalkSearchReport& report)
    {
        // The root keeps g 0 and no parent; planOnGrid recognises the last cell of the walk by
        // that missing parent.
        SearchNode first;
        first.x = static_cast<uint32_t>(root.x);
        first.y = static_cast<uint32_t>(root.y);
        first.h = estimate(root.x, root.y);
        // A cell has one node at most: the lists never move.
        nodes_.reserve(open_.size());
        f_.reserve(open_.size());
        nodes_.push_back(first);
        f_.push_back(first.h);
        open_[cellIndex(root.x, root.y)] = 0;
        insertOpen(0);
        while (firstBlock_ != kNoWalkNode) {
            const uint32_t current = takeHead();
            const int32_t x = static_cast<int32_t>(nodes_[current].x);
            const int32_t y = static_cast<int32_t>(nodes_[current].y);
            // The cell moves from the open map to the closed one. visitCell relies on a reached
            // cell being in just one of them.
            open_[cellIndex(x, y)] = kNoWalkNode;
            closed_[cellIndex(x, y)] = current;
            ++report.expanded;
            // The goal is noticed before its links are looked at, so the returned node has no link
            // yet; planOnGrid fills that in.
            if (WalkCellPos{x, y} == goal_) return current;
            // The order matters for ties: insertOpen puts a node before those of equal f, so of
            // two equally good neighbours the one visited later is expanded first.
            static constexpr std::array<std::array<int32_t, 3>, 8> kSteps{{
                {-1, -1, 7}, {0, -1, 5}, {1, -1, 7}, {1, 0, 5}, {1, 1, 7}, {0, 1, 5}, {-1, 1, 7}, {-1, 0, 5}}};
            for (const auto& [sx, sy, cost] : kSteps)
                if (walkableAt(grid_, int64_t{x} + sx, int64_t{y} + sy)) visitCell(current, x + sx, y + sy, cost);
            nodes_[current].hasLink = 0;
            const uint8_t flags = walkCellAt(grid_, x, y).flags;
            // The second end goes first, so on a cell that ends links both ways the link found by
            // its first end is the one that stays in the node. planOnGrid keeps the same order for
            // the start cell.
            if (flags & kCellSecondEnd) crossLink(current, x, y, false);
            if (flags & kCellFirstEnd) crossLink(current, x, y, true);
        }
        return std::nullopt;
    }

private:
    size_t cellIndex(int64_t x, int64_t y) const { return static_cast<size_t>(y) * grid_.width + static_cast<size_t>(x); }

    // Straight distance in whole cells, not scaled by the step costs, so it stays well below them.
    // For a goal 3 cells across and 4 down it gives 5, while the cheapest steps cost 3 * 7 + 5 =
    // 26; g therefore dominates f.
    int32_t estimate(int64_t x, int64_t y) const
    {
        const double dx = static_cast<double>(x - goal_.x);
        const double dy = static_cast<double>(y - goal_.y);
        return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
    }

    // From the link end the node stands on to the link's other end.
    void crossLink(uint32_t node, int32_t x, int32_t y, bool fromFirst)
    {
        // Runs from the last link to the first and takes one match only, the same choice
        // linkEndingAt makes, so both agree when several links end on one cell.
        for (size_t i = links_.size(); i-- > 0;) {
            const SearchLink& link = links_[i];
            if (!link.usable) continue;
            const WalkCellPos here = fromFirst ? link.first : link.second;
            if (here != WalkCellPos{x, y}) continue;
            const WalkCellPos there = fromFirst ? link.second : link.first;
            // A crossing costs as much as one straight step, however far apart the ends lie. The
            // link is noted in the node even when the other end cannot be walked on.
            if (walkableAt(grid_, there.x, there.y)) visitCell(node, there.x, there.y, 5);
            nodes_[node].link = static_cast<uint16_t>(i);
            nodes_[node].hasLink = 1;
            return;
        }
    }

    // Slots fill from the front without gaps, which lets relax stop at the first empty one. With
    // all slots taken the node is not recorded.
    static void recordNeighbour(SearchNode& parent, uint32_t node)
    {
        for (uint32_t& slot : parent.neighbours)
            if (slot == kNoWalkNode) {
                slot = node;
                return;
            }
    }

    // Offers a cell to the search at the parent's cost plus the step's. A new cell gets a node and
    // enters the open list; a known one only takes over the parent when the new cost is strictly
    // lower, so the first of two equal routes stays.
    void visitCell(uint32_t parent, int32_t x, int32_t y, int32_t cost)
    {
        const int32_t g = nodes_[parent].g + cost;
        const size_t cell = cellIndex(x, y);
        if (const uint32_t n = open_[cell]; n != kNoWalkNode) {
            recordNeighbour(nodes_[parent], n);
            // The node keeps its place in the open list although its f falls. Only the block's
            // maxF may now be too high, which insertOpen allows for.
            if (g < nodes_[n].g) {
                nodes_[n].g = g;
                f_[n] = g + nodes_[n].h;
                nodes_[n].parent = parent;
            }
            return;
        }
        if (const uint32_t n = closed_[cell]; n != kNoWalkNode) {
            recordNeighbour(nodes_[parent], n);
            // An expanded node is not opened again. Its lower cost is passed on through the
            // recorded neighbours instead, with a stack in place of recursion so that long chains
            // do not use up the call stack.
            if (g < nodes_[n].g) {
                nodes_[n].parent = parent;
                nodes_[n].g = g;
                f_[n] = g + nodes_[n].h;
                relax(n);
                while (!stack_.empty()) {
                    const uint32_t next = stack_.back();
                    stack_.pop_back();
                    relax(next);
                }
            }
            return;
        }
        SearchNode made;
        made.x = static_cast<uint32_t>(x);
        made.y = static_cast<uint32_t>(y);
        made.g = g;
        made.h = estimate(x, y);
        made.parent = parent;
        const auto index = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(made);
        f_.push_back(g + made.h);
        open_[cell] = index;
        insertOpen(index);
        recordNeighbour(nodes_[parent], index);
    }

    // Propagates a lowered cost: one more per step, whatever the step.
    void relax(uint32_t n)
    {
        for (const uint32_t m : nodes_[n].neighbours) {
            if (m == kNoWalkNode) break;
            // With g 10 here, a neighbour at 14 falls to 11 and is put on the stack by the
            // caller's loop below, while one at 11 or less is left alone, which is what brings the
            // spreading to an end.
            if (nodes_[n].g + 1 < nodes_[m].g) {
                nodes_[m].g = nodes_[n].g + 1;
                f_[m] = nodes_[m].h + nodes_[m].g;
                nodes_[m].parent = n;
                // Grows by half plus 32 entries: 32 at first, then 80, then 152.
                if (stack_.size() == stack_.capacity()) stack_.reserve(stack_.size() + stack_.size() / 2 + 32);
                stack_.push_back(m);
            }
        }
    }

    const WalkMap& grid_;
    std::span<const SearchLink> links_;
    std::span<uint32_t> open_;
    std::span<uint32_t> closed_;
    // The head of the open list: the first node of the first block.
    uint32_t takeHead()
    {
        OpenBlock& block = blocks_[firstBlock_];
        const uint32_t node = block.nodes[block.begin++];
        // An emptied block leaves the chain at once, so no block in the chain is empty and run can
        // take a missing first block as the end of the open list. The index is kept for makeBlock
        // to use again.
        if (block.begin == block.end) {
            freeBlocks_.push_back(firstBlock_);
            firstBlock_ = block.next;
        }
        return node;
    }

    // May grow blocks_ and so move every block: references to blocks must be taken after this
    // call, as placeIn does. A reused block is reset, since it still holds its old range, maxF and
    // next.
    uint32_t makeBlock()
    {
        if (!freeBlocks_.empty()) {
            const uint32_t index = freeBlocks_.back();
            freeBlocks_.pop_back();
            blocks_[index] = OpenBlock{};
            return index;
        }
        blocks_.emplace_back();
        return static_cast<uint32_t>(blocks_.size() - 1);
    }

    // Puts the node before the first node (in list order) whose f is at
    // least its own, or at the end.
    void insertOpen(uint32_t node)
    {
        freeBlocks_.reserve(freeBlocks_.size() + 1);  // so that no later step throws halfway
        const int32_t f = f_[node];
        uint32_t last = kNoWalkNode;
        for (uint32_t b = firstBlock_; b != kNoWalkNode; last = b, b = blocks_[b].next) {
            OpenBlock& block = blocks_[b];
            // A block whose bound is below f cannot hold the place looked for. The bound may be
            // too high but must never be too low, or a node would be put behind ones with a
            // greater f.
            if (block.maxF < f) continue;
            int32_t seen = std::numeric_limits<int32_t>::min();
            for (uint32_t i = block.begin; i < block.end; ++i) {
                if (f_[block.nodes[i]] >= f) {
                    placeIn(b, i, node);
                    return;
                }
                seen = std::max(seen, f_[block.nodes[i]]);
            }
            block.maxF = seen;  // its nodes' f fell since
        }
        // Every node in the list has a smaller f, so the new one goes behind the last block's
        // nodes.
        if (last != kNoWalkNode) {
            placeIn(last, blocks_[last].end, node);
            return;
        }
        firstBlock_ = makeBlock();
        placeIn(firstBlock_, 0, node);
    }

    void placeIn(uint32_t b, uint32_t at, uint32_t node)
    {
        // With all 64 places live, begin is 0 and end is 64, so each half gets 32 nodes. Both
        // blocks keep the old maxF, which still bounds each of them.
        if (blocks_[b].end - blocks_[b].begin == kOpenBlockNodes) {
            // Full: the second half moves to a new block after it.
            const uint32_t fresh = makeBlock();
            OpenBlock& block = blocks_[b];
            OpenBlock& after = blocks_[fresh];
            const uint32_t half = block.begin + kOpenBlockNodes / 2;
            std::copy(block.nodes.begin() + half, block.nodes.begin() + block.end, after.nodes.begin());
            after.end = block.end - half;
            after.maxF = block.maxF;
            after.next = block.next;
            block.end = half;
            block.next = fresh;
            // The place moves along with the nodes: 40 becomes 8 in the new block. A place of
            // exactly 32 stays as the end of the first half.
            if (at > half) {
                b = fresh;
                at -= half;
            }
        }
        OpenBlock& block = blocks_[b];
        // Free room is left only at the front, so the nodes slide down to make room at the back.
        // With begin 3, end 64 and place 10, they become 0, 61 and 7.
        if (block.end == kOpenBlockNodes) {
            std::copy(block.nodes.begin() + block.begin, block.nodes.begin() + block.end, block.nodes.begin());
            at -= block.begin;
            block.end -= block.begin;
            block.begin = 0;
        }
        // The nodes move up by one within the same array, so they are copied from the back;
        // copying from the front would overwrite nodes not yet moved.
        std::copy_backward(block.nodes.begin() + at, block.nodes.begin() + block.end,
                           block.nodes.begin() + block.end + 1);
        block.nodes[at] = node;
        ++block.end;
        block.maxF = std::max(block.maxF, f_[node]);
    }

    std::pmr::vector<SearchNode> nodes_;
    std::pmr::vector<int32_t> f_;  // each node's g + h
    std::pmr::vector<OpenBlock> blocks_;
    std::pmr::vector<uint32_t> freeBlocks_;
    uint32_t firstBlock_ = kNoWalkNode;
    std::pmr::vector<uint32_t> stack_;
    WalkCellPos goal_;
};

// The division is cut towards zero, unlike the floor in floorWalkCell: a coordinate of -5 gives
// cell 0 here and -1 there. Values just outside the left or top edge thus still count as the first
// cell.
int32_t walkCellOf(float coordinate)
{
    return checked::truncateLow32(static_cast<double>(checked::truncateLow32(coordinate)) / 8.0);
}

// The cell of a picture coordinate; -1 (off every grid) when it is not a number or far out.
int64_t floorWalkCell(float coordinate)
{
    const float cell = std::floor(coordinate / 8.0f);
    return std::isfinite(cell) && std::fabs(cell) < 1e15f ? static_cast<int64_t>(cell) : -1;
}

// Emptying can fail, so the Status has to be looked at; stopWalk falls back on fresh lists.
template <class T>
Status emptyList(HostList<T>& list, std::pmr::memory_resource& arena)
{
    return list.removeIf(arena, [](const T&) { return true; });
}

float levelSpeedScale(const World& world)
{
    return world.currentLevel ? objectVars::speedScale(*world.currentLevel) : 1.0f;
}

bool sameAsciiFolded(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char l, char r) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return fold(l) == fold(r);
    });
}

// Under project rules the first entry named "walk" in any ASCII case counts, and 1 is used without
// one. Otherwise the speed comes from the table of classic speeds by the animation's code. The
// level's scale is not yet in it.
float actorWalkSpeed(const World& world, const ActorState& state)
{
    if (world.rules.projectRules()) {
        for (const NamedWalkSpeed& entry : state.walkSpeeds)
            if (entry.animationLength != 0 &&
                sameAsciiFolded({entry.animation.data(), entry.animationLength}, "walk"))
                return entry.speed;
        return 1.0f;
    }
    const std::optional<uint8_t> code = actorClass::animCode("walk");
    return code ? state.classicWalkSpeeds[*code] : 1.0f;
}

// Brings an angle difference into the range from -pi to pi, so that two angles on either side of
// the half turn compare as close: 6.2 becomes about -0.08.
float wrapAngle(float d) { return std::atan2(std::sin(d), std::cos(d)); }

float facingOf(const Object& actor) { return objectVars::asFloat(objectVars::angle(actor)); }

bool hasSlotNamed(const ActorState& state, std::string_view name)
{
    return std::ranges::any_of(state.look.anims.span(),
                               [&](const AnimEntry& slot) { return sameAsciiFolded(slot.name, name); });
}

void playWalkAnimation(World& world, Object& actor, std::string_view name, bool loop, bool waited)
{
    if (world.services.animation) world.services.animation->playAnim(actor, name, loop, waited);
}

void pickIdleFor(World& world, Object& actor)
{
    if (world.services.animation) world.services.animation->pickIdle(actor);
}

// The floor point under a background point at a height.
WorldPoint liftedPoint(const World& world, float x, float y, float height)
{
    return projection::unproject(world.camera, x, y, height);
}

// One stop of the found route, in walking order: a cell, or the crossing of a link that starts on
// that cell. fromSecond tells that the link is walked from its second end to its first.
struct PathEntry {
    WalkCellPos cell;
    uint16_t link = 0;
    bool isLink = false;
    bool fromSecond = false;
};

// Converts the search's entries into the actor's path.
Status writePath(World& world, Object& actor, const WalkMap& grid, std::span<const PathEntry> entries,
                 PicturePoint from, WalkCellPos start)
{
    ActorState& state = actor.host->actor;
    // The height carries over from point to point, so a point off the walkable cells takes the
    // last known one. It starts with the start cell's height or, failing that, with that of the
    // first walkable cell on the route.
    float height = 0.0f;
    if (walkableAt(grid, start.x, start.y)) {
        height = walkCellAt(grid, start.x, start.y).height;
    } else {
        for (const PathEntry& entry : entries)
            if (!entry.isLink && walkableAt(grid, entry.cell.x, entry.cell.y)) {
                height = walkCellAt(grid, entry.cell.x, entry.cell.y).height;
                break;
            }
    }
    const auto addPoint = [&](float px, float py) -> Status {
        const int64_t cx = floorWalkCell(px);
        const int64_t cy = floorWalkCell(py);
        if (walkableAt(grid, cx, cy)) height = walkCellAt(grid, cx, cy).height;
        const WorldPoint floor = liftedPoint(world, px, py, height);
        return walking::appendPathPoint(world, state, floor.x, floor.y, height, PathMarker{});
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const PathEntry& entry = entries[i];
        if (!entry.isLink) {
            // The middle of the cell: cell 3 gives 28.
            const float px = (static_cast<float>(entry.cell.x) + 0.5f) * 8.0f;
            const float py = (static_cast<float>(entry.cell.y) + 0.5f) * 8.0f;
            const float dx = px - from.x;
            const float dy = py - from.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Only the way from the actor to its first cell can be longer than a step between
            // cells, as when the actor stands off the walkable ground. It is filled with points
            // about a cell apart so that the height can follow the ground.
            if (i == 0 && distance > 8.0f) {
                // An actor whose cell number wrapped may stand far away: at
                // most one point per cell of the grid's long side is added.
                const float limit = static_cast<float>(std::max({grid.width, grid.height, 1u}));
                // A distance of 20 gives 3 points, at one third, two thirds and the end. The last
                // one uses px and py themselves, so no rounding shifts it off the cell's middle.
                const auto n = static_cast<uint32_t>(std::min(std::ceil(distance / 8.0f), limit));
                for (uint32_t k = 1; k <= n; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(n);
                    QM_TRY(k == n ? addPoint(px, py) : addPoint(from.x + dx * t, from.y + dy * t));
                }
            } else {
                QM_TRY(addPoint(px, py));
            }
            continue;
        }
        const LevelPath& link = world.geometry.paths[entry.link];
        std::vector<std::pair<WorldPoint, float>> sequence;
        const size_t count = std::min(link.points.size(), kLinkTrackPoints);
        for (size_t k = 0; k < count; ++k) {
            const levelText::Vec4& point = link.points[k];
            sequence.emplace_back(liftedPoint(world, point[0], point[1], point[3]), point[3]);
        }
        // The track is followed by the link's second end, numbered one past the last track point.
        // The first end is not in the sequence.
        const float ex = (std::trunc(link.link[2]) + 0.5f) * 8.0f;
        const float ey = (std::trunc(link.link[3]) + 0.5f) * 8.0f;
        const WorldPoint end = projection::screenToFloorOnGrid(world, grid, ex, ey);
        sequence.emplace_back(end, end.z);
        for (size_t k = 0; k < sequence.size(); ++k) {
            // With 3 track points the numbers run 0, 1, 2, 3 from the first end and 3, 2, 1, 0
            // from the second. The marker carries the number itself, so a track point keeps its
            // number in both directions.
            const size_t number = entry.fromSecond ? sequence.size() - 1 - k : k;
            const PathMarker marker{.link = entry.link,
                                    .trackPoint = static_cast<uint16_t>(number),
                                    .forward = static_cast<uint8_t>(entry.fromSecond ? 0 : 1),
                                    .node = 1};
            const auto& [point, pointHeight] = sequence[number];
            QM_TRY(walking::appendPathPoint(world, state, point.x, point.y, pointHeight, marker));
        }
    }
    return success();
}

// A target that cannot be walked on is replaced by the nearest walkable cell up to 5 cells away
// along each axis. Among equally near ones the smaller y wins, then the smaller x. Without any the
// walk is given up.
std::optional<WalkCellPos> targetWalkCell(const WalkMap& grid, float tx, float ty)
{
    const WalkCellPos target{walkCellOf(tx), walkCellOf(ty)};
    if (walkableAt(grid, target.x, target.y)) return target;
    std::optional<WalkCellPos> best;
    int64_t bestDistance = 0;
    for (int64_t y = std::max<int64_t>(int64_t{target.y} - 5, 0);
         y <= std::min<int64_t>(int64_t{target.y} + 5, int64_t{grid.height} - 1); ++y)
        for (int64_t x = std::max<int64_t>(int64_t{target.x} - 5, 0);
             x <= std::min<int64_t>(int64_t{target.x} + 5, int64_t{grid.width} - 1); ++x) {
            if (!walkableAt(grid, x, y)) continue;
            const int64_t distance = (x - target.x) * (x - target.x) + (y - target.y) * (y - target.y);
            if (!best || distance < bestDistance) {
                best = WalkCellPos{static_cast<int32_t>(x), static_cast<int32_t>(y)};
                bestDistance = distance;
            }
        }
    return best;
}

std::optional<WalkCellPos> startWalkCell(const WalkMap& grid, PicturePoint from, WalkCellPos target)
{
    const WalkCellPos own{walkCellOf(from.x), walkCellOf(from.y)};
    if (walkableAt(grid, own.x, own.y)) return own;
    // The clamp keeps the cast within 32 bits, however far out the actor stands. planOnGrid has
    // already turned away coordinates that are not finite.
    const auto clampCell = [](float value) {
        return static_cast<int32_t>(std::clamp(std::floor(value / 8.0f), -1e9f, 1e9f));
    };
    const WalkCellPos c{clampCell(from.x), clampCell(from.y)};
    if (const auto near = walkGrid::nearestWalkable(grid, c.x, c.y)) return near;
    std::optional<WalkCellPos> best;
    double bestSum = 0.0;
    for (int64_t dy = -16; dy <= 16; ++dy)
        for (int64_t dx = -16; dx <= 16; ++dx) {
            const int64_t x = c.x + dx;
            const int64_t y = c.y + dy;
            if (!walkableAt(grid, x, y)) continue;
            const double tdx = static_cast<double>(x - target.x);
            const double tdy = static_cast<double>(y - target.y);
            // Weighs the way to the cell together with the way on to the target. In one row with
            // the target 10 cells ahead, a cell 3 behind gives 3 + 13 = 16 and one 5 ahead gives 5
            // + 5 = 10, so the farther cell wins.
            const double sum = std::sqrt(static_cast<double>(dx * dx + dy * dy)) + std::sqrt(tdx * tdx + tdy * tdy);
            if (!best || sum < bestSum) {
                best = WalkCellPos{static_cast<int32_t>(x), static_cast<int32_t>(y)};
                bestSum = sum;
            }
        }
    return best;
}

// The last link (last to first) with the cell as its first or second end.
std::optional<uint16_t> linkEndingAt(std::span<const SearchLink> links, WalkCellPos cell, bool first)
{
    for (size_t i = links.size(); i-- > 0;)
        if (links[i].usable && (first ? links[i].first : links[i].second) == cell) return static_cast<uint16_t>(i);
    return std::nullopt;
}

// Sets the look and speed for a path that is already written. The waits are cleared here because
// step would otherwise stand still on one left over from earlier.
Status startWalk(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    if (state.walk.points.empty()) {
        walking::stopWalk(world, actor);
        return success();
    }
    state.walk.animation = "walk";
    state.walk.speed = walking::walkSpeed(world, state);
    // A scene's walk animation replaces "walk", and its own speed the actor's.
    if (const WalkAnimationOverride& replaced = state.walkOverride; replaced.active) {
        state.walk.animation = replaced.name;
        // The replaced speed takes the level's scale here, as it bypasses walkSpeed, which applies
        // the scale itself.
        if (replaced.useSpeed) state.walk.speed = replaced.speed * levelSpeedScale(world);
    }
    state.walk.trackWalk = 0;
    state.waitForAnimation = 0;
    state.walk.pathAnimationWait = 0;
    playWalkAnimation(world, actor, actorAnim::findAnim(state, state.walk.animation, world.rules.projectRules()),
                      true, false);
    return success();
}

// Finds the route and writes it to an actor whose path planWalk has already emptied. When there is
// no target cell, start cell or route, the walk is stopped and success returned; the caller sees
// the difference only in the report.
Status planOnGrid(World& world, Object& actor, const WalkMap& grid, float tx, float ty, PicturePoint from,
                  std::pmr::memory_resource& searchMemory, WalkSearchReport& report)
{
    const std::optional<WalkCellPos> target = targetWalkCell(grid, tx, ty);
    if (!target || !std::isfinite(from.x) || !std::isfinite(from.y)) {
        walking::stopWalk(world, actor);
        return success();
    }
    const std::optional<WalkCellPos> start = startWalkCell(grid, from, *target);
    if (!start) {
        walking::stopWalk(world, actor);
        return success();
    }
    std::vector<PathEntry> entries;
    try {
        const size_t cells = static_cast<size_t>(grid.width) * grid.height;
        std::pmr::vector<uint32_t>& maps = world.walk.searchCells;
        // The buffer belongs to the world and only grows, so a smaller grid uses just its front
        // part. It still holds the last search's nodes, so both halves are refilled before each
        // search.
        if (maps.size() < 2 * cells) maps.resize(2 * cells);
        std::fill_n(maps.begin(), 2 * cells, kNoWalkNode);
        std::vector<SearchLink> links;
        links.reserve(world.geometry.paths.size());
        // Each path gets an entry, even one whose ends are not usable, so that an index into links
        // is also an index into geometry.paths.
        for (const LevelPath& path : world.geometry.paths) {
            SearchLink& link = links.emplace_back();
            const auto x1 = linkEndCoordinate(path.link[0], grid.width);
            const auto y1 = linkEndCoordinate(path.link[1], grid.height);
            const auto x2 = linkEndCoordinate(path.link[2], grid.width);
            const auto y2 = linkEndCoordinate(path.link[3], grid.height);
            if (!x1 || !y1 || !x2 || !y2) continue;
            link = {{*x1, *y1}, {*x2, *y2}, true};
        }
        // Root and goal are swapped against the walk: the search starts at the target and ends at
        // the actor's cell. Following the parents from the returned node then gives the cells in
        // walking order, with nothing to reverse.
        PathSearch search(grid, links, std::span(maps).first(cells), std::span(maps).subspan(cells, cells), searchMemory,
                          *start);
        const std::optional<uint32_t> goal = search.run(*target, report);
        std::pmr::vector<SearchNode>& nodes = search.nodes();
        report.created = static_cast<uint32_t>(nodes.size());
        report.found = goal.has_value();
        if (goal) report.cost = nodes[*goal].g;
        if (!goal) {
            walking::stopWalk(world, actor);
            return success();
        }
        // The start cell was never expanded, so its link is looked up here. Without it, a walk
        // that begins on a link's end would lack the crossing.
        const uint8_t startFlags = walkCellAt(grid, start->x, start->y).flags;
        if (startFlags & kCellSecondEnd)
            if (const auto link = linkEndingAt(links, *start, false)) nodes[*goal].link = *link, nodes[*goal].hasLink = 1;
        if (startFlags & kCellFirstEnd)
            if (const auto link = linkEndingAt(links, *start, true)) nodes[*goal].link = *link, nodes[*goal].hasLink = 1;
        for (uint32_t n = *goal; n != kNoWalkNode; n = nodes[n].parent) {
            const SearchNode& node = nodes[n];
            const WalkCellPos cell{static_cast<int32_t>(node.x), static_cast<int32_t>(node.y)};
            entries.push_back({cell});
            if (!node.hasLink) continue;
            // A crossing is written when the next cell belongs to the same link, or when the walk
            // ends on a link's end; the latter carries the actor over the link to its other side.
            // For cells A, B, C with a link from B to C, the entries are A, B, link, C: at C the
            // entry before is that link, so it is not walked again.
            const bool last = node.parent == kNoWalkNode;
            const bool parentSame = !last && nodes[node.parent].hasLink && nodes[node.parent].link == node.link;
            const bool repeated = entries.size() >= 2 && entries[entries.size() - 2].isLink &&
                                  entries[entries.size() - 2].link == node.link;
            if ((last || parentSame) && !repeated) {
                const bool onFirst = (walkCellAt(grid, cell.x, cell.y).flags & kCellFirstEnd) != 0;
                entries.push_back({cell, node.link, true, !onFirst});
            }
        }
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    // Writing starts only once the search is complete, so running out of memory in the search
    // leaves the actor with an empty path.
    QM_TRY(writePath(world, actor, grid, entries, from, *start));
    return startWalk(world, actor);
}

} // namespace

namespace walkGrid {

// Tries the cell itself, then the ring of cells around it, then the next ring, and gives up beyond
// two cells.
std::optional<WalkCellPos> nearestWalkable(const WalkMap& grid, int32_t x, int32_t y)
{
    if (walkableAt(grid, x, y)) return WalkCellPos{x, y};
    for (int64_t ring = 1; ring <= 2; ++ring) {
        std::optional<WalkCellPos> best;
        int64_t bestDistance = 0;
        for (int64_t dy = -ring; dy <= ring; ++dy)
            for (int64_t dx = -ring; dx <= ring; ++dx) {
                // Only the ring's border counts, as the inside was tried before. Within a ring a
                // side cell at squared distance 1 beats a corner at 2.
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const int64_t cx = int64_t{x} + dx;
                const int64_t cy = int64_t{y} + dy;
                if (!walkableAt(grid, cx, cy)) continue;
                const int64_t distance = dx * dx + dy * dy;
                if (!best || distance < bestDistance) {
                    best = WalkCellPos{static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
                    bestDistance = distance;
                }
            }
        if (best) return best;
    }
    return std::nullopt;
}

} // namespace walkGrid

namespace walking {

// The index and length are cleared before the lists, so they are zero even when emptying fails.
// Forgetting lastHandled makes step treat point 0 of the next path as new. The turn settings go
// too, so a turn has to be set after the path is planned.
Status resetPath(World& world, ActorState& state)
{
    state.pathIndex = 0;
    state.pathLength = 0;
    state.walk.lastHandled = ActorWalk::kNoPoint;
    state.walk.turn = WalkTurn{};
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    QM_TRY(emptyList(state.walk.points, arena));
    QM_TRY(emptyList(state.walk.heights, arena));
    return emptyList(state.walk.markers, arena);
}

// Points, heights and markers share one index, so each point adds one entry to each list. The
// length follows only after all three have been added.
Status appendPathPoint(World& world, ActorState& state, float x, float y, float height, PathMarker marker)
{
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    QM_TRY(state.walk.points.push(arena, PathPoint{x, y}));
    QM_TRY(state.walk.heights.push(arena, height));
    QM_TRY(state.walk.markers.push(arena, marker));
    state.pathLength = state.walk.points.size();
    return success();
}

float walkSpeed(const World& world, const ActorState& state)
{
    return levelSpeedScale(world) * actorWalkSpeed(world, state);
}

// Lets the search's lists draw on the world's own allocator and drops the report.
Status planWalk(World& world, Object& actor, float targetX, float targetY)
{
    return planWalk(world, actor, targetX, targetY, world.worldAllocator);
}

Status planWalk(World& world, Object& actor, float targetX, float targetY, std::pmr::memory_resource& searchMemory,
                WalkSearchReport* report)
{
    WalkSearchReport ignored;
    WalkSearchReport& out = report ? *report : ignored;
    out = {};
    ActorState& state = actor.host->actor;
    // The actor's place is taken before the path is emptied and passed on, so the whole plan works
    // from one position. The old path is gone from here on, even when no new one is found.
    state.holder = nullptr;
    const PicturePoint from = projection::projectObject(world, actor);
    QM_TRY(walking::resetPath(world, state));
    // The second grid is used only when the actor asks for it and the level has one; otherwise the
    // first one serves.
    const bool second = state.walk.secondGrid && world.geometry.walk2.has_value();
    const std::optional<WalkMap>& grid = second ? world.geometry.walk2 : world.geometry.walk;
    if (!grid) {
        // Without a grid nothing can be in the way: the path is one point at height 0, walked
        // straight to.
        const WorldPoint floor = liftedPoint(world, targetX, targetY, 0.0f);
        QM_TRY(walking::appendPathPoint(world, state, floor.x, floor.y, 0.0f, PathMarker{}));
        return startWalk(world, actor);
    }
    return planOnGrid(world, actor, *grid, targetX, targetY, from, searchMemory, out);
}

void stopWalk(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    // Whether the actor was walking is decided before the reset, which clears the index and length
    // it is read from. With no points left, a walking look that still loops counts as walking, as
    // after planWalk has emptied the path.
    bool idle = false;
    if (state.pathIndex < state.pathLength)
        idle = true;
    else if (state.animationLooping)
        idle = state.animationName == actorAnim::findAnim(state, state.walk.animation, world.rules.projectRules());
    // Emptying a list draws no memory once the list is the actor's own, and
    // a copied list is let go.
    if (!walking::resetPath(world, state)) {
        state.walk.points = {};
        state.walk.heights = {};
        state.walk.markers = {};
    }
    state.walk.trackWalk = 0;
    state.walk.animation = "walk";
    // An animation being waited for, or a locked idle, is left to go on.
    if (idle && state.waitForAnimation == 0 && state.idleLock == 0) pickIdleFor(world, actor);
}

// One call moves the actor at most once, by walk.speed. The loop goes round again only when a
// point counts as reached, so points closer together than a step are passed within one call.
Status step(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    ActorWalk& walk = state.walk;
    for (uint64_t taken = 0; state.pathIndex < walk.points.size() && taken <= walk.points.size(); ++taken) {
        if ((walk.pathAnimationWait && state.waitForAnimation) || walk.blendWait || state.waitTicks != 0)
            return success();
        const uint64_t index = state.pathIndex;
        const PathPoint p = walk.points[static_cast<uint32_t>(index)];
        const objectVars::Position at = objectVars::position(actor);
        const float dx = p.x - at.x;
        const float dy = p.y - at.y;
        if (walk.turn.active) {
            // Done once per point. The direction runs from where the turn started, not from the
            // actor, and the actor then turns on the spot before it moves on.
            if (index != walk.lastHandled) {
                walk.lastHandled = index;
                const float direction = std::atan2(p.y - walk.turn.startY, p.x - walk.turn.startX);
                walk.targetAngle = direction;
                walk.turn.turning = 1;
                if (!walk.turn.animationStarted && std::fabs(wrapAngle(facingOf(actor) - direction)) > 0.1f &&
                    hasSlotNamed(state, "stepping"))
                    playWalkAnimation(world, actor,
                                      actorAnim::findAnim(state, "stepping", world.rules.projectRules()), true, false);
            }
        } else if (index != walk.lastHandled) {
            walk.lastHandled = index;
            const float a1 = std::atan2(dy, dx);
            const bool lastPoint = index + 1 >= walk.points.size();
            // Before a link's point, on it and at the end of the path, the actor faces the point
            // itself, without looking ahead to the next one.
            const bool marked = walk.markers[static_cast<uint32_t>(index)].node ||
                                (!lastPoint && walk.markers[static_cast<uint32_t>(index + 1)].node);
            if (marked || lastPoint) {
                walk.targetAngle = a1;
            } else {
                const PathPoint q = walk.points[static_cast<uint32_t>(index + 1)];
                const float a2 = std::atan2(q.y - p.y, q.x - p.x);
                const float facing = facingOf(actor);
                // Takes whichever needs less turning: the way to this point or the way from it to
                // the next. Facing 0 with 0.8 to the point and 0.2 beyond it, the actor aims at
                // 0.2, which smooths the corners of the grid. A tie goes to the way beyond.
                walk.targetAngle =
                    std::fabs(wrapAngle(a1 - facing)) < std::fabs(wrapAngle(a2 - facing)) ? a1 : a2;
            }
        }
        if (walk.turn.active && walk.turn.turning) {
            // The call ends while turning is left, so the position does not change until the actor
            // faces its direction. Only then does the turn's own animation start, once per walk.
            if (actorAnim::turnStep(actor, walk.targetAngle) != 0.0f) return success();
            walk.turn.turning = 0;
            walk.targetAngle = std::atan2(dy, dx);
            if (!walk.turn.animationStarted) {
                walk.turn.animationStarted = 1;
                playWalkAnimation(world, actor, walk.turn.animation, true, false);
            }
        }
        const float squared = dx * dx + dy * dy;
        // The point counts as reached within about 1.22 steps. At speed 4 the limit is 24: a
        // distance of 5 gives 25 and moves on by a fraction of 0.8, while 4.8 gives 23.04 and
        // takes the next point. The fraction stays below 1, so a step does not overshoot, and the
        // actor is not set onto the point itself.
        if (squared >= 1.5f * walk.speed * walk.speed) {
            const float fraction = walk.speed / std::sqrt(squared);
            const float height = walk.heights[static_cast<uint32_t>(index)];
            // The height changes by the same fraction as the way across the floor; a height that
            // is not a number keeps the actor's own.
            const float z = std::isnan(height) ? at.z : at.z + (height - at.z) * fraction;
            objectVars::setPosition(actor, at.x + dx * fraction, at.y + dy * fraction, z);
            if (!walk.noTurn) actorAnim::turnStep(actor, walk.targetAngle);
            return success();
        }
        const PathMarker marker = walk.markers[static_cast<uint32_t>(index)];
        // There is room for one event only, which is why the call ends below while one is pending:
        // a second link point in the same call would overwrite it.
        if (marker.node) {
            walk.nodeEvent = PathMarker{.link = marker.link,
                                        .trackPoint = marker.trackPoint,
                                        .forward = marker.forward,
                                        .spare = marker.spare};
            walk.nodePending = 1;
        }
        ++state.pathIndex;
        const bool remain = state.pathIndex < walk.points.size();
        // The animation is played once at the first point reached, and the wait it sets stops the
        // walk at the top of the loop until it has ended. The name is taken out before the call so
        // that it does not play again.
        if (remain && !walk.pathAnimation.empty()) {
            const std::string_view name = walk.pathAnimation;
            walk.pathAnimation = {};
            playWalkAnimation(world, actor, name, false, true);
            state.animationBackwards = walk.pathAnimationBackwards;
            walk.pathAnimationWait = 1;
        }
        if (!remain) {
            // The path ends here. The reset also clears pathIndex, so nothing after it may use the
            // index or the lists.
            QM_TRY(walking::resetPath(world, state));
            walk.animation = "walk";
            walk.backwards = 0;
            walk.noTurn = 0;
            if (!walk.pathAnimation.empty()) {
                const std::string_view name = walk.pathAnimation;
                walk.pathAnimation = {};
                playWalkAnimation(world, actor, name, false, true);
                state.animationBackwards = walk.pathAnimationBackwards;
                walk.trackWalk = 0;
            } else if (walk.trackWalk) {
                walk.trackWalk = 0;
            } else {
                pickIdleFor(world, actor);
            }
            return success();
        }
        if (walk.nodePending) return success();
    }
    return success();
}

} // namespace walking

namespace path {

// Appends ".pth" to the name, so "door" gives "door.pth" with length 8. A name that leaves no room
// for the 4 characters is refused before anything is written.
Status classFileName(ClassFileName& out, std::string_view name)
{
    constexpr std::string_view kExtension = ".pth";
    if (name.size() + kExtension.size() > kClassFileNameCapacity) return Error::NoSpaceLeft;
    std::copy(name.begin(), name.end(), out.bytes.begin());
    std::copy(kExtension.begin(), kExtension.end(), out.bytes.begin() + static_cast<ptrdiff_t>(name.size()));
    out.length = name.size() + kExtension.size();
    return success();
}

// The returned view points into out, so out must live as long as the view is used. An empty result
// covers both no event and an event that gives no usable name; only a failed warning is returned
// as an error.
Result<std::optional<std::string_view>> takeNodeEventClass(World& world, Object& actor, ClassFileName& out)
{
    ActorWalk& walk = actor.host->actor.walk;
    if (!walk.nodePending) return std::optional<std::string_view>{};
    // The event is used up before anything else is checked, so one that gives no class is not
    // tried again on the next call.
    walk.nodePending = 0;
    if (walk.nodeEvent.link >= world.geometry.paths.size()) return std::optional<std::string_view>{};
    if (!classFileName(out, world.geometry.paths[walk.nodeEvent.link].name)) return std::optional<std::string_view>{};
    if (!SafePath::check(out.view())) {
        // The key is "class " and the file name; its 6 characters are the 6 in the array's size
        // and the offsets. When loadProblems already holds it, the warning is not repeated each
        // time an actor passes the link.
        std::array<char, 6 + kClassFileNameCapacity> key{};
        const std::string_view kind = "class ";
        std::copy(kind.begin(), kind.end(), key.begin());
        std::copy(out.bytes.begin(), out.bytes.begin() + static_cast<ptrdiff_t>(out.length), key.begin() + 6);
        if (!world.loadProblems.contains(std::string_view(key.data(), 6 + out.length)))
            QM_TRY(world::warnClass(world, out.view(), Error::NotFound));
        return std::optional<std::string_view>{};
    }
    return std::optional<std::string_view>{out.view()};
}

} // namespace path
} // namespace qm::level
