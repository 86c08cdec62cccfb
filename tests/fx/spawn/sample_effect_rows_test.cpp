// The sample project's effect rows, read by the rules loader and spawned:
// every part kind and every placement, the attacker-specific gun flash, the
// row keyed by an entity's name in another case, and the chain beam over a
// zone of four fighters.
#include "fx/spawn/attack_effects.h"
#include "fx/spawn/fx_world.h"
#include "fx/spawn/spawn_items.h"

#include "fixtures/sample_project.h"
#include "rules/loading/loader.h"
#include "rules/lookups/catalogue_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace qm {
namespace {

// Loads the sample project's effect source through the real rules loader, then checks the rows
// themselves, the lookup of a row by weapon and attacker class, and the records that spawning a
// row leaves in the world. SetUp puts the catalogue and the project rules in place before it
// loads, and the tests then read the rows through the same rules state. The chain test goes
// furthest: it stages an attack over a zone, spawns two part lists of one row and counts what they
// add.
class TravellerEntity final : public rules::CatalogueView {
public:
    std::span<const rules::EntityEntry> entries() const override { return table; }
    // The entity is in lower case while the row that names it is in capitals; its classicId of 1
    // is the number the tests pass to findRow.
    std::vector<rules::EntityEntry> table{{.name = "traveller", .classicId = 1}};
};

class SampleEffectRowsTest : public ::testing::Test {
public:
    testing::FxWorld fx;
    World& world = fx.world;
    rules::RulesState& rules = fx.harness.rules;
    TravellerEntity entities;
    std::string source;

    // A fatal failure here keeps the test body from running, so no test reads rows from a load
    // that failed. The source text and the catalogue are members and therefore last as long as the
    // test that uses the rules.
    void SetUp() override
    {
        for (const fixtures::PackageFile& file : fixtures::sampleProjectFiles())
            if (file.name == "src/effects.qms") source.assign(file.bytes.begin(), file.bytes.end());
        ASSERT_FALSE(source.empty());
        rules.setCatalogue(entities);
        rules.setProjectRules(true);
        const std::array sources = {rules::Source{"effects.qms", source}};
        ASSERT_TRUE(rules::load(rules, sources).ok());
        ASSERT_TRUE(rules.isCurrent());
    }
};

TEST_F(SampleEffectRowsTest, TheRowsHoldEveryPartKindAndEveryPlacement)
{
    const std::span<const rows::WeaponFxRow> weapons = rules.current().rows<rows::WeaponFxRow>();
    const std::span<const rows::FighterFxRow> fighters = rules.current().rows<rows::FighterFxRow>();
    ASSERT_EQ(weapons.size(), 3u);
    ASSERT_EQ(fighters.size(), 1u);
    std::set<rows::EffectPartKind> kinds;
    std::set<rows::PlacementKind> placements;
    // Some placements are optional in their part; an absent one adds nothing to the set.
    const auto note = [&](const std::optional<rows::Placement>& at) {
        if (at) placements.insert(at->kind());
    };
    for (const rows::WeaponFxRow& row : weapons) {
        for (const rows::EffectParts list : {row.pre, row.shot, row.flash, row.hit}) {
            for (const rows::EffectPart& part : list) {
                kinds.insert(part.kind);
                // A part carries one payload, so only the get_if that matches its type returns a
                // pointer and the others are passed over.
                if (const auto* beam = std::get_if<rows::BeamPart>(&part.payload)) note(beam->to);
                if (const auto* light = std::get_if<rows::LightPart>(&part.payload)) note(light->toward);
                if (const auto* emitter = std::get_if<rows::EmitterPart>(&part.payload)) {
                    note(emitter->at);
                    note(emitter->aim);
                }
                if (const auto* ribbon = std::get_if<rows::RibbonPart>(&part.payload)) {
                    note(ribbon->from);
                    note(ribbon->to);
                }
                if (const auto* mesh = std::get_if<rows::MeshPart>(&part.payload)) note(mesh->at);
                if (const auto* cloud = std::get_if<rows::CloudPart>(&part.payload)) note(cloud->at);
            }
        }
    }
    // The sets drop repeats, so these are counts of distinct kinds across the weapon rows. A new
    // kind or placement in the sample changes them.
    EXPECT_EQ(kinds.size(), 11u);
    EXPECT_EQ(placements.size(), 6u);
}

TEST_F(SampleEffectRowsTest, TheGunFlashOfClassTwentySixComesFirstAndTheNamedRowMatchesItsEntity)
{
    // Two rows can serve weapon 49: class 26 gets the one with three flash parts, and class 3
    // falls through to the one with a single part.
    const rows::WeaponFxRow* forClass = effects::findRow(world, 49, 26);
    const rows::WeaponFxRow* forAny = effects::findRow(world, 49, 3);
    ASSERT_NE(forClass, nullptr);
    ASSERT_NE(forAny, nullptr);
    EXPECT_EQ(forClass->flash.size(), 3u);
    EXPECT_EQ(forAny->flash.size(), 1u);
    const rows::WeaponFxRow* named = effects::findRow(world, 1, 0);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->id.name, "TRAVELLER");
    EXPECT_EQ(rules.classicFallbacks(), 0u);
}

TEST_F(SampleEffectRowsTest, TheChainBeamLinksThreeOfTheFourFightersInTheZone)
{
    Object* caster = fx.actor("caster", {0.0f, 0.0f, 0.0f});
    std::vector<Object*> standing;
    // The fighters are out of distance order on purpose: a chain that followed the cells would end
    // its first link at 400 instead of 100.
    for (const float x : {400.0f, 100.0f, 300.0f, 200.0f})
        standing.push_back(fx.actor("standing" + std::to_string(standing.size()), {x, 0.0f, 0.0f}));
    fx.attackOver(*caster, standing);
    // The row is looked up after attackOver, because that call publishes the rules again and an
    // earlier pointer might not point into the current record.
    const rows::WeaponFxRow* named = effects::findRow(world, 1, 0);
    ASSERT_NE(named, nullptr);
    effects::spawnItems(world, *caster, named->pre, {}, nullptr);
    // Nothing is cleared between the two calls, so the counts below are totals over the pre and
    // hit lists.
    effects::spawnItems(world, *caster, named->hit, {500.0f, 0.0f, 0.0f}, nullptr);
    ASSERT_EQ(world.effects.beams.size(), 3u);
    // Links end at 100, 200 and 300 with delays 0, 5 and 10; the fighter at 400 is beyond the
    // limit of the chain.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(world.effects.beams[i].end.x, 100.0f * static_cast<float>(i + 1));
        EXPECT_EQ(world.effects.beams[i].startDelay, 5u * i);
    }
    EXPECT_EQ(world.effects.emitters.size(), 1u);
    EXPECT_EQ(world.effects.ribbons.size(), 4u) << "one ribbon to each fighter of the zone";
    EXPECT_EQ(world.effects.meshEffects.size(), 1u);
    EXPECT_EQ(world.effects.clouds.size(), 1u);
}

} // namespace
} // namespace qm
