// Whether the run gets a sound source: only over both classic sound
// archives, and only when the sound is heard or dumped to a file.
#include "app/output/sound_setup.h"

#include "fixtures/sample_game.h"
#include "platform/files.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

// Each test works on its own copy of the sample game, so one may delete an archive without
// disturbing the others.
class SoundSetup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing::copySampleGame(game.path()).ok()); }

    // ASSERT macros need a void function, so a failed open is recorded with EXPECT and the test
    // goes on with an empty Dir.
    files::Dir openDat()
    {
        auto dat = files::Dir::open(nullptr, game.file("dat"));
        EXPECT_TRUE(dat.ok());
        return dat ? std::move(dat).value() : files::Dir{};
    }

    qm::testing::TempDir game;
};

TEST_F(SoundSetup, LiveAudioOrAMixDumpBuildsTheSourceOverTheSampleGame)
{
    struct Case {
        const char* name;
        bool live;
        bool mixDump;
        bool built;
    };
    // Either reason alone is enough, and with neither the archives are present but no source is
    // built.
    const Case cases[] = {
        {"live audio", true, false, true},
        {"mix dump without a device", false, true, true},
        {"silent run", false, false, false},
    };
    const files::Dir dat = openDat();
    for (const Case& c : cases) {
        Options options;
        if (c.mixDump) options.mixDump = "mix.raw";
        // A fresh app and record for each row, so a source left from an earlier row cannot pass
        // for a new one.
        App app;
        app.sound.live = c.live;
        std::unique_ptr<sound::SoundAssetSource> record;
        buildSoundSource(app.sound, record, options, systemIo(), dirHandleOf(dat));
        EXPECT_EQ(record != nullptr, c.built) << c.name;
        EXPECT_EQ(app.sound.source != nullptr, c.built) << c.name;
        if (c.built) {
            // Asking for an unknown name shows that the source answers lookups, with nullopt for a
            // miss.
            EXPECT_EQ(app.sound.source->size(false, "no such sound.wav"), std::nullopt);
            // The record owns the source; the app holds only a plain pointer to the same object.
            EXPECT_EQ(app.sound.source, record.get());
        }
    }
}

TEST_F(SoundSetup, AGameWithoutTheVoiceArchiveGetsNoSoundSource)
{
    // The other archive is still there, so the missing voice archive alone explains the result.
    ASSERT_TRUE(files::exists(nullptr, game.file("dat/common/sound.dat")));
    ASSERT_TRUE(files::remove(game.file("dat/common/voice.dat")).ok());
    const files::Dir dat = openDat();
    Options options;
    App app;
    // With live audio on, the refusal cannot come from a silent run.
    app.sound.live = true;
    std::unique_ptr<sound::SoundAssetSource> record;
    buildSoundSource(app.sound, record, options, systemIo(), dirHandleOf(dat));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(app.sound.source, nullptr);
}

TEST_F(SoundSetup, TheRecordMovesItsSourceAndFreesItOnce)
{
    const files::Dir dat = openDat();
    std::unique_ptr<sound::SoundAssetSource> first = openSoundSource(systemIo(), dirHandleOf(dat));
    ASSERT_NE(first, nullptr);
    std::unique_ptr<sound::SoundAssetSource> second = std::move(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_NE(second, nullptr);
    second = openSoundSource(systemIo(), dirHandleOf(dat)); // the old one goes; ASan sees a leak or a double free
    EXPECT_NE(second, nullptr);
}

} // namespace
} // namespace qm::app
