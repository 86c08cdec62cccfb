// The music, video and picture rows: event music, video placements, colour
// materials with their channels, post-processing chains, shared animations
// and hold points, and the music a level plays.
#include "rules/rules_harness.h"

#include "rules/rows/media_rows.h"

#include <optional>

namespace qm {
namespace {

using rows::ValueError;
using testing::StoreCase;

// The two required tracks are level_up and battle_enter, and either one alone is refused. Once a
// call has stored both, later calls may name other tracks only, or replace one and keep the rest.
TEST(MediaRows, ExeMusicNeedsBothFirstTracksOnce)
{
    const StoreCase cases[] = {
        {R"(ExeMusic(victory = "v");)", ValueError::MissingField, ""},
        {R"(ExeMusic(level_up = "l");)", ValueError::MissingField, ""},
        {R"(ExeMusic(battle_enter = "b");)", ValueError::MissingField, ""},
        {R"(ExeMusic(level_up = "l", battle_enter = "b"); ExeMusic(boss = "x", enemy_suffix = "_e");)", {},
         R"([] level_up="l" battle_enter="b" boss="x" enemy_suffix="_e")"},
        {R"(ExeMusic(level_up = "l", battle_enter = "b", victory = "v"); ExeMusic(level_up = "l2");)", {},
         R"([] level_up="l2" battle_enter="b" victory="v")"},
        {R"(ExeMusic(level_up = "l", battle_enter = b);)", ValueError::ExpectedString, ""},
    };
    testing::expectStored(cases);
}

// The first call for a name needs x, y and double, while caption may be left out and is then 0. A
// later call with caption alone keeps the stored position.
TEST(MediaRows, ExeVideoKeysOnTheExactName)
{
    // Both flags accept a number or a boolean and print as 0 or 1. Positions must be whole but may
    // be negative: y = -4 is stored and x = 1.5 is refused. "intro" and "Intro" are separate rows,
    // and a name with a colon is kept as written.
    const StoreCase cases[] = {
        {R"(ExeVideo(name = "intro", x = 0, y = 0);)", ValueError::MissingField, ""},
        {R"(ExeVideo(name = "intro", x = 0, y = 0, double = 1);)", {},
         R"(["intro"] x=0 y=0 double=1 caption=0)"},
        {R"(ExeVideo(name = "intro", x = 3, y = -4, double = false, caption = true);)", {},
         R"(["intro"] x=3 y=-4 double=0 caption=1)"},
        {R"(ExeVideo(name = "intro", x = 1, y = 2, double = 0); ExeVideo(name = "intro", caption = 1);)", {},
         R"(["intro"] x=1 y=2 double=0 caption=1)"},
        {R"(ExeVideo(name = "intro", x = 1, y = 2, double = 0); ExeVideo(name = "Intro", x = 5, y = 6, double = 1);)", {}, "[\"intro\"] x=1 y=2 double=0 caption=0\n[\"Intro\"] x=5 y=6 double=1 caption=0"},
        {R"(ExeVideo(name = "concat:x", x = 0, y = 0, double = 0);)", {},
         R"(["concat:x"] x=0 y=0 double=0 caption=0)"},
        {R"(ExeVideo(x = 1, y = 2, double = 0);)", ValueError::MissingField, ""},
        {R"(ExeVideo(name = "intro", x = 1.5, y = 2, double = 0);)", ValueError::ExpectedNumber, ""},
        {R"(ExeVideo(name = "intro", x = 1, y = 2, double = "yes");)", ValueError::ExpectedNumber, ""},
    };
    testing::expectStored(cases);
}

// Words are stored as numbers: program "heat" is 2 and "tint" is 3, blend alpha is 1 and screen is
// 2. The number itself is not accepted as a program, and blend words are case-sensitive. A call of
// classic::name around the word reads the same as the word.
TEST(MediaRows, MaterialWordsAndChannels)
{
    // A channel left out of the row is {1} for colour and alpha and {0} for k. A channel that is
    // given but has no v starts from 0, so T(min = 0, max = 1) prints "0 min 0 max 1" and not 1.
    // The colour needs exactly three records, and a plain number is never taken for a channel.
    // Setting blend later leaves the stored alpha channel with its kill limit in place.
    const StoreCase cases[] = {
        {R"(Material(name = "glow");)", {}, R"(["glow"] program=0 blend=0 rgb={1}{1}{1} alpha={1} k={0})"},
        {R"(Material(name = "glow", blend = Screen);)", ValueError::UnknownName, ""},
        {R"(Material(name = "glow", blend = screen, program = "heat");)", {},
         R"(["glow"] program=2 blend=2 rgb={1}{1}{1} alpha={1} k={0})"},
        {R"(Material(name = "glow", program = classic::name("tint"));)", {},
         R"(["glow"] program=3 blend=0 rgb={1}{1}{1} alpha={1} k={0})"},
        {R"(Material(name = "glow", program = 2);)", ValueError::ExpectedString, ""},
        {R"(Material(name = "glow", rgb = [T(v = 1), T(v = 0.5)]);)", ValueError::ListLength, ""},
        {R"(Material(name = "glow", rgb = 5);)", ValueError::ExpectedList, ""},
        {R"(Material(name = "glow", rgb = [T(), T(), 5]);)", ValueError::ExpectedRecord, ""},
        {R"(Material(name = "glow", k = T());)", {},
         R"(["glow"] program=0 blend=0 rgb={1}{1}{1} alpha={1} k={0})"},
        {R"(Material(name = "glow", rgb = list(T(v = 0.5, rate = -0.25), T(min = 0, max = 1), T(wrap = 2, flip_at = 3)));)", {}, R"(["glow"] program=0 blend=0 rgb={0.5 rate -0.25}{0 min 0 max 1}{0 wrap 2 flip 3} alpha={1} k={0})"},
        {R"(Material(name = "glow", alpha = T(v = 1, kill_below = 0.25)); Material(name = "glow", blend = alpha);)", {}, R"(["glow"] program=0 blend=1 rgb={1}{1}{1} alpha={1 kill 0.25} k={0})"},
        {R"(Material(name = "glow", alpha = T(flip_at = -1));)", ValueError::OutOfRange, ""},
        {R"(Material(name = "glow", alpha = T(hue = 1));)", ValueError::UnknownField, ""},
        {R"(Material(name = "glow", alpha = T(1));)", ValueError::Positional, ""},
        {R"(Material(name = "glow", alpha = 1);)", ValueError::ExpectedRecord, ""},
        {"Material(blend = add);", ValueError::MissingField, ""},
    };
    testing::expectStored(cases);
}

// Each step prints as program, k and colour, so {1 2 (1,0,0)} is vignette with k = 2 in red. The
// program is required; k defaults to 1 and the colour to white.
TEST(MediaRows, PostChainSteps)
{
    // Without a level the row is stored under the empty name. Leaving out steps keeps the stored
    // chain, and steps = [] on a new row stores an empty one. The record may be called Step or S,
    // but a single step still has to stand in a list.
    const StoreCase cases[] = {
        {"PostChain();", {}, R"([""] steps=[])"},
        {R"(PostChain(level = "crypt", steps = [Step(program = vignette, k = 2, rgb = [1, 0, 0]), S(program = grade)]);)", {}, R"(["crypt"] steps=[{1 2 (1,0,0)}{0 1 (1,1,1)}])"},
        {R"(PostChain(level = "crypt", steps = list(Step(program = scanlines))); PostChain(level = "crypt");)", {}, R"(["crypt"] steps=[{2 1 (1,1,1)}])"},
        {R"(PostChain(level = "crypt", steps = []);)", {}, R"(["crypt"] steps=[])"},
        {"PostChain(steps = [grade]);", ValueError::ExpectedRecord, ""},
        {"PostChain(steps = [Step()]);", ValueError::MissingField, ""},
        {"PostChain(steps = [Step(1)]);", ValueError::Positional, ""},
        {"PostChain(steps = [Step(program = grade, x = 1)]);", ValueError::UnknownField, ""},
        {"PostChain(steps = [Step(program = blur)]);", ValueError::UnknownName, ""},
        {"PostChain(steps = [Step(program = grade, rgb = [1, 1])]);", ValueError::ListLength, ""},
        {"PostChain(steps = Step(program = grade));", ValueError::ExpectedList, ""},
    };
    testing::expectStored(cases);
}

// Both tables hold one row that later calls add to, and an empty ExeAnims is stored as well. No
// field is required, but an unknown one such as hand is refused.
TEST(MediaRows, SharedAnimationsAndHoldPoints)
{
    const StoreCase cases[] = {
        {"ExeAnims();", {}, "[] "},
        {R"(ExeAnims(fight_look = "f"); ExeAnims(hide_back = "h");)", {}, R"([] fight_look="f" hide_back="h")"},
        {"ExeAnims(fight_look = 1);", ValueError::ExpectedString, ""},
        {R"(HoldPoints(one_hand = "weapons\\hand", back = "b"); HoldPoints(two_hands = "t");)", {},
         R"([] one_hand="weapons\hand" two_hands="t" back="b")"},
        {R"(HoldPoints(hand = "x");)", ValueError::UnknownField, ""},
    };
    testing::expectStored(cases);
}

// A row that names a level is selected by that level alone, ignoring letter case and comparing the
// whole name, so "Harbour" fits HARBOUR but not harbour2. Only a row without a level uses its
// prefix, which may occur anywhere in the name and is case-sensitive: "arb" fits harbour but not
// HARBOUR. A row with neither selects nothing, even for an empty level name.
TEST(MediaRows, LevelMusicCandidateTable)
{
    using rows::DistrictMusicRow;
    const auto row = [](std::string_view prefix, std::string_view level, std::string_view track) {
        DistrictMusicRow out;
        out.prefix = prefix;
        out.level = level;
        out.track = track;
        return out;
    };
    struct Case {
        std::vector<DistrictMusicRow> rows;
        std::string_view level;
        std::optional<std::string_view> track;  // none: the level's name is the only candidate
    };
    // Row order decides between two rows that both fit. The row {"har", "crypt"} is passed over
    // for harbour despite its prefix, because it names another level. The last two cases separate
    // a track that was never set, which adds no candidate, from an empty one, which does.
    const Case cases[] = {
        {{row("", "Harbour", "sea")}, "harbour", "sea"},
        {{row("", "Harbour", "sea")}, "HARBOUR", "sea"},
        {{row("", "Harbour", "sea")}, "harbour2", std::nullopt},
        {{row("arb", "", "mid")}, "harbour", "mid"},
        {{row("arb", "", "mid")}, "HARBOUR", std::nullopt},
        {{row("har", "", "start")}, "the_harbour", "start"},
        {{row("", "", "none")}, "harbour", std::nullopt},
        {{row("", "", "none")}, "", std::nullopt},
        {{row("zzz", "harbour", "level"), row("har", "", "prefix")}, "harbour", "level"},
        {{row("har", "", "prefix"), row("", "harbour", "level")}, "harbour", "prefix"},
        {{row("har", "crypt", "crypt"), row("", "harbour", "level")}, "harbour", "level"},
        {{}, "harbour", std::nullopt},
        // The first selecting row ends the scan even without a track of its own.
        {{row("har", "", std::string_view{}), row("", "harbour", "later")}, "harbour", std::nullopt},
        {{row("har", "", ""), row("", "harbour", "later")}, "harbour", ""},
    };
    for (const Case& c : cases) {
        const rows::MusicCandidates found = rows::levelMusicRow(c.rows, c.level);
        // Tests whether a track is expected, not whether its text is empty, so "" still requires
        // two candidates. The count is the only thing that tells the two apart, since an unset
        // string_view compares equal to "". ASSERT ends the test before a second name that was not
        // filled in could be read.
        ASSERT_EQ(found.count, c.track ? 2u : 1u) << c.level;
        // The first candidate is the name as asked for, for example "HARBOUR", and not the
        // spelling in the row.
        EXPECT_EQ(found.names[0], c.level);
        if (c.track) {
            EXPECT_EQ(found.names[1], *c.track) << c.level;
        }
    }
}

} // namespace
} // namespace qm
