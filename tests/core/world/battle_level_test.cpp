// The battle-level tests over level objects of differently named classes.
#include "core/world/battle_level.h"

#include "core/world_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The two flags of takesBattleScale answer differently: with true it follows isCombatLevel, with
// false it follows the classicScale column.
TEST(BattleLevel, EachTestOverTheLevelObject)
{
    struct Row {
        const char* name;
        const char* className;
        const char* parentName;  // none: no parent
        bool hasIsCombat;
        bool combat;
        bool classicScale;
    };
    // A path and extension around "combatlevel" do not matter, and the parent's name counts as
    // well. "CombatLevel" fails the name test because of its capitals, yet its "iscombat" variable
    // gives it the scale when the flag is false.
    const Row rows[] = {
        {"battle class", "levels/combatlevel.s", nullptr, false, true, false},
        {"battle parent", "l01", "combatlevel", false, true, false},
        {"capital letter", "CombatLevel", nullptr, true, false, true},
        {"plain level", "level", nullptr, false, false, false},
    };
    for (const Row& row : rows) {
        // A fresh world for each row keeps classes and the level object from carrying over, and
        // lets the case without a level object be checked first.
        testing::WorldHarness harness;
        World& world = harness.world;
        EXPECT_FALSE(battleLevel::isCombatLevel(world)) << "no level object";
        EXPECT_FALSE(battleLevel::takesBattleScale(world, false)) << "no level object";
        Class* parent = row.parentName ? harness.makeClass(row.parentName) : nullptr;
        Class* cls = row.hasIsCombat ? harness.makeClass(row.className, {{"iscombat", TypeKind::Int}}, parent)
                                     : harness.makeClass(row.className, {}, parent);
        world.currentLevel = harness.make("level", HostKind::Level, cls);
        EXPECT_EQ(battleLevel::isCombatLevel(world), row.combat) << row.name;
        EXPECT_EQ(battleLevel::takesBattleScale(world, true), row.combat) << row.name;
        EXPECT_EQ(battleLevel::takesBattleScale(world, false), row.classicScale) << row.name;
    }
}

} // namespace
} // namespace qm
