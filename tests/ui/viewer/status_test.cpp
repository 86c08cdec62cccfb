// The viewer's status texts and their buffer limit.
#include "ui/viewer/status.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::viewer {
namespace {

// Formats the viewer's status and error lines and checks them at the edge of a 255-byte limit.
// statusLine and errorLine refuse a text that is too long, while lineWithName takes such a
// formatter as a callback and shortens the name until the line fits, and nameFitting does the
// cutting.
TEST(ViewerStatus, TheThreeFormats)
{
    StatusFacts facts{3, 10, "level1", 2, 5, 640, 480, true};
    EXPECT_EQ(statusLine(facts).value(), "(3/10) level1  frame 2/5  640x480  >");
    facts.playing = false;
    EXPECT_EQ(statusLine(facts).value(), "(3/10) level1  frame 2/5  640x480");
    EXPECT_EQ(errorLine(1, 2, "common/sprite.dat", Error::Truncated).value(),
              std::string("(1/2) common/sprite.dat: error ") + std::string(errorName(Error::Truncated)));
    EXPECT_EQ(noImagesText(), "no images");
}

TEST(ViewerStatus, ATextPastTheBufferIsRefused)
{
    // The fixed text takes 14 bytes and the error's name its own length, so this many letters make
    // a line of exactly 255 bytes; one more letter must fail.
    const std::string fits(255 - std::string_view("(1/1) : error ").size() - errorName(Error::Sdl).size(), 'n');
    EXPECT_TRUE(errorLine(1, 1, fits, Error::Sdl).ok());
    EXPECT_EQ(errorLine(1, 1, fits + "n", Error::Sdl).error(), Error::NoSpaceLeft);
    StatusFacts facts{1, 1, "", 1, 1, 1, 1, false};
    const std::string name(300, 'x');
    facts.name = name;
    EXPECT_EQ(statusLine(facts).error(), Error::NoSpaceLeft);
}

TEST(ViewerStatus, ALongNameShowsItsTailBehindDots)
{
    // At 299 bytes the path is longer than any of the capacities below, so each line has to be
    // cut.
    const std::string path = std::string(290, 'd') + "/tail.dat";
    StatusFacts facts{12, 340, "", 3, 17, 1024, 768, true};
    const auto status = [&](std::string_view name) {
        StatusFacts named = facts;
        named.name = name;
        return statusLine(named);
    };
    const auto error = [](std::string_view name) { return errorLine(2, 3, name, Error::FileNotFound); };
    struct Case {
        const char* name;
        size_t capacity;
        Result<std::string> line;
        std::string_view suffix;
    };
    // A limit below kStatusCapacity shows that the capacity passed in decides the cut.
    constexpr size_t kDebugLine = 159;
    const Case cases[] = {
        {"status", kStatusCapacity, lineWithName(path, kStatusCapacity, status), "/tail.dat  frame 3/17  1024x768  >"},
        {"error", kStatusCapacity, lineWithName(path, kStatusCapacity, error), "/tail.dat: error FileNotFound"},
        {"shown status", kDebugLine, lineWithName(path, kDebugLine, status), "/tail.dat  frame 3/17  1024x768  >"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.line.ok()) << c.name;
        // The cut wastes nothing: the shortened name fills the line to the last byte.
        EXPECT_EQ(c.line->size(), c.capacity) << c.name;
        EXPECT_NE(c.line->find(") ..."), std::string::npos) << c.name;
        EXPECT_TRUE(c.line->ends_with(c.suffix)) << c.name << ": " << *c.line;
    }
    EXPECT_EQ(lineWithName("short", kStatusCapacity, status).value(), "(12/340) short  frame 3/17  1024x768  >");
}

TEST(ViewerStatus, NameFittingCutsOnlyWhatDoesNotFit)
{
    struct Case {
        std::string_view name;
        size_t otherBytes;
        std::string_view fitted;
    };
    // What remains of 255 goes to the name: 250 other bytes leave 5, three dots and "ef"; 253
    // leave 2, dots alone. At 300 the remainder would be negative and the name is empty.
    const Case cases[] = {
        {"abcdef", 249, "abcdef"}, {"abcdef", 250, "...ef"}, {"abcdef", 252, "..."},
        {"abcdef", 253, ".."},     {"abcdef", 255, ""},       {"abcdef", 300, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFitting(c.name, c.otherBytes, kStatusCapacity), c.fitted) << c.otherBytes;
}

} // namespace
} // namespace qm::viewer
