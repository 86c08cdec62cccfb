// The game constants of the Value rows with their defaults, and the classic
// texts with their English defaults.
#include "rules/lookups/classic_texts.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

using rows::GameConstant;

// Checks that numeric constants and texts come from the published data when present and from
// built-in defaults otherwise. The constants are read through a RulesState, first as constructed
// and then with project rows published. The texts are read through a small map-backed catalogue
// that answers an unknown id with an empty view, which textOrDefault treats like an installed but
// empty text.
class TextsOnly final : public rules::CatalogueView {
public:
    std::string_view textById(uint32_t id) const override
    {
        // The view returned points into the stored string, so it holds only until that entry is
        // changed or removed.
        const auto found = texts.find(id);
        return found == texts.end() ? std::string_view{} : std::string_view(found->second);
    }
    std::map<uint32_t, std::string> texts;
};

TEST(GameConstants, ClassicRowsGiveTheEngineDefaults)
{
    const rules::RulesState state;
    struct ConstantCase {
        GameConstant constant;
        int32_t value;
    };
    const ConstantCase cases[] = {
        {GameConstant::KillExpPm, 200}, {GameConstant::SkillStep, 10}, {GameConstant::CritPm, 1200},
        {GameConstant::RagePm, 2000},   {GameConstant::SideBonus, 2},  {GameConstant::BackBonus, 4},
        {GameConstant::CounterStep, 10}, {GameConstant::LevelPoints, 5}, {GameConstant::LoseOnHeroDeath, 1},
    };
    for (const ConstantCase& c : cases) {
        EXPECT_EQ(rules::gameConstant(state, c.constant), c.value) << int(c.constant);
        // The table row and the coded default are separate sources of one value; checking both
        // keeps them from drifting apart.
        EXPECT_EQ(rules::defaultGameConstant(c.constant), c.value) << int(c.constant);
    }
}

TEST(GameConstants, FirstPublishedRowWinsAndAMissingOneTakesTheDefault)
{
    rules::RulesState state;
    // Switched on before publishing, so that the lookups below run under project rules.
    state.setProjectRules(true);
    const std::vector<rows::ValueRow> values = {
        {static_cast<uint8_t>(GameConstant::CritPm), 1500},
        {static_cast<uint8_t>(GameConstant::CritPm), 900},
        {static_cast<uint8_t>(GameConstant::LoseOnHeroDeath), 0},
    };
    rows::RowTables tables;
    tables.set<rows::ValueRow>(values);
    ASSERT_TRUE(state.publishLookup(tables).ok());
    // Two rows name this constant; the earlier 1500 beats the later 900.
    EXPECT_EQ(rules::gameConstant(state, GameConstant::CritPm), 1500);
    // A published 0 is a value, not a gap: the default here would be 1.
    EXPECT_EQ(rules::gameConstant(state, GameConstant::LoseOnHeroDeath), 0);
    EXPECT_EQ(rules::gameConstant(state, GameConstant::RagePm), 2000);
    EXPECT_EQ(rules::gameConstant(state, GameConstant::BackBonus), 4);
}

TEST(ClassicTexts, InstalledTextElseTheEnglishDefault)
{
    TextsOnly catalogue;
    catalogue.texts[520] = "Pudlo";
    catalogue.texts[521] = "";
    catalogue.texts[900] = "Harrowdeep";
    struct TextCase {
        uint32_t id;
        std::string_view text;
    };
    // Text 521 is installed but empty, so the default is used. Ids 800, 809 and 901 have neither
    // text nor default and give an empty string.
    const TextCase cases[] = {
        {520, "Pudlo"},        {521, "Weapon skill increased"}, {516, "Counterattack"}, {519, "Luck"},
        {524, "Level up"},     {571, "Light Armor"},            {572, "Medium Armor"},  {573, "Heavy Armor"},
        {578, "exp"},          {801, "Fire protection"},        {807, "Poison protection"},
        {808, "Flammable protection"}, {800, ""}, {809, ""},    {900, "Harrowdeep"},    {901, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(rules::textOrDefault(catalogue, c.id), c.text) << c.id;
    EXPECT_EQ(rules::textOrDefault(rules::emptyCatalogue(), 576), "HP");
    EXPECT_EQ(rules::textOrDefault(rules::emptyCatalogue(), 577), "Lv.");
}

} // namespace
} // namespace qm
