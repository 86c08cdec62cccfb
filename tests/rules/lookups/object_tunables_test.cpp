// Per-object tunables: the override rows of a setting matched to one
// object's key by object name, class name, same-as class and classic id.
#include "rules/lookups/published_rows.h"

#include "rules/lookups/object_tunables.h"

#include <gtest/gtest.h>

#include <bit>

namespace qm {
namespace {

// Folds "no match" and "a match of another kind" into nullopt, so a test can compare with one
// optional. A colour match therefore looks like no match here and has to be checked by its kind.
std::optional<int32_t> intOf(const std::optional<tunables::Value>& value)
{
    if (!value || value->kind != tunables::Kind::Int) return std::nullopt;
    // Reinterprets the payload's bits rather than converting the number, so a negative setting
    // keeps its value.
    return std::bit_cast<int32_t>(value->payload);
}

TEST(ObjectTunables, TheBestMatchWinsAndTheFirstOfEqualOnes)
{
    // Each int is different, so the value returned tells which row won. The last row has no
    // semicolon because PublishedRows appends one.
    testing::PublishedRows rows(R"(
        Setting(name = "attack_ball_exp", int = 9);
        Setting(name = "attack_ball_exp", weapon = 501, int = 1);
        Setting(name = "attack_ball_exp", weapon_class = "orb_gun", int = 2);
        Setting(name = "attack_ball_exp", weapon_class = "orb_gun_mk2", int = 23);
        Setting(name = "attack_ball_exp", weapon_class = "Orb1", int = 3);
        Setting(name = "attack_ball_exp", weapon = 777, rgba = [1, 2, 3]);
        Setting(name = "other", weapon_class = "orb_gun", int = 4)
    )");
    // Added after the rows are published, so the lookup has to read the catalogue at call time.
    // With all three classes sharing orb_base, "orb_gun_old" matches the orb_gun row (2) and the
    // orb_gun_mk2 row (23) equally, and the earlier one wins.
    rows.catalogue.sameAs["orb_gun_mk2"] = "orb_base";
    rows.catalogue.sameAs["orb_gun_old"] = "orb_base";
    rows.catalogue.sameAs["orb_gun"] = "orb_base";
    struct Row {
        const char* name;
        rules::RowKey key;
        std::optional<int32_t> expected;
    };
    const Row table[] = {
        {"object name beats class", {"orb_gun", "orb1", 501}, 3},
        {"class beats classic id", {"orb_gun", "orb7", 501}, 2},
        {"first of equal: class before same-as", {"orb_gun", "orb7", 0}, 2},
        {"classic id alone", {"", "", 501}, 1},
        {"same-as class, the first of two", {"orb_gun_old", "x", 0}, 2},
        {"nothing matches", {"pistol", "p1", 12}, std::nullopt},
        {"a global row is no override", {"", "", 0}, std::nullopt},
    };
    for (const Row& row : table)
        EXPECT_EQ(intOf(tunables::forObject(rows.state, "attack_ball_exp", row.key)), row.expected) << row.name;
    EXPECT_EQ(intOf(tunables::forObject(rows.state, "other", {"orb_gun", "", 0})), 4);
    const std::optional<tunables::Value> colour = tunables::forObject(rows.state, "attack_ball_exp", {"", "", 777});
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(colour->kind, tunables::Kind::Colour);
}

} // namespace
} // namespace qm
