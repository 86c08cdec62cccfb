// The sample game's battle level B1 as the fixture writer lays it out: the
// grid file read back matches its map, and every fighter and weapon class
// is in the level's archive.
#include "fixtures/battle_samples.h"
#include "fixtures/sample_archives.h"
#include "loaders/levels/grid_file.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::fixtures {
namespace {

// Matches on the end of the name, so a caller can ask for "B1.cm" whatever stands before it in the
// entry. The first match in list order wins. The pointer goes into the given vector, which must
// outlive it and stay unchanged; null means no entry ends that way.
const ArchiveFile* entry(const std::vector<ArchiveFile>& files, std::string_view suffix)
{
    for (const ArchiveFile& file : files)
        if (file.name.size() >= suffix.size() && file.name.ends_with(suffix)) return &file;
    return nullptr;
}

TEST(BattleSamples, B1GridReadsBackAsItsMap)
{
    const SampleArchives archives = sampleArchives();
    // Asserted first because at() throws on a missing key, which would end the test without this
    // clear message.
    ASSERT_TRUE(archives.contains("B1/other.dat"));
    const ArchiveFile* gridFile = entry(archives.at("B1/other.dat"), "B1.cm");
    ASSERT_NE(gridFile, nullptr);
    // The view borrows the entry's bytes without copying; they belong to archives, which lives
    // until the test ends.
    const Result<LevelGrid> grid =
        levelFiles::parseGrid(std::string_view(reinterpret_cast<const char*>(gridFile->bytes.data()), gridFile->bytes.size()));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->width, 12u);
    EXPECT_EQ(grid->height, 10u);
    EXPECT_EQ(grid->centerX, kBattleOriginB1[0]);
    EXPECT_EQ(grid->xSize, kBattleCellB1);
    // Cells lie row after row, 12 to a row, so row 2, column 3 is cell 2 * 12 + 3 = 27. A '#' in
    // the map must read back as 1, any other character as 0.
    for (uint32_t row = 0; row < 10; ++row)
        for (uint32_t column = 0; column < 12; ++column)
            EXPECT_EQ(grid->cells[row * 12 + column], kBattleMapB1[row][column] == '#' ? 1 : 0) << column << "," << row;
}

TEST(BattleSamples, B1HoldsItsFightersAndWeapons)
{
    const SampleArchives archives = sampleArchives();
    const std::vector<ArchiveFile>& other = archives.at("B1/other.dat");
    for (const std::string_view name : {"B1.lev", "traveller.hro", "ranger.hro", "sentry.hro", "m1.ftr", "brute.ss", "barrel.ftr",
                                        "sword.wpn", "bow.wpn", "claws.wpn"})
        EXPECT_NE(entry(other, name), nullptr) << name;
    const ArchiveFile* level = entry(other, "B1.lev");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(std::string(level->bytes.begin(), level->bytes.end()).find("iscombat"), std::string::npos);
    const ArchiveFile* brute = entry(other, "m1.ftr");
    ASSERT_NE(brute, nullptr);
    const std::string text(brute->bytes.begin(), brute->bytes.end());
    // The fighter pulls in brute.ss by name, so the two entries must travel together; the loop
    // above checks that brute.ss is there.
    EXPECT_NE(text.find("#include brute.ss"), std::string::npos);
    EXPECT_NE(text.find("footprint_tiles = 4"), std::string::npos);
}

TEST(BattleSamples, B1HoldsTheDeviceClassesAndNumberedWeapons)
{
    const SampleArchives archives = sampleArchives();
    const std::vector<ArchiveFile>& other = archives.at("B1/other.dat");
    // A missing entry gives an empty text, in which no expected piece can be found, so the check
    // fails with its name printed instead of following a null pointer.
    const auto textOf = [&](std::string_view name) {
        const ArchiveFile* file = entry(other, name);
        return file ? std::string(file->bytes.begin(), file->bytes.end()) : std::string();
    };
    for (const std::string_view name : {kTimeBombClass, kDecoyClass, kBombBlastClass})
        EXPECT_NE(textOf(name).find("#inherit"), std::string::npos) << name;
    EXPECT_NE(textOf(kBombBlastClass).find("classic_id = 1002"), std::string::npos);
    // The barrel names its blast weapon without an extension. The first row below checks that
    // weapon's own file, which carries the same classic_id, 1002, as the bomb blast class.
    EXPECT_NE(textOf("barrel.ftr").find("blast_weapon = \"barrel_blast\""), std::string::npos);
    // Each row is one piece of text that its file must contain, compared character for character,
    // spaces included. A file with several values to check has several rows.
    const struct {
        std::string_view file;
        std::string_view expected;
    } cases[] = {
        {"barrel_blast.wpn", "classic_id = 1002"},
        {"grenade.wpn", "ammo = -1"},
        {"grenade_spare.wpn", "classic_id = 1051"},
        {"rifle.wpn", "ammo = 3001"},
        {"rifle_rounds.itm", "count = 1"},
        {"rifle_rounds.itm", "kind = 10"},
        {"bandage.itm", "kind = 20"},
        {"bandage.itm", "hp = 30"},
        {"bandage.itm", "place = 1"},
        {"bandage.itm", "owner = \"ranger\""},
        {"traveller.hro", "max_hp = 40"},
        {"sentry.hro", "hp = 18"},
        {"pistol.wpn", "ammo = 7"},
        {"pistol_rounds.itm", "count = 12"},
        {"pistol_rounds_spare.itm", "count = 5"},
    };
    for (const auto& c : cases) EXPECT_NE(textOf(c.file).find(c.expected), std::string::npos) << c.file << " " << c.expected;
}

} // namespace
} // namespace qm::fixtures
