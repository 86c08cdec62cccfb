// The fixture writer's rule sources of the interface, media, picture, scene
// and effect kinds: each kind's seed stores rows of its kind, and the hostile
// project's names are stored byte for byte.
#include "fixtures/registry.h"
#include "fixtures/rule_rows.h"
#include "platform/log.h"
#include "rules/loading/loader.h"
#include "rules/rows/row_kinds.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Loads one rule text into a fresh classic state and checks that rows of the expected kind, or the
// exact strings, come out. loadOne resets, switches project rules on and loads; its check for one
// script shows that the text was parsed, as a dropped source leaves none. Its assertions end
// loadOne but not the calling test, which goes on to its own checks. The texts come from seed
// files written to a temporary folder or straight from the fixture functions.
void loadOne(rules::RulesState& state, std::string_view name, std::string_view text)
{
    state.resetToClassic();
    state.setProjectRules(true);
    const rules::Source source{name, text};
    ASSERT_TRUE(rules::load(state, std::span(&source, 1)).ok()) << name;
    ASSERT_EQ(state.scripts().size(), 1u) << name;
}

TEST(StyleRuleSeeds, EachKindsSeedStoresRowsOfItsKind)
{
    testing::TempDir folder;
    // Every rules_load seed is written first, so the table below can name files in any order.
    for (const fixtures::SeedEntry& entry : fixtures::seedWriters())
        if (entry.target == "rules_load") {
            ASSERT_TRUE(entry.write(folder.path()));
        }
    // Most files are named after the kind they must store. The others are paired with one kind
    // they are known to hold, as kind_game_block.qms is with ExeVideo.
    const std::pair<const char*, std::string_view> seeds[] = {
        {"kind_UiSounds.qms", "UiSounds"},     {"kind_UiAssets.qms", "UiAssets"},
        {"kind_UiEffects.qms", "UiEffects"},   {"kind_PanelPlace.qms", "PanelPlace"},
        {"kind_Windows.qms", "Windows"},        {"kind_MainMenu.qms", "MainMenu"},
        {"kind_Speaker.qms", "Speaker"},        {"kind_ExeMusic.qms", "ExeMusic"},
        {"kind_ExeVideo.qms", "ExeVideo"},     {"kind_DistrictMusic.qms", "DistrictMusic"},
        {"kind_Material.qms", "Material"},      {"kind_PostChain.qms", "PostChain"},
        {"kind_ExeAnims.qms", "ExeAnims"},     {"kind_HoldPoints.qms", "HoldPoints"},
        {"kind_GridFloor.qms", "GridFloor"},   {"kind_Transform.qms", "Transform"},
        {"kind_MidDialog.qms", "MidDialog"},   {"kind_Device.qms", "Device"},
        {"kind_StateEffect.qms", "StateEffect"}, {"kind_RepeatTrim.qms", "RepeatTrim"},
        {"kind_game_block.qms", "ExeVideo"},         {"hostile.qms", "ExeVideo"},
        {"sample_rules.qms", "Material"},       {"block_rows.qms", "Speaker"},
        {"kind_FighterFx.qms", "FighterFx"},   {"kind_WeaponFx.qms", "WeaponFx"},
        {"effect_rows.qms", "FighterFx"},      {"effect_long_list.qms", "WeaponFx"},
    };
    for (const auto& [file, kind] : seeds) {
        const std::string text = testing::readFileText(folder.file(file));
        ASSERT_FALSE(text.empty()) << file;
        log::Capture capture;
        // A new state for each file, so rows of an earlier seed cannot satisfy the count.
        rules::RulesState state;
        loadOne(state, file, text);
        // The kind's slot is its index into the style record's lists. The null check has to come
        // first, as the slot is read through the pointer.
        const rows::KindInfo* info = rows::findKind(kind, rows::Group::Style);
        ASSERT_NE(info, nullptr);
        EXPECT_GT(state.current().lists[info->slot].count, 0u) << file;
    }
}

// The fuzzer reads at most 1 MiB of a seed by default: the long list must
// fit to reach the reader whole.
TEST(StyleRuleSeeds, TheLongPartListIsReadWhole)
{
    for (const auto& [name, text] : fixtures::effectRowSeeds()) {
        if (name != "effect_long_list.qms") continue;
        // 1u << 20 is 1,048,576 bytes, the 1 MiB named above; a text of exactly that size fails
        // too.
        EXPECT_LT(text.size(), 1u << 20);
        log::Capture capture;
        rules::RulesState state;
        loadOne(state, name, text);
        const std::span<const rows::WeaponFxRow> weapons = state.current().rows<rows::WeaponFxRow>();
        ASSERT_EQ(weapons.size(), 1u);
        // Equal sizes show that the reader did not cut the list short.
        EXPECT_EQ(weapons[0].hit.size(), fixtures::kLongPartList);
        EXPECT_TRUE(weapons[0].hasFlight);
        return;
    }
    // Reached when no seed bears the name, so renaming the seed fails the test instead of skipping
    // its checks.
    FAIL() << "no long list among the seeds";
}

// Storing does not normalise or reject a name: parent steps, absolute paths, backslashes and a
// "concat:" prefix come back unchanged. Whatever opens these names later receives them in this raw
// form.
TEST(StyleRuleSeeds, TheHostileProjectsNamesAreStoredAsGiven)
{
    log::Capture capture;
    rules::RulesState state;
    loadOne(state, "hostile.qms", fixtures::hostileProjectRules());
    const rules::StyleRecord& style = state.style();
    EXPECT_EQ(style.interfaceAssets.panel, "../../x");
    EXPECT_EQ(style.interfaceAssets.credits, "/etc/x");
    EXPECT_EQ(style.mainMenu.model, "/etc/x");
    EXPECT_EQ(style.mainMenu.font, "../../x");
    EXPECT_EQ(style.music.levelUp, "../../x");
    EXPECT_EQ(style.music.battleEnter, "/etc/x");
    EXPECT_EQ(style.interfaceSounds.click, "..\\..\\x");
    std::vector<std::string_view> videos;
    for (const rows::ExeVideoRow& video : style.exeVideoRows) videos.push_back(video.name);
    // Compares the whole list, so the number of videos and their order count as well as the text.
    EXPECT_EQ(videos, (std::vector<std::string_view>{"concat:x", "/etc/x"}));
    // The names above were read from the resolved style; these are read from the stored rows. Each
    // count is asserted before the first row is indexed.
    const rows::RulesRecord& record = state.current();
    ASSERT_EQ(record.rows<rows::TransformRow>().size(), 1u);
    EXPECT_EQ(record.rows<rows::TransformRow>()[0].dialogFile, "/etc/x");
    ASSERT_EQ(record.rows<rows::MidDialogRow>().size(), 1u);
    EXPECT_EQ(record.rows<rows::MidDialogRow>()[0].dialogFile, "../../x");
    EXPECT_EQ(record.rows<rows::MidDialogRow>()[0].dialog, "../../x");
    ASSERT_EQ(record.rows<rows::DeviceRow>().size(), 1u);
    EXPECT_EQ(record.rows<rows::DeviceRow>()[0].archetype, "../../x");
}

} // namespace
} // namespace qm
