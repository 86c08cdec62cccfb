/*
 * Loads sounds and voices by name through a source that sits on two archives, one for each kind.
 * The fixture writes both archives into a temporary game folder before each test, mixing valid WAV
 * and MP3 entries with ones that can't be decoded. Tests then open a source on that folder, or
 * build one from an asset store with an extra folder mounted first. Missing names, undecodable
 * data and missing or damaged archives must each be reported by their own error.
 */
#include "loaders/sound/sound_source.h"

#include "fixtures/archive_writer.h"
#include "fixtures/sound_writer.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using fixtures::ArchiveFile;

// Distinct sample lists, so a result shows which file it came from. kDoor is stored as mono and
// gives 5 frames, kLine as stereo and gives 4.
const std::vector<int16_t> kDoor = {10, -20, 30, -40, 50};
const std::vector<int16_t> kLine = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<int16_t> kOverride = {7, 7, 7};

class SoundSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hello = fixtures::tone(3000, 1, 22050, 440.0, 8000.0);
        auto mp3 = fixtures::mp3Encode(1, 22050, hello);
        ASSERT_TRUE(mp3.ok());
        door = fixtures::wavPcm16(1, 22050, kDoor);
        // The last three entries are stored intact but can't be decoded: noise, a file of three
        // bytes and a WAV with six channels. They separate "not found" from "found but unusable".
        const ArchiveFile sounds[] = {
            {"door.wav", door},
            {"steps\\walk.wav", fixtures::wavPcm8(2, 11025, std::vector<uint8_t>{128, 128, 255, 0})},
            {"junk.wav", std::vector<uint8_t>(64, 'j')},
            {"tiny.wav", {'R', 'I', 'F'}},
            {"six.wav", fixtures::wavFile({1, 6, 22050, 16}, std::vector<uint8_t>(24, 0))},
        };
        const ArchiveFile voices[] = {
            {"hello.mp3", *mp3},
            {"theme.MP3", *mp3},
            {"line1.wav", fixtures::wavPcm16(2, 44100, kLine)},
        };
        game.archive("dat/common/sound.dat", sounds);
        game.archive("dat/common/voice.dat", voices);
    }

    // Uses EXPECT because ASSERT macros need a function returning void. On failure it returns
    // null, so callers must check the pointer before use.
    std::unique_ptr<sound::SoundSource> openSource()
    {
        auto source = sound::SoundSource::open(systemIo(), game.dir("dat"));
        EXPECT_TRUE(source.ok()) << errorName(source.error());
        return source ? std::move(source).value() : nullptr;
    }

    testing::StoreFolder game;
    std::vector<int16_t> hello;
    // The exact bytes stored as door.wav, kept for comparing sizes.
    std::vector<uint8_t> door;
};

// Error::None marks a case that must load; channels and frames are looked at only then.
struct LoadCase {
    bool voice;
    std::string name;
    Error error;
    uint32_t channels;
    uint64_t frames;
};

TEST_F(SoundSourceTest, LoadsSoundsAndVoicesByTheirClassicNames)
{
    // Names match regardless of case, and the flag is strict: hello.mp3 is not found among the
    // sounds, nor door.wav among the voices. A name of 300 letters is simply NotFound, with no
    // error of its own.
    const LoadCase cases[] = {
        {false, "door.wav", Error::None, 1, kDoor.size()},
        {false, "DOOR.WAV", Error::None, 1, kDoor.size()},
        {false, "steps\\walk.wav", Error::None, 2, 2},
        {true, "hello.mp3", Error::None, 1, 3000},  // music/hello.mp3, from the voice archive
        {true, "theme.MP3", Error::None, 1, 3000},
        {true, "line1.wav", Error::None, 2, kLine.size() / 2},  // voice/line1.wav
        {false, "hello.mp3", Error::NotFound, 0, 0},
        {true, "door.wav", Error::NotFound, 0, 0},
        {false, "missing.wav", Error::NotFound, 0, 0},
        {false, std::string(300, 'a'), Error::NotFound, 0, 0},  // no engine path fits
        {false, "junk.wav", Error::BadAudio, 0, 0},
        {false, "tiny.wav", Error::BadAudio, 0, 0},
        {false, "six.wav", Error::UnsupportedChannels, 0, 0},
    };
    const auto source = openSource();
    ASSERT_TRUE(source);
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = source->load(c.voice, c.name);
        if (c.error != Error::None) {
            ASSERT_FALSE(sound.ok());
            EXPECT_EQ(sound.error(), c.error) << errorName(sound.error());
            // A failed result holds no sound, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(sound.ok()) << errorName(sound.error());
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->frames(), c.frames);
    }
    // The table compares only channels and frames; this load also checks the sample values and the
    // rate.
    const auto doorSound = source->load(false, "door.wav");
    ASSERT_TRUE(doorSound.ok());
    EXPECT_EQ(doorSound->samples, kDoor);
    EXPECT_EQ(doorSound->rate, 22050u);
}

TEST_F(SoundSourceTest, SizeIsTheStoredSizeOrNone)
{
    const auto source = openSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(false, "door.wav"), door.size());
    EXPECT_EQ(source->size(false, "Door.Wav"), door.size());
    // The size is that of the stored entry and needs no decoding, so even the three-byte file that
    // load() refuses has one.
    EXPECT_EQ(source->size(false, "tiny.wav"), 3u);
    EXPECT_EQ(source->size(false, "missing.wav"), std::nullopt);
    EXPECT_EQ(source->size(true, "door.wav"), std::nullopt);
    EXPECT_EQ(source->size(false, std::string(300, 'a')), std::nullopt);
}

TEST_F(SoundSourceTest, OpeningNeedsBothArchives)
{
    // A separate folder with sound.dat but no voice.dat: one archive is not enough to open a
    // source.
    testing::StoreFolder onlySounds;
    onlySounds.archive("dat/common/sound.dat", std::vector<ArchiveFile>{{"door.wav", door}});
    const auto source = sound::SoundSource::open(systemIo(), onlySounds.dir("dat"));
    ASSERT_FALSE(source.ok());
    EXPECT_EQ(source.error(), Error::FileNotFound);

    testing::StoreFolder damaged;
    damaged.archive("dat/common/voice.dat", std::vector<ArchiveFile>{});
    // The explicit length of 4 keeps the zero bytes, which a plain C string would end at, and the
    // file comes to 32 bytes. Because voice.dat is present here, the error changes from
    // FileNotFound to Truncated.
    damaged.text("dat/common/sound.dat", std::string("\x05\0\0\0", 4) + std::string(28, '\0'));
    const auto cut = sound::SoundSource::open(systemIo(), damaged.dir("dat"));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), Error::Truncated);
}

// A folder mounted before the archives serves a sound of the same engine path;
// with emptyHides an empty file there hides the archive's sound.
TEST_F(SoundSourceTest, EarlierMountsOverrideTheArchives)
{
    game.folder("override");
    ASSERT_TRUE(files::writeWhole(game.file("override/door.wav"), fixtures::wavPcm16(1, 8000, kOverride)).ok());
    game.text("override/junk.wav", "");
    AssetStore store(systemIo());
    // Order decides: the mount added first is asked first, so swapping these two calls would let
    // the archives win. The prefix maps sounds/door.wav to door.wav inside the override folder.
    store.addMount(Mount::directory({.prefix = "sounds/", .dir = game.dir("override"), .emptyHides = true}));
    store.addMount(Mount::archives(game.dir("dat")));
    sound::SoundSource source(std::move(store));

    const auto overridden = source.load(false, "DOOR.wav");
    ASSERT_TRUE(overridden.ok()) << errorName(overridden.error());
    EXPECT_EQ(overridden->samples, kOverride);
    EXPECT_EQ(overridden->rate, 8000u);
    // The size must come from the same mount as the sound: 44 bytes of header plus 6 of samples
    // make 50, against 54 for the archive's door.wav.
    EXPECT_EQ(source.size(false, "door.wav"), fixtures::wavPcm16(1, 8000, kOverride).size());

    // The archive does hold a junk.wav, and loading that one gives BadAudio. NotFound therefore
    // shows that the search stopped at the empty file.
    EXPECT_EQ(source.size(false, "junk.wav"), std::nullopt);
    const auto hidden = source.load(false, "junk.wav");
    ASSERT_FALSE(hidden.ok());
    EXPECT_EQ(hidden.error(), Error::NotFound);

    // The override folder has no such file, so the archive answers: a 44-byte header and 4 bytes
    // of samples.
    EXPECT_EQ(source.size(false, "steps\\walk.wav"), 48u);
}

TEST_F(SoundSourceTest, AssetSourceServesAndFreesTheSource)
{
    // Not const, since ownership moves on to the base class pointer below, after which this
    // pointer is null.
    auto source = openSource();
    ASSERT_TRUE(source);
    // The sanitizer's leak check proves the owner frees the source.
    const std::unique_ptr<sound::SoundAssetSource> asset = std::move(source);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->size(false, "door.wav"), door.size());
    const auto loaded = asset->load(true, "line1.wav");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->samples, kLine);
}

} // namespace
} // namespace qm
