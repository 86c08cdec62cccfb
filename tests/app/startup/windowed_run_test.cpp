// The run from the window on: what the output set-up decides, the frame loop
// under a real window, the captures and the sound dump.
#include "app/output/game_output.h"
#include "app/startup/windowed_run.h"
#include "platform/log.h"

#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qm::app {
namespace {

// Each row starts from default options and settings, applies its edit and compares four fields of
// the resulting plan. A shot, an input script or a positive frame count hides the window and keeps
// the device closed, while a mix dump and both ways of muting close the device but leave the
// window visible.
TEST(OutputPlan, CapturesAndMutesDecideTheWindowAndTheDevice)
{
    struct Case {
        const char* name;
        void (*set)(Options&, Settings&);
        bool envMute;
        bool hidden;
        bool openAudio;
        // Zero goes with LogLevel::None, 1 is the default and 2 comes from LogLevel::Info; shots
        // and input scripts reach 2 with the default setting.
        uint8_t logLevel;
        bool fullscreen;
    };
    // The shot row also asks for full screen and expects it dropped, because its window is hidden.
    // A frame count of 3 makes a capture, but 0 has to behave like ordinary play.
    const Case cases[] = {
        {"plain play", [](Options&, Settings&) {}, false, false, true, 1, false},
        {"shot", [](Options& o, Settings& s) { o.shot = "x.png"; s.fullscreen = true; }, false, true, false, 2, false},
        {"input", [](Options& o, Settings&) { o.input = "q"; }, false, true, false, 2, false},
        {"frames", [](Options& o, Settings&) { o.frameCount = 3; }, false, true, false, 1, false},
        {"frames 0", [](Options& o, Settings&) { o.frameCount = 0; }, false, false, true, 1, false},
        {"mix dump", [](Options& o, Settings&) { o.mixDump = "m.raw"; }, false, false, false, 1, false},
        {"--mute", [](Options& o, Settings&) { o.mute = true; }, false, false, false, 1, false},
        {"QUILLMOOR_MUTE", [](Options&, Settings&) {}, true, false, false, 1, false},
        {"fullscreen", [](Options&, Settings& s) { s.fullscreen = true; }, false, false, true, 1, true},
        {"log info", [](Options&, Settings& s) { s.log = LogLevel::Info; }, false, false, true, 2, false},
        {"log none", [](Options&, Settings& s) { s.log = LogLevel::None; }, false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        Options options;
        Settings settings;
        c.set(options, settings);
        const OutputPlan plan = planOutput(options, settings, c.envMute, false);
        EXPECT_EQ(plan.hidden, c.hidden) << c.name;
        EXPECT_EQ(plan.openAudio, c.openAudio) << c.name;
        EXPECT_EQ(plan.logLevel, c.logLevel) << c.name;
        EXPECT_EQ(plan.fullscreen, c.fullscreen) << c.name;
    }
    Options options;
    options.noSfx = true;
    // Effects go off through the option or through the last argument; each is tried alone, and the
    // third check shows that they stay on with neither.
    EXPECT_TRUE(planOutput(options, Settings{}, false, false).sfxOff);
    EXPECT_TRUE(planOutput(Options{}, Settings{}, false, true).sfxOff);
    EXPECT_FALSE(planOutput(Options{}, Settings{}, false, false).sfxOff);
}

// A file that cannot be opened gives an empty vector, so callers have to check the size or the
// content.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads the most significant byte first, the order PNG uses. The bytes 0, 0, 2, 128 give 2 * 256 +
// 128 = 640. The caller must have checked that at + 3 lies inside the vector.
uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at)
{
    // Widening comes before the shift: a top byte of 128 or more would not fit a signed int once
    // moved up by 24 bits.
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The run from the window on, in this process, for a game folder with an
// empty dat folder and the default settings.
class WindowedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once and keeps the test body from running.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        ::mkdir(game.file("dat").c_str(), 0777);
    }

    // Goes through the real option parser, with the program name and the game folder placed ahead
    // of the test's own arguments. A parse error comes back in the same Status as a failed run.
    Status run(std::vector<std::string> args, const Settings& settings = {},
               const SettingsLocation& location = SettingsLocation{})
    {
        std::vector<const char*> argv = {"quillmoor", game.path().c_str()};
        // The pointers borrow from args, which lives until the run has returned.
        for (const std::string& a : args) argv.push_back(a.c_str());
        const Result<Options> options = Options::parse(argv);
        if (!options) return options.error();
        // The last value counts the arguments without the program name: four test arguments make
        // argv six long and give 5.
        return runWindowed(Startup{systemIo(), *options, settings, location, game.path(), argv.size() - 1});
    }

    qm::testing::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", nullptr};
    qm::testing::ScopedEnv noSfx{"QUILLMOOR_NO_SFX", nullptr};
    qm::testing::TempDir game;
    qm::testing::TempDir out;
};

TEST_F(WindowedRun, PlayWithQuitAfterRunsTheLoopAndPrintsTheReport)
{
    log::Capture capture;
    EXPECT_TRUE(run({"--play", "--quit-after", "2", "--perf"}).ok()) << capture.text();
    EXPECT_NE(capture.text().find("perf: "), std::string::npos) << capture.text();
}

TEST_F(WindowedRun, ShotWritesTheFrameAsA640By480Picture)
{
    log::Capture capture;
    const std::string shot = out.file("shot.png");
    EXPECT_TRUE(run({"--shot", shot, "--perf", "--mix-dump", out.file("none.raw")}).ok()) << capture.text();
    const std::vector<uint8_t> png = readBytes(shot);
    // PNG puts an 8-byte signature, a 4-byte chunk length and a 4-byte type before the width at
    // byte 16, and the height ends at byte 23. The assertion stops bigEndian from reading past a
    // short file.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(bigEndian(png, 16), 640u);
    EXPECT_EQ(bigEndian(png, 20), 480u);
    // A headless run writes no report and no sound file.
    EXPECT_EQ(capture.text().find("perf:"), std::string::npos);
    EXPECT_FALSE(qm::files::exists(nullptr, out.file("none.raw")));
}

TEST_F(WindowedRun, FramesWithoutALevelEndWithUsage)
{
    log::Capture capture;
    EXPECT_EQ(run({"a/sprite.dat", "--frames", "5", "--frames-dir", out.file("frames")}).error(), Error::Usage);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"error: --frames needs a level: pass an archive and --level"});
}

// The window keys reach the run's input: F10 steps the scaling and the
// settings file is written with it, each time.
TEST_F(WindowedRun, TheScalingKeyWritesTheSettingsFile)
{
    log::Capture capture;
    SettingsLocation location;
    ASSERT_TRUE(location.file.emplace().set(out.file("quillmoor.cfg")));
    Settings settings;
    // From Sharp the two key presses must arrive at stretch, so the text found below is the result
    // of the second one.
    settings.scaling = ScalingMode::Sharp;
    EXPECT_TRUE(run({"--input", "p F10; p F10; q"}, settings, location).ok()) << capture.text();
    const std::vector<uint8_t> bytes = readBytes(out.file("quillmoor.cfg"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("scaling = stretch"), std::string::npos) << text;
}

TEST_F(WindowedRun, MixDumpHoldsOneThirtiethOfASecondPerPass)
{
    log::Capture capture;
    const std::string dump = out.file("mix.raw");
    // Test programs share one X server, so the window may never get the focus:
    // a run paused in the background would dump nothing.
    Settings settings;
    settings.pauseBackground = false;
    EXPECT_TRUE(run({"--play", "--quit-after", "1", "--mix-dump", dump}, settings).ok()) << capture.text();
    const size_t size = readBytes(dump).size();
    // Checked as well because an empty dump would also pass the remainder test.
    EXPECT_GT(size, 0u);
    // A thirtieth of a second at 44100 Hz is 1470 frames; two 4-byte samples per frame make 1470 *
    // 8 = 11760 bytes.
    EXPECT_EQ(size % 11'760, 0u);
}

TEST_F(WindowedRun, InputScriptRunsUnpacedAndEnds)
{
    log::Capture capture;
    qm::testing::writeFileText(out.file("script.txt"), "  w 3; s " + out.file("a.png") + "; q\n");
    EXPECT_TRUE(run({"--input", "@" + out.file("script.txt")}).ok()) << capture.text();
    EXPECT_TRUE(qm::files::exists(nullptr, out.file("a.png")));
    EXPECT_EQ(run({"--input", "@" + out.file("nope.txt")}).error(), Error::FileNotFound);
}

} // namespace
} // namespace qm::app
