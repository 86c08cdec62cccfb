// The party arriving in a level: carried objects found or made, their state
// and component values laid back, subscriptions re-made, new heroes put
// beside the leader, roles settled and stale belongings removed; and the
// actor lookup with its count of missing names.
#include "battle_scene.h"
#include "block_world.h"
#include "world_harness.h"

#include "core/level_population.h"
#include "core/object_vars.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleScene;
using testing::BlockWorld;
using testing::WorldHarness;

uint32_t missingCount(const World& world, std::string_view name)
{
    const auto found = world.missingNames.find(name);
    return found == world.missingNames.end() ? 0 : found->second;
}

TEST(FindActor, OnlyEnabledActorsAndOnlyUnknownNamesCounted)
{
    struct Case {
        std::string_view asked;
        bool found;
        uint32_t counted;
    };
    const Case cases[] = {
        {"Bob", true, 0},
        {"BOB", true, 0},      // names ignore ASCII case
        {"sleeper", false, 0},  // disabled: none, not counted
        {"chest", false, 0},    // not an actor: none, not counted
        {"nobody", false, 1},
    };
    WorldHarness harness;
    harness.make("Bob", HostKind::Actor);
    harness.make("sleeper", HostKind::Actor)->enabled = 0;
    harness.make("chest", HostKind::Item);
    for (const Case& c : cases) {
        const Result<Object*> actor = world::findActor(harness.world, c.asked);
        ASSERT_TRUE(actor.ok()) << c.asked;
        EXPECT_EQ(*actor != nullptr, c.found) << c.asked;
        if (c.found) EXPECT_EQ((*actor)->name, "Bob");
        EXPECT_EQ(missingCount(harness.world, c.asked), c.counted) << c.asked;
    }
    // Each miss counts once more under the one kept copy of the name.
    const std::string asked = "nobody";
    ASSERT_TRUE(world::findActor(harness.world, asked).ok());
    EXPECT_EQ(missingCount(harness.world, "nobody"), 2u);
    EXPECT_EQ(harness.world.missingNames.size(), 1u);
}

struct Fighter {
    std::string_view name;
    bool hero = false;                  // a party hero
    std::optional<BattleSide> side;     // a fighter of the battle on this side
    uint8_t before = 0;                 // role bits
    uint8_t after = 0;
};

TEST(SyncRoles, FromThePartyAndTheBattleSides)
{
    constexpr uint8_t both = kRoleHero | kRoleEnemy;
    struct Case {
        std::string_view name;
        std::optional<BattlePhase> phase;  // none: no battle
        std::vector<Fighter> fighters;
    };
    const std::vector<Case> cases = {
        {"NoBattle",
         std::nullopt,
         {{"hero", true, std::nullopt, kRoleEnemy, kRoleHero},
          {"guard", false, std::nullopt, both, 0}}},
        {"HeroTurn",
         BattlePhase::HeroTurn,
         {{"hero", true, BattleSide::Hero, kRoleEnemy, kRoleHero},
          {"traitor", true, BattleSide::Enemy, 0, both},
          {"ally", false, BattleSide::Hero, kRoleEnemy, kRoleHero},
          {"orc", false, BattleSide::Enemy, kRoleHero, kRoleEnemy},
          {"cat", false, BattleSide::Neutral, both, 0},
          {"farmer", false, BattleSide::Civilian, kRoleHero, 0},
          {"rock", false, std::nullopt, kRoleEnemy, 0}}},
        // A battle won or lost counts as none: Enemy is taken from everyone.
        {"Won",
         BattlePhase::Won,
         {{"hero", true, BattleSide::Hero, 0, kRoleHero},
          {"traitor", true, BattleSide::Enemy, both, kRoleHero},
          {"ally", false, BattleSide::Hero, kRoleEnemy, 0},
          {"orc", false, BattleSide::Enemy, both, 0}}},
        {"Lost",
         BattlePhase::Lost,
         {{"hero", true, BattleSide::Hero, 0, kRoleHero}, {"orc", false, BattleSide::Enemy, kRoleEnemy, 0}}},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        std::vector<Object*> objects;
        for (const Fighter& f : c.fighters) {
            Object* object = scene.harness.make(f.name, HostKind::Actor, nullptr,
                                                [&](ClassRecord& record) { record.heroFlags = f.hero ? 1 : 0; });
            object->roleBits = f.before;
            objects.push_back(object);
        }
        if (c.phase) {
            scene.startBattle();
            scene.world.battle.phase = *c.phase;
            for (size_t i = 0; i < objects.size(); ++i)
                if (c.fighters[i].side) scene.fighter(*objects[i], *c.fighters[i].side, 0, 0);
        }
        ASSERT_EQ(world::syncRoles(scene.world, c.phase ? &scene.world.battle : nullptr).error(), Error::None) << c.name;
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->roleBits, c.fighters[i].after) << c.name << " " << c.fighters[i].name;
    }
}

} // namespace
} // namespace qm
