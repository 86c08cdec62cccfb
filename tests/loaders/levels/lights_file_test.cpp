// The lights file: omni lights whose keys may come in any order, then the
// level's colours, each line with its own separators.
#include "loaders/levels/lights_file.h"

#include "fixtures/level_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Colour lines in the one order the parser accepts, with a newline at the end so that text can
// follow. Tests put an omniNo line and the light lines in front of it.
const std::string kColours = "ambient=0.1,0.2,0.3\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\nshadowIntensity=0.5\n";

TEST(LightsFile, WrittenLightsReadBack)
{
    // Holds negative, fractional and zero values, so the round trip covers more than whole
    // numbers. The float comparisons below are exact, so the written text must parse back to the
    // very same float, 0.75f for the intensity.
    const fixtures::LightsRows rows{.omni = {{{1, 2, 3}, {0.5f, 0.25f, 1}, 150}, {{-4, 5.5f, 6}, {0, 0, 0}, 0.5f}},
                                    .ambient = {0.1f, 0.2f, 0.3f},
                                    .directionalColor = {1, 0.9f, 0.8f},
                                    .shadowLight = {0, 0, -1},
                                    .shadowIntensity = 0.75f};
    const Result<LevelLights> lights = levelFiles::parseLights(fixtures::lightsText(rows));
    ASSERT_TRUE(lights.ok()) << errorName(lights.error());
    ASSERT_EQ(lights->omni.size(), 2u);
    EXPECT_EQ(lights->omni[0].pos, (levelText::Vec3{1, 2, 3}));
    EXPECT_EQ(lights->omni[0].color, (levelText::Vec3{0.5f, 0.25f, 1}));
    EXPECT_EQ(lights->omni[0].range, 150.0f);
    EXPECT_EQ(lights->omni[1].pos, (levelText::Vec3{-4, 5.5f, 6}));
    EXPECT_EQ(lights->omni[1].range, 0.5f);
    EXPECT_EQ(lights->ambient, (levelText::Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(lights->directionalColor, (levelText::Vec3{1, 0.9f, 0.8f}));
    EXPECT_EQ(lights->shadowLight, (levelText::Vec3{0, 0, -1}));
    EXPECT_EQ(lights->shadowIntensity, 0.75f);
}

TEST(LightsFile, LightKeysInAnyOrderReadTheSame)
{
    // Four spellings of one light. The second moves pos to the end, the third has no blank after
    // the colons and nothing between the 3 and the word color, and the fourth adds a leading tab,
    // doubled blanks and a trailing blank.
    const char* lines[] = {
        "pos: 1 2 3 color: 4,5,6 range: 7",
        "color: 4 5 6 range: 7 pos: 1,2,3",
        "range:7,pos:1, 2 ,3color:4 ,5, 6",
        "\tpos:1  2  3 color: 4 5 6 range: 7 ",
    };
    for (const char* line : lines) {
        // The line becomes a std::string first because two plain C strings can't be joined with +.
        const Result<LevelLights> lights = levelFiles::parseLights("omniNo=1\n" + std::string(line) + "\n" + kColours);
        ASSERT_TRUE(lights.ok()) << line;
        ASSERT_EQ(lights->omni.size(), 1u);
        EXPECT_EQ(lights->omni[0].pos, (levelText::Vec3{1, 2, 3})) << line;
        EXPECT_EQ(lights->omni[0].color, (levelText::Vec3{4, 5, 6})) << line;
        EXPECT_EQ(lights->omni[0].range, 7.0f) << line;
    }
}

TEST(LightsFile, NoOmniLightsThenTheColours)
{
    // The blank line after the count is skipped, and the text after shadowIntensity is ignored
    // rather than refused. With a count of 0 the colours follow directly.
    const Result<LevelLights> lights = levelFiles::parseLights("omniNo=0\n\n" + kColours + "anything after\n");
    ASSERT_TRUE(lights.ok());
    EXPECT_TRUE(lights->omni.empty());
    EXPECT_EQ(lights->shadowIntensity, 0.5f);
}

TEST(LightsFile, BrokenFilesAreBadSyntax)
{
    // A valid light line, so the cases that use it fail through the count or the number of lines
    // and not through the light itself.
    const std::string light = "pos: 1 2 3 color: 4 5 6 range: 7\n";
    // Each text breaks one rule of an otherwise valid file. With omniNo=2 and a single light, for
    // example, the ambient line stands where the second light is due. Blanks may separate the
    // numbers of a light but not those of ambient, and colour keys must match in case, order and
    // the place of the equals sign.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no count", kColours},
        {"count larger than the file", "omniNo=500\n" + light + kColours},
        {"missing light line", "omniNo=2\n" + light + kColours},
        {"light without range", "omniNo=1\npos: 1 2 3 color: 4 5 6\n" + kColours},
        {"range with two numbers", "omniNo=1\npos: 1 2 3 color: 4 5 6 range: 7 8\n" + kColours},
        {"pos with two numbers", "omniNo=1\npos: 1 2 color: 4 5 6 range: 7\n" + kColours},
        {"ambient separated by blanks", "omniNo=0\nambient=0.1 0.2 0.3\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\n"
                                        "shadowIntensity=0.5\n"},
        {"ambient with two numbers", "omniNo=0\nambient=0.1,0.2\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\n"
                                     "shadowIntensity=0.5\n"},
        {"ambient with four numbers", "omniNo=0\nambient=1,2,3,4\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\n"
                                      "shadowIntensity=0.5\n"},
        {"blank before the equals sign", "omniNo=0\nambient =0.1,0.2,0.3\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\n"
                                         "shadowIntensity=0.5\n"},
        {"key in another case", "omniNo=0\nAmbient=0.1,0.2,0.3\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\n"
                                "shadowIntensity=0.5\n"},
        {"colours out of order", "omniNo=0\ndirectionalColor=1,1,1\nambient=0.1,0.2,0.3\nshadowLight=0,0,-1\n"
                                 "shadowIntensity=0.5\n"},
        {"no intensity", "omniNo=0\nambient=0.1,0.2,0.3\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(levelFiles::parseLights(c.text).error(), Error::BadSyntax) << c.what;
}

TEST(LightsFile, RepeatedCommasInTheColoursReadLikeOne)
{
    // The leading, doubled and trailing commas yield no empty numbers, so ambient still counts as
    // three values. The text also ends without a newline, which shows that the last line doesn't
    // need one.
    const Result<LevelLights> lights = levelFiles::parseLights(
        "omniNo=0\nambient=,0.1,,0.2,0.3,\ndirectionalColor=1,1,1\nshadowLight=0,0,-1\nshadowIntensity=0.5");
    ASSERT_TRUE(lights.ok());
    EXPECT_EQ(lights->ambient, (levelText::Vec3{0.1f, 0.2f, 0.3f}));
}

} // namespace
} // namespace qm
