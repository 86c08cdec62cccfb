/*
 * Finds the best scored path for a planning fighter and leaves it in the plan's best record. One
 * walk hands the stepping to the grid's search and scores through a callback, one recurses by
 * itself and remembers the best path of each subtree, and one scores the walkable tiles singly.
 * What ties the steps of a path together is the strike carried from each tile to the next. Scoring
 * goes through the shared occupancy map, so the caller must have freed the mover's own cells
 * before a walk starts.
 */
#include "combat/ai/path_search.h"

#include "combat/ai/tile_score.h"
#include "core/grid/search_paths.h"
#include "core/grid/walk_field.h"

#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace qm::ai {

namespace {

// Scores each tile the grid's search reaches with the strike of the path
// that led there: entry d of the stack is the strike after path entry d.
class FaithfulScorer final : public core::TileScorer {
public:
    FaithfulScorer(AiPlan& plan, PlanCounters* counters) : plan_(plan), counters_(counters) {}

    Status scoreTile(const core::SearchPlan& search, uint32_t depth, core::Tile tile) override
    {
        // The start tile has no earlier strike. Deeper tiles read the entry of their parent: depth
        // 2 starts from strikes_[1].
        PathStrike strike = depth == 0 ? PathStrike{} : strikes_[depth - 1];
        evaluateTile(plan_, depth, tile, strike, search.path);
        // Stored after the evaluation, so the tiles at depth + 1 inherit it. A sibling at the same
        // depth later overwrites this entry but leaves the parent's alone.
        strikes_[depth] = strike;
        if (counters_) ++counters_->tilesScored;
        return success();
    }

private:
    AiPlan& plan_;
    PlanCounters* counters_;
    std::array<PathStrike, kPlanPathCapacity> strikes_{};
};

// Everything that decides what a subtree can yield. The budget is kept as its bits, so two budgets
// match only when exactly equal; a rounding difference costs a second visit, not a wrong answer.
struct SubtreeKey {
    core::Tile tile{};
    uint32_t depth = 0;
    uint32_t budgetBits = 0;
    PathStrike strike;
    friend bool operator==(const SubtreeKey&, const SubtreeKey&) = default;
};

struct SubtreeKeyHash {
    size_t operator()(const SubtreeKey& key) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        const auto mix = [&h](uint64_t value) {
            h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xFF51AFD7ED558CCDull;
        };
        // Each coordinate goes through uint32_t first, so a negative one cannot spread its sign
        // bits over the other half. Tile 3, 5 packs to 0x0000000300000005.
        mix((uint64_t{static_cast<uint32_t>(key.tile[0])} << 32) | static_cast<uint32_t>(key.tile[1]));
        mix((uint64_t{key.depth} << 32) | key.budgetBits);
        mix(key.strike.step);
        mix(reinterpret_cast<uintptr_t>(key.strike.weapon));
        mix((uint64_t{static_cast<uint32_t>(key.strike.score)} << 32) | static_cast<uint32_t>(key.strike.aim[0]));
        // The shifts keep the three fields apart: aim[1] 5, zone 2 and percent 50 give 5 * 65536 +
        // 2 * 256 + 50 = 328242.
        mix((uint64_t{static_cast<uint32_t>(key.strike.aim[1])} << 16) | (uint64_t{key.strike.zone} << 8) |
            key.strike.percent);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The best path of one subtree: its own tile's score, or the best of a
// child subtree (the first of equals, a shorter one before a longer).
struct Subtree {
    core::Tile tile{};
    int32_t total = 0;
    uint64_t length = 0;  // of the whole path, from the plan's start
    PathStrike strike;    // the strike at the path's last tile
    int64_t next = -1;    // the child subtree the best path goes on into; -1: it ends here
};

// Depth counts from 0, so the last of the 32 path entries is depth 31.
constexpr uint32_t kDeepest = kPlanPathCapacity - 1;


// Depth-first search that stores each finished subtree once and names it by its index in
// subtrees_. Call visit for the root first, then keep with the index it gave.
class MemoisedSearch {
public:
    explicit MemoisedSearch(AiPlan& plan) : plan_(plan) {}

    // Gives the index of the subtree's record, or -1 when the tile cannot be part of a path.
    int64_t visit(uint32_t depth, core::Tile tile, const PathStrike& strike, float budget)
    {
        // A budget of exactly 0 still scores the tile: from budget 1, a step of cost 1 leaves 0
        // and counts, while one of cost 1.5 leaves -0.5 and is refused. The negated test also
        // refuses NaN.
        if (!(budget >= 0.0f) || depth > kDeepest || !plan_.grid.onGrid(tile)) return -1;
        const SubtreeKey key{tile, depth, std::bit_cast<uint32_t>(budget), strike};
        if (const auto found = known_.find(key); found != known_.end()) return found->second;

        // The mover stands on the tile just while it is scored. Its cells are freed again before
        // the steps below, or the children would meet their parent's footprint in the map.
        core::fillFootprint(plan_.occupancy, plan_.grid.columns(), plan_.grid.rows(), tile, plan_.self.footprint,
                            plan_.mover);
        const TileScore scored = scoreTile(plan_, depth, tile, strike);
        core::fillFootprint(plan_.occupancy, plan_.grid.columns(), plan_.grid.rows(), tile, plan_.self.footprint,
                            core::kFreeCell);
        ++tilesScored;
        Subtree own{tile, scored.total, uint64_t{depth} + 1, scored.strike, -1};
        if (plan_.mayMove) {
            for (const core::SearchStep& step : core::kSearchSteps) {
                const core::Tile next{tile[0] + step.dx, tile[1] + step.dy};
                if (!core::footprintFits(plan_.grid, next, plan_.self.footprint, plan_.mover)) continue;
                const int64_t child = visit(depth + 1, next, scored.strike, budget - step.cost);
                if (child < 0) continue;
                // This reference holds until the next visit, which may grow the vector and move
                // its records.
                const Subtree& best = subtrees_[static_cast<size_t>(child)];
                // Totals are not summed along the path; a child's total replaces the tile's own.
                // With an own score of 40 and children of 55 and 30, the record ends at 55 and
                // points to the first child.
                if (beats(best.total, best.length, own.total, own.length)) {
                    own.total = best.total;
                    own.length = best.length;
                    own.strike = best.strike;
                    own.next = child;
                }
            }
        }
        // Children are stored before their parent, so `next` points to a lower index and the chain
        // cannot loop.
        const auto index = static_cast<int64_t>(subtrees_.size());
        subtrees_.push_back(own);
        known_.emplace(key, index);
        return index;
    }

    // Keeps the root's best path as the plan's best when it beats it.
    void keep(int64_t root)
    {
        // A refused start leaves plan.best as it was.
        if (root < 0) return;
        const Subtree& top = subtrees_[static_cast<size_t>(root)];
        AiPlanResult& best = plan_.best;
        if (!beats(top.total, top.length, best.score, best.pathLength)) return;
        best.score = top.total;
        best.pathLength = top.length;
        best.path = {};
        // Follows the `next` links from the start tile to the tile where the best path ends.
        int64_t at = root;
        for (uint64_t entry = 0; at >= 0 && entry < kPlanPathCapacity; ++entry) {
            best.path[entry] = subtrees_[static_cast<size_t>(at)].tile;
            at = subtrees_[static_cast<size_t>(at)].next;
        }
        const PathStrike& strike = top.strike;
        // Without a weapon the strike fields are zeroed, so that equal plans also compare equal
        // field by field.
        best.weapon = strike.weapon;
        best.hasStrike = strike.weapon ? 1 : 0;
        best.strikeStep = strike.weapon ? strike.step : 0;
        best.aim = strike.weapon ? strike.aim : core::Tile{};
        best.zone = strike.weapon ? strike.zone : 0;
        best.percent = strike.weapon ? strike.percent : 0;
    }

    size_t states() const { return subtrees_.size(); }
    uint64_t tilesScored = 0;

private:
    AiPlan& plan_;
    std::vector<Subtree> subtrees_;
    std::unordered_map<SubtreeKey, int64_t, SubtreeKeyHash> known_;
};

} // namespace

Status searchFaithful(AiPlan& plan, core::Tile start, float budget, PlanCounters* counters)
{
    FaithfulScorer scorer(plan, counters);
    core::SearchPlan search;
    search.columns = plan.grid.columns();
    search.rows = plan.grid.rows();
    search.walkBlocks = plan.grid.walkBlocks();
    search.occupancy = plan.occupancy;
    search.footprint = plan.self.footprint;
    search.mover = plan.mover;
    search.mayMove = plan.mayMove != 0;
    search.scorer = &scorer;
    return core::searchPaths(search, 0, start, budget);
}

Status searchMemoised(AiPlan& plan, core::Tile start, float budget, PlanCounters* counters)
{
    return catchOutOfMemory([&]() -> Status {
        MemoisedSearch search(plan);
        // The result is kept after the whole visit, so running out of memory in the visit leaves
        // plan.best unset by this walk.
        search.keep(search.visit(0, start, PathStrike{}, budget));
        if (counters) {
            counters->tilesScored += search.tilesScored;
            counters->memoStates += search.states();
        }
        return success();
    });
}

Status scoreReachable(AiPlan& plan, core::Tile start, float budget, PlanCounters* counters)
{
    const std::span<float> field = plan.scratch->opponentWalk;
    // A fighter that may not move gets budget 0, which leaves it the start tile.
    core::walkField(plan.grid, field, start, plan.self.footprint, plan.mover, plan.mayMove ? budget : 0.0f,
                    core::kEnemyDiagonalCost);
    const uint32_t columns = plan.grid.columns();
    for (size_t cell = 0; cell < field.size(); ++cell) {
        // Skips cells holding a negative value or NaN.
        if (!(field[cell] >= 0.0f)) continue;
        // Cells run row by row: with 12 columns, cell 29 is tile 5, 2.
        const core::Tile tile{static_cast<int32_t>(cell % columns), static_cast<int32_t>(cell / columns)};
        core::fillFootprint(plan.occupancy, columns, plan.grid.rows(), tile, plan.self.footprint, plan.mover);
        const TileScore scored = scoreTile(plan, 0, tile, PathStrike{});
        core::fillFootprint(plan.occupancy, columns, plan.grid.rows(), tile, plan.self.footprint, core::kFreeCell);
        if (counters) ++counters->tilesScored;
        if (beats(scored.total, 1, plan.best.score, plan.best.pathLength)) {
            plan.best.score = scored.total;
            plan.best.pathLength = 1;
            plan.best.path = {};
            plan.best.path[0] = tile;
        }
    }
    return success();
}

} // namespace qm::ai
