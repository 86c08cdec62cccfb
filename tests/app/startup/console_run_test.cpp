// Console lines from the command line and from an input script reach the
// running game, and their output reaches the log.
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::ProcessResult;
using testing::runProgram;

std::vector<std::string> consoleLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("warning: console: ")) lines.push_back(line.substr(18));
    return lines;
}

// A headless capture runs --console lines after the level is ready and
// mirrors what they print; an input script's "k" lines run in the loop.
TEST(ConsoleRun, ConsoleLinesRunInACaptureAndInAnInputScript)
{
    const testing::TempDir home;
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    testing::ProgramOptions options;
    options.dummyAudio = true;
    options.frameWindow = true;

    const ProcessResult shot = runProgram(home.path(),
                                          {game.path(), "--start", "battle:B1", "--shot", home.file("s.png"),
                                           "--console", "fighters", "--console", "plan m1"},
                                          options);
    ASSERT_EQ(shot.exitStatus, 0) << shot.errorStream;
    const std::vector<std::string> printed = consoleLines(shot.errorStream);
    ASSERT_GE(printed.size(), 3u) << shot.errorStream;
    EXPECT_TRUE(printed.front().starts_with("phase ")) << printed.front();
    EXPECT_TRUE(printed.back().starts_with("m1: score ")) << printed.back();
    for (size_t i = 1; i + 1 < printed.size(); ++i) EXPECT_NE(printed[i].find(" tile "), std::string::npos);

    const ProcessResult script = runProgram(
        home.path(),
        {game.path(), "--start", "location:L01", "--input",
         "W; k get warden mood; k set warden mood 7; k get warden mood; k wait 30; k level L03; w 2; k map; q"},
        options);
    ASSERT_EQ(script.exitStatus, 0) << script.errorStream;
    const std::vector<std::string> lines = consoleLines(script.errorStream);
    ASSERT_GE(lines.size(), 6u) << script.errorStream;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"warden.mood = 3", "warden.mood = 7", "warden.mood = 7", "30 ticks",
                                        "going to L03"}));
    EXPECT_TRUE(lines[5].starts_with("level L03, tick ")) << lines[5];
}

} // namespace
} // namespace qm
