// A level's geometry: the five files in one record; damage in the optional
// second walk map or the paths becomes a warning for the caller to log.
#include "loaders/levels/level_geometry.h"

#include "loaders/level_store.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::LevelStore;
using testing::levelName;

// Reads level geometry through levelFiles::readGeometry and checks the record, the warnings beside
// it and the errors that end the read. Many tests start from fixtures::sampleLevel(), spoil or
// clear single files and write the result into a LevelStore. Damage in the second walk map or the
// paths leaves the read successful with a warning, while damage in the walk map, grid or areas
// fails it. warningTexts reduces the warnings to their texts, in order, so that a whole list can
// be compared at once.
std::vector<std::string> warningTexts(const GeometryRead& read)
{
    std::vector<std::string> texts;
    for (const LevelFileWarning& warning : read.warnings) texts.push_back(warning.text);
    return texts;
}

TEST(LevelGeometry, TheSampleLevelReadsWhole)
{
    LevelStore game;
    game.level("L01", fixtures::sampleLevel());
    const Result<GeometryRead> read = levelFiles::readGeometry(game.store(), levelName("L01"));
    ASSERT_TRUE(read.ok()) << errorName(read.error());
    EXPECT_TRUE(read->warnings.empty());
    const LevelGeometry& geometry = read->geometry;
    ASSERT_TRUE(geometry.walk && geometry.walk2 && geometry.grid);
    EXPECT_EQ(geometry.walk->width, 80u);
    EXPECT_EQ(geometry.walk->height, 60u);
    EXPECT_EQ(geometry.walk2->cells[81].flags, 0x11);
    EXPECT_EQ(geometry.grid->width, 10u);
    // Cells are stored row by row, so this is column 4 of row 2 in a grid 10 wide, index 24.
    EXPECT_EQ(geometry.grid->cells[2 * 10 + 4], 1);
    ASSERT_EQ(geometry.areas.size(), 3u);
    EXPECT_EQ(geometry.areas[0].name, "start");
    EXPECT_EQ(geometry.areas[0].controlPoint, (std::array<float, 2>{200, 300}));
    ASSERT_EQ(geometry.paths.size(), 2u);
    EXPECT_EQ(geometry.paths[0].points.size(), 3u);

    // A wall down column 45 that the link "patrol" crosses from its first
    // end (43, 30, flag bit 1) to its second end (47, 30, flag bit 2).
    const WalkMap& walk = *geometry.walk;
    // Same layout for the walk map: (43, 30) in a map 80 wide is index 30 * 80 + 43 = 2443. y is
    // widened to size_t before the multiplication.
    const auto flags = [&](uint32_t x, uint32_t y) { return walk.cells[size_t{y} * walk.width + x].flags; };
    for (uint32_t y = 0; y < walk.height; ++y) EXPECT_EQ(flags(45, y), 0) << y;
    // The free cells here carry 1, and the link adds 2 at its first end and 4 at its second,
    // giving 3 and 5. It marks only these two cells: 44 and 46 keep a plain 1, and the wall column
    // keeps 0 even where the link crosses it.
    EXPECT_EQ(flags(43, 30), 1 | 2);
    EXPECT_EQ(flags(47, 30), 1 | 4);
    EXPECT_EQ(flags(44, 30), 1);
    EXPECT_EQ(flags(46, 30), 1);
    // Row 30 lies just above the wall's foot in the picture, at height -1; the
    // track's middle point stands 6 higher.
    EXPECT_EQ(walk.cells[size_t{30} * walk.width + 43].height, -1);
    EXPECT_EQ(geometry.paths[0].name, "patrol");
    EXPECT_EQ(geometry.paths[0].link, (levelText::Vec4{43, 30, 47, 30}));
    // The fourth value is the height: -1 at the wall's foot plus 6 gives 5.
    EXPECT_EQ(geometry.paths[0].points[1], (levelText::Vec4{364, 236, 0, 5}));
    EXPECT_EQ(geometry.paths[1].name, "birds");
}

TEST(LevelGeometry, ALevelWithNoFiles)
{
    // Missing maps are empty optionals and missing lists are empty vectors, without a warning. For
    // areas and paths the caller therefore cannot tell a missing file from one with a count of 0.
    LevelStore game;
    const Result<GeometryRead> read = levelFiles::readGeometry(game.store(), levelName("L01"));
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->geometry.walk || read->geometry.walk2 || read->geometry.grid);
    EXPECT_TRUE(read->geometry.areas.empty());
    EXPECT_TRUE(read->geometry.paths.empty());
    EXPECT_TRUE(read->warnings.empty());
}

TEST(LevelGeometry, DamagedOptionalFilesBecomeWarnings)
{
    fixtures::LevelFiles brokenWalk2 = fixtures::sampleLevel();
    // One byte less than the map needs is enough for Truncated.
    brokenWalk2.walk2.pop_back();
    fixtures::LevelFiles brokenPaths = fixtures::sampleLevel();
    // Path "a" is complete and only "b" lacks its link line, yet the case expects no paths at all:
    // one bad path discards the whole list.
    brokenPaths.paths = "pathCnt=2\npathName: a\nlink: 1 2 3 4\npointCnt=0\npathName: b\npointCnt=0\n";
    fixtures::LevelFiles both = brokenWalk2;
    both.paths = brokenPaths.paths;
    fixtures::LevelFiles noWalk2 = fixtures::sampleLevel();
    // An emptied file counts as absent, so it gives no warning, unlike the shortened one above.
    noWalk2.walk2.clear();
    noWalk2.paths = "pathCnt=0\n";

    // A warning's text is the level name with the file's extension, then the error's name. The
    // second walk map is reported before the paths.
    const struct {
        const char* what;
        fixtures::LevelFiles files;
        std::vector<std::string> warnings;
        bool walk2;
        size_t paths;
    } cases[] = {
        {"broken walk2", brokenWalk2, {"L01.wm2: Truncated"}, false, 2},
        {"path without link", brokenPaths, {"L01.ap: BadSyntax"}, true, 0},
        {"both, in file order", both, {"L01.wm2: Truncated", "L01.ap: BadSyntax"}, false, 0},
        {"walk2 absent and no paths", noWalk2, {}, false, 0},
    };
    for (const auto& c : cases) {
        LevelStore game;
        game.level("L01", c.files);
        const Result<GeometryRead> read = levelFiles::readGeometry(game.store(), levelName("L01"));
        ASSERT_TRUE(read.ok()) << c.what;
        EXPECT_EQ(warningTexts(*read), c.warnings) << c.what;
        EXPECT_EQ(read->geometry.walk2.has_value(), c.walk2) << c.what;
        // The required files are intact in every case and must survive the damage beside them.
        EXPECT_TRUE(read->geometry.walk.has_value()) << c.what;
        EXPECT_EQ(read->geometry.paths.size(), c.paths) << c.what;
        EXPECT_EQ(read->geometry.areas.size(), 3u) << c.what;
    }
}

TEST(LevelGeometry, DamageInRequiredFilesFailsTheRead)
{
    fixtures::LevelFiles areas = fixtures::sampleLevel();
    areas.areas = "areaCnt=1\nareaName: a\npointCnt=0\n";
    fixtures::LevelFiles grid = fixtures::sampleLevel();
    grid.grid = "centerX=0\n";
    fixtures::LevelFiles walk = fixtures::sampleLevel();
    // The size must match exactly: one byte too many is reported as Truncated, just like one too
    // few.
    walk.walk.push_back(0);
    const struct {
        const char* what;
        fixtures::LevelFiles files;
        Error error;
    } cases[] = {
        {"area without points", areas, Error::BadSyntax},
        {"grid cut short", grid, Error::BadSyntax},
        {"walk map one byte too long", walk, Error::Truncated},
    };
    for (const auto& c : cases) {
        LevelStore game;
        game.level("L01", c.files);
        EXPECT_EQ(levelFiles::readGeometry(game.store(), levelName("L01")).error(), c.error) << c.what;
    }
}

TEST(LevelGeometry, ReadErrorsOtherThanMissingFilesPassThrough)
{
    // The archive's directory reads; the entry behind it does not. Declared
    // first: the store's archives close their files through it.
    testing::FailingReadsIo io(32 + 128);
    LevelStore game;
    // The paths file is one whose damage would only be a warning. A failing read is not damage, so
    // it must still end the whole read with its own error.
    game.level("L01", {.paths = "pathCnt=0\n"});
    EXPECT_EQ(levelFiles::readGeometry(game.store(io), levelName("L01")).error(), Error::InputOutput);
}

TEST(LevelGeometry, LooseFilesTakeThePlaceOfArchiveEntries)
{
    LevelStore game;
    game.level("L01", fixtures::sampleLevel());
    AssetStore& store = game.store(systemIo(), true);
    // The archive still holds the sample's paths.ap with two paths. Getting just "mod" back shows
    // that the loose file replaces that entry and is not merged with it. A path may have no
    // points, unlike an area.
    game.folder.text("loose/levels/L01/paths.ap", "pathCnt=1\npathName: mod\nlink: 0 0 0 0\npointCnt=0\n");
    const Result<GeometryRead> read = levelFiles::readGeometry(store, levelName("L01"));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->geometry.paths.size(), 1u);
    EXPECT_EQ(read->geometry.paths[0].name, "mod");
}

} // namespace
} // namespace qm
