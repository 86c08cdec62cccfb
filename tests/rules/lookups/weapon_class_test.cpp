// The weapon class row of a class number: the rows in force first, then a
// stub named by an attack zone, then a stub named from the built-in list.
#include "published_rows.h"

#include "rules/lookups/weapon_class.h"

namespace qm {
namespace {

TEST(WeaponClass, ClassicRowsAndStubs)
{
    rules::RulesState state;
    struct Case {
        uint32_t number;
        std::string_view name;
        bool rolls;
        int32_t recharge;
        std::optional<uint8_t> effect;
        bool ignites;
        uint8_t kind;
    };
    const Case cases[] = {
        {14, "shotgun", true, 0, std::nullopt, true, 0},
        {4, "flame_thrower", false, 3, uint8_t{1}, true, 0},
        {24, "shocker", false, 4, uint8_t{6}, false, 0},
        {8, "satellite", false, 0, std::nullopt, false, 1},
        {10, "melee", false, 0, std::nullopt, false, 0},  // a zone without a class row: a stub
        {1011, "guard_short_right", false, 0, std::nullopt, false, 0},
        {9999, "", false, 0, std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        rows::WeaponClassRow row;
        row.recharge = 77;  // every field is written
        rules::weaponClass(state, row, c.number);
        EXPECT_EQ(row.name, c.name) << c.number;
        EXPECT_EQ(row.classicId, static_cast<int32_t>(c.number)) << c.number;
        EXPECT_EQ(row.rollsToHit, c.rolls) << c.number;
        EXPECT_EQ(row.recharge, c.recharge) << c.number;
        EXPECT_EQ(row.effect, c.effect) << c.number;
        EXPECT_EQ(row.ignitesSoaked, c.ignites) << c.number;
        EXPECT_EQ(row.kind, c.kind) << c.number;
        EXPECT_TRUE(row.effects.empty()) << c.number;
    }
    EXPECT_EQ(state.classicFallbacks(), 0u);  // the classic rules count no fallback
}

TEST(WeaponClass, ProjectRowsThenZonesThenBuiltInNames)
{
    testing::PublishedRows published(R"(
        WeaponClass(name = "sword", classic_id = 40, recharge = 2, rolls_to_hit = 1);
        WeaponClass(name = "second_sword", classic_id = 40);
        Pattern(name = "bow", classic_id = 41);
        Pattern(name = "shotgun_zone", classic_id = 14);
    )");
    rules::RulesState& state = published.state;
    struct Case {
        uint32_t number;
        std::string_view name;
        int32_t recharge;
        uint32_t fallbacks;  // counted after this lookup
    };
    const Case cases[] = {
        {40, "sword", 2, 0},          // the first row of the number
        {41, "bow", 0, 0},            // a zone's name
        {14, "shotgun_zone", 0, 0},   // the project's zone, not the built-in class
        {10, "melee", 0, 1},          // the built-in name, one fallback
        {10, "melee", 0, 2},          // counted at every lookup
        {5000, "", 0, 3},
    };
    for (const Case& c : cases) {
        rows::WeaponClassRow row;
        rules::weaponClass(state, row, c.number);
        EXPECT_EQ(row.name, c.name) << c.number;
        EXPECT_EQ(row.recharge, c.recharge) << c.number;
        EXPECT_EQ(state.classicFallbacks(), c.fallbacks) << c.number;
    }
}

} // namespace
} // namespace qm
