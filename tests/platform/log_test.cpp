/*
 * Checks which log lines are let through at each level and exactly how they read. Most tests
 * collect lines through a capture object; the colour test installs its own sink to see the raw
 * bytes. The level is set explicitly in each log test before anything depends on it. The last test
 * covers the error names that such lines can carry.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Log, LevelGatesLines)
{
    struct Case {
        uint8_t level;
        size_t expected;
    };
    // Of the five calls, level 0 lets none through, level 1 drops only the info line and leaves 4,
    // and level 2 passes all 5. The SDL and audio helpers follow the levels of errors and
    // warnings.
    for (const Case c : {Case{0, 0}, Case{1, 4}, Case{2, 5}}) {
        log::Capture capture;
        log::setLevel(c.level);
        log::error("e");
        log::warn("w");
        log::info("i");
        log::sdlError("no window");
        log::audioWarning("no device");
        EXPECT_EQ(capture.lines().size(), c.expected) << int(c.level);
    }
}

TEST(Log, LineFormatAndPrefixes)
{
    log::Capture capture;
    log::setLevel(2);
    log::error("broken");
    log::warn("careful");
    log::info("note");
    log::sdlError("no window");
    log::audioWarning("no device");
    log::errorName(Error::BadArgs);
    const std::vector<std::string> expected = {
        "error: broken", "warning: careful", "info: note", "error: SDL: no window",
        "warning: audio: no device", "error: BadArgs",
    };
    EXPECT_EQ(capture.lines(), expected);
}

TEST(Log, PrintLineIgnoresLevelAndControlBytesAreEscaped)
{
    log::Capture capture;
    log::setLevel(0);
    log::printLine("perf: too few frames");
    log::setLevel(1);
    // The length is given because the text contains a zero byte, where a plain C string would end.
    // The ten bytes include an escape, a newline and that zero, and each comes out as visible \x
    // text.
    log::warn(std::string_view("a\x1b[2Jb\nc\0d", 10));
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "perf: too few frames");
    EXPECT_EQ(capture.lines()[1], "warning: a\\x1b[2Jb\\x0ac\\x00d");
}

TEST(Log, ColourEscapesSurroundTheLevelWord)
{
    std::vector<std::string> lines;
    log::setSink([&](std::string_view line) { lines.emplace_back(line); }, true);
    log::setLevel(1);
    log::error("x");
    log::audioWarning("y");
    // The sink refers to the local list, so it is removed before any assertion can leave the test
    // early.
    log::resetSink();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\x1b[31m\x1b[1merror\x1b[0m\x1b[2m\x1b[1m: \x1b[0mx\n");
    EXPECT_EQ(lines[1], "\x1b[33m\x1b[1mwarning\x1b[0m\x1b[2m\x1b[1m: \x1b[0maudio: y\n");
}

TEST(Errors, NamesAndFallback)
{
    EXPECT_EQ(errorName(Error::Usage), "Usage");
    EXPECT_EQ(errorName(Error::NoGame), "NoGame");
    EXPECT_EQ(errorName(Error::FileNotFound), "FileNotFound");
    EXPECT_EQ(errorName(Error::NotFound), "NotFound");
    EXPECT_EQ(errorName(Error::NoScriptForm), "NoScriptForm");
    // Error numbers work as well as enumerators: 187 has a name, while 1 and 999 have none and
    // share the fallback.
    EXPECT_EQ(errorName(uint16_t{187}), "NoScriptForm");
    EXPECT_EQ(errorName(uint16_t{1}), "UnknownError");
    EXPECT_EQ(errorName(uint16_t{999}), "UnknownError");
}

} // namespace
} // namespace qm
