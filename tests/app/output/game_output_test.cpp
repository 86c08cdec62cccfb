// What the environment asks of the output, and the audio device that a muted
// run never tries to open.
#include "app/output/game_output.h"

#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qm::app {
namespace {

TEST(OutputEnvironment, MuteAndNoSfxCountWhenPresentWithAnyValue)
{
    struct Case {
        const char* name;
        const char* mute;  // nullptr: unset
        const char* noSfx; // nullptr: unset
        bool muted;
        bool sfxOff;
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, false, false},
        {"mute empty", "", nullptr, true, false},
        {"mute 0", "0", nullptr, true, false},
        {"no sfx empty", nullptr, "", false, true},
        {"no sfx 1", nullptr, "1", false, true},
        {"both", "1", "", true, true},
    };
    for (const Case& c : cases) {
        // Both variables are set or removed for every row, so the shell that runs the tests cannot
        // change the outcome. The plan must be made while these two guards are alive.
        const qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", c.mute};
        const qm::testing::ScopedEnv noSfx{"QUILLMOOR_NO_SFX", c.noSfx};
        const OutputPlan plan = planOutput(Options{}, Settings{});
        EXPECT_EQ(plan.muted, c.muted) << c.name;
        EXPECT_EQ(plan.sfxOff, c.sfxOff) << c.name;
        // Only muting keeps the device closed. Turning the effects off leaves it open for the rest
        // of the sound.
        EXPECT_EQ(plan.openAudio, !c.muted) << c.name;
    }
}

TEST(OutputPlan, LogLevelIsInfoForShotAndInputElseTheSettingsAndCapturesRunWithoutVsync)
{
    struct Case {
        const char* name;
        bool shot;
        bool input;
        bool frames;
        LogLevel setting;
        uint8_t level;
    };
    // The last column is the numeric level: 0 none, 1 warn, 2 info. A shot or scripted input
    // raises it to info whatever the setting, while a frame count alone leaves the setting in
    // force.
    const Case cases[] = {
        {"shot over none", true, false, false, LogLevel::None, 2},
        {"input over warn", false, true, false, LogLevel::Warn, 2},
        {"frames keeps none", false, false, true, LogLevel::None, 0},
        {"warn", false, false, false, LogLevel::Warn, 1},
        {"info", false, false, false, LogLevel::Info, 2},
    };
    for (const Case& c : cases) {
        Options options;
        if (c.shot) options.shot = "x.png";
        if (c.input) options.input = "q";
        if (c.frames) options.frameCount = 4;
        Settings settings;
        settings.log = c.setting;
        const OutputPlan plan = planOutput(options, settings, false, false);
        EXPECT_EQ(plan.logLevel, c.level) << c.name;
        // Any one of the three options makes the run a capture, which hides the window and turns
        // vsync off.
        const bool capture = c.shot || c.input || c.frames;
        EXPECT_EQ(plan.hidden, capture) << c.name;
        EXPECT_EQ(plan.vsync, !capture) << c.name;
    }
}

// An audio driver that cannot exist makes any attempt to open the device
// fail loudly, so a silent, streamless start proves that none was made.
class OutputAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opening the output needs a window. A skip in SetUp also keeps the test body from
        // running.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
    }

    // A member, so the driver name is in place before the test body opens the output.
    qm::testing::ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
};

TEST_F(OutputAudio, AnEmptyMuteVariableOpensNoDeviceAndWarnsNothing)
{
    const qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", ""};
    log::Capture capture;
    auto output = GameOutput::open(planOutput(Options{}, Settings{}));
    ASSERT_TRUE(output.ok()) << capture.text();
    EXPECT_EQ((*output)->audio(), nullptr);
    // Looks for the prefix without a severity, so an audio message of any level fails the test.
    EXPECT_EQ(capture.text().find("audio: "), std::string::npos) << capture.text();
}

TEST_F(OutputAudio, AnUnavailableDeviceWarnsAndTheRunGoesOnSilent)
{
    // Removes a mute inherited from the shell, which would keep the device from being tried and
    // the warning from appearing.
    const qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", nullptr};
    log::Capture capture;
    auto output = GameOutput::open(planOutput(Options{}, Settings{}));
    ASSERT_TRUE(output.ok()) << capture.text();
    EXPECT_EQ((*output)->audio(), nullptr);
    // audio() is null in the muted run as well; the warning is what shows that a device was tried
    // here.
    EXPECT_NE(capture.text().find("warning: audio: "), std::string::npos) << capture.text();
}

} // namespace
} // namespace qm::app
