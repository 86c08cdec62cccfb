// The level an archive of the viewer belongs to.
#include "ui/viewer/entries.h"

#include <gtest/gtest.h>

namespace qm::viewer {
namespace {

// Feeds entry paths to levelOfEntry and expects the folder part before the last name, with doubled
// and trailing slashes ignored. The lower-case folder "common" gives no level, and neither does a
// path without a folder.
TEST(LevelOfEntry, IsTheParentFolderOfALevelsArchive)
{
    struct Case {
        std::string_view path;
        std::optional<std::string_view> level;
    };
    const Case cases[] = {
        {"L01/sprite.dat", "L01"},
        {"L01/other.dat/", "L01"},
        {"a/b/sprite.dat", "a/b"},
        {"L01//sprite.dat", "L01"},
        {"common/sprite.dat", std::nullopt},
        {"Common/sprite.dat", "Common"},
        {"sprite.dat", std::nullopt},
        {"/sprite.dat", std::nullopt},
        {"", std::nullopt},
        {"///", std::nullopt},
    };
    for (const Case& one : cases) EXPECT_EQ(levelOfEntry(one.path), one.level) << one.path;
}

} // namespace
} // namespace qm::viewer
