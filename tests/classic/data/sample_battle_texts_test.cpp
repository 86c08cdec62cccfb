// The sample game's battle and character-sheet texts reach the engine through
// the catalogue, and the one it leaves out shows the engine's own words.
#include "classic/data/classic_texts.h"
#include "core/catalogue/catalogue.h"
#include "fixtures/sample_game.h"
#include "rules/lookups/classic_texts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace qm::classic {
namespace {

// Writes the sample game to a temporary folder, loads the texts from its dat folder, installs them
// in a catalogue and looks them up through the rules' textOrDefault. An id the game has a text for
// shows that text, and one it lacks shows the engine's own English words.
TEST(SampleBattleTexts, InstalledTextsElseTheEnglishDefaults)
{
    testing::TempDir root;
    ASSERT_TRUE(fixtures::writeSampleGame(root.path()).ok());
    Result<files::Dir> dat = files::Dir::open(nullptr, root.file("dat"));
    ASSERT_TRUE(dat.ok());
    const std::optional<ClassicTexts> texts = loadTexts(systemIo(), dirHandleOf(*dat));
    ASSERT_TRUE(texts.has_value());
    rules::RulesState rules;
    core::Catalogue catalogue;
    ASSERT_TRUE(catalogue.installClassicTexts(texts->byId, texts->language, rules).ok());
    struct TextCase {
        uint32_t id;
        std::string_view shown;
    };
    const TextCase cases[] = {
        {516, "Counter-attack!"}, {519, "Lucky hit"}, {520, "Miss"},  {521, "Weapon skill up"},
        {524, "Level up!"},       {571, "Light armour"}, {573, "Heavy armour"}, {576, "hp"},
        {577, "lvl"},             {578, "xp"},        {801, "Fireproof"}, {808, "Not flammable"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(rules::textOrDefault(rules.catalogue(), c.id), c.shown) << c.id;
    EXPECT_EQ(texts->language, 1);
    // The sweep pins down which ids stay empty in the catalogue: 534 to 549, and 520. So the
    // "Miss" expected above for 520 can only be the engine's default, while its neighbours come
    // from the game.
    for (uint32_t id = 516; id <= 578; ++id) {
        const bool keyless = id >= 534 && id <= 549;
        EXPECT_EQ(catalogue.textById(id).empty(), keyless || id == 520) << id;
    }
}

} // namespace
} // namespace qm::classic
