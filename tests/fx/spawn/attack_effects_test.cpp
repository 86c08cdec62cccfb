// The effect row an attack takes and what starting an attack shows: the
// attacker-specific row before the any-attacker one, names through the
// entity table, the loaded rows against the built-in ones, the attack sound
// and the fixed voltage arcs.
#include "fx/spawn/attack_effects.h"

#include "core/camera/projection.h"
#include "fx/spawn/fx_world.h"
#include "rules/lookups/catalogue_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

using rows::EffectPart;
using rows::EffectPartKind;

class Entities final : public rules::CatalogueView {
public:
    std::span<const rules::EntityEntry> entries() const override { return table; }
    std::vector<rules::EntityEntry> table{{.name = "grenade", .classicId = 35}, {.name = "rifle", .classicId = 49}};
};

rows::LightPart lightOfTicks(uint32_t ticks)
{
    rows::LightPart light;
    light.range = 100;
    light.ticks = ticks;
    return light;
}

// Rows told apart by the life of their one flash light.
const std::array kLights = {
    EffectPart{EffectPartKind::Light, lightOfTicks(1)}, EffectPart{EffectPartKind::Light, lightOfTicks(2)},
    EffectPart{EffectPartKind::Light, lightOfTicks(3)}, EffectPart{EffectPartKind::Light, lightOfTicks(4)},
    EffectPart{EffectPartKind::Light, lightOfTicks(5)}, EffectPart{EffectPartKind::Light, lightOfTicks(6)},
};

rows::WeaponFxRow row(rows::RefKey id, rows::RefKey who, size_t light)
{
    rows::WeaponFxRow made;
    made.id = id;
    made.who = who;
    made.flash = std::span(&kLights[light], 1);
    made.hit = std::span(&kLights[light], 1);
    return made;
}

// The life of the first light of a found row's flash list; 0 for none.
uint32_t lifeOf(const rows::WeaponFxRow* found)
{
    if (found == nullptr || found->flash.empty()) return 0;
    return std::get<rows::LightPart>(found->flash[0].payload).ticks;
}

class AttackEffectsTest : public ::testing::Test {
public:
    testing::FxWorld fx;
    World& world = fx.world;
    rules::RulesState& rules = fx.harness.rules;
    Entities entities;
    std::vector<rows::WeaponFxRow> rowsShown = {
        row({{}, 1022}, {{}, 26}, 0),        row({{}, 1022}, {{}, 0}, 1),
        row({"Grenade", 0}, {{}, 0}, 2),      row({{}, 5}, {"nobody", 0}, 3),
        row({"no_such_weapon", 0}, {{}, 0}, 4), row({"RIFLE", 0}, {{}, 0}, 5),
    };
    std::vector<rows::WeaponSoundRow> sounds = {{.weapon = {{}, 1022}, .sound = "zap"}};
    rows::RowTables tables;

    void SetUp() override
    {
        rules.setCatalogue(entities);
        tables.set(std::span<const rows::WeaponSoundRow>(sounds));
        publish(rowsShown);
    }

    void publish(std::span<const rows::WeaponFxRow> shown)
    {
        ASSERT_TRUE(rules.publishLookup(tables).ok());
        rows::RulesRecord record;
        record.set(shown);
        rules.publish(record);
    }
};

TEST_F(AttackEffectsTest, TheFirstRowOfTheKindForTheAttackerOrAnyAttackerWins)
{
    struct Case {
        int32_t kind;
        int32_t attacker;
        uint32_t life;  // of the row found; 0 for none
    };
    const Case cases[] = {
        {1022, 26, 1}, {1022, 3, 2}, {1022, 0, 2},  // who 26 first, then any attacker
        {35, 8, 3},                                 // "Grenade" is the entity "grenade"
        {5, 7, 0}, {5, 0, 0}, {5, -1, 4},           // a "who" the entity table lacks is -1: no real attacker
        {-1, 0, 5},                                 // nor does an id it lacks match a real kind
        {49, 1, 6}, {50, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(lifeOf(effects::findRow(world, c.kind, c.attacker)), c.life) << c.kind;
    EXPECT_EQ(rules.classicFallbacks(), 0u);
}

TEST_F(AttackEffectsTest, LoadedRulesWithoutRowsShowNothingAndStaleOnesTakeTheBuiltInRows)
{
    publish({});
    EXPECT_EQ(effects::findRow(world, 49, 0), nullptr);
    EXPECT_EQ(effects::findRow(world, 1022, 26), nullptr);

    ASSERT_TRUE(rules.publishLookup(tables).ok());  // a newer version: the published rows go stale
    rules.setProjectRules(true);
    const rows::WeaponFxRow* gun = effects::findRow(world, 49, 0);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->flash.size(), 3u);
    EXPECT_EQ(rules.classicFallbacks(), 1u);
    const rows::WeaponFxRow* ion = effects::findRow(world, 1029, 26);
    ASSERT_NE(ion, nullptr);
    EXPECT_EQ(ion->who.id, 26u);
    EXPECT_EQ(rules.classicFallbacks(), 2u);
}

TEST_F(AttackEffectsTest, AnAttackShowsItsFlashPlaysItsSoundAndShowsItsHit)
{
    Object* attacker = fx.actor("gunner", {10.0f, 20.0f, 0.0f}, std::nullopt, 26);
    const EffectPoint at{100.0f, 50.0f, 30.0f};
    const ProjectedPoint heard = projection::project(world.camera, {at.x, at.y, at.z});
    struct Case {
        std::string_view sound;
        int32_t flashKind;
        int32_t hitKind;
        std::vector<uint32_t> lives;  // of the flashes shown, flash first
        std::string_view played;      // empty: none
    };
    const Case cases[] = {
        {"", 1022, 1022, {1, 1}, "zap"},
        {"bang", 1022, 35, {1, 3}, "bang"},
        {"", 35, 49, {3, 6}, ""},  // no sound row of the hit kind: silent, still shown
        {"", 7, 8, {}, ""},
    };
    for (const Case& c : cases) {
        world.effects.flashes.clear();
        world.sound.sounds.clear();
        effects::startAttack(world, *attacker, {c.sound, nullptr, c.flashKind, c.hitKind}, at);
        std::vector<uint32_t> lives;
        for (const Flash& flash : world.effects.flashes) lives.push_back(flash.life);
        EXPECT_EQ(lives, c.lives) << c.flashKind;
        if (c.played.empty()) {
            EXPECT_TRUE(world.sound.sounds.empty()) << c.flashKind;
            continue;
        }
        ASSERT_EQ(world.sound.sounds.size(), 1u);
        const SoundRequest& sound = world.sound.sounds[0];
        EXPECT_EQ(sound.name, c.played);
        EXPECT_FLOAT_EQ(sound.x, heard.x);
        EXPECT_FLOAT_EQ(sound.y, heard.y);
        EXPECT_EQ(sound.positional, 1u);
        EXPECT_EQ(sound.loop, 0u);
    }
    world.effects.flashes.clear();
    effects::startForKind(world, *attacker, 1022, at);
    EXPECT_EQ(world.effects.flashes.size(), 2u);
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.sound.sounds[0].name, "zap");
}

TEST_F(AttackEffectsTest, TheVoltageArcsAreTwoBeamsBetweenTheActorsModelPoints)
{
    ASSERT_TRUE(rules.tunables().put("attack_luk_scale", tunables::Value::ofFloat(120.0f)).ok());
    Object* actor = fx.actor("pylon", {5.0f, 6.0f, 7.0f});
    effects::startFixed(world, *actor);
    ASSERT_EQ(world.effects.beams.size(), 2u);
    const std::pair<std::string_view, std::string_view> points[] = {{"current1", "current3"},
                                                                    {"current2", "current4"}};
    for (size_t i = 0; i < 2; ++i) {
        const Beam& arc = world.effects.beams[i];
        EXPECT_EQ(arc.sprite.view(), "blaster");
        EXPECT_EQ(arc.style, BeamStyle::BetweenModelPoints);
        EXPECT_EQ(arc.source, actor);
        EXPECT_EQ(arc.firstPoint.view(), points[i].first);
        EXPECT_EQ(arc.secondPoint.view(), points[i].second);
        EXPECT_FLOAT_EQ(arc.size, 120.0f);
        EXPECT_EQ(arc.colorTotal, 45u);
        EXPECT_EQ(arc.startDelay, 0u);
    }
}

} // namespace
} // namespace qm
