// The enemies' turn order over 32 fighters that each answer
// Fighter.TurnPriority from a small project component, beside the same 32
// calls of the handler made alone through Runtime::callEvent (goal: within
// 1.2x). The ratio is printed as x_bare_calls. A round is one order.
#include "battle/enemies/turn_order.h"
#include "bench_rounds.h"
#include "core/classes/block_objects.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/hooks/creation_hooks.h"
#include "core/schema/block_lookup.h"
#include "core/world/world.h"
#include "fixtures/memory_game_data.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <string>

namespace qm::turnOrderBench {
namespace {

// Sets up one battle of enemy fighters whose priorities come from script, then compares ordering
// them with merely calling their handlers. The constructor of RankedWorld does the whole set-up,
// and both rounds work from the same battle.fighters, so the ratio shows what the ordering adds to
// the calls it has to make. BM_TurnOrder times the bare calls, runs its loop, times the order in
// the same way as the bare calls and last checks the result.
constexpr uint32_t kFighters = 32;

constexpr std::string_view kRankedProject = R"(
component Low for fighter { fn TurnPriority(side) { return 1; } }
component High for fighter { fn TurnPriority(side) { return 5; } }
fighter f_low { attach Low(); }
fighter f_high { attach High(); }
)";

// The rules and the builder go to world::create by address, so they are kept as members: the
// destructor's body destroys the world while they still exist. Copying is deleted because two
// holders of one world pointer would destroy it twice.
struct RankedWorld {
    rules::RulesState rules;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    World* world = nullptr;

    RankedWorld()
    {
        log::setLevel(0);
        rules.setProjectRules(true);
        // The scripts go in before the world is made, since the loop below looks their fighter
        // blocks up in the world's runtime and dereferences the result.
        rules.setScripts({{"ranks.qms", kRankedProject}});
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        world = *world::create(maker, "bench", {});
        BattleState& battle = world->battle;
        battle.columns = kFighters;
        battle.rows = 1;
        battle.walkBlocks.assign(kFighters, 0);
        battle.occupancy.assign(kFighters, kNoFighter);
        battle.phase = BattlePhase::Enemy;
        battle.active = 1;
        for (uint32_t index = 0; index < kFighters; ++index) {
            // Indices 0, 3, 6 up to 30 answer 5, which makes 11 high fighters, and the other 21
            // answer 1.
            const std::string_view key = index % 3 == 0 ? "fighter f_high" : "fighter f_low";
            const core::BlockRef ref = *blocks::findExactKey(*blocks::checkerOf(world->runtime), key);
            Object* object = *world::createFromBlock(*world, ref, {}, "f" + std::to_string(index), nullptr);
            (void)world::initObject(*world, *object);
            BattleFighter fighter;
            fighter.object = object;
            fighter.side = BattleSide::Enemy;
            fighter.tile = {int32_t(index), 0};
            // The tile holds the fighter's position in battle.fighters, which is index because the
            // fighter is pushed in this same pass.
            battle.occupancy[index] = uint16_t(index);
            battle.fighters.push_back(fighter);
        }
    }
    ~RankedWorld() { world::destroy(world); }
    RankedWorld(const RankedWorld&) = delete;
    RankedWorld& operator=(const RankedWorld&) = delete;

    void orderRound() { benchmark::DoNotOptimize(battle::turnOrder(world->battle, *world)); }

    void bareRound()
    {
        // The method is looked up once a round, outside the loop, so the reference is close to the
        // cost of the 32 calls alone. Their results are neither compared nor sorted.
        const TraitMethod& method = traits::hookMethod<"Fighter.TurnPriority">();
        for (const BattleFighter& fighter : world->battle.fighters) {
            Value args[] = {Value::ofString("enemy")};
            benchmark::DoNotOptimize(world->runtime.callEvent(*fighter.object, method, args));
        }
    }
};

void BM_TurnOrder(benchmark::State& state)
{
    RankedWorld ranked;
    const double bare = bench::secondsPerRound([&] { ranked.bareRound(); }, 20000);
    for (auto _ : state) ranked.orderRound();
    const double order = bench::secondsPerRound([&] { ranked.orderRound(); }, 20000);
    state.counters["bare_calls_ns"] = bare * 1e9;
    // A bare time of 4 µs and an order of 4.4 µs give 1.1; a bare time of zero gives 0 instead of
    // a division by zero.
    state.counters["x_bare_calls"] = bare > 0.0 ? order / bare : 0.0;
    const Result<battle::TurnOrder> made = battle::turnOrder(ranked.world->battle, *ranked.world);
    // Fighters 0 and 3 are the first two that answer 5, so they must lead, the lower index first.
    // An order that ignored the priorities and kept the indices would put 1 second and fail here.
    if (!made || made->count != kFighters || made->fighters[0] != 0 || made->fighters[1] != 3)
        state.SkipWithError("the order is not the priorities'");
}
BENCHMARK(BM_TurnOrder);

void BM_TurnPriorityBareCalls(benchmark::State& state)
{
    RankedWorld ranked;
    for (auto _ : state) ranked.bareRound();
}
BENCHMARK(BM_TurnPriorityBareCalls);

} // namespace
} // namespace qm::turnOrderBench
