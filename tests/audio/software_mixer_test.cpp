// The software mixer: sample-exact buffers for resampling, pan and gains,
// voices that end or loop within a buffer, hard clipping, the exclusive
// speech group, and voice ids that go on across a refused start.
#include "audio/software_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory_resource>
#include <new>
#include <vector>

namespace qm::audio {
namespace {

// Maps 16-bit samples to floats, -32768 becoming -1. Scaling by a power of two is exact, which
// lets several tests compare samples with plain equality.
constexpr float kScale = 1.0f / 32768.0f;

Sound mono(std::vector<int16_t> samples, uint32_t rate = kOutputRate) { return Sound(std::move(samples), 1, rate); }

std::vector<float> mixFrames(SoftwareMixer& mixer, size_t frames)
{
    // Stereo needs two floats per frame. The filler 123 exposes a mixer that adds to old content
    // or leaves part of the buffer unwritten.
    std::vector<float> out(frames * 2, 123.0f);
    mixer.mix(out);
    return out;
}

// Refuses every allocation while `refuse` is set.
class RefusingResource final : public std::pmr::memory_resource {
public:
    bool refuse = false;

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        if (refuse) throw std::bad_alloc();
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    // Works while refusing too, so blocks handed out earlier can still be released.
    void do_deallocate(void* p, size_t bytes, size_t alignment) override
    {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

TEST(SoftwareMixer, AnEmptyListMixesSilence)
{
    SoftwareMixer mixer;
    for (float sample : mixFrames(mixer, 16)) EXPECT_EQ(sample, 0.0f);
}

TEST(SoftwareMixer, AHalfRateMonoClipAdvancesHalfAFramePerFrameOnBothSides)
{
    SoftwareMixer mixer;
    const Sound clip = mono({0, 1000, 2000, 3000, 4000}, 22050);
    ASSERT_TRUE(mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f).ok());
    const std::vector<float> out = mixFrames(mixer, 6);
    // The clip runs at half the output rate, so each output frame advances 0.5: frame 1 lies
    // midway between 0 and 1000 and gives 500. Pan 0 sends the full value to both sides.
    const float expected[] = {0, 500, 1000, 1500, 2000, 2500};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(out[2 * i], expected[i] * kScale) << i;
        EXPECT_EQ(out[2 * i + 1], expected[i] * kScale) << i;
    }
    ASSERT_EQ(mixer.voices().size(), 1u);
    EXPECT_EQ(mixer.voices()[0].position, 3.0);
}

TEST(SoftwareMixer, AVoiceEndingMidBufferLetsTheLastVoiceMixWhole)
{
    SoftwareMixer mixer;
    const Sound shortClip = mono({1000, 2000, 3000});
    const Sound longClip = mono(std::vector<int16_t>(64, 100));
    const uint32_t first = *mixer.play(VoiceGroup::Effects, shortClip, false, 1.0f, 0.0f);
    const uint32_t last = *mixer.play(VoiceGroup::Effects, longClip, false, 1.0f, 0.0f);
    const std::vector<float> out = mixFrames(mixer, 8);
    for (size_t i = 0; i < 8; ++i) {
        // The short clip adds 1000, 2000 and 3000 to the steady 100, then nothing. Its removal
        // moves the long voice into the freed place, so a walk that stepped on at once would leave
        // the long voice out.
        const float shortPart = i < 3 ? static_cast<float>(1000 * (i + 1)) * kScale : 0.0f;
        EXPECT_EQ(out[2 * i], shortPart + 100.0f * kScale) << i;
        EXPECT_EQ(out[2 * i + 1], shortPart + 100.0f * kScale) << i;
    }
    EXPECT_FALSE(mixer.hasVoice(first));
    ASSERT_TRUE(mixer.hasVoice(last));
    // Position 8 means it was mixed once; a second visit in the same pass would give 16.
    EXPECT_EQ(mixer.findVoice(last)->position, 8.0);
}

TEST(SoftwareMixer, ALoopingVoiceLeansTowardsItsFirstFrameAndWraps)
{
    SoftwareMixer mixer;
    const Sound clip = mono({0, 1000, 2000, 3000}, 22050);
    const uint32_t id = *mixer.play(VoiceGroup::Music, clip, true, 1.0f, 0.0f);
    const std::vector<float> out = mixFrames(mixer, 10);
    // Output frame 7 reads position 3.5, halfway between the last sample 3000 and the first sample
    // 0, hence 1500. Position 4 then wraps to 0.
    const float expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], expected[i] * kScale) << i;
    // Ten steps of 0.5 reach 5, and taking off the clip's four frames leaves 1.
    EXPECT_EQ(mixer.findVoice(id)->position, 1.0);
    // Cleared, the loop ends with its current pass.
    mixer.findVoice(id)->loop = 0;
    (void)mixFrames(mixer, 16);
    // From position 1 three clip frames remain, or six output frames, so sixteen are enough to end
    // the voice.
    EXPECT_FALSE(mixer.hasVoice(id));
}

TEST(SoftwareMixer, TwoLoudVoicesAreClippedToExactlyOne)
{
    SoftwareMixer mixer;
    const Sound loud = Sound({30000, -30000, 30000, -30000}, 2, kOutputRate);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(mixer.play(VoiceGroup::Effects, loud, true, 1.0f, 0.0f).ok());
    const std::vector<float> out = mixFrames(mixer, 4);
    // 30000 twice is 60000 / 32768, about 1.83, cut to 1; the right side goes to -1 the same way.
    // Even indices are left samples.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i % 2 == 0 ? 1.0f : -1.0f) << i;
}

// Master, group and voice volumes multiply. Pan lowers the side it moves away from: at -0.5 the
// left stays at 16384 and the right is halved to 8192. A pan that is not a number counts as the
// centre.
TEST(SoftwareMixer, GainsAndPanScaleEachSide)
{
    struct Case {
        const char* what;
        float master;
        float groupVolume;
        bool muted;
        float volume;
        float pan;
        float left;  // in 16-bit units of the sample 16384
        float right;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"full", 1, 1, false, 1, 0, 16384, 16384},
        {"half volume", 1, 1, false, 0.5f, 0, 8192, 8192},
        {"group at a quarter", 1, 0.25f, false, 1, 0, 4096, 4096},
        {"master off", 0, 1, false, 1, 0, 0, 0},
        {"muted group", 1, 1, true, 1, 0, 0, 0},
        {"full right", 1, 1, false, 1, 1, 0, 16384},
        {"half left", 1, 1, false, 1, -0.5f, 16384, 8192},
        {"pan not a number", 1, 1, false, 1, nan, 16384, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareMixer mixer;
        mixer.masterVolume = c.master;
        mixer.groupVolume(VoiceGroup::Effects) = c.groupVolume;
        mixer.groupMuted[0] = c.muted;
        const Sound clip = mono({16384, 16384, 16384, 16384});
        ASSERT_TRUE(mixer.play(VoiceGroup::Effects, clip, false, c.volume, c.pan).ok());
        const std::vector<float> out = mixFrames(mixer, 2);
        EXPECT_FLOAT_EQ(out[0], c.left * kScale);
        EXPECT_FLOAT_EQ(out[1], c.right * kScale);
    }
}

// play accepts these clips and hands out an id; the mixer drops the voice at the next mix. One
// sample in two channels makes no whole frame, and at rate 0 the position would not move.
TEST(SoftwareMixer, ClipsThatCannotPlayAreRemovedBeforeMixing)
{
    struct Case {
        const char* what;
        Sound clip;
    };
    const Case cases[] = {
        {"no samples", Sound({}, 1, kOutputRate)},
        {"half a stereo frame", Sound({500}, 2, kOutputRate)},
        {"three channels", Sound({500, 500, 500, 500, 500, 500}, 3, kOutputRate)},
        {"rate 0", Sound({500, 500, 500}, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareMixer mixer;
        // Looping rules out an ordinary end as the reason the voice disappears.
        const uint32_t id = *mixer.play(VoiceGroup::Effects, c.clip, true, 1.0f, 0.0f);
        for (float sample : mixFrames(mixer, 4)) EXPECT_EQ(sample, 0.0f);
        EXPECT_FALSE(mixer.hasVoice(id));
    }
}

// Muting silences the output but the position goes on, so the three-frame effect ends within four
// frames. The looping music is outside the muted group and stays.
TEST(SoftwareMixer, AMutedVoiceStillEndsOnTime)
{
    SoftwareMixer mixer;
    mixer.muteEffects();
    const Sound clip = mono({9000, 9000, 9000});
    const uint32_t effect = *mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f);
    const uint32_t music = *mixer.play(VoiceGroup::Music, clip, true, 1.0f, 0.0f);
    const std::vector<float> out = mixFrames(mixer, 4);
    EXPECT_EQ(out[0], 9000.0f * kScale);  // music plays on
    EXPECT_FALSE(mixer.hasVoice(effect));
    EXPECT_TRUE(mixer.hasVoice(music));
}

TEST(SoftwareMixer, ASpeechVoiceReplacesEveryOther)
{
    SoftwareMixer mixer;
    const Sound clip = mono({1, 2, 3});
    const uint32_t first = *mixer.play(VoiceGroup::Speech, clip, false, 1.0f, 0.0f);
    const uint32_t second = *mixer.play(VoiceGroup::Speech, clip, false, 1.0f, 0.0f);
    EXPECT_FALSE(mixer.hasVoice(first));
    // Two speech voices at once (their group changed in place): a new one
    // still leaves only itself.
    const uint32_t effect = *mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f);
    const uint32_t moved = *mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f);
    mixer.findVoice(moved)->group = VoiceGroup::Speech;
    EXPECT_EQ(mixer.groupVoiceCount(VoiceGroup::Speech), 2u);
    // Starting speech has to clear more than the first speech voice it meets, and the effect voice
    // must survive.
    const uint32_t third = *mixer.play(VoiceGroup::Speech, clip, false, 1.0f, 0.0f);
    EXPECT_FALSE(mixer.hasVoice(second));
    EXPECT_FALSE(mixer.hasVoice(moved));
    EXPECT_TRUE(mixer.hasVoice(third));
    EXPECT_TRUE(mixer.hasVoice(effect));
    EXPECT_EQ(mixer.groupVoiceCount(VoiceGroup::Speech), 1u);
}

TEST(SoftwareMixer, IdsGoOnAcrossAStartTheListCouldNotTake)
{
    RefusingResource memory;
    SoftwareMixer mixer(memory);
    const Sound clip = mono({1, 2, 3});
    EXPECT_EQ(*mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f), 1u);
    memory.refuse = true;
    // One voice is held, so the list has to grow and asks the refusing resource. The failed start
    // still uses up id 2, which is why the next one gets 3.
    const Result<uint32_t> refused = mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), Error::OutOfMemory);
    EXPECT_EQ(mixer.voices().size(), 1u);
    memory.refuse = false;
    EXPECT_EQ(*mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f), 3u);
    mixer.nextId = 0xFFFFFFFFu;
    EXPECT_EQ(*mixer.play(VoiceGroup::Effects, clip, false, 1.0f, 0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(mixer.nextId, 0u);
}

// Order is not kept: removing 2 from 1, 2, 3, 4 leaves 1, 4, 3. An unknown id such as 99 changes
// nothing. Code that follows a voice across removals must use its id, not its index.
TEST(SoftwareMixer, RemovalMovesTheLastVoiceIntoThePlace)
{
    SoftwareMixer mixer;
    const Sound clip = mono({1, 2, 3});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(mixer.play(VoiceGroup::Effects, clip, true, 1.0f, 0.0f).ok());
    mixer.removeVoice(2);
    mixer.removeVoice(99);
    ASSERT_EQ(mixer.voices().size(), 3u);
    EXPECT_EQ(mixer.voices()[0].id, 1u);
    EXPECT_EQ(mixer.voices()[1].id, 4u);
    EXPECT_EQ(mixer.voices()[2].id, 3u);
}

} // namespace
} // namespace qm::audio
