// The sound cache over a counting source: one load per key whatever the
// letter case, the probe order (the name as given, then with the extension),
// failures kept and warned about once, effects and lines of one name kept
// apart, names from data refused before the source is asked, and the
// length limit.
#include "audio/clip_cache.h"

#include "fixtures/counting_sound_source.h"
#include "fixtures/sound_writer.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::audio {
namespace {

using fixtures::CountingSoundSource;
using Strings = std::vector<std::string>;

// The cache keeps a loaded sound under a key that ignores case in both the name and the extension,
// so the second request returns the same pointer without another probe or load.
TEST(ClipCache, OtherLetterCaseFindsTheFirstLoad)
{
    CountingSoundSource source;
    source.add(false, "door.wav", 10);
    ClipCache cache(&source);
    log::Capture capture;
    const Sound* first = cache.get(SoundCollection::Effects, "Door", ".wav");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get(SoundCollection::Effects, "DOOR", ".WAV"), first);
    // The probes carry the spelling of the first request: the bare name fails, then "Door.wav"
    // matches the source's "door.wav".
    EXPECT_EQ(source.probes, (Strings{"sound Door", "sound Door.wav"}));
    EXPECT_EQ(source.loads, Strings{"sound Door.wav"});
    EXPECT_EQ(first->frameCount(), 10u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(ClipCache, ANameStoredWithoutExtensionIsLoadedAsIs)
{
    CountingSoundSource source;
    // The first argument picks the collection: true files the sound under voices, false under
    // effects. Different lengths, 10 and 20 frames, show which of the two names was loaded.
    source.add(true, "line_07", 10);
    source.add(true, "line_07.wav", 20);
    ClipCache cache(&source);
    const Sound* clip = cache.get(SoundCollection::Voices, "line_07", ".wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frameCount(), 10u);
    EXPECT_EQ(source.loads, Strings{"voice line_07"});
}

TEST(ClipCache, AMissOrAFailureIsWarnedAboutOnceAndKept)
{
    // A hundred requests must cost one warning, at most one load and one round of probes, whether
    // the sound is missing, broken or has no source to come from.
    struct Case {
        const char* what;
        bool withSource;
        Error loadError;  // None: the sound is missing
        std::string warning;
        Strings loads;
    };
    const Case cases[] = {
        {"missing", true, Error::None, "warning: sound gone: not found", {}},
        {"undecodable", true, Error::BadAudio, "warning: sound gone: BadAudio", {"sound gone.wav"}},
        {"three channels", true, Error::UnsupportedChannels, "warning: sound gone: UnsupportedChannels",
         {"sound gone.wav"}},
        {"no source at all", false, Error::None, "warning: sound gone: not found", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingSoundSource source;
        if (c.loadError != Error::None) source.addBroken(false, "gone.wav", c.loadError);
        ClipCache cache(c.withSource ? &source : nullptr);
        log::Capture capture;
        log::setLevel(1);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(cache.get(SoundCollection::Effects, "gone", ".wav"), nullptr);
        EXPECT_EQ(capture.lines(), Strings{c.warning});
        EXPECT_EQ(source.loads, c.loads);
        // The two probes are "gone" and "gone.wav"; a hundred requests without a kept failure
        // would make 200.
        EXPECT_EQ(source.probes.size(), c.withSource ? 2u : 0u);
    }
}

TEST(ClipCache, UndecodableFilesWarnWithTheDecodersError)
{
    CountingSoundSource source;
    source.addFile(false, "choir.wav", fixtures::threeChannelWav());
    source.addFile(false, "torn.wav", fixtures::cutWav());
    // Parentheses make eight samples of value 300, which two channels share as four frames.
    source.addFile(false, "fine.wav", fixtures::wavPcm16(2, 22050, std::vector<int16_t>(8, 300)));
    ClipCache cache(&source);
    log::Capture capture;
    log::setLevel(1);
    EXPECT_EQ(cache.get(SoundCollection::Effects, "choir", ".wav"), nullptr);
    EXPECT_EQ(cache.get(SoundCollection::Effects, "torn", ".wav"), nullptr);
    const Sound* fine = cache.get(SoundCollection::Effects, "fine", ".wav");
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->channels, 2u);
    EXPECT_EQ(fine->frameCount(), 4u);
    EXPECT_EQ(capture.lines(), (Strings{"warning: sound choir: UnsupportedChannels", "warning: sound torn: BadAudio"}));
}

// The collection is part of the key: the effect of 10 frames and the line of 30 share the name "x"
// and must not answer for each other.
TEST(ClipCache, AnEffectAndALineOfOneNameAreKeptApart)
{
    CountingSoundSource source;
    source.add(false, "x.wav", 10);
    source.add(true, "x", 30);
    ClipCache cache(&source);
    log::Capture capture;
    const Sound* effect = cache.get(SoundCollection::Effects, "x", ".wav");
    const Sound* line = cache.get(SoundCollection::Voices, "x", "");
    const Sound* track = cache.get(SoundCollection::Voices, "x", ".mp3");  // the line, stored without extension
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(effect->frameCount(), 10u);
    EXPECT_EQ(line->frameCount(), 30u);
    EXPECT_NE(track, effect);
    // One failure hides nothing else: a missing effect "y" and a present line "y".
    source.add(true, "y", 5);
    // The miss is kept for effects alone; the voice lookup that follows must still reach the
    // source and find its 5 frames.
    EXPECT_EQ(cache.get(SoundCollection::Effects, "y", ".wav"), nullptr);
    const Sound* lineY = cache.get(SoundCollection::Voices, "y", "");
    ASSERT_NE(lineY, nullptr);
    EXPECT_EQ(lineY->frameCount(), 5u);
    EXPECT_EQ(capture.lines(), Strings{"warning: sound y: not found"});
}

// A name is refused for a parent step, a leading slash, a colon or an empty part, and a backslash
// separates folders as a slash does. The refusal comes before the source is asked, so no probe is
// recorded.
TEST(ClipCache, NamesThatLeaveTheArchiveAreRefusedWithOneWarning)
{
    const char* const names[] = {"../x", "/abs", "steps/../../x", "c:evil", "a//b", "steps\\..\\..\\x"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CountingSoundSource source;
        ClipCache cache(&source);
        log::Capture capture;
        log::setLevel(1);
        EXPECT_EQ(cache.get(SoundCollection::Effects, name, ".wav"), nullptr);
        EXPECT_EQ(cache.get(SoundCollection::Effects, name, ".wav"), nullptr);
        // The size query applies the same rule and adds no warning of its own.
        EXPECT_FALSE(cache.size(SoundCollection::Voices, name).has_value());
        // The text ends in "NotFound", while a sound the source lacks is reported as "not found".
        EXPECT_EQ(capture.lines(), Strings{"warning: sound " + std::string(name) + ": NotFound"});
        EXPECT_TRUE(source.probes.empty());
        EXPECT_TRUE(source.loads.empty());
    }
    // Sub-folders stay allowed.
    CountingSoundSource source;
    source.add(false, "steps\\walk.wav", 8);
    ClipCache cache(&source);
    EXPECT_NE(cache.get(SoundCollection::Effects, "steps\\walk", ".wav"), nullptr);
}

TEST(ClipCache, ANameTooLongIsNoneWithoutAWordAndNotKept)
{
    CountingSoundSource source;
    ClipCache cache(&source);
    log::Capture capture;
    log::setLevel(1);
    // Name and extension together make 114 bytes, which is refused; the 112 bytes tried below are
    // accepted. Unlike a missing sound, such a name leaves no entry and no warning.
    EXPECT_EQ(cache.get(SoundCollection::Effects, std::string(110, 'a'), ".wav"), nullptr);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_TRUE(source.probes.empty());
    // 108 + 4 bytes still fit.
    source.add(false, std::string(108, 'a') + ".wav", 4);
    EXPECT_NE(cache.get(SoundCollection::Effects, std::string(108, 'a'), ".wav"), nullptr);
}

// An empty name has no bare form to probe, so there is one probe instead of two, and the result is
// kept as an ordinary entry.
TEST(ClipCache, AnEmptyNameProbesTheExtensionAlone)
{
    CountingSoundSource source;
    source.add(false, ".wav", 4);
    ClipCache cache(&source);
    EXPECT_NE(cache.get(SoundCollection::Effects, "", ".wav"), nullptr);
    EXPECT_EQ(source.probes, (Strings{"sound .wav"}));
    EXPECT_EQ(cache.entryCount(), 1u);
}

TEST(ClipCache, TheSizeProbeAsksTheCollectionWithoutLoading)
{
    CountingSoundSource source;
    // The last argument is the size the source reports. 81920 has no relation to the 100 frames,
    // so getting it back shows that the cache passes on the source's answer instead of working it
    // out from a sound.
    source.add(true, "hello", 100, 0, 22050, 81920);
    ClipCache cache(&source);
    EXPECT_EQ(cache.size(SoundCollection::Voices, "hello"), 81920u);
    EXPECT_FALSE(cache.size(SoundCollection::Effects, "hello").has_value());
    EXPECT_TRUE(source.loads.empty());
    ClipCache without(nullptr);
    EXPECT_FALSE(without.size(SoundCollection::Voices, "hello").has_value());
}

} // namespace
} // namespace qm::audio
