// What a hit shows on its victim: the blood burst's particles, draws, light
// and sound, the flare burst thrown from before the victim, the counts the
// rules allow, and the shocker's light by weapon.
#include "fx/hits/hit_effects.h"
#include "fx/hits/particle_burst.h"

#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qm::hitEffectsTest {

// Drives bloodBurst, flareBurst and shockerLight on a victim and attacker in a scaled battle
// level, then reads the particle bursts, flashes and sounds they leave in the world. Bursts draw
// from the shared crt_rand::global generator, so tests save its state beforehand and either count
// the draws with after() or replay them with a separate Lcg. The number and order of draws are
// therefore part of the expected result, as much as the particles are. The shocker tests instead
// check which setting wins for a weapon.
constexpr float kNear = 1e-4f;

class HitEffectsTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;
    // Declaration order matters: members initialise top to bottom, and fighter() below uses both
    // harness and fighterClass.
    Class* fighterClass = harness.makeClass("fighter", {{"x", TypeKind::Float},
                                                        {"y", TypeKind::Float},
                                                        {"z", TypeKind::Float},
                                                        {"angle", TypeKind::Float},
                                                        {"explosive", TypeKind::Int}});
    Object* victim = fighter("victim", 100.0f, 200.0f, 10.0f);
    // Stands 100 units along +y from the victim, so the direction from victim to attacker is a
    // quarter turn, pi / 2.
    Object* attacker = fighter("attacker", 100.0f, 300.0f, 10.0f);

    void SetUp() override
    {
        // The generator is global and keeps its state between tests; a fixed seed makes each test
        // independent of those run before it.
        crt_rand::global.seed(7);
        Class* levelClass = harness.makeClass("combatlevel", {{"actor_scale", TypeKind::Float}});
        world.currentLevel = harness.make("level", HostKind::Level, levelClass);
        // Light heights and the flare origin are multiplied by this scale, so a light level of 300
        // sits 150 above the victim.
        getVar<"actor_scale">(*world.currentLevel)->value = Value::ofFloat(0.5f);
    }

    Object* fighter(std::string_view name, float x, float y, float z)
    {
        Object* made = harness.make(name, HostKind::Actor, fighterClass);
        objectVars::setPosition(*made, x, y, z);
        return made;
    }

    // A failed ASSERT here leaves only this helper; the calling test records the failure and
    // carries on.
    void put(std::string_view name, tunables::Value value)
    {
        ASSERT_TRUE(harness.rules.tunables().put(name, value).ok());
    }

    // Starts from the current record and interface sounds so that only the blood list changes. The
    // lookup tables go in before the record, because publishing a lookup makes rows published
    // earlier stale.
    void publishBloodSounds(std::string_view list)
    {
        rows::RulesRecord record = harness.rules.current();
        sounds_[0] = harness.rules.style().interfaceSounds;
        sounds_[0].blood = list;
        record.set<rows::UiSoundsRow>(sounds_);
        ASSERT_TRUE(harness.rules.publishLookup(rules::classicTables()).ok());
        harness.rules.publish(record);
    }

    // The generator's state after `draws` more draws from `from`.
    static uint32_t after(uint32_t from, size_t draws)
    {
        // Steps a private copy, so working out the expected state leaves the global generator
        // alone.
        crt_rand::Lcg copy{from};
        for (size_t i = 0; i < draws; ++i) copy.next();
        return copy.state;
    }

private:
    // Kept in the fixture so the row behind the published record is still there after
    // publishBloodSounds returns.
    std::array<rows::UiSoundsRow, 1> sounds_{};
};

TEST_F(HitEffectsTest, ASeededBloodBurstSpraysTowardTheAttackerWithItsDraws)
{
    // Read before the burst, since both the draw count and the replay start from this state.
    const uint32_t seed = crt_rand::global.state;
    ASSERT_TRUE(hitfx::bloodBurst(world, *victim, *attacker).ok());
    // Three draws for each of 15 particles and one to choose the sound: 46 in all.
    EXPECT_EQ(crt_rand::global.state, after(seed, 3 * 15 + 1));
    ASSERT_EQ(world.effects.particleBursts.size(), 1u);
    const ParticleBurst& burst = world.effects.particleBursts[0];
    EXPECT_EQ(burst.count, 15u);
    EXPECT_EQ(burst.isFlare, 0u);
    EXPECT_EQ(burst.fadeStep, 1);
    // Five units from the victim toward the attacker.
    EXPECT_FLOAT_EQ(burst.origin.x, 100.0f);
    EXPECT_FLOAT_EQ(burst.origin.y, 205.0f);
    EXPECT_FLOAT_EQ(burst.origin.z, 10.0f);
    // One replay runs through the particles and on into the sound choice, so a single missed or
    // extra draw would upset what follows it.
    crt_rand::Lcg replay{seed};
    const float toward = std::numbers::pi_v<float> / 2.0f;
    for (uint32_t i = 0; i < burst.count; ++i) {
        const float r1 = static_cast<float>(replay.next() % 100) / 100.0f;
        // r2 is drawn before r3 although the speed, worked out first below, uses r3. Swapping the
        // draws would exchange the speed and the upward factor.
        const float r2 = static_cast<float>(replay.next() % 100) / 100.0f;
        const float r3 = static_cast<float>(replay.next() % 100) / 100.0f;
        // Centres the spread on the attacker's direction: r1 runs from 0 to 0.99, so the angle
        // goes from half a spread below to just under half a spread above.
        const float angle = toward + r1 * hitfx::kBurstSpread - hitfx::kBurstSpread / 2.0f;
        const float speed = 1.0f + r3 * 0.2f;
        const BurstParticle& particle = burst.particles[i];
        EXPECT_NEAR(particle.velocity.x, speed * std::cos(angle), kNear) << i;
        EXPECT_NEAR(particle.velocity.y, speed * std::sin(angle), kNear) << i;
        // The upward part is scaled by the same speed. With r2 and r3 both 0.5 the speed is 1.1
        // and z is 1.1 * 5 = 5.5.
        EXPECT_NEAR(particle.velocity.z, speed * (4.0f + r2 * 2.0f), kNear) << i;
        EXPECT_EQ(particle.position.x, 0.0f);
        EXPECT_EQ(particle.position.y, 0.0f);
        EXPECT_EQ(particle.position.z, 51.0f);
        EXPECT_EQ(particle.size, 70.0f);
        EXPECT_EQ(particle.landed + particle.rest[0] + particle.rest[1] + particle.done, 0u);
    }
    // The red light over the victim, and one of the three blood sounds.
    ASSERT_EQ(world.effects.flashes.size(), 1u);
    const Flash& flash = world.effects.flashes[0];
    EXPECT_FLOAT_EQ(flash.position.x, 100.0f);
    EXPECT_FLOAT_EQ(flash.position.y, 200.0f);
    // 300 * 0.5 = 150 above the victim's z of 10, so 160.
    EXPECT_FLOAT_EQ(flash.position.z, 10.0f + 300.0f * 0.5f);
    EXPECT_FLOAT_EQ(flash.red, 1.0f);
    EXPECT_FLOAT_EQ(flash.green, 0.2f);
    EXPECT_FLOAT_EQ(flash.blue, 0.2f);
    EXPECT_FLOAT_EQ(flash.radius, 300.0f);
    EXPECT_EQ(flash.life, 10u);
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    // The 46th draw picks the sound: the remainder by 3 is 0 to 2, plus 1 gives blood1 to blood3.
    const std::string expected = "blood" + std::to_string(replay.next() % 3 + 1);
    EXPECT_EQ(world.sound.sounds[0].name, expected);
    EXPECT_EQ(world.sound.sounds[0].positional, 1u);
    EXPECT_EQ(world.sound.sounds[0].loop, 0u);
}

TEST_F(HitEffectsTest, TheBloodCountIsHeldToWhatTheRulesAllow)
{
    struct Case {
        std::string_view what;
        int32_t count;
        bool engineRules;
        uint32_t particles;
    };
    // The upper limit depends on the rules: 500 becomes 160 with engine rules and 40 with classic
    // ones. A negative count becomes 0, and 21 is within the limits and passes unchanged.
    const Case cases[] = {
        {"engine rules", 500, true, 160},
        {"classic rules", 500, false, 40},
        {"below zero", -3, true, 0},
        {"as set", 21, false, 21},
    };
    for (const Case& c : cases) {
        world.effects.particleBursts.clear();
        world.sound.sounds.clear();
        harness.rules.setProjectRules(c.engineRules);
        put("blood_particle_count", tunables::Value::ofInt(c.count));
        // Read anew for each case, because the generator runs on from the previous burst.
        const uint32_t seed = crt_rand::global.state;
        ASSERT_TRUE(hitfx::bloodBurst(world, *victim, *attacker).ok());
        ASSERT_EQ(world.effects.particleBursts.size(), 1u) << c.what;
        EXPECT_EQ(world.effects.particleBursts[0].count, c.particles) << c.what;
        // The limit applies before drawing: 160 particles take 481 draws, 21 take 64, and none
        // still takes the one for the sound.
        EXPECT_EQ(crt_rand::global.state, after(seed, 3 * c.particles + 1)) << c.what;
        EXPECT_EQ(world.sound.sounds.size(), 1u) << c.what;  // an empty burst still sounds
    }
}

TEST_F(HitEffectsTest, AnExplosiveVictimGetsNothing)
{
    getVar<"explosive">(*victim)->value = Value::ofInt(1);
    const uint32_t seed = crt_rand::global.state;
    ASSERT_TRUE(hitfx::bloodBurst(world, *victim, *attacker).ok());
    EXPECT_TRUE(world.effects.particleBursts.empty());
    EXPECT_TRUE(world.effects.flashes.empty());
    EXPECT_TRUE(world.sound.sounds.empty());
    // An unchanged state shows that the burst gives up before its first draw, so an explosive
    // victim does not shift later random results.
    EXPECT_EQ(crt_rand::global.state, seed);
}

TEST_F(HitEffectsTest, AttackerOnTheVictimSpraysAroundAngleZeroFromTheVictim)
{
    // With no distance between the two there is no direction to normalise; the five-unit step is
    // dropped and the spray centres on angle 0.
    objectVars::setPosition(*attacker, 100.0f, 200.0f, 10.0f);
    put("blood_particle_count", tunables::Value::ofInt(1));
    // With no speed variation the speed is exactly 1, so the velocity is just the cosine and sine
    // of the angle.
    put("blood_speed_delta", tunables::Value::ofFloat(0.0f));
    crt_rand::global.seed(0);  // the first draw is 38: r1 0.38
    ASSERT_TRUE(hitfx::bloodBurst(world, *victim, *attacker).ok());
    const ParticleBurst& burst = world.effects.particleBursts.at(0);
    EXPECT_FLOAT_EQ(burst.origin.x, 100.0f);
    EXPECT_FLOAT_EQ(burst.origin.y, 200.0f);
    // 0.38 - 0.5 = -0.12, so the particle leaves 0.12 of the spread below angle 0.
    const float angle = 0.38f * hitfx::kBurstSpread - hitfx::kBurstSpread / 2.0f;
    EXPECT_NEAR(burst.particles[0].velocity.x, std::cos(angle), kNear);
    EXPECT_NEAR(burst.particles[0].velocity.y, std::sin(angle), kNear);
}

TEST_F(HitEffectsTest, TheLightFollowsItsTunables)
{
    put("attack_redlight_flash_level", tunables::Value::ofInt(100));
    // The fraction is dropped before halving: 40.9 becomes 40 and the radius 20, not 20.45.
    put("attack_redlight_flash_range", tunables::Value::ofFloat(40.9f));
    // A negative timeout ends as a life of 0 rather than wrapping to a huge unsigned number.
    put("attack_redlight_flash_timeout", tunables::Value::ofInt(-4));
    ASSERT_TRUE(hitfx::bloodBurst(world, *victim, *attacker).ok());
    ASSERT_EQ(world.effects.flashes.size(), 1u);
    EXPECT_FLOAT_EQ(world.effects.flashes[0].position.z, 10.0f + 50.0f);
    EXPECT_FLOAT_EQ(world.effects.flashes[0].radius, 20.0f);  // the range is a whole number
    EXPECT_EQ(world.effects.flashes[0].life, 0u);
}

TEST_F(HitEffectsTest, AnEmptySoundListPlaysNothingAndDrawsNoMore)
{
    // A list of nothing but blanks counts as empty.
    publishBloodSounds("  ");
    const uint32_t seed = crt_rand::global.state;
    ASSERT_TRUE(hitfx::bloodBurst(world, *victim, *attacker).ok());
    EXPECT_TRUE(world.sound.sounds.empty());
    // 45 draws, not 46: with no sound to choose, the last draw is skipped.
    EXPECT_EQ(crt_rand::global.state, after(seed, 3 * 15));
    // Surrounding blanks are trimmed from the name, and the flare burst plays from this same blood
    // list.
    publishBloodSounds(" splat ");
    ASSERT_TRUE(hitfx::flareBurst(world, *victim, *attacker).ok());
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.sound.sounds[0].name, "splat");
}

TEST_F(HitEffectsTest, AFlareBurstStartsBeforeTheVictimAtTheBloodLevel)
{
    getVar<"angle">(*victim)->value = Value::ofFloat(0.0f);
    // Off both axes as seen from the victim, so the five-unit step moves x and y by different
    // amounts and a mix-up would show.
    objectVars::setPosition(*attacker, 200.0f, 0.0f, 10.0f);
    put("flare_particle_fade_speed", tunables::Value::ofInt(5));
    const uint32_t seed = crt_rand::global.state;
    ASSERT_TRUE(hitfx::flareBurst(world, *victim, *attacker).ok());
    // 40 flare particles at three draws each, plus one for the sound: 121.
    EXPECT_EQ(crt_rand::global.state, after(seed, 3 * 40 + 1));
    ASSERT_EQ(world.effects.particleBursts.size(), 1u);
    const ParticleBurst& burst = world.effects.particleBursts[0];
    EXPECT_EQ(burst.count, 40u);
    EXPECT_EQ(burst.isFlare, 1u);
    EXPECT_EQ(burst.fadeStep, 5);
    // Ten units behind the victim's facing, then five toward the attacker.
    const float wx = 90.0f;
    const float wy = 200.0f;
    // The direction is measured from the shifted point (90, 200), not from the victim. The length
    // is about 228.25, so the origin lands near (92.41, 195.62).
    const float length = std::hypot(200.0f - wx, 0.0f - wy);
    EXPECT_NEAR(burst.origin.x, wx + 5.0f * (200.0f - wx) / length, kNear);
    EXPECT_NEAR(burst.origin.y, wy + 5.0f * (0.0f - wy) / length, kNear);
    // The height of 51 is scaled here and added to the origin: 10 + 25.5 = 35.5. The blood burst
    // leaves its origin at the victim's z and puts an unscaled 51 on the particles.
    EXPECT_FLOAT_EQ(burst.origin.z, 10.0f + 51.0f * 0.5f);
    // Set for flare particles, while the blood burst leaves it 0.
    EXPECT_EQ(burst.particles[0].rest[1], 1u);
    EXPECT_EQ(burst.particles[0].size, 70.0f);
    EXPECT_TRUE(world.effects.flashes.empty());
}

TEST_F(HitEffectsTest, AFlareFadeStepBelowTwoIsOne)
{
    // A step of zero or less would never fade a particle out, so the value is held at 1 or more;
    // the 5 in the test above passes unchanged.
    put("flare_particle_fade_speed", tunables::Value::ofInt(-9));
    ASSERT_TRUE(hitfx::flareBurst(world, *victim, *attacker).ok());
    EXPECT_EQ(world.effects.particleBursts.at(0).fadeStep, 1);
}

TEST_F(HitEffectsTest, TheShockerLightComesFromTheTunablesWithoutAWeaponSetting)
{
    put("attack_shocker_light_level", tunables::Value::ofInt(250));
    // The timeout is cut to a whole number, 12, not rounded to 13.
    put("attack_shocker_shocked_timeout", tunables::Value::ofFloat(12.9f));
    // A null weapon is allowed: there is no name to match, so the values come straight from the
    // tunables.
    const StrikeEffects::ShockerLight light = hitfx::shockerLight(world, nullptr);
    EXPECT_EQ(light.level, 250.0f);
    EXPECT_EQ(light.range, 600.0f);
    EXPECT_EQ(light.timeout, 12);
}


TEST(ShockerLightTest, TheWeaponsOwnSettingBeatsItsClassAndAColourIsIgnored)
{
    struct Case {
        std::string_view what;
        std::vector<std::pair<std::string_view, tunables::Value>> keyed;  // by weapon name, in table order
        float level;
    };
    // In the first case the class row comes first and the name row still wins, so precedence does
    // not follow table order. "Shocker" matching the class "shocker" shows that case is ignored.
    // The last two cases fall back to the tunable's 250.
    const Case cases[] = {
        {"object name beats class", {{"shocker", tunables::Value::ofFloat(700.0f)}, {"zapper", tunables::Value::ofInt(900)}}, 900.0f},
        {"class alone", {{"Shocker", tunables::Value::ofFloat(700.0f)}}, 700.0f},
        {"a colour is ignored", {{"zapper", tunables::Value::ofColour(1, 2, 3)}}, 250.0f},
        {"another weapon's", {{"stunner", tunables::Value::ofInt(1)}}, 250.0f},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps one case's settings from reaching the next.
        testing::WorldHarness harness;
        harness.rules.setProjectRules(true);
        std::vector<rows::SettingRow> settings;
        for (const auto& [name, value] : c.keyed) {
            rows::SettingRow row;
            row.name = "attack_shocker_light_level";
            row.weapon = {name, 0};
            // The payload holds raw bits, so each kind must be cast back to its own type; a
            // numeric conversion would give a wrong value.
            if (value.kind == tunables::Kind::Int) row.intValue = std::bit_cast<int32_t>(value.payload);
            if (value.kind == tunables::Kind::Float) row.floatValue = std::bit_cast<float>(value.payload);
            if (value.kind == tunables::Kind::Colour) row.rgba = tunables::Rgb{1, 2, 3};
            settings.push_back(row);
        }
        rows::RowTables tables;
        tables.set<rows::SettingRow>(settings);
        ASSERT_TRUE(harness.rules.publishLookup(tables).ok()) << c.what;
        ASSERT_TRUE(harness.rules.tunables().put("attack_shocker_light_level", tunables::Value::ofInt(250)).ok());
        // The object name and class name differ on purpose, so a row can match either one alone.
        Object* weapon = harness.make("zapper", HostKind::Weapon, harness.makeClass("shocker"));
        const StrikeEffects::ShockerLight light = hitfx::shockerLight(harness.world, weapon);
        EXPECT_EQ(light.level, c.level) << c.what;
        // The rows set only the light level, so range and timeout keep their defaults in every
        // case.
        EXPECT_EQ(light.range, 600.0f) << c.what;
        EXPECT_EQ(light.timeout, 30) << c.what;
    }
}

} // namespace qm::hitEffectsTest
