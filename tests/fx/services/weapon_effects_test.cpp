// The battle's strike effects as the effects fill them: a shot's projectile
// id is its serial, and an attack without a weapon shows and launches nothing.
#include "fx/services/weapon_effects.h"

#include "core/world/world.h"
#include "fx/fx_rig.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(WeaponEffectsService, AShotsIdIsItsSerialAndNoWeaponLaunchesNothing)
{
    testing::FxRig rig;
    World& world = rig.world;
    Object* attacker = rig.actor("attacker", 0.0f, 0.0f, 0.0f);
    Class* cls = rig.harness.makeClass("gun_weapon", {{"projectile", TypeKind::Other}, {"classic_id", TypeKind::Int}});
    Object* gun = rig.harness.make("gun", HostKind::Weapon, cls);
    objectVars::varByName(*gun, "projectile")->value = Value::ofString("grenade");
    fx::WeaponEffects effects;

    const Result<int32_t> none = effects.launchFirstShot(world, *attacker, nullptr, {300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, 0);
    EXPECT_TRUE(effects.flash(world, *attacker, nullptr, {}).ok());
    EXPECT_TRUE(effects.hitEffects(world, *attacker, nullptr, {}, false).ok());
    EXPECT_TRUE(world.effects.projectiles.empty());

    // The built-in grenade row flies: the battle waits on the id it is given.
    const Result<int32_t> first = effects.launchFirstShot(world, *attacker, gun, {300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, 1);
    const Result<int32_t> second = effects.launchSecondShot(world, *attacker, gun, {300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, 2);
    EXPECT_TRUE(effectLists::projectileFlying(world.effects, static_cast<uint32_t>(*first)));
}

} // namespace
} // namespace qm
