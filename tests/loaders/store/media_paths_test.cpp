// The media path builders: each name part from data passes the path check
// before a path is built, a refused one is NotFound (or none), and a path
// that does not fit its buffer is never cut.
#include "loaders/store/media_paths.h"

#include "loaders/hostile_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qm {
namespace {

// A builder with the name under test in one of its parts; the answer as text,
// "none" or "error: " and the error's name.
struct Builder {
    const char* what;
    std::function<std::string(std::string_view)> build;
    const char* refused;  // the answer to a refused name
};

std::string textOf(const std::optional<std::string>& path) { return path ? *path : "none"; }
std::string textOf(const Result<std::string>& path)
{
    return path ? *path : "error: " + std::string(errorName(path.error()));
}

const Builder kBuilders[] = {
    {"texture", [](std::string_view n) { return textOf(paths::texture(n, 256)); }, "none"},
    {"depthSprite level", [](std::string_view n) { return textOf(paths::depthSprite(n, "door", "spr")); }, "none"},
    {"depthSprite name", [](std::string_view n) { return textOf(paths::depthSprite("L01", n, "spr")); }, "none"},
    {"depthSprite extension", [](std::string_view n) { return textOf(paths::depthSprite("L01", "door", n)); }, "none"},
    {"spriteDat", [](std::string_view n) { return textOf(paths::spriteDat(n)); }, "error: NotFound"},
    {"mp3Name", [](std::string_view n) { return textOf(paths::mp3Name(n)); }, "error: NotFound"},
    {"effectFrame sprite", [](std::string_view n) { return textOf(paths::effectFrame(n, "f1.tga")); }, "error: NotFound"},
    {"effectFrame frame", [](std::string_view n) { return textOf(paths::effectFrame("blast", n)); }, "error: NotFound"},
};

TEST(MediaPaths, EveryBuilderRefusesEveryHostileName)
{
    for (const Builder& builder : kBuilders) {
        for (const std::string_view name : testing::kHostileNames)
            EXPECT_EQ(builder.build(name), builder.refused)
                << builder.what << " \"" << std::string(name) << '"';
    }
}

TEST(MediaPaths, SafeNamesBuildTheirPaths)
{
    struct Case {
        std::string built;
        std::string expected;
    };
    const Case cases[] = {
        {textOf(paths::texture("Wall.3DF", 96)), "textures/Wall.3DF"},
        {textOf(paths::texture("gfx\\wall.3df", 96)), "textures/gfx\\wall.3df"},
        {textOf(paths::depthSprite("L01", "doors/door", "spr")), "levels/L01/sprites/doors/door.spr"},
        {textOf(paths::spriteDat("L01")), "L01/sprite.dat"},
        {textOf(paths::mp3Name("L01")), "L01.mp3"},
        {textOf(paths::mp3Name("..theme")), "..theme.mp3"},
        {textOf(paths::effectFrame("blast", "f2.tga")), "effects/blast/f2.tga"},
        // A level name is one folder, never a path.
        {textOf(paths::spriteDat("L01/x")), "error: NotFound"},
        {textOf(paths::depthSprite("L01/x", "door", "spr")), "none"},
        {textOf(paths::effectFrame("a/b", "f.tga")), "error: NotFound"},
        {textOf(paths::spriteDat("")), "error: NotFound"},
        {textOf(paths::mp3Name("")), "error: NotFound"},
        {textOf(paths::texture("", 96)), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(MediaPaths, PathsPastTheirBufferAreNeverCut)
{
    struct Case {
        std::string built;
        std::string expected;
    };
    const std::string level(245, 'l');  // + "/sprite.dat" = 256
    const Case cases[] = {
        {textOf(paths::spriteDat(level)), level + "/sprite.dat"},
        {textOf(paths::spriteDat(level + "l")), "error: NoSpaceLeft"},
        {textOf(paths::mp3Name(std::string(108, 'm'))), std::string(108, 'm') + ".mp3"},
        {textOf(paths::mp3Name(std::string(109, 'm'))), "error: NoSpaceLeft"},
        {textOf(paths::effectFrame("blast", std::string(146, 'f'))), "effects/blast/" + std::string(146, 'f')},
        {textOf(paths::effectFrame("blast", std::string(147, 'f'))), "error: NoSpaceLeft"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

} // namespace
} // namespace qm
