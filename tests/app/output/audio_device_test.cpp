#include "platform/sdl/audio_stream.h"
#include "platform/sdl/subsystems.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

// SDL starts its audio thread with a small stack, which must also hold the
// whole program's thread-local block: the device opens in a program that
// links every part of the engine.
TEST(AudioDevice, TheDummyDeviceOpensBesideEveryPartOfTheEngine)
{
    const testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(platform::initAudio().ok()) << platform::lastError();
    {
        const Result<platform::AudioStream> stream = platform::AudioStream::openDefaultPlayback();
        EXPECT_TRUE(stream.ok()) << platform::lastError();
    }
    platform::quitAudio();
}

} // namespace
} // namespace qm::app
