// The memoised search against the faithful one on seeded random battles:
// the same plan, the same hook calls in the same order (the hooks fold
// every call into a trace their answers depend on) and the same log lines.
#include "combat/ai/ai_rig.h"
#include "combat/ai/random_battle.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::AiRig;

struct Outcome {
    std::string plan;
    std::string trace;
    std::string log;
    ai::PlanCounters counters;
};

Outcome run(const fixtures::AsciiBattleSpec& spec, const testing::RandomBattleSetUp& setUp, ai::SearchKind search)
{
    AiRig rig(spec);
    setUp.apply(rig);
    Outcome out;
    if (rig.battle.fighters.empty()) return out;
    const Result<ai::AiPlanResult> plan = rig.plan(0, search, &out.counters);
    out.plan = plan.ok() ? AiRig::describe(*plan) : std::string("error ") + std::string(errorName(plan.error()));
    out.trace = testing::BlockWorld::var(rig.object(0), "trace");
    out.log = rig.log;
    return out;
}

TEST(AiSamePlan, MemoisedAndFaithfulSearchesAgree)
{
    for (uint32_t seed = 1; seed <= 64; ++seed) {
        const testing::RandomBattle battle = testing::randomBattle(seed, 8, 7, seed % 2 == 0);
        const Outcome memoised = run(battle.spec, battle.setUp, ai::SearchKind::Memoised);
        const Outcome faithful = run(battle.spec, battle.setUp, ai::SearchKind::Faithful);
        EXPECT_EQ(memoised.plan, faithful.plan) << "seed " << seed;
        EXPECT_EQ(memoised.trace, faithful.trace) << "seed " << seed;
        EXPECT_EQ(memoised.log, faithful.log) << "seed " << seed;
        EXPECT_LE(memoised.counters.tilesScored, faithful.counters.tilesScored) << "seed " << seed;
    }
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// On open ground the faithful walk scores a tile once per path: 777 paths
// within a budget of 4 and 25,161 within 6; the memoised one scores each
// subtree once.
TEST(AiSamePlan, TilesScoredOnOpenGround)
{
    for (const auto& [budget, faithfulCount] : {std::pair{4, 777u}, std::pair{6, 25161u}}) {
        fixtures::AsciiBattleSpec spec;
        spec.grid.assign(20, std::string(30, '.'));
        spec.grid[10][15] = 'a';
        spec.fighters = {{'a', "f_a", 1, "walk_range = " + std::to_string(budget) + ";"}};
        testing::AiRig rig(spec);
        ai::PlanCounters faithful;
        ai::PlanCounters memoised;
        ASSERT_TRUE(rig.plan(0, ai::SearchKind::Faithful, &faithful).ok());
        ASSERT_TRUE(rig.plan(0, ai::SearchKind::Memoised, &memoised).ok());
        EXPECT_EQ(faithful.tilesScored, faithfulCount) << budget;
        EXPECT_EQ(memoised.tilesScored, memoised.memoStates) << budget;
        EXPECT_LT(memoised.tilesScored, faithful.tilesScored) << budget;
    }
}

} // namespace
} // namespace qm
