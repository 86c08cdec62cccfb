/*
 * Runs the sound, string table and variable readers against a complete sample game instead of
 * hand-made archives. Each test gets its own copy in a temporary folder and reaches it through an
 * open handle on the dat folder. The sounds are looked up by the names the fixture archives list,
 * so the test follows along when the fixtures change.
 */
#include "loaders/sound/sound_source.h"
#include "loaders/store/media_paths.h"
#include "loaders/texts/string_table.h"
#include "loaders/texts/vars_reader.h"

#include "fixtures/sample_archives.h"
#include "fixtures/sample_game.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Members are destroyed in reverse order, so dat is closed before root goes away. Keep root
// declared first.
class SoundSampleGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a folder that was not copied or
        // opened.
        ASSERT_TRUE(testing::copySampleGame(root.path()).ok());
        auto opened = files::Dir::open(nullptr, root.file("dat"));
        ASSERT_TRUE(opened.ok());
        dat = std::move(opened).value();
    }

    testing::TempDir root;
    files::Dir dat;
};

// Every sound the fixture writer puts into the sample game decodes through
// the sound source built as the start-up builds it.
TEST_F(SoundSampleGame, EverySampleSoundLoads)
{
    auto source = sound::SoundSource::open(systemIo(), dirHandleOf(dat));
    ASSERT_TRUE(source.ok()) << errorName(source.error());
    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    size_t loaded = 0;
    // The flag selects the archive on both sides: false reads sound.dat, true reads voice.dat.
    for (const bool voice : {false, true}) {
        for (const fixtures::ArchiveFile& file : archives.at(voice ? "common/voice.dat" : "common/sound.dat")) {
            SCOPED_TRACE(file.name);
            EXPECT_EQ((*source)->size(voice, file.name), file.bytes.size());
            const auto sound = (*source)->load(voice, file.name);
            ASSERT_TRUE(sound.ok()) << errorName(sound.error());
            EXPECT_GT(sound->frames(), 0u);
            ++loaded;
        }
    }
    // Without this check, empty archives would let the loops run zero times and the test pass.
    EXPECT_GE(loaded, 4u);
}

// The level's music is found by the level's own name.
TEST_F(SoundSampleGame, LevelMusicIsNamedAfterTheLevel)
{
    auto source = sound::SoundSource::open(systemIo(), dirHandleOf(dat));
    ASSERT_TRUE(source.ok()) << errorName(source.error());
    const Result<std::string> name = paths::mp3Name("L01");
    ASSERT_TRUE(name.ok());
    // Music is requested with the voice flag set, as it is stored with the voices and not with the
    // sounds.
    const auto music = (*source)->load(true, *name);
    ASSERT_TRUE(music.ok()) << errorName(music.error());
    EXPECT_EQ(music->channels, 2u);
    EXPECT_GT(music->frames(), 0u);
}

TEST_F(SoundSampleGame, StringTableAndVariablesParse)
{
    auto lang = Archive::open(systemIo(), dirHandleOf(dat), std::string_view("common/lang.dat"));
    ASSERT_TRUE(lang.ok()) << errorName(lang.error());
    // A missing entry gives a null pointer, so it is checked before being dereferenced for
    // readEntry.
    const ArchiveEntry* table = lang->find("STRING.TAB");
    ASSERT_NE(table, nullptr);
    const auto bytes = lang->readEntry(*table);
    ASSERT_TRUE(bytes.ok());
    const auto map = texts::parseKeyValues(std::span<const uint8_t>(*bytes));
    ASSERT_TRUE(map.ok());
    // Keys are numbers while values stay text, even when they look numeric: 950 maps to the string
    // "1".
    EXPECT_EQ(map->at(950), "1");
    EXPECT_EQ(map->at(1), "New game");

    auto other = Archive::open(systemIo(), dirHandleOf(dat), std::string_view("common/other.dat"));
    ASSERT_TRUE(other.ok()) << errorName(other.error());
    const auto door = vars::readVars(*other, "door");
    ASSERT_TRUE(door.ok());
    // Two layers must be opened: the read may fail, and a read that worked may still hold no
    // value. Only after both checks is (*door)-> valid.
    ASSERT_TRUE(door->has_value());
    ASSERT_EQ((*door)->pairs().size(), 3u);
    EXPECT_EQ((*door)->pairs()[0].name, "locked");
    EXPECT_EQ((*door)->pairs()[0].value, "1");
}

} // namespace
} // namespace qm
