/*
 * Runs tables of candidate strings through SafePath::check and isSafeName and compares each
 * verdict with the expected one. An accepted path must come back unchanged through view(), and a
 * refused one must report NotFound. Both length limits are tested on their two sides: 255 and 256
 * bytes for a segment, 1024 and 1025 for a whole path.
 */
#include "loaders/store/safe_path.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Segments of 99 bytes joined by '/', cut to the length.
std::string pathOfLength(size_t length)
{
    // Segments stay well under the 255-byte limit, so only the total length can decide the result.
    // The length must be at least 1, because back() needs a byte to look at.
    std::string path;
    while (path.size() < length) path += path.size() % 100 == 99 ? '/' : 'a';
    // A length such as 200 would end in '/', and a trailing separator is refused whatever the
    // length.
    if (path.back() == '/') path.back() = 'a';
    return path;
}

struct PathCase {
    std::string path;
    bool safe;
};

TEST(SafePath, AcceptsRelativePathsAndRefusesEveryWayOut)
{
    const PathCase cases[] = {
        {"common/other.dat", true},
        {"L01/sprite.dat", true},
        {"gfx_3d\\textures\\Wall.3DF", true},
        {"a", true},
        {"..a/b..", true},
        {".hidden/x", true},
        {"a/b.c/d", true},
        {"ab:c", true},  // a colon after the second byte is no drive
        {"", false},
        {"..", false},
        {".", false},
        {"../other.dat", false},
        {"a/../../b", false},
        {"..\\..\\x", false},
        {"a\\..\\b", false},
        {"a/./b", false},
        {"a/", false},
        {"a//b", false},
        {"a\\\\b", false},
        {"/etc/passwd", false},
        {"\\share\\x", false},
        {"C:", false},
        {"c:/windows", false},
        {"C:relative", false},
        {std::string("a\0b", 3), false},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
        {pathOfLength(1024), true},
        {pathOfLength(1025), false},
    };
    for (const PathCase& c : cases) {
        const Result<SafePath> checked = SafePath::check(c.path);
        EXPECT_EQ(checked.ok(), c.safe) << '"' << c.path << '"';
        if (checked) {
            // Backslashes and upper case survive: nothing is normalized on the way in.
            EXPECT_EQ(checked->view(), c.path) << "kept as given";
        } else {
            EXPECT_EQ(checked.error(), Error::NotFound);
        }
    }
}

TEST(SafePath, NamesAreOneSegment)
{
    // Names are stricter than paths: a separator that SafePath accepts inside a path is refused
    // here.
    const PathCase cases[] = {
        {"L01", true},
        {"Level_02.b", true},
        {"", false},
        {"..", false},
        {".", false},
        {"..\\..\\x", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:", false},
        {std::string("L\0", 2), false},
    };
    for (const PathCase& c : cases) EXPECT_EQ(isSafeName(c.path), c.safe) << '"' << c.path << '"';
}

} // namespace
} // namespace qm
