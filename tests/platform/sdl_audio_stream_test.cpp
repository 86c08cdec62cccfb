/*
 * Checks how a playback stream counts what is queued in it, and what becomes of it after a move, a
 * close or a missing audio subsystem.
 */
#include "platform/sdl/audio_stream.h"
#include "platform/sdl/subsystems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::platform {
namespace {

TEST(SdlAudioStream, QueuedFramesFollowWhatIsPutAndCleared)
{
    ASSERT_TRUE(initAudio().ok()) << lastError();
    {
        auto stream = AudioStream::openDefaultPlayback();
        ASSERT_TRUE(stream.ok()) << lastError();
        EXPECT_EQ(stream->queuedFrames(), 0);
        // Two floats make one frame, so these 2048 count as 1024.
        const std::vector<float> chunk(2 * 1024, 0.25f);
        ASSERT_TRUE(stream->put(chunk));
        EXPECT_EQ(stream->queuedFrames(), 1024); // the device opens paused
        EXPECT_EQ(stream->queuedBytes(), 1024 * AudioStream::kBytesPerFrame);
        ASSERT_TRUE(stream->put(chunk));
        EXPECT_EQ(stream->queuedFrames(), 2048);
        stream->clear();
        EXPECT_EQ(stream->queuedFrames(), 0);
        EXPECT_TRUE(stream->resume());
        EXPECT_TRUE(stream->pause());

        AudioStream moved = std::move(stream).value();
        EXPECT_TRUE(moved.isOpen());
        moved.close();
        EXPECT_FALSE(moved.isOpen());
        EXPECT_EQ(moved.queuedBytes(), -1);
        EXPECT_FALSE(moved.put(chunk));
    }
    // Comes after the inner block, so the stream objects are destroyed while audio is still
    // initialised.
    quitAudio();
}

TEST(SdlAudioStream, OpeningWithoutTheAudioPartFails)
{
    // Drops audio that the other test may have left initialised, as it does when an assertion ends
    // it early.
    quitAudio();
    EXPECT_FALSE(AudioStream::openDefaultPlayback().ok());
    EXPECT_FALSE(lastError().empty());
}

} // namespace
} // namespace qm::platform
