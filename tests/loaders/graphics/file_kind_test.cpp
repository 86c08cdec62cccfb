/*
 * Checks that a path's kind is chosen from its extension alone, without opening a file.
 */
#include "loaders/graphics/file_kind.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FileKind, ByExtensionOfTheLastComponent)
{
    // Picture and texture extensions match in either case, but the sound ones just in lower case.
    // A name that is nothing but ".spr" has no extension, a dot in a folder name does not count,
    // and a slash at the end is ignored.
    const struct {
        const char* path;
        FileKind kind;
    } cases[] = {
        {"a/b.SPR", FileKind::Sprite},
        {"a/b.spz", FileKind::Sprite},
        {"levels/L01/background.Bkg", FileKind::Background},
        {"x.jpg", FileKind::Jpeg},
        {"x.JPG", FileKind::Jpeg},
        {"x.zbf", FileKind::Depth},
        {"textures/wall.3DF", FileKind::Texture},
        {"sounds/door.wav", FileKind::Sound},
        {"music/theme.mp3", FileKind::Sound},
        {"a/b.WAV", FileKind::Other},
        {"a/b.Mp3", FileKind::Other},
        {"a/.spr", FileKind::Other},
        {"a.b/c", FileKind::Other},
        {"a/b.jpeg", FileKind::Other},
        {"a/b.sp", FileKind::Other},
        {"b.spr/", FileKind::Sprite},
        {"", FileKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(assets::fileKind(c.path), c.kind) << c.path;
}

} // namespace
} // namespace qm
