// The start of a morph: the host's record, the fade countdown, the glow with
// its sparks drawn from the shared generator and its clamped tunables, and
// the fighters' form with its locks, sound and log line.
#include "level/actors/morph_start.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_state.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "script/runtime/hook_families.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

// Checks what starting a morph leaves behind: the record and countdown on the actor's host, one
// glow in the World's effects and, for a fighter, released locks, a sound request and a log line.
// The tests make an actor in a harness, call level::morph::start or morphObject, and read the
// results straight from those structures. Sparks draw from the shared generator, so it has to be
// seeded before a start whose values are compared. The table tests take a fresh harness per row,
// so that no tunable, glow or sound carries over.
class MorphStart : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;

    // The wolf stands at (10, 20, 30) and faces 1 radian. Without withAngle its class declares
    // just the position, so start finds no angle variable to read.
    Object& actor(bool withAngle = true)
    {
        // Named variables keep both arrays alive until makeClass has read them; copying an
        // initializer_list does not copy its elements.
        std::initializer_list<testing::Declared> declared = {
            {"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}, {"angle", TypeKind::Float},
            {"move_locked", TypeKind::Int}, {"attack_locked", TypeKind::Float}};
        std::initializer_list<testing::Declared> noAngle = {{"x", TypeKind::Float}, {"y", TypeKind::Float},
                                                            {"z", TypeKind::Float}};
        Object& made = *harness.make("wolf", HostKind::Actor, harness.makeClass("wolf", withAngle ? declared : noAngle));
        objectVars::setPosition(made, 10.0f, 20.0f, 30.0f);
        if (withAngle) getVar<"angle">(made)->value = Value::ofFloat(1.0f);
        return made;
    }

    void put(std::string_view name, int64_t value)
    {
        ASSERT_TRUE(world.rules.tunables().put(name, tunables::Value::ofInt(value)).ok());
    }
};

TEST_F(MorphStart, RecordsTheMorphAndLightsAGlowFromTheGenerator)
{
    Object& wolf = actor();
    // Added to the actor's position for the glow: 10 + 1, 20 + 2 and 30 + 3 give 11, 22 and 33.
    wolf.host->actor.modelOffset = {1.0f, 2.0f, 3.0f};
    wolf.host->actor.modelAngleOffset = 0.5f;
    // Stands for a value left by an earlier morph; start has to reset it to 0.
    wolf.host->actor.morph.keepHp = 1;
    constexpr uint32_t kSeed = 12345;
    crt_rand::global.seed(kSeed);
    // Same length as the text assigned later, which therefore overwrites this buffer in place and
    // would show through a record that just pointed at it.
    std::string archetype = "ghoul.ftr";
    ASSERT_TRUE(level::morph::start(world, wolf, archetype, "", "rise").ok());
    archetype = "xxxxx.ftr";  // the record keeps a copy

    const MorphRecord& record = wolf.host->actor.morph;
    EXPECT_EQ(record.archetype, "ghoul.ftr");
    EXPECT_EQ(record.mesh, "") << "no archetype resolver: the mesh stays empty";
    EXPECT_EQ(record.animation, "rise");
    EXPECT_EQ(record.keepHp, 0);
    EXPECT_EQ(record.present, 1);
    // 50 applies while the tunable morf_life2 is unset.
    EXPECT_EQ(wolf.host->actor.morphCountdown, 50u);
    EXPECT_EQ(wolf.host->actor.morphDone, 0);

    ASSERT_EQ(world.effects.morphs.size(), 1u);
    const MorphGlow& glow = world.effects.morphs.front();
    EXPECT_EQ(glow.object, &wolf);
    EXPECT_EQ(glow.animation, "rise");
    EXPECT_FLOAT_EQ(glow.x, 11.0f);
    EXPECT_FLOAT_EQ(glow.y, 22.0f);
    EXPECT_FLOAT_EQ(glow.z, 33.0f);
    // The facing less a quarter turn plus the model's own offset: 1 - 1.5708 + 0.5, about -0.0708.
    EXPECT_FLOAT_EQ(glow.angle, 1.0f - 1.5707964f + 0.5f);
    EXPECT_FLOAT_EQ(glow.radialAcceleration, 0.15f);
    EXPECT_FLOAT_EQ(glow.pulse, 0.6f);
    EXPECT_FLOAT_EQ(glow.pulseStep, 0.03f);
    EXPECT_EQ(glow.delay, 30u);
    EXPECT_EQ(glow.countdown, 30);
    EXPECT_EQ(glow.intensity, 50u);
    EXPECT_EQ(glow.pulseCounter, 0u);
    EXPECT_EQ(glow.finished, 0);

    // The first spark's angle from the seed, and the state 20 steps on.
    const uint32_t first = kSeed * 214013u + 2531011u;
    // A draw is bits 16 to 30 of the new state, and its remainder by 32 picks a step of a
    // sixteenth of pi, so 32 steps make a full turn. Seed 12345 first draws 7584, a multiple of
    // 32: angle 0.
    const float expectedAngle = static_cast<float>(((first >> 16) & 0x7fff) % 32) * 0.0625f * 3.14159265f;
    EXPECT_FLOAT_EQ(glow.sparks[0].angle, expectedAngle);
    uint32_t state = kSeed;
    // A start takes exactly 20 draws; one more or fewer would shift what later users of the shared
    // generator get.
    for (int i = 0; i < 20; ++i) state = state * 214013u + 2531011u;
    EXPECT_EQ(crt_rand::global.state, state);
    const uint32_t second = first * 214013u + 2531011u;
    // The same spark takes the second draw for its speed. It is 19164 with remainder 28, so 28 *
    // 0.0034482758 + 0.2, about 0.2966.
    EXPECT_FLOAT_EQ(glow.sparks[0].angularSpeed,
                    static_cast<float>(((second >> 16) & 0x7fff) % 32) * 0.0034482758f + 0.2f);
    for (const MorphSpark& spark : glow.sparks) {
        EXPECT_EQ(spark.radius, 0.0f);
        EXPECT_FLOAT_EQ(spark.radialSpeed, 0.6f);
        EXPECT_EQ(spark.active, 0);
    }
}

TEST_F(MorphStart, AnActorWithoutAnAngleFacesAQuarterTurnBack)
{
    Object& wolf = actor(false);
    wolf.host->actor.modelAngleOffset = 0.25f;
    ASSERT_TRUE(level::morph::start(world, wolf, "ghoul.ftr", "ghoulmesh", "").ok());
    ASSERT_EQ(world.effects.morphs.size(), 1u);
    // A missing angle counts as 0, leaving -1.5708 + 0.25, about -1.3208.
    EXPECT_FLOAT_EQ(world.effects.morphs.front().angle, -1.5707964f + 0.25f);
    EXPECT_EQ(world.effects.morphs.front().mesh, "ghoulmesh");
}

TEST_F(MorphStart, TunablesAreClampedButTheGlowCountdownIsNot)
{
    struct Row {
        std::string_view label;
        std::string_view name;
        int64_t value;
        // Unsigned, so a negative tunable would wrap to a huge number unless clamped to 0; the
        // glow's countdown below is signed and keeps -5.
        uint32_t morphCountdown, delay, intensity;
        int32_t countdown;
    };
    const Row rows[] = {
        {"intensity above 255", "morf_sint", 300, 50, 30, 255, 30},
        {"intensity below 0", "morf_sint", -4, 50, 30, 0, 30},
        {"delay below 0", "morf_delay", -5, 50, 0, 50, 30},
        {"countdown below 0 stays", "morf_life", -5, 50, 30, 50, -5},
        {"the actor's countdown below 0", "morf_life2", -7, 0, 30, 50, 30},
        {"the actor's countdown", "morf_life2", 3, 3, 30, 50, 30},
    };
    for (const Row& row : rows) {
        testing::WorldHarness fresh;
        ASSERT_TRUE(fresh.world.rules.tunables().put(row.name, tunables::Value::ofInt(row.value)).ok());
        Object& wolf = *fresh.make("wolf", HostKind::Actor);
        ASSERT_TRUE(level::morph::start(fresh.world, wolf, "ghoul.ftr", "", "").ok()) << row.label;
        ASSERT_EQ(fresh.world.effects.morphs.size(), 1u) << row.label;
        const MorphGlow& glow = fresh.world.effects.morphs.front();
        EXPECT_EQ(wolf.host->actor.morphCountdown, row.morphCountdown) << row.label;
        EXPECT_EQ(glow.delay, row.delay) << row.label;
        EXPECT_EQ(glow.intensity, row.intensity) << row.label;
        EXPECT_EQ(glow.countdown, row.countdown) << row.label;
    }
}

TEST_F(MorphStart, AFighterMorphReleasesItsLocksAndQueuesItsSound)
{
    struct Row {
        std::string_view label;
        std::optional<std::string_view> sound;
        bool log;
        bool keepHp;
        std::vector<std::string> sounds;
        std::string_view logText;
    };
    const Row rows[] = {
        {"silent, no log", std::nullopt, false, true, {}, ""},
        {"a sound and a log", "roar", true, false, {"roar"}, "  wolf: transform\n"},
    };
    for (const Row& row : rows) {
        testing::WorldHarness fresh;
        std::string logText;
        StringWriter writer(logText);
        // With no writer set the morph still succeeds and logs nothing.
        if (row.log) fresh.world.battle.battleLog = &writer;
        Object& wolf = *fresh.make("wolf", HostKind::Actor,
                                   fresh.makeClass("wolf", {{"move_locked", TypeKind::Int},
                                                            {"attack_locked", TypeKind::Float},
                                                            {"hp", TypeKind::Int}}));
        // The locks are declared in different types, and the release has to write each zero in the
        // variable's own type: Int here, Float for attack_locked.
        getVar<"move_locked">(wolf)->value = Value::ofInt(1);
        getVar<"attack_locked">(wolf)->value = Value::ofFloat(1.0f);
        ASSERT_TRUE(level::morph::morphObject(fresh.world.battle, fresh.world, wolf, "ghoul.ftr", "", "", row.sound,
                                              row.keepHp)
                        .ok());
        EXPECT_TRUE(getVar<"move_locked">(wolf)->value.isInt() && getVar<"move_locked">(wolf)->value.asInt() == 0);
        EXPECT_TRUE(getVar<"attack_locked">(wolf)->value.isFloat() &&
                    getVar<"attack_locked">(wolf)->value.asFloat() == 0.0f);
        EXPECT_EQ(wolf.host->actor.morph.keepHp, row.keepHp ? 1 : 0) << row.label;
        std::vector<std::string> sounds;
        for (const SoundRequest& sound : fresh.world.sound.sounds) {
            sounds.emplace_back(sound.name);
            EXPECT_EQ(sound.positional, 0);
        }
        EXPECT_EQ(sounds, row.sounds) << row.label;
        EXPECT_EQ(logText, row.logText) << row.label;
    }
}

} // namespace
} // namespace qm
