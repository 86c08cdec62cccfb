// Rows derived from game blocks: the item rows, the start rows in their
// order with the campaign, and the name text of a value.
#include "derive_harness.h"
#include "rules/rules_harness.h"

#include "rules/loading/game_rows.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

namespace qm {
namespace {

// Derives rows from game blocks without a full load and compares them, mostly as printed script
// text. The text tests go through testing::deriveRows(), which parses the source, derives each
// block's rows and prints them with their line numbers; the longest block is compared with a
// recorded file under this folder. Two tests go around it, one to read line numbers from the
// expression nodes and one to call nameOf() on single values. A change in row order, field order
// or defaults therefore shows up as a text difference.
const std::filesystem::path goldenFolder = std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden";

// Mixes strings, scoped names, bare names and calls, with a party member listed twice and Crit_pm
// beside crit_pm. Its rows are compared with the recorded file, so an edit here can mean recording
// again.
constexpr std::string_view kGame = R"(game main {
    start = ~l"harbour";
    leader = heroes::anna;
    start_area = "dock";
    party = [heroes::anna, heroes::bert, cara, "x", heroes::anna];
    party_order = [cara, x];
    music = Music(level_up = "lvl", menu = "menu_theme", boss = boss_theme, credits = @credits_track);
    anims = Anims(fight_look = "fl", hide_back = "hb");
    holds = Holds(one_hand = "weapons\\hand");
    intro = [Video(name = "intro1", y = 40), Video(name = "intro2", double = true, x = 5), Other(name = "z")];
    startup = [Video(name = "logo", caption = 1)];
    menu_logo = "logo.spr";
    credits = "../../x";
    credits_video = "concat:x";
    start_point = -2;
    crit_pm = 7;
    Crit_pm = 8;
    exp_levels = [0, 100, 250];
    hero_attack = -3;
    kill_exp_pm = adjust("kill", 5);
    party_max = Value(name = "party_max", value = 4);
}
)";

TEST(GameRows, AFullBlockDerivesTheRecordedRows)
{
    const testing::Derived derived = testing::deriveRows(kGame);
    EXPECT_TRUE(derived.warnings.empty());
    const std::filesystem::path golden = goldenFolder / "game_block.txt";
    // With the variable set to exactly 1 the file is overwritten first, and the comparison below
    // reads back what was just written, so such a run proves nothing about the rows. The null
    // check comes first because std::string cannot be built from a null pointer.
    if (const char* update = std::getenv("QM_UPDATE_GOLDEN"); update && std::string(update) == "1")
        testing::writeFileText(golden.string(), derived.rows);
    EXPECT_EQ(derived.rows, testing::readFileText(golden.string()));
}

TEST(GameRows, EdgeCases)
{
    struct Case {
        std::string_view source;
        std::string_view rows;
    };
    // An unnamed video still takes its place in the joined intro, so an empty name and b give a
    // space and then b. A repeated level_up keeps its first position and takes the last value, c.
    // start_point = 1 + 2 is an expression and not a plain number, so point stays 0, and an empty
    // exp_levels gives no row.
    const Case cases[] = {
        // Without start: only the item rows.
        {R"(game g { music = M(level_up = "l"); anims = A(fight_look = "f"); holds = H(back = "b"); crit_pm = 7; })",
         "1: Value(name = \"crit_pm\", value = 7)\n"},
        {R"(game g { start = "s"; party = [a, b, c]; party_order = [c, x]; })",
         R"(1: Campaign(level = "s", leader = "", area = "", scene = "", intro = "", startup = "", menu_logo = "", )"
         R"(credits = "", credits_video = "", menu_music = "", credits_music = "", point = 0, party = "", )"
         R"(panel_first = "c a b"))"
         "\n"},
        {R"(game g { start = "s"; party = "a b"; music = M(); start_point = 3; })",
         R"(1: Campaign(level = "s", leader = "", area = "", scene = "", intro = "", startup = "", menu_logo = "", )"
         R"(credits = "", credits_video = "", menu_music = "", credits_music = "", point = 3, party = "", )"
         R"(panel_first = ""))"
         "\n"},
        {R"(game g { start = "s"; party = P(a); start_point = 1 + 2; music = "m"; })",
         R"(1: Campaign(level = "s", leader = "", area = "", scene = "", intro = "", startup = "", menu_logo = "", )"
         R"(credits = "", credits_video = "", menu_music = "", credits_music = "", point = 0, party = "", )"
         R"(panel_first = ""))"
         "\n"},
        {R"(game g { start = "s"; intro = [Video(y = 2), Video(name = "b")]; music = M(level_up = a::b, battle_enter = "e", level_up = "c"); })",
         "1: ExeMusic(level_up = \"c\", battle_enter = \"e\")\n"
         "1: ExeVideo(x = 0, y = 2, double = false)\n"
         "1: ExeVideo(x = 0, y = 0, double = false, name = \"b\")\n"
         R"(1: Campaign(level = "s", leader = "", area = "", scene = "", intro = " b", startup = "", menu_logo = "", )"
         R"(credits = "", credits_video = "", menu_music = "", credits_music = "", point = 0, party = "", )"
         R"(panel_first = ""))"
         "\n"},
        // Calls as item values become rows of their own kind; HeroAttack gains weapon 0.
        {R"(game g { hero_attack = HeroAttack(hero = "anna", aim = 2); stat_cap = Foo(x = 1); })",
         "1: HeroAttack(weapon = 0, hero = \"anna\", aim = 2)\n1: Foo(x = 1)\n"},
        {R"(game g { hero_attack = HeroAttack(weapon = "gun"); })", "1: HeroAttack(weapon = \"gun\")\n"},
        {R"(game g { hero_attack = 1.5; })", "1: Setting(name = \"hero_attack\", float = 1.5)\n"},
        {R"(game g { hero_attack = [1, 2, 3]; })", "1: Setting(name = \"hero_attack\", rgba = [1, 2, 3])\n"},
        {R"(game g { hero_attack = --3; })", "1: Setting(name = \"hero_attack\", int = --3)\n"},
        {R"(game g { exp_levels = []; lose_on_hero_death = true; })",
         "1: Value(name = \"lose_on_hero_death\", value = true)\n"},
    };
    for (const Case& c : cases) {
        const testing::Derived derived = testing::deriveRows(c.source);
        EXPECT_EQ(derived.rows, c.rows) << c.source;
    }
}

TEST(GameRows, ItemWarnings)
{
    struct Case {
        std::string_view source;
        std::vector<std::string> warnings;
    };
    // A call such as list(1, 2) does not count as a list. A minus is accepted before a number,
    // even doubled as in --3 above, but not before !3.
    const Case cases[] = {
        {"game g { exp_levels = 100; }", {"warning: settings g: exp_levels: expected [exp, \xE2\x80\xA6]"}},
        {"game g { exp_levels = list(1, 2); }", {"warning: settings g: exp_levels: expected [exp, \xE2\x80\xA6]"}},
        {R"(game g { hero_attack = "x"; })", {"warning: settings g: hero_attack: expected a number or [r, g, b]"}},
        {"game g { hero_attack = -!3; }", {"warning: settings g: hero_attack: expected a number or [r, g, b]"}},
        {"game g { hero_attack = a; }", {"warning: settings g: hero_attack: expected a number or [r, g, b]"}},
    };
    for (const Case& c : cases) {
        const testing::Derived derived = testing::deriveRows(c.source);
        EXPECT_EQ(derived.warnings, c.warnings) << c.source;
        // A refused item gives its warning and no row.
        EXPECT_EQ(derived.rows, "") << c.source;
    }
}

// Made literals carry the line of the item they were made from; the rest the block's.
TEST(GameRows, MadeValuesKeepTheirLines)
{
    // Parses directly instead of using deriveRows(), whose arena is gone when it returns, because
    // the rows themselves are examined. The arena is declared first so that it outlives them.
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    Result<Module*> parsed = parseModule(arena, "\ngame g {\n  start = \"s\";\n  exp_levels = [1];\n}\n", "g.qms",
                                         diagnostic);
    ASSERT_TRUE(parsed.ok());
    rows::PendingRows pending;
    ASSERT_TRUE(rows::deriveGameRows(arena, (*parsed)->decls[0].blocks[0], pending).ok());
    // One level row from the single entry, then the campaign, which follows the item rows.
    ASSERT_EQ(pending.size(), 2u);
    const CallExpr& level = pending[0]->call;
    EXPECT_EQ(pending[0]->line, 2u);
    EXPECT_EQ(level.named[0].value->line, 4u);
    const CallExpr& campaign = pending[1]->call;
    // The indexes follow the order of the Campaign fields as printed in EdgeCases: 0 is level, 1
    // leader and 13 panel_first.
    EXPECT_EQ(campaign.named[0].value->line, 3u);   // level, from start
    EXPECT_EQ(campaign.named[1].value->line, 2u);   // leader: no item
    EXPECT_EQ(campaign.named[13].value->line, 2u);  // panel_first
}

TEST(GameRows, NameOfEachValueForm)
{
    struct Case {
        std::string_view value;
        std::string_view name;
    };
    // A scoped name gives its last part, while an @ reference keeps its whole path. A call gives
    // its first name argument, followed inwards if that is itself a call or list. List entries are
    // joined by single spaces, and one without a name still takes its place, so the 3 between b
    // and v leaves two spaces.
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"(~l"harbour")", "harbour"},
        {"5", ""},
        {"true", ""},
        {"@hall::door", "hall::door"},
        {"heroes::anna", "anna"},
        {"a::b::c", "c"},
        {"anna", "anna"},
        {R"(Video(x = 1, name = "v", name = "w"))", "v"},
        {"Video(x = 1)", ""},
        {R"(Video(name = Inner(name = "deep")))", "deep"},
        {R"([a, "b", 3, Video(name = "v")])", "a b  v"},
        {R"([[a, b], [], c])", "a b  c"},
        {"[]", ""},
        {R"(Video(name = [a, b]))", "a b"},
        {"1 + 2", ""},
    };
    for (const Case& c : cases) {
        testing::RowCalls calls(std::string("Probe(v = ") + std::string(c.value) + ");");
        Result<std::string_view> name = rows::nameOf(calls.arena, &calls.value(0));
        ASSERT_TRUE(name.ok()) << c.value;
        EXPECT_EQ(*name, c.name) << c.value;
    }
    std::pmr::monotonic_buffer_resource arena;
    // A null pointer is accepted and gives empty text, not an error.
    EXPECT_EQ(*rows::nameOf(arena, nullptr), "");
}

} // namespace
} // namespace qm
