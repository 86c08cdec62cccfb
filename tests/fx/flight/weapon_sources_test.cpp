// Which effect rows an attack's moments take: the weapon's projectile name
// or own sources, the engine's rules deciding which apply; the attacker's
// fighter effect rows; and the scene rocket built on its template.
#include "fx/flight/fighter_fx.h"
#include "fx/flight/projectile_launch.h"
#include "fx/flight/scene_rocket.h"
#include "fx/flight/weapon_sources.h"

#include "core/world/world.h"
#include "fx/fx_rig.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

class WeaponSourcesTest : public ::testing::Test {
public:
    testing::FxRig rig;
    World& world = rig.world;
    Object* attacker = rig.actor("attacker", 0.0f, 0.0f, 0.0f);

    Object* weapon(std::string_view name, int32_t classicId)
    {
        Class* cls = rig.harness.makeClass(std::string(name) + "_weapon",
                                           {{"projectile", TypeKind::Other},
                                            {"effects_from", TypeKind::Int},
                                            {"flash_from", TypeKind::Int},
                                            {"launch_from", TypeKind::Int},
                                            {"hit_from", TypeKind::Int},
                                            {"hit_sound", TypeKind::Other},
                                            {"classic_id", TypeKind::Int}});
        Object* object = rig.harness.make(name, HostKind::Weapon, cls);
        set(*object, "classic_id", Value::ofInt(classicId));
        return object;
    }

    // A fatal assertion returns from this function alone: an undeclared name is reported and the
    // null slot is not written, but the calling test goes on with the value unset.
    static void set(Object& object, std::string_view name, Value value)
    {
        VarSlot* slot = objectVars::varByName(object, name);
        ASSERT_NE(slot, nullptr) << name;
        slot->value = value;
    }
};

TEST_F(WeaponSourcesTest, WithoutTheEngineRulesABallLaunchesFlashesAndHitsFromOneSource)
{
    struct Case {
        const char* projectile;
        int32_t effectsFrom;
        int32_t want;
    };
    // The projectile's name picks the source whatever its case, and "spear", which is not a known
    // name, leaves the weapon's own id 57. effects_from beats the name when it is above 0: 12 is
    // taken, while -4 counts as not set and "ball" still gives 1072.
    const Case cases[] = {
        {"ball", 0, 1072},  {"BALL", 0, 1072}, {"small_ball", 0, 1070}, {"rocket", 0, 1024},
        {"ball", 12, 12},   {"ball", -4, 1072}, {"spear", 0, 57},       {"", 0, 57},
    };
    objectVars::classicId(*attacker)->value = Value::ofInt(26);
    for (const Case& c : cases) {
        Object* gun = weapon("gun", 57);
        set(*gun, "projectile", Value::ofString(c.projectile));
        set(*gun, "effects_from", Value::ofInt(c.effectsFrom));
        set(*gun, "flash_from", Value::ofInt(5));  // not read without the engine rules
        const effects::WeaponFxSources sources = effects::launchWeaponEffects(world, *attacker, *gun);
        EXPECT_EQ(sources.flashFrom, c.want) << c.projectile << " " << c.effectsFrom;
        EXPECT_EQ(sources.launchFrom, c.want) << c.projectile;
        EXPECT_EQ(sources.hitFrom, c.want) << c.projectile;
        // The strike's source comes from the attacker and not from the weapon: it is the classic
        // id set before the loop.
        EXPECT_EQ(sources.strikeFrom, 26);
        EXPECT_EQ(sources.weapon, gun);
        EXPECT_TRUE(sources.hitSound.empty());
    }
}

TEST_F(WeaponSourcesTest, UnderTheEngineRulesTheWeaponsOwnSourcesApply)
{
    rig.harness.rules.setProjectRules(true);
    struct Case {
        int32_t effectsFrom, flashFrom, launchFrom, hitFrom;
        int32_t wantFlash, wantLaunch, wantHit;
    };
    // effects_from replaces the weapon's id for all three moments, then each narrower field
    // replaces it for its own. In the third case -7 passes to flash and hit as it stands, unlike a
    // flash_from of -3, which becomes 0. The last case repeats the first, so a value left over
    // from the cases between would show.
    const Case cases[] = {
        {0, 0, 0, 0, 57, 57, 57},      // the weapon's rows: its own classic id
        {0, -3, 0, 9, 0, 57, 9},       // below 0 is none, 0 keeps the default
        {-7, 0, 4, 0, -7, 4, -7},      // effects_from not 0 counts under these rules
        {0, 0, 0, 0, 57, 57, 57},
    };
    for (const Case& c : cases) {
        Object* gun = weapon("gun", 57);
        set(*gun, "projectile", Value::ofString("ball"));  // the name table is the classic rules'
        set(*gun, "effects_from", Value::ofInt(c.effectsFrom));
        set(*gun, "flash_from", Value::ofInt(c.flashFrom));
        set(*gun, "launch_from", Value::ofInt(c.launchFrom));
        set(*gun, "hit_from", Value::ofInt(c.hitFrom));
        set(*gun, "hit_sound", Value::ofString("zap"));
        // The expected 57 appears although the projectile is a ball, which proves that the name is
        // not looked up here; without the engine rules it would give 1072.
        const effects::WeaponFxSources sources = effects::launchWeaponEffects(world, *attacker, *gun);
        EXPECT_EQ(sources.flashFrom, c.wantFlash);
        EXPECT_EQ(sources.launchFrom, c.wantLaunch);
        EXPECT_EQ(sources.hitFrom, c.wantHit);
        EXPECT_EQ(sources.hitSound, "zap");
    }
}

TEST_F(WeaponSourcesTest, FighterEffectsMatchByKeyAndSourceOrAnySourceWhenLeftOut)
{
    // Both names in the second row below are resolved through this table, capitals aside: "Sapper"
    // to 26 and "Grenade" to 35. It has no entry for "nobody".
    rig.catalogue.table = {{"grenade", "", 35, rules::EntityEntry::Kind::Weapon},
                           {"sapper", "", 26, rules::EntityEntry::Kind::Fighter}};
    rig.publish(R"(
        FighterFx(fighter = 26, weapon = 1072, hit = [sound(name = "first", ticks = 0)]);
        FighterFx(fighter = "Sapper", weapon = "Grenade", hit = [sound(name = "named", ticks = 0)]);
        FighterFx(fighter = "nobody", weapon = 35, hit = [sound(name = "unknown", ticks = 0)]);
        FighterFx(fighter = 30, hit = [sound(name = "any", ticks = 0)])
    )");
    // The lookups are checked by row address, so these rows have to be taken after the publish,
    // and nothing may publish again before the loop ends.
    const auto rows = world.rules.current().rows<rows::FighterFxRow>();
    ASSERT_EQ(rows.size(), 4u);
    struct Case {
        int32_t key, source;
        const rows::FighterFxRow* want;
    };
    // Fighter 26 has two rows and the source decides between them. The row for 30 leaves its
    // weapon out and matches sources 1 and 35 alike. A fighter name that cannot be resolved is
    // held as key -1, which is how the lookup with -1 reaches the third row.
    const Case cases[] = {
        {26, 1072, &rows[0]}, {26, 35, &rows[1]},   {30, 1, &rows[3]},
        {30, 35, &rows[3]},   {27, 1072, nullptr}, {-1, 35, &rows[2]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fighterFx::find(world, c.key, c.source), c.want) << c.key << " " << c.source;
}

TEST_F(WeaponSourcesTest, StaleRulesTakeTheBuiltInFighterEffectsAndCountAFallback)
{
    // The lookup has to succeed first, so that the null further down comes from the change of
    // rules and not from a row that did not match.
    rig.publish(R"(FighterFx(fighter = 26, weapon = 1072))");
    EXPECT_NE(fighterFx::find(world, 26, 1072), nullptr);
    rig.harness.rules.resetToClassic();
    rig.harness.rules.setProjectRules(true);
    // Read after both rule changes, so that the difference of 1 belongs to the lookup alone.
    const uint32_t before = world.rules.classicFallbacks();
    EXPECT_EQ(fighterFx::find(world, 26, 1072), nullptr);  // the built-in rows are placeholders
    EXPECT_EQ(world.rules.classicFallbacks(), before + 1);
}

TEST_F(WeaponSourcesTest, ASceneRocketIsItsTemplateWithTheLaunchFilledIn)
{
    Object* hero = rig.actor("hero", 100.0f, 50.0f, 10.0f);
    RocketLaunch launch;
    launch.scale = 0.5f;
    // Level with the launch point, which works out to (150, 50, 210), so the flight runs 750 along
    // plus x with no y or z part.
    launch.target = {900.0f, 50.0f, 210.0f};
    launch.speedFactor = 3.5f;
    // sceneRocket fills in a projectile without adding it; addProjectile then gives it the serial,
    // copies the link names and works out the direction, so the checks on p need both.
    const uint32_t serial = effects::addProjectile(world, effects::sceneRocket(*hero, launch));
    ASSERT_EQ(serial, 1u);
    const Projectile& p = world.effects.projectiles[0];
    // The launch: the actor's point 100 forward and 400 up at scale 0.5, the
    // target, the sprites and the speed factor.
    EXPECT_FLOAT_EQ(p.start.x, 150.0f);
    EXPECT_FLOAT_EQ(p.start.y, 50.0f);
    EXPECT_FLOAT_EQ(p.start.z, 210.0f);
    EXPECT_FLOAT_EQ(p.pos.x, 150.0f);
    EXPECT_FLOAT_EQ(p.pos.z, 210.0f);
    // The scene's target is taken as given: z stays 210, without the lift of 300 times the scale
    // that launchProjectile adds.
    EXPECT_FLOAT_EQ(p.target.x, 900.0f);
    EXPECT_FLOAT_EQ(p.target.z, 210.0f);
    EXPECT_EQ(p.holdLinkNames[0].view(), "kula1");
    EXPECT_EQ(p.holdLinkNames[1].view(), "kula2");
    EXPECT_FLOAT_EQ(p.speed, 3.5f);
    EXPECT_EQ(p.id, serial);
    // The template's own values.
    EXPECT_EQ(p.lightRgb.x, 1.0f);
    EXPECT_EQ(p.lightRgb.y, 1.0f);
    EXPECT_EQ(p.lightRgb.z, 1.0f);
    // Template values are copied and not computed, so they are compared exactly, while the start
    // above comes from arithmetic and gets a float tolerance.
    EXPECT_EQ(p.speedScale, 1.0f);
    // A cap at the largest float limits no finite speed.
    EXPECT_EQ(p.maxSpeed, std::numeric_limits<float>::max());
    EXPECT_EQ(p.trailSize, 0.0f);
    EXPECT_EQ(p.trailSizeFade, -0.3f);
    EXPECT_EQ(p.trailFade, 0.8f);
    EXPECT_EQ(p.trailDisp, -0.004f);
    EXPECT_EQ(p.trailPeriod, 2u);
    EXPECT_EQ(p.trailRgb.x, 1.0f);
    EXPECT_EQ(p.trailRgb.y, 1.0f);
    EXPECT_EQ(p.trailRgb.z, 1.0f);
    EXPECT_EQ(p.trailBack, 140.0f);
    EXPECT_EQ(p.trailAs, 0.15f);
    EXPECT_EQ(p.k, 1.0f);
    // Everything else 0 or empty.
    EXPECT_EQ(p.accel, 0.0f);
    EXPECT_EQ(p.accelDelay, 0u);
    EXPECT_FALSE(p.angle.has_value());
    EXPECT_FALSE(p.ballMs.has_value());
    EXPECT_FALSE(p.arc);
    EXPECT_EQ(p.floor, 0.0f);
    EXPECT_EQ(p.lightRange, 0.0f);
    EXPECT_EQ(p.t, 0.0f);
    EXPECT_EQ(p.flight, 0.0f);
    EXPECT_EQ(p.vh, 0.0f);
    EXPECT_EQ(p.vz, 0.0f);
    EXPECT_EQ(p.ticks, 0u);
    EXPECT_TRUE(p.mesh.empty());
    EXPECT_EQ(p.meshScale, 0.0f);
    EXPECT_EQ(p.spin, 0.0f);
    EXPECT_EQ(p.roll, 0.0f);
    EXPECT_TRUE(p.effect.empty());
    EXPECT_EQ(p.size, 0.0f);
    EXPECT_FALSE(p.flame);
    EXPECT_TRUE(p.trail.empty());
    EXPECT_TRUE(p.trailName.empty());
    EXPECT_TRUE(p.meshName.empty());
    EXPECT_TRUE(p.spriteName.empty());
    // A length of 0 is enough by itself to keep the after-image from being added, although the
    // template sets a period, a fade and a colour for a trail.
    EXPECT_EQ(p.trailLen, 0);
    EXPECT_FALSE(p.rocket);
    EXPECT_FALSE(p.bullet);
    EXPECT_EQ(p.hold, 0u);
    EXPECT_EQ(p.grow, 0.0f);
    EXPECT_FALSE(p.ball.has_value());
    EXPECT_EQ(p.owner, 0u);
    EXPECT_FALSE(p.charge);
    EXPECT_FALSE(p.lying);
    EXPECT_FALSE(p.done);
    EXPECT_EQ(p.source, nullptr);
    // Straight along +x, with no trail.
    EXPECT_FLOAT_EQ(p.dir.x, 1.0f);
    EXPECT_EQ(p.trailLink, 0);
    EXPECT_TRUE(world.effects.afterImages.empty());
}

} // namespace
} // namespace qm
