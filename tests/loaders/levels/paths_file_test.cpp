// Paths: a name, a link of four numbers and a list of four-number points.
#include "loaders/levels/paths_file.h"

#include "fixtures/level_writer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PathsFile, WrittenPathsReadBack)
{
    // The second path has an empty name, an all-zero link and no points, so the reader must accept
    // a name line with nothing after its key and a point count of zero.
    const fixtures::PathRows rows[] = {
        {"patrol", {1, 2, 3, 4}, {{1, 2, 3, 4}, {-5, 6.5f, 7, 8}}},
        {"", {0, 0, 0, 0}, {}},
    };
    const Result<std::vector<LevelPath>> paths = levelFiles::parsePaths(fixtures::pathsText(rows));
    ASSERT_TRUE(paths.ok()) << errorName(paths.error());
    ASSERT_EQ(paths->size(), 2u);
    EXPECT_EQ((*paths)[0].name, "patrol");
    EXPECT_EQ((*paths)[0].link, (levelText::Vec4{1, 2, 3, 4}));
    EXPECT_EQ((*paths)[0].points, (std::vector<levelText::Vec4>{{1, 2, 3, 4}, {-5, 6.5f, 7, 8}}));
    EXPECT_EQ((*paths)[1].name, "");
    EXPECT_TRUE((*paths)[1].points.empty());
}

TEST(PathsFile, LinkSeparators)
{
    // The letters s, x, d and y work as separators before or after a number, alone or mixed with
    // blanks and commas. Each spelling must give 1, 2, 3, 4.
    const char* links[] = {"1 2 3 4", "1,2,3,4", "1s2x3d4y", "1s 2x, 3d 4y", "s1x2d3y4"};
    for (const char* link : links) {
        const Result<std::vector<LevelPath>> paths =
            levelFiles::parsePaths("pathCnt=1\npathName: p\nlink: " + std::string(link) + "\npointCnt=0\n");
        ASSERT_TRUE(paths.ok()) << link;
        EXPECT_EQ(paths->at(0).link, (levelText::Vec4{1, 2, 3, 4})) << link;
    }
}

TEST(PathsFile, BrokenFilesAreBadSyntax)
{
    // Points are stricter than links: blanks or a trailing letter, both fine in a link, are
    // refused in a point. In the case of the second path, the first one is complete, so the error
    // can only come from the path that lacks its link.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"no count", "pathName: p\n"},
        {"count larger than the file", "pathCnt=99\npathName: p\nlink: 1 2 3 4\npointCnt=0\n"},
        {"second path without link", "pathCnt=2\npathName: a\nlink: 1 2 3 4\npointCnt=0\npathName: b\npointCnt=0\n"},
        {"link with three numbers", "pathCnt=1\npathName: p\nlink: 1 2 3\npointCnt=0\n"},
        {"point count larger than the file", "pathCnt=1\npathName: p\nlink: 1 2 3 4\npointCnt=999\n"},
        {"point separated by blanks", "pathCnt=1\npathName: p\nlink: 1 2 3 4\npointCnt=1\n1 2 3 4\n"},
        {"point with letters", "pathCnt=1\npathName: p\nlink: 1 2 3 4\npointCnt=1\n1,2,3,4y\n"},
    };
    // The case's description is printed on a mismatch, as the loop gives no other hint of which
    // text failed.
    for (const auto& c : cases) EXPECT_EQ(levelFiles::parsePaths(c.text).error(), Error::BadSyntax) << c.what;
}

} // namespace
} // namespace qm
