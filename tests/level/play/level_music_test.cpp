// The level's music: which candidate plays over a stand-in mixer, the
// fallback flag, and what a later start leaves of the running music.
#include "level/play/level_music.h"

#include "level/level_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::FakeAudio;

// Leaves the row's other fields at their defaults. The cases match either by prefix or by level
// and pass an empty string for the one they don't use.
rows::DistrictMusicRow districtRow(std::string_view prefix, std::string_view level, std::string_view track)
{
    rows::DistrictMusicRow row;
    row.prefix = prefix;
    row.level = level;
    row.track = track;
    return row;
}

// Each case makes one start for level "dock_2" on a fresh mixer and record, so no voice or name
// carries over from the case before.
TEST(LevelMusic, ChoosesTheFirstStoredCandidate)
{
    struct Case {
        const char* what;
        std::vector<rows::DistrictMusicRow> rows;
        std::vector<std::string> stored;    // files that exist
        std::vector<std::string> loadable;  // sounds the cache loads
        std::string_view levelMusic;
        std::optional<std::string> plays;   // none: nothing starts
        bool enemyVariantAllowed = false;
        std::vector<std::string> asked;     // the existence tests made
    };
    // Every case expects the same single existence test, "dock_2.mp3". A row's track and the
    // level's own music go to the cache untested, so "harbour" plays in the second case although
    // nothing is stored. The enemy variant is allowed only where the level's own music plays.
    const Case cases[] = {
        {"the level's file wins over its row", {districtRow("", "dock_2", "harbour")}, {"dock_2", "harbour"},
         {"dock_2", "harbour"}, "own", "dock_2", false, {"dock_2.mp3"}},
        {"the row's track is taken untested", {districtRow("", "dock_2", "harbour")}, {}, {"harbour"}, "own",
         "harbour", false, {"dock_2.mp3"}},
        {"the row's track missing too: silence", {districtRow("", "dock_2", "harbour")}, {}, {}, "own",
         std::nullopt, false, {"dock_2.mp3"}},
        {"no row, no file: the level's own music", {}, {}, {"own"}, "own", "own", true, {"dock_2.mp3"}},
        {"no row, no file, no music name", {}, {}, {"own"}, "", std::nullopt, false, {"dock_2.mp3"}},
        {"a prefix in the middle of the name", {districtRow("ck_", "", "harbour")}, {}, {"harbour"}, "own",
         "harbour", false, {"dock_2.mp3"}},
        {"no row, the level's file", {}, {"dock_2"}, {"dock_2"}, "own", "dock_2", false, {"dock_2.mp3"}},
        {"an empty track set on purpose plays nothing", {districtRow("dock", "", "")}, {}, {"own"}, "own",
         std::nullopt, false, {"dock_2.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAudio audio;
        // Existence and loading are set apart: a name can load without being stored, which is what
        // tells a tested candidate from an untested one.
        audio.stored.insert(c.stored.begin(), c.stored.end());
        audio.loadable.insert(c.loadable.begin(), c.loadable.end());
        level::LevelAudio record;
        record.context = audio.context();
        // Silence counts as success too: the start must be ok even in the cases where nothing
        // plays.
        ASSERT_TRUE(level::playMusic(record, c.rows, "dock_2", c.levelMusic).ok());
        EXPECT_EQ(audio.asked, c.asked);
        // These cases have no voice, so they must leave the loop before at(0) and *c.plays are
        // reached.
        if (!c.plays) {
            EXPECT_TRUE(audio.voices.empty());
            EXPECT_FALSE(record.musicVoice.has_value());
            continue;
        }
        // The whole list is compared, so a losing candidate started before the winner would fail
        // here.
        EXPECT_EQ(audio.played, std::vector<std::string>{*c.plays});
        EXPECT_TRUE(record.musicVoice.has_value());
        EXPECT_EQ(record.musicVoice, audio.voices.at(0));
        EXPECT_EQ(record.currentMusic, *c.plays);
        // The record takes the name that played, not the argument: with the row's track it holds
        // "harbour" although "own" was passed.
        EXPECT_EQ(record.levelMusic, *c.plays);
        EXPECT_EQ(record.enemyVariantAllowed, c.enemyVariantAllowed);
    }
}

// Two starts on one record. Only what the cache loads and what the mixer answers change between
// them, so the voices left at the end show the order of loading, removing and playing.
TEST(LevelMusic, ALaterStartReplacesOrLeavesTheRunningVoice)
{
    struct Case {
        const char* what;
        bool secondLoads;
        Error playError;
        Error expected;
        std::vector<uint32_t> voicesAfter;
    };
    const Case cases[] = {
        {"a new music replaces the old voice", true, Error::None, Error::None, {101}},
        {"music that does not load leaves the old one playing", false, Error::None, Error::None, {100}},
        {"a failing mixer has removed the old voice", true, Error::OutOfMemory, Error::OutOfMemory, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAudio audio;
        audio.stored = {"dock_2"};
        audio.loadable = {"dock_2"};
        level::LevelAudio record;
        record.context = audio.context();
        ASSERT_TRUE(level::playMusic(record, {}, "dock_2", "").ok());
        // Pins the first number, which the expected lists above rely on.
        ASSERT_EQ(audio.voices, std::vector<uint32_t>{100});
        // Cleared only after the first start, which needs the sound. "dock_2" stays stored, so it
        // is still chosen and then fails to load.
        if (!c.secondLoads) audio.loadable.clear();
        audio.playError = c.playError;
        const Status second = level::playMusic(record, {}, "dock_2", "");
        // A sound that does not load is no error for the caller; only the mixer's own failure
        // comes back.
        EXPECT_EQ(second.ok() ? Error::None : second.error(), c.expected);
        EXPECT_EQ(audio.voices, c.voicesAfter);
    }
}

// A record with a default context is accepted: the start succeeds and leaves no voice, although a
// music name was given.
TEST(LevelMusic, WithoutAContextNothingIsAsked)
{
    level::LevelAudio record;
    EXPECT_TRUE(level::playMusic(record, {}, "dock_2", "own").ok());
    EXPECT_FALSE(record.musicVoice.has_value());
}

// Stopping empties the emitters' voices but keeps the music's number and name in the record.
TEST(LevelAudioStop, RemovesTheVoicesStillThereAndKeepsTheRecord)
{
    FakeAudio audio;
    // Voice 9 belongs to no entry of the record, so it must outlive both stops.
    audio.voices = {7, 9, 12};  // 3, 5 and the old music 20 are gone already
    level::LevelAudio record;
    record.context = audio.context();
    // Only the objects' identities are keys: never read.
    std::array<std::max_align_t, 4> owners{};
    const auto owner = [&](size_t i) { return reinterpret_cast<const Object*>(&owners[i]); };
    // Of the emitters' voices 3, 7, 5 and 12, the mixer still holds 7 and 12. The missing ones
    // must be passed over without ending the loop early.
    record.emitterVoices = {{owner(0), {3, 3}}, {owner(1), {7, 3}}, {owner(2), {5, 3}}, {owner(3), {12, 3}}};
    record.musicVoice = 20;
    record.currentMusic = "dock_2";
    level::stopSounds(record);
    EXPECT_EQ(audio.voices, std::vector<uint32_t>{9});
    EXPECT_TRUE(record.emitterVoices.empty());
    // Voice 20 is no longer in the mixer, yet its number stays in the record.
    EXPECT_EQ(record.musicVoice, 20u);
    EXPECT_EQ(record.currentMusic, "dock_2");
    // Stopping again finds nothing of its own.
    level::stopSounds(record);
    EXPECT_EQ(audio.voices, std::vector<uint32_t>{9});
}

} // namespace
} // namespace qm
