// The viewer's status texts and their buffer limit.
#include "ui/viewer/status.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::viewer {
namespace {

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
    const std::string fits(255 - std::string_view("(1/1) : error ").size() - errorName(Error::Sdl).size(), 'n');
    EXPECT_TRUE(errorLine(1, 1, fits, Error::Sdl).ok());
    EXPECT_EQ(errorLine(1, 1, fits + "n", Error::Sdl).error(), Error::NoSpaceLeft);
    StatusFacts facts{1, 1, "", 1, 1, 1, 1, false};
    const std::string name(300, 'x');
    facts.name = name;
    EXPECT_EQ(statusLine(facts).error(), Error::NoSpaceLeft);
}

} // namespace
} // namespace qm::viewer
