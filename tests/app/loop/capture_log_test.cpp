/*
 * Checks the warning lines for a picture or mix dump that could not be written, and that the log
 * level decides whether they appear. The level is set in each test, so neither depends on the
 * other.
 */
#include "app/loop/capture_log.h"

#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CaptureLog, FailedShotAndMixDumpAreWarningsNamingTheError)
{
    log::Capture capture;
    log::setLevel(1);
    shell::logShotFailed("out/frames/007.png", Error::NoSpaceLeft);
    shell::logMixDumpFailed(Error::OutOfMemory);
    const std::vector<std::string> expected = {"warning: shot out/frames/007.png: NoSpaceLeft",
                                               "warning: mix dump: OutOfMemory"};
    EXPECT_EQ(capture.lines(), expected);
}

TEST(CaptureLog, SilentWhenTheLogSettingIsNone)
{
    log::Capture capture;
    // The same calls as above, but at level 0 they leave no line at all.
    log::setLevel(0);
    shell::logShotFailed("a.png", Error::Sdl);
    shell::logMixDumpFailed(Error::Sdl);
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace qm
