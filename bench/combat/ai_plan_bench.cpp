// The battle AI's plan of one enemy on a 30 × 20 grid with scattered walls
// and 32 fighters (the mover with 3 weapons, 16 heroes with 2 each, 15 other
// enemies), at walk budgets 4 to 12, beside its floor: the same preparation
// with every tile the enemy can walk to scored once and no path followed
// (goal: within 3x of it at budget 10, printed as x_floor). The faithful
// search, which follows every path anew, runs beside it at budgets 4, 6
// and 8; every run counts the tiles scored and the memo's subtrees. The
// threat map of 8 opponents with 2 weapons each at walk range 6 is timed
// alone, with its share of the floor.
#include "bench_rounds.h"
#include "combat/ai/plan.h"
#include "combat/ai/plan_record.h"
#include "combat/ai/scratch.h"
#include "combat/ai/threat_map.h"
#include "core/battle/battle_grid.h"
#include "core/classes/block_objects.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/hooks/creation_hooks.h"
#include "core/schema/block_lookup.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "fixtures/battle_ascii.h"
#include "fixtures/memory_game_data.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_tables.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm::aiPlanBench {
namespace {

// Draws a battle as text, turns it into a live world once, and then times the planner on it under
// Google Benchmark. battleSpec feeds PlanWorld, whose constructor publishes the patterns, places
// the fighters and makes the weapons. The benchmarks share that world through planWorld, so the
// walk budget is state carried from one to the next, and a benchmark has to call setBudget before
// it plans. PlanWorld::plan returns the counters of one search, and report copies them into the
// printed results.
constexpr uint32_t kColumns = 30;
constexpr uint32_t kRows = 20;

// The drawn battle: walls scattered by a fixed seed, the mover left of the
// middle, heroes on the right, the other enemies on the left.
fixtures::AsciiBattleSpec battleSpec()
{
    fixtures::AsciiBattleSpec spec;
    spec.grid.assign(kRows, std::string(kColumns, '.'));
    std::mt19937 random(7);
    // The fixed seed gives the same walls on each run, so timings compare the same battle. A cell
    // drawn twice just stays a wall: 60 is the upper limit, not the exact count.
    for (uint32_t wall = 0; wall < 60; ++wall) spec.grid[random() % kRows][random() % kColumns] = '#';
    // Takes the first free cell from (x, y) on, going right with wrap at the row's end, then a row
    // down with wrap at the bottom. From (29, 19) the next cell tried is (0, 19). At most 60 walls
    // and 32 symbols share 600 cells, so a free one is found.
    const auto place = [&](char symbol, uint32_t x, uint32_t y) {
        for (uint32_t dy = 0; dy < kRows; ++dy)
            for (uint32_t dx = 0; dx < kColumns; ++dx) {
                const uint32_t cx = (x + dx) % kColumns;
                const uint32_t cy = (y + dy) % kRows;
                if (spec.grid[cy][cx] == '.') {
                    spec.grid[cy][cx] = symbol;
                    return;
                }
            }
    };
    // Index 0 is the mover, 1 to 16 are the heroes and 17 to 31 the other enemies, so a change in
    // either count needs new symbols and new indices below.
    const std::string symbols = "@ABCDEFGHIJKLMNOPabcdefghijklmno";
    place('@', 12, 10);
    // The mover goes in first because setBudget, plan and the threat map benchmark address it as
    // fighter 0.
    spec.fighters.push_back({'@', "mover", 1, ""});
    for (uint32_t h = 0; h < 16; ++h) {
        const char symbol = symbols[1 + h];
        // Four by four places: hero 5 aims for x = 18 + 1 * 3 = 21 and y = 2 + 1 * 5 = 7, and
        // moves on if that cell is taken.
        place(symbol, 18 + (h % 4) * 3, 2 + (h / 4) * 5);
        const std::string name = "hero" + std::to_string(h);
        spec.fighters.push_back({symbol, name, 0, "walk_range = 6;"});
        spec.weapons.push_back({name + "_gun", name, 1, 15, ""});
        spec.weapons.push_back({name + "_claw", name, 2, 25, ""});
    }
    for (uint32_t e = 0; e < 15; ++e) {
        const char symbol = symbols[17 + e];
        place(symbol, 1 + (e % 5) * 2, 2 + (e / 5) * 6);
        spec.fighters.push_back({symbol, "enemy" + std::to_string(e), 1, "walk_range = 4;"});
    }
    spec.weapons.push_back({"mover_gun", "mover", 1, 20, ""});
    spec.weapons.push_back({"mover_claw", "mover", 2, 30, ""});
    spec.weapons.push_back({"mover_lob", "mover", 3, 25, ""});
    return spec;
}

// Member order matters: builder is made from level, so level comes first. The destructor's body
// destroys the world while rules, builder and the pattern arrays still exist, because members are
// destroyed after the body has run.
struct PlanWorld {
    fixtures::AsciiBattle drawn = fixtures::asciiBattle(battleSpec());
    rules::RulesState rules;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    World* world = nullptr;
    // The pattern rows refer to these arrays through spans, so the arrays are members and live as
    // long as the rows do.
    std::array<rows::PatternStep, 6> line{{{1, 0, 0, 0, 100}, {2, 0, 1, 0, 90}, {3, 0, 1, 0, 80},
                                           {-1, 0, 0, 0, 100}, {-2, 0, 1, 0, 90}, {-3, 0, 1, 0, 80}}};
    std::array<rows::PatternStep, 8> around{{{1, 0, 0, 0, 100}, {-1, 0, 0, 0, 100}, {0, 1, 0, 0, 100},
                                             {0, -1, 0, 0, 100}, {1, 1, 0, 0, 70}, {-1, 1, 0, 0, 70},
                                             {1, -1, 0, 0, 70}, {-1, -1, 0, 0, 70}}};
    std::array<rows::PatternStep, 4> lob{{{2, 2, 0, 1, 100}, {-2, 2, 0, 1, 100}, {2, -2, 0, 1, 100},
                                          {-2, -2, 0, 1, 100}}};
    std::array<rows::ZoneOffset, 1> single{{{0, 0}}};
    std::array<rows::ZoneOffset, 5> cross{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    std::array<rows::PatternRow, 3> zones{};

    PlanWorld()
    {
        log::setLevel(0);
        rules.setProjectRules(true);
        rules.setScripts({{"plan.qms", drawn.source}});
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        world = *world::create(maker, "bench", {});
        const std::array<std::span<const rows::PatternStep>, 3> rays{line, around, lob};
        const std::array<const char*, 3> names{"pistol", "rifle", "dartgun"};
        for (size_t z = 0; z < zones.size(); ++z) {
            // Ids start at 1: z = 2 gives classicId 3, the name "dartgun" and the lob steps.
            zones[z].classicId = static_cast<int32_t>(z + 1);
            zones[z].name = names[z];
            zones[z].rays = rays[z];
            zones[z].effects[0] = single;
            zones[z].effects[1] = cross;
        }
        rows::RowTables tables;
        tables.set<rows::PatternRow>(zones);
        (void)rules.publishLookup(tables);
        BattleState& battle = world->battle;
        const size_t cells = size_t{kColumns} * kRows;
        battle.columns = kColumns;
        battle.rows = kRows;
        battle.walkBlocks.assign(drawn.walkBlocks.begin(), drawn.walkBlocks.end());
        battle.occupancy.assign(cells, kNoFighter);
        battle.fireMap.assign(cells, 0);
        battle.gasMap.assign(cells, 0);
        battle.phase = BattlePhase::Enemy;
        battle.active = 1;
        for (const fixtures::AsciiPlacement& placed : drawn.fighters) {
            BattleFighter fighter;
            fighter.object = make(placed.key);
            fighter.side = static_cast<BattleSide>(placed.side);
            fighter.tile = {placed.column, placed.row};
            fighter.footprint = placed.footprint;
            // The index written to the grid is the list's size before the push below, which is the
            // index the fighter then gets; the first one writes 0. With the two steps swapped, the
            // cells would name the next fighter instead.
            core::fillFootprint(battle.occupancy, kColumns, kRows, fighter.tile, 1,
                                static_cast<uint16_t>(battle.fighters.size()));
            battle.fighters.push_back(fighter);
        }
        for (const std::string& key : drawn.weaponKeys) make(key);
        (void)world::syncRoles(*world, &battle);
    }
    ~PlanWorld() { world::destroy(world); }
    // A copy would hold the same world pointer, and the world would be destroyed twice.
    PlanWorld(const PlanWorld&) = delete;
    PlanWorld& operator=(const PlanWorld&) = delete;

    Object* make(std::string_view key)
    {
        // The key has to match a block of the drawn script exactly, because the results of the
        // lookup and of the creation are used directly as values.
        const core::BlockRef ref = *blocks::findExactKey(*blocks::checkerOf(world->runtime), key);
        Object* object = *world::createFromBlock(*world, ref, {}, {}, nullptr);
        (void)world::initObject(*world, *object);
        return object;
    }

    // Writes the mover's walk_range in the shared world, where it stays until the next call.
    void setBudget(int32_t budget) { (void)setVarInt<"walk_range">(*world->battle.fighters[0].object, budget); }

    ai::PlanCounters plan(ai::SearchKind search)
    {
        // Fresh counters for each call, so the result describes one search and does not add up
        // over the rounds.
        ai::PlanCounters counters;
        benchmark::DoNotOptimize(ai::plan(world->battle, *world, 0, {search, &counters}));
        return counters;
    }
};

PlanWorld& planWorld()
{
    // Built on the first call and kept until the program ends, so the setup stays outside the
    // timed loops.
    static PlanWorld made;
    return made;
}

void report(benchmark::State& state, const ai::PlanCounters& counters)
{
    state.counters["tiles_scored"] = static_cast<double>(counters.tilesScored);
    state.counters["memo_states"] = static_cast<double>(counters.memoStates);
}

void BM_AiPlan(benchmark::State& state)
{
    PlanWorld& planned = planWorld();
    planned.setBudget(static_cast<int32_t>(state.range(0)));
    // The floor here and the memoised search after the loop are both measured through
    // secondsPerRound, so x_floor compares two like measurements and does not use the loop's own
    // time.
    const double floor = bench::secondsPerRound([&] { planned.plan(ai::SearchKind::Floor); }, 20);
    ai::PlanCounters counters;
    for (auto _ : state) counters = planned.plan(ai::SearchKind::Memoised);
    const double memoised = bench::secondsPerRound([&] { planned.plan(ai::SearchKind::Memoised); }, 10);
    report(state, counters);
    state.counters["floor_ms"] = floor * 1e3;
    // A floor of 0.002 s and a search of 0.006 s give 3, the limit of the goal. A floor measured
    // as 0 prints 0 instead of dividing by it.
    state.counters["x_floor"] = floor > 0.0 ? memoised / floor : 0.0;
}
BENCHMARK(BM_AiPlan)->DenseRange(4, 12, 2)->Unit(benchmark::kMillisecond);

void BM_AiPlanFloor(benchmark::State& state)
{
    PlanWorld& planned = planWorld();
    planned.setBudget(static_cast<int32_t>(state.range(0)));
    ai::PlanCounters counters;
    for (auto _ : state) counters = planned.plan(ai::SearchKind::Floor);
    report(state, counters);
}
BENCHMARK(BM_AiPlanFloor)->DenseRange(4, 12, 2)->Unit(benchmark::kMillisecond);

void BM_AiPlanFaithful(benchmark::State& state)
{
    PlanWorld& planned = planWorld();
    planned.setBudget(static_cast<int32_t>(state.range(0)));
    ai::PlanCounters counters;
    for (auto _ : state) counters = planned.plan(ai::SearchKind::Faithful);
    report(state, counters);
    const ai::PlanCounters memoised = planned.plan(ai::SearchKind::Memoised);
    // Replaces the memo_states that report has just written with the count of one memoised plan at
    // the same budget, so it has to stay after report.
    state.counters["memo_states"] = static_cast<double>(memoised.memoStates);
}
BENCHMARK(BM_AiPlanFaithful)->DenseRange(4, 8, 2)->Unit(benchmark::kMillisecond);

// The threat map of the mover's first 8 opponents (heroes with 2 weapons
// each, walk range 6), built alone over prepared scratch.
void BM_ThreatMap(benchmark::State& state)
{
    PlanWorld& planned = planWorld();
    World& world = *planned.world;
    BattleState& battle = world.battle;
    // The record is filled by hand, without ai::plan, so that the loop times the map alone. The
    // scratch has to be prepared for the grid's cell count before the map is built on it.
    const auto record = std::make_unique<ai::AiPlan>();
    ai::AiPlan& plan = *record;
    plan.world = &world;
    plan.battle = &battle;
    plan.grid = core::gridView(battle);
    plan.occupancy = battle.occupancy;
    if (!ai::prepareScratch(world.ai, plan.grid.cellCount()).ok()) {
        state.SkipWithError("no scratch");
        return;
    }
    plan.scratch = &world.ai;
    plan.self = battle.fighters[0];
    // Fighter 0 is the mover itself, so the opponents are the indices 1 to 8.
    for (uint16_t index = 1; index <= 8; ++index) plan.opponents[plan.opponentCount++] = index;
    for (auto _ : state) ai::buildThreatMap(plan);
    // Sets the goal's budget, whatever an earlier benchmark left behind, before the floor is
    // measured. Here x_floor is the map's time over the floor's, so 0.25 means a quarter of it.
    planned.setBudget(10);
    const double floor = bench::secondsPerRound([&] { planned.plan(ai::SearchKind::Floor); }, 20);
    const double threat = bench::secondsPerRound([&] { ai::buildThreatMap(plan); }, 50);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = floor > 0.0 ? threat / floor : 0.0;
}
BENCHMARK(BM_ThreatMap)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qm::aiPlanBench
