// The ageing of beams, ribbons, mesh effects and cloud puffs: delays, growth
// toward the end point, fades and ends.
#include "level/sim/effect_updates.h"

#include "core/world_harness.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

using level::effects::updateEffects;

// Drives timed effects through whole world updates and checks when each one moves, fades and
// leaves its list. Each test puts one hand-built entry at a time into the lists of a fresh world,
// calls updateEffects, then reads the entry back from the same list. Entries are looked up again
// after updates because an update may remove them.
class ShapedEffectUpdatesTest : public ::testing::Test {
public:
    // Declaration order matters: world binds to harness, and lists binds to world, so each must be
    // initialised before the next.
    testing::WorldHarness harness;
    World& world = harness.world;
    EffectLists& lists = world.effects;

    // How many updates the only entry of the list survives.
    template <class Entry>
    int updatesSurvived(std::pmr::vector<Entry>& list)
    {
        // The update that removes the entry isn't counted, so an entry removed at once gives 0.
        // The cap of 1000 keeps one that never ends from hanging the test.
        int updates = 0;
        while (!list.empty() && updates < 1000) {
            updateEffects(world);
            if (!list.empty()) ++updates;
        }
        return updates;
    }
};

TEST_F(ShapedEffectUpdatesTest, ABeamWaitsOutItsDelayThenCountsItsStepsToItsTotal)
{
    struct Case {
        uint32_t delay;
        uint32_t total;
        int survives;
    };
    // With delay 5 and total 3, five updates pass waiting and two more counting; the eighth
    // removes the beam, hence 7. Totals 0 and 1 both end on the first update.
    for (const Case c : {Case{0, 0, 0}, Case{0, 1, 0}, Case{0, 5, 4}, Case{5, 3, 7}}) {
        lists.beams.clear();
        Beam beam;
        beam.colorTotal = c.total;
        beam.startDelay = c.delay;
        lists.beams.push_back(beam);
        EXPECT_EQ(updatesSurvived(lists.beams), c.survives) << c.delay << " " << c.total;
    }
}

TEST_F(ShapedEffectUpdatesTest, ARibbonGrowsByItsDriftStepUpToItsReachAndPointLimit)
{
    Ribbon ribbon;
    ribbon.points[0] = {10.0f, 0.0f, 5.0f};
    ribbon.pointCount = 1;
    ribbon.pointLimit = 4;
    ribbon.driftStep = 20.0f;
    ribbon.driftDirection = {1.0f, 0.0f, 0.0f};
    // Reach is measured from the first point: 10 + 50 = 60, so the points run 10, 30, 50, 60.
    ribbon.reach = 50.0f;
    ribbon.life = 6;
    lists.ribbons.push_back(ribbon);
    updateEffects(world);
    ASSERT_EQ(lists.ribbons[0].pointCount, 2u);
    EXPECT_FLOAT_EQ(lists.ribbons[0].points[1].x, 30.0f);
    updateEffects(world);
    updateEffects(world);
    ASSERT_EQ(lists.ribbons[0].pointCount, 4u);
    EXPECT_FLOAT_EQ(lists.ribbons[0].points[3].x, 60.0f);  // the reach, not 70
    updateEffects(world);
    EXPECT_EQ(lists.ribbons[0].pointCount, 4u);
    updateEffects(world);
    updateEffects(world);
    ASSERT_EQ(lists.ribbons.size(), 1u);
    EXPECT_EQ(lists.ribbons[0].done, 1u);  // shown one last time as done, then gone
    updateEffects(world);
    EXPECT_TRUE(lists.ribbons.empty());
}

TEST_F(ShapedEffectUpdatesTest, AMeshEffectFadesInTurnsBackAtItsReversalAndEndsBelowItsFloor)
{
    MeshEffect mesh;
    mesh.channels[0] = {0.0f, 0.5f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                        0.0f, 0};
    // The lower bound is infinite so that alpha can pass below 0. From 1 it goes 0.75, 0.5, 0.25,
    // 0, -0.25; exactly 0 doesn't end the effect.
    mesh.channels[1] = {0.0f, 0.25f, -std::numeric_limits<float>::infinity(), 1.0f, 0.0f, 6};
    mesh.alphaFloorOn = 1;
    mesh.countdown = 10;
    mesh.delay = 1;
    lists.meshEffects.push_back(mesh);
    updateEffects(world);  // the delay
    EXPECT_EQ(lists.meshEffects[0].alpha, 0.0f);
    for (int i = 0; i < 4; ++i) updateEffects(world);
    EXPECT_FLOAT_EQ(lists.meshEffects[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(lists.meshEffects[0].angle, 2.0f);
    EXPECT_EQ(lists.meshEffects[0].colorSteps, 4u);
    // The countdown reaches 6: the alpha turns down and falls below 0 on the
    // fifth step after.
    int shown = 0;
    while (!lists.meshEffects.empty() && !lists.meshEffects[0].done) {
        updateEffects(world);
        ++shown;
    }
    EXPECT_EQ(shown, 5);
    updateEffects(world);
    EXPECT_TRUE(lists.meshEffects.empty());
}

TEST_F(ShapedEffectUpdatesTest, ACloudPuffAgesAndFadesOutOverItsLastTotalTicks)
{
    CloudPuff puff;
    puff.life = 5;
    puff.total = 2;
    lists.clouds.push_back(puff);
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // age, remaining
    while (!lists.clouds.empty()) {
        updateEffects(world);
        if (!lists.clouds.empty()) seen.emplace_back(lists.clouds[0].age, lists.clouds[0].remaining);
    }
    // Remaining stays 0 until age reaches 5 - 2 = 3, then is life minus age. The fifth update
    // removes the puff, so age 5 is never recorded.
    const std::vector<std::pair<uint32_t, uint32_t>> want{{1, 0}, {2, 0}, {3, 2}, {4, 1}};
    EXPECT_EQ(seen, want);
}

} // namespace
} // namespace qm
