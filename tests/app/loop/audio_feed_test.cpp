/*
 * Checks how much sound one pass of the loop mixes and where it goes: topped up to a target in the
 * device's stream, or appended to a dump in fixed portions. A fake stream and mixer record each
 * call.
 */
#include "app/loop/audio_feed.h"

#include "app/loop_fakes.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

using loop_testing::FakeMixer;
using loop_testing::FakeStream;

// The values fit two frame times in whole milliseconds at 44,100 frames a second: at 15, twice 66
// ms is 132 ms, 5821 frames. The smallest target here, 2646, is 60 ms.
TEST(AudioFeed, TargetForTheFrameRate)
{
    struct Case {
        uint32_t rate;
        uint32_t frames;
    };
    for (const Case& c : {Case{60, 2646}, Case{15, 5821}, Case{0, 2646}, Case{30, 2910}, Case{1, 88200},
                          Case{144, 2646}}) {
        EXPECT_EQ(audioTargetFrames(c.rate), c.frames) << c.rate;
    }
}

TEST(AudioFeed, FillsInChunksUpToTheTarget)
{
    FakeStream stream;
    FakeMixer mixer;
    stream.queued = 100 * kBytesPerFrame;
    EXPECT_EQ(feedAudio(stream, mixer, 60), 2546u);
    // 2646 - 100 = 2546 frames go in as 1024, 1024 and 498; the stream counts samples, two a
    // frame.
    const std::vector<size_t> chunks = {2048, 2048, 2 * 498};
    EXPECT_EQ(stream.putSamples, chunks);
    EXPECT_EQ(stream.queued, int64_t{2646} * kBytesPerFrame);
    // Full: nothing more this pass.
    EXPECT_EQ(feedAudio(stream, mixer, 60), 0u);
}

TEST(AudioFeed, FailuresEndTheFeedForThisPass)
{
    FakeMixer mixer;
    FakeStream query;
    query.failQuery = true;
    EXPECT_EQ(feedAudio(query, mixer, 60), 0u);
    EXPECT_EQ(query.puts, 0);

    FakeStream put;
    put.failPutAt = 2;
    // Two chunks of 1024 frames went in before the failure and still count.
    EXPECT_EQ(feedAudio(put, mixer, 60), 2048u);
    EXPECT_EQ(put.puts, 2);
}

TEST(MixDump, EachPassAddsExactlyOneThirtiethOfASecond)
{
    FakeMixer mixer;
    MixDump dump;
    for (int pass = 0; pass < 90; ++pass) ASSERT_TRUE(appendMixDump(dump, mixer).ok());
    // 1470 frames * 2 samples * 4 bytes = 11,760 a pass, times 90.
    EXPECT_EQ(dump.size() * sizeof(float), 1'058'400u);
    EXPECT_EQ(mixer.mixCalls, 90);
    // The samples follow each other without gaps or repeats.
    for (size_t i = 0; i < dump.size(); ++i) ASSERT_EQ(dump[i], static_cast<float>(i));
}

TEST(MixDump, DumpAndDeviceNeverShareAPass)
{
    EXPECT_EQ(chooseAudioSink(true, true), AudioSink::Dump);
    EXPECT_EQ(chooseAudioSink(true, false), AudioSink::Dump);
    EXPECT_EQ(chooseAudioSink(false, true), AudioSink::Stream);
    EXPECT_EQ(chooseAudioSink(false, false), AudioSink::None);
}

} // namespace
} // namespace qm::app
