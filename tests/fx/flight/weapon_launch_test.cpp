// An attack's effects at its moments: the flash, the strike's hit effects
// (with the fighter's own rows and a second shot), the attack row's
// overrides of the sources, and the projectiles the shots launch.
#include "fx/flight/weapon_launch.h"

#include "core/world/world.h"
#include "fx/fx_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

class WeaponLaunchTest : public ::testing::Test {
public:
    testing::FxRig rig;
    World& world = rig.world;
    Object* attacker = rig.actor("attacker", 0.0f, 0.0f, 0.0f);

    WeaponLaunchTest() { objectVars::classicId(*attacker)->value = Value::ofInt(26); }

    Object* weapon(int32_t classicId, std::string_view projectile = {})
    {
        Class* cls = rig.harness.makeClass("gun_weapon", {{"projectile", TypeKind::Other},
                                                          {"classic_id", TypeKind::Int},
                                                          {"battle_class", TypeKind::Int}});
        Object* object = rig.harness.make("gun", HostKind::Weapon, cls);
        objectVars::classicId(*object)->value = Value::ofInt(classicId);
        // The result of varByName is used unchecked, so the class above has to declare projectile.
        // Without a name the variable stays as it was made, and the classic id is what tells the
        // weapon apart.
        if (!projectile.empty()) objectVars::varByName(*object, "projectile")->value = Value::ofString(projectile);
        return object;
    }

    // The names of the delayed sounds the effects queued, in order.
    std::vector<std::string> sounds() const
    {
        std::vector<std::string> names;
        for (const DelayedSound& sound : world.sound.delayed) names.emplace_back(sound.name);
        return names;
    }
};

TEST_F(WeaponLaunchTest, StrikeEffectsTakeTheFlashRowsHitListThenTheFightersThenTheAttack)
{
    rig.publish(R"(
        WeaponFx(id = 5, flash = [sound(name = "flash of 5", ticks = 0)], hit = [sound(name = "hit of 5", ticks = 0)]);
        WeaponFx(id = 6, flash = [sound(name = "flash of 6", ticks = 0)], hit = [sound(name = "hit of 6", ticks = 0)]);
        FighterFx(fighter = 26, weapon = 6, hit = [sound(name = "own hit", ticks = 0)],
                  second = [sound(name = "own second", ticks = 0)]);
        FighterFx(fighter = 27, weapon = 6, hit = [sound(name = "plain hit", ticks = 0)])
    )");
    struct Case {
        int32_t strikeFrom;
        bool secondShot;
        std::vector<std::string> want;
    };
    // The order is part of the check: the flash row's hit list, the fighter's list, the flash
    // row's flash list, then the hit row's hit list. Fighter rows are matched on the hit source,
    // 6. A second shot takes the second list if the row has one, so 26 plays "own second" while 27
    // falls back to "plain hit"; 28 has no row and adds nothing.
    const Case cases[] = {
        {26, false, {"hit of 5", "own hit", "flash of 5", "hit of 6"}},
        {26, true, {"hit of 5", "own second", "flash of 5", "hit of 6"}},
        {27, true, {"hit of 5", "plain hit", "flash of 5", "hit of 6"}},
        {28, false, {"hit of 5", "flash of 5", "hit of 6"}},
    };
    for (const Case& c : cases) {
        world.sound.delayed.clear();
        const effects::WeaponFxSources sources{.flashFrom = 5, .launchFrom = 0, .hitFrom = 6, .strikeFrom = c.strikeFrom};
        effects::spawnStrikeEffects(world, *attacker, sources, {10.0f, 0.0f, 0.0f}, c.secondShot);
        EXPECT_EQ(sounds(), c.want) << c.strikeFrom << " " << c.secondShot;
    }
}

TEST_F(WeaponLaunchTest, TheFlashIsTheFightersOwnWhenItHasOneElseTheRows)
{
    rig.publish(R"(
        WeaponFx(id = 5, flash = [sound(name = "row flash", ticks = 0)]);
        FighterFx(fighter = 26, weapon = 5, pre = [sound(name = "own flash", ticks = 0)]);
        FighterFx(fighter = 27, weapon = 5, hit = [sound(name = "own hit", ticks = 0)])
    )");
    // The row for 26 has a pre list, which replaces the flash. The row for 27 matches but has no
    // pre, so it changes nothing, and 28 has no row. Comparing with a list of one name also rules
    // out both flashes playing.
    for (const auto& [key, want] : {std::pair{26, "own flash"}, std::pair{27, "row flash"}, std::pair{28, "row flash"}}) {
        world.sound.delayed.clear();
        effects::spawnWeaponEffects(world, *attacker, {.flashFrom = 5, .strikeFrom = key}, {});
        EXPECT_EQ(sounds(), std::vector<std::string>{want}) << key;
    }
}

TEST_F(WeaponLaunchTest, AnAttackRowOverridesTheSourcesAndAnUnknownNameKeepsThem)
{
    rig.catalogue.table = {{"grenade", "", 35, rules::EntityEntry::Kind::Weapon}};
    struct Case {
        const char* row;
        int32_t flash, launch, hit, strike;
    };
    // The sources start as 57, the weapon's id, and 26, the fighter's. effects_from sets flash,
    // launch and hit together and a narrower field beats it, so 40 with hit_from 41 gives 40, 40,
    // 41. "Grenade" finds id 35 despite its capital, while "ghost" finds nothing and leaves 57. A
    // flash_from below 0 is stored as 0.
    const Case cases[] = {
        {"effects_from = \"ghost\"", 57, 57, 57, 26},
        {"effects_from = \"Grenade\"", 35, 35, 35, 26},
        {"effects_from = 40, hit_from = 41", 40, 40, 41, 26},
        {"flash_from = -4, strike = 30", 0, 57, 57, 30},
    };
    for (const Case& c : cases) {
        testing::FxRig own;
        own.catalogue.table = rig.catalogue.table;
        // The row applies to fighter 26 with weapon 57, so the two objects made below must carry
        // just those classic ids.
        own.publish("MonsterAttack(fighter = 26, weapon = 57, anim = \"a\", hit_delay = 1, " + std::string(c.row) + ")");
        Object* fighter = own.actor("fighter", 0, 0, 0);
        objectVars::classicId(*fighter)->value = Value::ofInt(26);
        Class* cls = own.harness.makeClass("gun_weapon", {{"classic_id", TypeKind::Int}});
        Object* gun = own.harness.make("gun", HostKind::Weapon, cls);
        objectVars::classicId(*gun)->value = Value::ofInt(57);
        const effects::WeaponFxSources sources = effects::launchWeaponEffects(own.world, *fighter, *gun);
        EXPECT_EQ(sources.flashFrom, c.flash) << c.row;
        EXPECT_EQ(sources.launchFrom, c.launch) << c.row;
        EXPECT_EQ(sources.hitFrom, c.hit) << c.row;
        EXPECT_EQ(sources.strikeFrom, c.strike) << c.row;
    }
}

TEST_F(WeaponLaunchTest, AProjectileRowLaunchesTowardThePointRaised)
{
    rig.publish(R"(
        WeaponFx(id = 70, launch = F(pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [1, 0, 0], speed = 9)));
        WeaponFx(id = 71, hit = [sound(name = "no flight", ticks = 0)])
    )");
    const float s = 0.15f;  // no level object
    // Row 71 has no launch and no row 72 is published; both give 0 and add nothing. They use up no
    // serial either, as the launch after them still gets 1.
    EXPECT_EQ(effects::launchProjectile(world, *attacker, 71, {500.0f, 0.0f, 0.0f}, false, nullptr), 0u);
    EXPECT_EQ(effects::launchProjectile(world, *attacker, 72, {500.0f, 0.0f, 0.0f}, false, nullptr), 0u);
    EXPECT_TRUE(world.effects.projectiles.empty());
    const uint32_t serial = effects::launchProjectile(world, *attacker, 70, {500.0f, 0.0f, 20.0f}, false, nullptr);
    EXPECT_EQ(serial, 1u);
    ASSERT_EQ(world.effects.projectiles.size(), 1u);
    const Projectile& p = world.effects.projectiles[0];
    // The row's own start and target give way to the call. The start is 100 forward and 400 up
    // from the attacker, 15 and 60 at scale 0.15, and the point aimed at is raised by 300 * 0.15 =
    // 45, so z 20 becomes 65.
    EXPECT_FLOAT_EQ(p.start.x, 100.0f * s);
    EXPECT_FLOAT_EQ(p.start.z, 400.0f * s);
    EXPECT_FLOAT_EQ(p.pos.x, p.start.x);
    EXPECT_FLOAT_EQ(p.target.x, 500.0f);
    EXPECT_FLOAT_EQ(p.target.z, 20.0f + 300.0f * s);
    EXPECT_FLOAT_EQ(p.speed, 9.0f);
    EXPECT_EQ(p.holdLinkNames[0].view(), "kula1");
    EXPECT_EQ(p.holdLinkNames[1].view(), "kula2");
}

TEST_F(WeaponLaunchTest, WithoutTheEngineRulesABallFliesFromItsBuiltInRow)
{
    Object* gun = weapon(57, "ball");
    // Nothing is published in this test, so the row has to be a built-in one. Both shots launch
    // and draw on one serial counter, hence 1 and then 2.
    EXPECT_EQ(effects::launchFirstShot(world, *attacker, *gun, {300.0f, 0.0f, 0.0f}), 1u);
    EXPECT_EQ(effects::launchSecondShot(world, *attacker, *gun, {300.0f, 0.0f, 0.0f}), 2u);
    EXPECT_EQ(world.effects.projectiles.size(), 2u);
    // With no projectile name and an id that has no launch row, the shot gives 0, the answer for
    // no launch.
    Object* plain = weapon(12345);
    EXPECT_EQ(effects::launchFirstShot(world, *attacker, *plain, {300.0f, 0.0f, 0.0f}), 0u);
}

} // namespace
} // namespace qm
