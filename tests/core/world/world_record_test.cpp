// A World as it stands before creation fills it: no level object, no
// pending switch, its own battle block, the camera off, no battle.
#include "core/world_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Checks what a new `World` and its object list promise to the code that uses them. The first test
// reads the starting values before any object is made; the second grows the list and finds its
// first object again by name, address and host.
TEST(WorldRecord, StartsEmptyWithItsOwnBattleBlock)
{
    testing::WorldHarness harness;
    const World& world = harness.world;
    EXPECT_EQ(&world.rules, &harness.rules);
    // The pointer leads back into the World itself, so it is not null at the start.
    EXPECT_EQ(world.sharedBattleBlock, &world.ownBattleBlock);
    EXPECT_TRUE(world.switchTarget.empty());
    EXPECT_EQ(world.currentLevel, nullptr);
    EXPECT_EQ(world.gameObject, nullptr);
    EXPECT_EQ(world.callingWorld, nullptr);
    EXPECT_EQ(world.archetypeResolver, nullptr);
    EXPECT_FALSE(world.resolver.present);
    EXPECT_EQ(world.camera.on, 0);
    EXPECT_EQ(world.battle.active, 0);
    // Both countdowns start at -10, so 0 does not stand for the untouched state.
    EXPECT_EQ(world.battle.transformCountdown, -10);
    EXPECT_EQ(world.battle.dialogCountdown, -10);
    EXPECT_EQ(world.tickCounter, 0u);
    EXPECT_EQ(world.flags.fresh, 1);
    EXPECT_EQ(world.flags.experienceWindowOpen, 0);
    EXPECT_TRUE(world.runtime.objects.empty());
}

TEST(WorldRecord, ObjectsKeepTheirAddressesAsTheLevelGrows)
{
    testing::WorldHarness harness;
    Object* first = harness.make("first", HostKind::Actor);
    // The host's address is kept as well, since growth must move neither the object nor its host.
    Host* firstHost = first->host;
    for (int i = 0; i < 500; ++i) harness.make("o" + std::to_string(i), HostKind::Item);
    EXPECT_EQ(harness.world.runtime.findObject("FIRST"), first);
    EXPECT_EQ(first->host, firstHost);
    EXPECT_EQ(first->host->kind, HostKind::Actor);
    EXPECT_EQ(harness.world.runtime.objects.front(), first);
}

} // namespace
} // namespace qm
