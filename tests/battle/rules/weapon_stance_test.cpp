// The hand stance that follows the held weapon, in battle and outside it.
#include "battle/rules/weapon_stance.h"

#include "core/battle_scene.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(WeaponStance, FollowsTheWeapon)
{
    struct Case {
        const char* what;
        bool battleLevel;
        uint8_t stance;
        int twoHanded;  // -1: no weapon
        uint8_t expected;
        bool idlePicked;
    };
    const Case cases[] = {
        {"battle, one hand", true, 0, 0, 7, true},
        {"battle, both hands", true, 7, 1, 8, true},
        {"battle, empty hands", true, 8, -1, 7, true},
        {"battle, unchanged", true, 7, 0, 7, false},
        {"outside battle, two-handed", false, 8, 1, 0, true},
        {"outside battle, one hand", false, 1, 0, 0, true},
        {"a sleeper keeps its stance", true, 6, 1, 6, false},
        {"a custom stance stays", false, 4, 0, 4, false},
    };
    for (const Case& c : cases) {
        testing::BattleScene scene;
        World& world = scene.world;
        if (c.battleLevel)
            world.currentLevel = scene.harness.make("level", HostKind::Level, scene.harness.makeClass("combatlevel"));
        Object* hero = scene.actor("hero");
        Object* weapon = c.twoHanded < 0 ? nullptr : scene.actor("gun", {{"two_handed", Value::ofInt(c.twoHanded)}});
        ActorState& state = hero->host->actor;
        state.animationSet = c.stance;
        state.restarted = 0;
        battle::Stance stance;
        stance.updateWeaponStance(world, *hero, weapon);
        EXPECT_EQ(state.animationSet, c.expected) << c.what;
        EXPECT_EQ(state.restarted, c.idlePicked ? 1 : 0) << c.what;
    }
}

TEST(WeaponStance, NoIdleRestartWhileBusy)
{
    struct Case {
        const char* what;
        void (*busy)(ActorState&);
    };
    const Case cases[] = {
        {"an animation to wait for", [](ActorState& s) { s.waitForAnimation = 1; }},
        {"a wait", [](ActorState& s) { s.waitTicks = 3; }},
        {"a walk", [](ActorState& s) { s.pathLength = 2; }},
    };
    for (const Case& c : cases) {
        testing::BattleScene scene;
        scene.world.currentLevel =
            scene.harness.make("level", HostKind::Level, scene.harness.makeClass("combatlevel"));
        Object* hero = scene.actor("hero");
        ActorState& state = hero->host->actor;
        c.busy(state);
        state.restarted = 0;
        battle::updateWeaponStance(scene.world, *hero, nullptr);
        EXPECT_EQ(state.animationSet, battle::kBattleStance) << c.what;
        EXPECT_EQ(state.restarted, 0) << c.what;
    }
}

TEST(WeaponStance, AWeaponTheHeroCannotHoldCountsAsOneHanded)
{
    // The classic rows keep hero 24 from holding the weapons of ids 1022 and up.
    struct Case {
        const char* what;
        int32_t hero;
        int32_t weapon;
        uint8_t expected;
    };
    const Case cases[] = {
        {"a listed weapon", 24, 1024, 7},
        {"a weapon the list leaves out", 24, 5, 8},
        {"a hero without a row", 20, 1024, 8},
    };
    for (const Case& c : cases) {
        testing::BattleScene scene;
        World& world = scene.world;
        world.currentLevel = scene.harness.make("level", HostKind::Level, scene.harness.makeClass("combatlevel"));
        Object* hero = scene.actor("hero", {{"classic_id", Value::ofInt(c.hero)}});
        Object* weapon =
            scene.actor("gun", {{"two_handed", Value::ofInt(1)}, {"classic_id", Value::ofInt(c.weapon)}});
        hero->host->actor.animationSet = 0;
        battle::updateWeaponStance(world, *hero, weapon);
        EXPECT_EQ(hero->host->actor.animationSet, c.expected) << c.what;
    }
}

} // namespace
} // namespace qm
