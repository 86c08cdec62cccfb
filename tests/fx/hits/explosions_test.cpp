// Explosion sprites: their size, lift and speed in and outside a battle
// level, the sprite name the rules give, and the frame count a sprite takes
// from the run's sprite textures.
#include "fx/hits/explosions.h"

#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qm::explosionsTest {

// Spawns explosion sprites into a harness-made world and checks what lands in
// world.effects.sprites. The level object steers size and height, the tunables override size and
// speed, and the rules supply the sprite name. CountedFrames stands in for the sprite texture
// service that addSprite and spawnExplosion consult for a frame count. The effects list outlives a
// single spawn, so tests that loop over cases clear it first and then read entry 0.
class CountedFrames final : public SpriteFrames {
public:
    // std::less<> lets find take the string_view directly, with no temporary std::string.
    std::map<std::string, uint32_t, std::less<>> counts;
    // Holds just the latest name asked for, as a copy, so it can be read after the caller's view
    // is gone.
    std::string asked;
    uint32_t frameCount(std::string_view sprite) override
    {
        asked = sprite;
        const auto found = counts.find(sprite);
        // An unlisted sprite answers 0 here, which addSprite is expected to turn into a count of
        // 1.
        return found == counts.end() ? 0 : found->second;
    }
};

class ExplosionsTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;

    // Replaces the current level. The class name decides whether it counts as a battle, and
    // actor_scale multiplies the lift.
    void level(std::string_view className, float actorScale)
    {
        Class* cls = harness.makeClass(className, {{"actor_scale", TypeKind::Float}});
        world.currentLevel = harness.make("level", HostKind::Level, cls);
        getVar<"actor_scale">(*world.currentLevel)->value = Value::ofFloat(actorScale);
    }
};

TEST_F(ExplosionsTest, AnExplosionIsWiderOutsideABattleAndLiftedInOne)
{
    struct Case {
        std::string_view what;
        std::string_view levelClass;  // empty: no level object
        float size;
        float z;
    };
    // The battle lift is 700 times the actor scale: 700 * 0.2 = 140, so a point at z 10 ends at
    // 150. Without a battle, z stays 10 and the size grows from 1000 to 1500.
    const Case cases[] = {
        {"battle level", "combatlevel", 1000.0f, 10.0f + 700.0f * 0.2f},
        {"other level", "town", 1500.0f, 10.0f},
        {"no level", "", 1500.0f, 10.0f},
    };
    for (const Case& c : cases) {
        world.effects.sprites.clear();
        // The level must be cleared by hand, or the "no level" case would still see the town of
        // the case before it.
        if (c.levelClass.empty()) world.currentLevel = nullptr;
        else level(c.levelClass, 0.2f);
        ASSERT_TRUE(effects::spawnExplosion(world, {1.0f, 2.0f, 10.0f}).ok()) << c.what;
        ASSERT_EQ(world.effects.sprites.size(), 1u) << c.what;
        const SpriteEffect& sprite = world.effects.sprites[0];
        EXPECT_EQ(sprite.sprite.view(), "explosion1") << c.what;
        EXPECT_TRUE(sprite.colorRow.empty()) << c.what;
        EXPECT_FLOAT_EQ(sprite.size, c.size) << c.what;
        EXPECT_FLOAT_EQ(sprite.point.x, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(sprite.point.y, 2.0f) << c.what;
        EXPECT_FLOAT_EQ(sprite.point.z, c.z) << c.what;
        EXPECT_FLOAT_EQ(sprite.speed, 0.5f) << c.what;
        EXPECT_EQ(sprite.frame, 0.0f) << c.what;
        EXPECT_EQ(sprite.intensity, 1.0f) << c.what;
        EXPECT_EQ(sprite.red + sprite.green + sprite.blue, 3.0f) << c.what;
        EXPECT_EQ(sprite.startDelay, 1) << c.what;
        EXPECT_EQ(sprite.pulse, 0.0f) << c.what;
        // The test installs no frame service, so the count stays at the constant for unknown
        // frames.
        EXPECT_EQ(sprite.frameCount, effects::kUnknownExplosionFrames) << c.what;
    }
}

TEST_F(ExplosionsTest, TheTunablesSizeAndSpeedTheExplosion)
{
    // A battle level is needed for the lift to show. The explosion starts at z 0, so the expected
    // z is the lift alone, 700 * 0.15 = 105.
    level("combatlevel", 0.15f);
    ASSERT_TRUE(harness.rules.tunables().put("explosion_scale", tunables::Value::ofInt(400)).ok());
    ASSERT_TRUE(harness.rules.tunables().put("explosion_speed", tunables::Value::ofFloat(3.0f)).ok());
    ASSERT_TRUE(effects::spawnExplosion(world, {}).ok());
    ASSERT_EQ(world.effects.sprites.size(), 1u);
    EXPECT_FLOAT_EQ(world.effects.sprites[0].size, 400.0f);
    // The sprite's speed is half the tunable: 3.0 gives 1.5.
    EXPECT_FLOAT_EQ(world.effects.sprites[0].speed, 1.5f);
    EXPECT_FLOAT_EQ(world.effects.sprites[0].point.z, 700.0f * 0.15f);
}

TEST_F(ExplosionsTest, ASpriteTakesItsFrameCountFromTheSpriteTextures)
{
    struct Case {
        std::string_view what;
        bool textures;
        std::string_view sprite;
        uint32_t expected;
    };
    const Case cases[] = {
        {"known sprite", true, "smoke1", 7},
        {"unknown sprite", true, "nothing", 1},
        {"no textures", false, "smoke1", 13},
    };
    CountedFrames frames;
    frames.counts["smoke1"] = 7;
    for (const Case& c : cases) {
        world.effects.sprites.clear();
        world.services.spriteFrames = c.textures ? &frames : nullptr;
        SpriteEffect sprite;
        ASSERT_TRUE(sprite.sprite.set(c.sprite));
        // 13 differs from both 7 and 1, so the result tells whether the count came from the
        // textures, from the minimum, or was left as the caller set it.
        sprite.frameCount = 13;
        sprite.size = 5.0f;
        ASSERT_TRUE(effects::addSprite(world, sprite).ok()) << c.what;
        ASSERT_EQ(world.effects.sprites.size(), 1u) << c.what;
        EXPECT_EQ(world.effects.sprites[0].frameCount, c.expected) << c.what;
        EXPECT_EQ(world.effects.sprites[0].size, 5.0f) << c.what;
    }
}

TEST_F(ExplosionsTest, StaleProjectRulesShowTheBuiltInSpriteAndCountIt)
{
    harness.rules.setProjectRules(true);
    // Guards the premise: project rules are on but none were published, so the spawn has to take
    // the built-in row.
    ASSERT_FALSE(harness.rules.isCurrent());
    const uint32_t before = harness.rules.classicFallbacks();
    ASSERT_TRUE(effects::spawnExplosion(world, {}).ok());
    // One explosion costs exactly one fallback, so the rules may be consulted only once per spawn
    // in this state.
    EXPECT_EQ(harness.rules.classicFallbacks(), before + 1);
    ASSERT_EQ(world.effects.sprites.size(), 1u);
    EXPECT_EQ(world.effects.sprites[0].sprite.view(), "explosion1");
}

TEST_F(ExplosionsTest, AnExplosionAsksTheTexturesForItsSprite)
{
    CountedFrames frames;
    frames.counts["explosion1"] = 16;
    world.services.spriteFrames = &frames;
    ASSERT_TRUE(effects::spawnExplosion(world, {}).ok());
    EXPECT_EQ(frames.asked, "explosion1");
    ASSERT_EQ(world.effects.sprites.size(), 1u);
    EXPECT_EQ(world.effects.sprites[0].frameCount, 16u);
}

} // namespace qm::explosionsTest
