// Rows that game blocks and AI profiles derive, loaded and stored: what the
// readers make of them, and the warnings of the whole load.
#include "fixtures/rule_rows.h"
#include "platform/log.h"
#include "rules/loading/loader.h"
#include "rules/rows/row_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Loads rule text into a freshly reset rules state with project rules on, then checks the rows
// that come out and the log lines caught on the way. load() hands back the state and its warnings;
// lookupRows() reads the lookup tables and styleRows() the current style record. Both return
// views, so the Loaded they were given has to stay alive while rows are read. The tests go from
// small game and profile blocks to two whole project fixtures.
struct Loaded {
    // Held by pointer, so that moving a Loaded leaves the state, and references into it, where
    // they were.
    std::unique_ptr<rules::RulesState> state = std::make_unique<rules::RulesState>();
    std::vector<std::string> warnings;
};

Loaded load(std::string_view text)
{
    Loaded out;
    // Must exist before the load, since the tests compare what is logged during it.
    log::Capture capture;
    out.state->resetToClassic();
    out.state->setProjectRules(true);
    const rules::Source source{"p.qms", text};
    // EXPECT rather than ASSERT, as gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(rules::load(*out.state, std::span(&source, 1)).ok());
    EXPECT_EQ(out.state->scripts().size(), 1u);
    out.warnings = capture.lines();
    return out;
}

template <class Row>
std::span<const Row> lookupRows(const Loaded& loaded)
{
    return loaded.state->lookupTables().rows<Row>();
}

template <class Row>
std::span<const Row> styleRows(const Loaded& loaded)
{
    return loaded.state->current().rows<Row>();
}

// Without start, the music, anims, holds and intro items give no rows, while crit_pm, party_max,
// exp_levels and hero_attack still do.
TEST(BlockRowsLoad, AGameBlockWithoutStartKeepsOnlyItsItemRows)
{
    const Loaded loaded = load(R"(game g {
    music = M(level_up = "l", battle_enter = "b"); anims = A(fight_look = "f"); holds = H(back = "b");
    intro = [Video(name = "v")]; crit_pm = 7; party_max = -4; exp_levels = [0, 100, 250]; hero_attack = -3;
})");
    EXPECT_TRUE(loaded.warnings.empty());
    EXPECT_TRUE(lookupRows<rows::CampaignRow>(loaded).empty());
    EXPECT_TRUE(styleRows<rows::ExeMusicRow>(loaded).empty());
    EXPECT_TRUE(styleRows<rows::ExeAnimsRow>(loaded).empty());
    EXPECT_TRUE(styleRows<rows::HoldPointsRow>(loaded).empty());
    EXPECT_TRUE(styleRows<rows::ExeVideoRow>(loaded).empty());
    std::vector<std::pair<int, int>> values;
    for (const rows::ValueRow& row : lookupRows<rows::ValueRow>(loaded)) values.emplace_back(row.name, row.value);
    // Value rows store the name as a number and keep the block's order: crit_pm comes out as 6
    // with 7, then party_max as 1 with -4.
    EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{6, 7}, {1, -4}}));
    std::vector<std::pair<int, int>> levels;
    for (const rows::ExpLevelRow& row : lookupRows<rows::ExpLevelRow>(loaded)) levels.emplace_back(row.level, row.exp);
    // The level is the position in the list, counted from 0, so 250 in third place belongs to
    // level 2.
    EXPECT_EQ(levels, (std::vector<std::pair<int, int>>{{0, 0}, {1, 100}, {2, 250}}));
    const auto settings = lookupRows<rows::SettingRow>(loaded);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].name, "hero_attack");
    EXPECT_EQ(settings[0].intValue, std::optional<int32_t>(-3));
}

TEST(BlockRowsLoad, StartRowsAreStored)
{
    const Loaded loaded = load(R"(game g {
    start = ~l"harbour"; leader = heroes::anna; party = [a, b, c]; party_order = [c, x];
    music = Music(level_up = "up", menu = "theme", boss = "big");
    intro = [Video(name = "one", y = 40), Video(name = "two", double = true)];
    start_point = 4;
})");
    EXPECT_TRUE(loaded.warnings.empty());
    const auto campaign = lookupRows<rows::CampaignRow>(loaded);
    ASSERT_EQ(campaign.size(), 1u);
    EXPECT_EQ(campaign[0].level, "harbour");
    EXPECT_EQ(campaign[0].leader, "anna");
    // Members named in party_order come first, then the rest of the party in its own order: c
    // moves ahead of a and b, and x is dropped because it is not in the party.
    EXPECT_EQ(campaign[0].panelFirst, "c a b");
    EXPECT_EQ(campaign[0].intro, "one two");
    EXPECT_EQ(campaign[0].menuMusic, "theme");
    EXPECT_EQ(campaign[0].point, 4);
    const auto music = styleRows<rows::ExeMusicRow>(loaded);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].levelUp, "up");
    EXPECT_EQ(music[0].battleEnter, "");
    EXPECT_EQ(music[0].boss, "big");
    const auto videos = styleRows<rows::ExeVideoRow>(loaded);
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0].y, 40);
    EXPECT_TRUE(videos[1].doubleSize);
}

// Profile x takes mode and weapons from a but replaces lock 1 with 2. Each of the three profiles
// gives a scoring row, while an AiProfile row needs a fighter whose reference resolves: the
// fighter other names x without its module ai, so it gets a warning and no row.
TEST(BlockRowsLoad, ProfilesBecomeScoringAndProfileRows)
{
    const Loaded loaded = load(R"(module ai {
    ai_profile a { mode = 3; lock = 1; weapons = first; }
    ai_profile x : a { lock = 2; threat = true; score = ai_scoring::Avenge; }
}
module enemies { fighter grunt { ai_profile = ai::x; } fighter other { ai_profile = x; } }
ai_profile plain { follow_lock = false; }
)");
    EXPECT_EQ(loaded.warnings,
              (std::vector<std::string>{"warning: fighter other: ai_profile x: no such ai_profile block"}));
    const auto scorings = styleRows<rows::AiScoringRow>(loaded);
    ASSERT_EQ(scorings.size(), 3u);
    // The profile plain is written last yet comes first, so the rows do not follow source order.
    EXPECT_EQ(scorings[0].eval, "plain");
    EXPECT_EQ(scorings[0].occupant, 2);  // no_lock
    EXPECT_EQ(scorings[2].eval, "ai::x");
    EXPECT_EQ(scorings[2].occupant, 7);  // none
    EXPECT_EQ(scorings[2].script, "ai_scoring::Avenge");
    EXPECT_EQ(scorings[2].keep, 2);  // first
    const auto profiles = lookupRows<rows::AiProfileRow>(loaded);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].fighter.name, "enemies::grunt");
    EXPECT_EQ(profiles[0].mode.value, 3);
    EXPECT_EQ(profiles[0].lock.value, 2);
    EXPECT_TRUE(profiles[0].threat.value);
    EXPECT_EQ(profiles[0].scoring, "ai::x");
}

TEST(BlockRowsLoad, TheSampleProjectLoadsWithoutAWarning)
{
    const Loaded loaded = load(fixtures::sampleProjectRules());
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{});
    const rows::RulesRecord& record = loaded.state->current();
    for (const rows::KindInfo& kind : rows::allKinds()) {
        if (kind.group != rows::Group::Style) continue;
        // Slots from PanelPlace upwards, plus AiScoring, must be filled by the sample; other style
        // kinds may stay empty.
        const bool ours = kind.slot >= static_cast<uint8_t>(rows::StyleSlot::PanelPlace) || kind.name == "AiScoring";
        if (ours) {
            EXPECT_GT(record.lists[kind.slot].count, 0u) << kind.name;
        }
    }
    EXPECT_EQ(lookupRows<rows::CampaignRow>(loaded).size(), 1u);
    EXPECT_EQ(lookupRows<rows::AiProfileRow>(loaded).size(), 1u);
    EXPECT_EQ(lookupRows<rows::ExpLevelRow>(loaded).size(), 4u);
}

// Names that look like paths or carry a prefix reach the row with their dots, slashes and colons
// intact, and the load logs nothing about them.
TEST(BlockRowsLoad, TheHostileCampaignKeepsItsNames)
{
    const Loaded loaded = load(fixtures::hostileProjectRules());
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{});
    const auto campaign = lookupRows<rows::CampaignRow>(loaded);
    ASSERT_EQ(campaign.size(), 1u);
    EXPECT_EQ(campaign[0].credits, "../../x");
    EXPECT_EQ(campaign[0].creditsVideo, "concat:x");
    EXPECT_EQ(campaign[0].menuLogo, "..\\..\\x");
    EXPECT_EQ(campaign[0].intro, "concat:x");
    EXPECT_EQ(campaign[0].startup, "/etc/x");
}

} // namespace
} // namespace qm
