// Reading project manifests: the summary's rules, the text slices, and finding
// the manifest in a folder or package.
#include "loaders/store/manifest.h"

#include "fixtures/project_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qm {
namespace {

// The major number is in the low 16 bits and the minor in the high 16, so 12.3 is 12 + 3 * 65536 =
// 196620. Packed values therefore do not sort by version: 0.1 is 65536, while 1.0 is just 1.
constexpr uint32_t version(uint16_t major, uint16_t minor) { return uint32_t{major} | (uint32_t{minor} << 16); }

// An empty text gives the defaults: engine 0.1, the classic format, a base that is not Russian,
// and no id or title. Lines are applied in order over these. Keys are matched with their case,
// spaces around key and value are dropped, and a line without "=" or without a key changes
// nothing. Only the first "=" splits, so a title may contain others.
TEST(ManifestSummary, KeysValuesAndTheirEdges)
{
    // Longer than the 128 bytes a summary keeps of a title.
    const std::string title200(200, 't');
    struct Case {
        std::string text;
        // A version that cannot be read leaves the earlier value: after "3.0", "x.1" still gives
        // 3.0, and 65536 does not fit its 16 bits. A missing minor counts as 0, a third number is
        // ignored, and a plus sign and underscores between digits are accepted, so "+1_2.0_3" is
        // 12.3.
        uint32_t engine;
        // Only the exact values "qms" and "classic" set the format; "QMS" leaves what an earlier
        // line chose.
        ProjectFormat format;
        // Set by "ru" and cleared again by "en". Another value such as "de" changes nothing, so
        // "ru" followed by "de" stays true.
        bool russian;
        std::string_view id;
        std::string title;
    };
    const Case cases[] = {
        {"", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = 0.1", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = 0", version(0, 0), ProjectFormat::Classic, false, "", ""},
        {"engine = 1.0", version(1, 0), ProjectFormat::Classic, false, "", ""},
        {"engine = 0.2", version(0, 2), ProjectFormat::Classic, false, "", ""},
        {"engine = 2", version(2, 0), ProjectFormat::Classic, false, "", ""},
        {"engine = 0.1.7", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = +1_2.0_3", version(12, 3), ProjectFormat::Classic, false, "", ""},
        {"engine = x.1", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = 3.0\nengine = x.1", version(3, 0), ProjectFormat::Classic, false, "", ""},
        {"engine = 65536", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = -0", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = 1.", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"engine = 65535.65535", version(65535, 65535), ProjectFormat::Classic, false, "", ""},
        {"Format = qms", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"format=qms", version(0, 1), ProjectFormat::Qms, false, "", ""},
        {"format = qms\nformat = QMS", version(0, 1), ProjectFormat::Qms, false, "", ""},
        {"format = qms\nformat = classic", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"title = " + title200, version(0, 1), ProjectFormat::Classic, false, "", std::string(128, 't')},
        {"base = ru", version(0, 1), ProjectFormat::Classic, true, "", ""},
        {"base = RU", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"base = ru\nbase = de", version(0, 1), ProjectFormat::Classic, true, "", ""},
        {"base = ru\nbase = en", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"  \t# format = qms", version(0, 1), ProjectFormat::Classic, false, "", ""},
        {"id = a\r\nid=b c \r\n", version(0, 1), ProjectFormat::Classic, false, "b c", ""},
        {"format qms\n=qms\ntitle = a = b", version(0, 1), ProjectFormat::Classic, false, "", "a = b"},
    };
    for (const Case& c : cases) {
        const ManifestSummary s = manifest::readSummary(c.text);
        EXPECT_EQ(s.engineVersion, c.engine) << c.text;
        EXPECT_EQ(s.format, c.format) << c.text;
        EXPECT_EQ(s.baseIsRussian, c.russian) << c.text;
        EXPECT_EQ(s.id.view(), c.id) << c.text;
        EXPECT_EQ(s.title.view(), c.title) << c.text;
    }
}

// An id keeps up to 64 bytes and a title up to 128. A UTF-8 character that would cross the limit
// is dropped whole.
TEST(ManifestSummary, IdsAndTitlesAreCutAtTheLastWholeCharacter)
{
    struct Case {
        std::string line;
        std::string id;
        std::string title;
    };
    // Two bytes in UTF-8: after 62 letters it ends exactly at 64 and stays, after 63 it would end
    // at 65 and goes.
    const std::string cyrillic = "\xd0\x98";
    // Three bytes: after 125 letters it ends at 128 and stays, after 126 it would end at 129 and
    // goes.
    const std::string euro = "\xe2\x82\xac";
    const Case cases[] = {
        {"id = " + std::string(63, 'i') + cyrillic + "tail", std::string(63, 'i'), ""},
        {"id = " + std::string(62, 'i') + cyrillic + "tail", std::string(62, 'i') + cyrillic, ""},
        {"id = " + std::string(64, 'i') + cyrillic, std::string(64, 'i'), ""},
        {"title = " + std::string(126, 't') + euro, "", std::string(126, 't')},
        {"title = " + std::string(125, 't') + euro + "x", "", std::string(125, 't') + euro},
        // Stray continuation bytes are no character to keep whole: cut as bytes.
        {"id = " + std::string(60, 'i') + std::string(8, '\x80'), std::string(60, 'i') + std::string(4, '\x80'), ""},
    };
    for (const Case& c : cases) {
        const ManifestSummary s = manifest::readSummary(c.line);
        EXPECT_EQ(s.id.view(), c.id) << c.line;
        EXPECT_EQ(s.title.view(), c.title) << c.line;
    }
}

TEST(ManifestVersion, OnlyZeroPointZeroAndZeroPointOneAreReadable)
{
    EXPECT_TRUE(manifest::isReadable(version(0, 0)));
    EXPECT_TRUE(manifest::isReadable(version(0, 1)));
    EXPECT_FALSE(manifest::isReadable(version(0, 2)));
    // Version 1.0 packs to 1, below the 65536 of 0.1, so a plain "not greater than 0.1" test on
    // the packed number would wrongly accept it.
    EXPECT_FALSE(manifest::isReadable(version(1, 0)));
    EXPECT_FALSE(manifest::isReadable(version(1, 1)));
    EXPECT_FALSE(manifest::isReadable(version(2, 0)));
}

// parse keeps values as text and does not judge them: engine stays "0.2" and base stays "de",
// which readSummary would pass over. The second game line replaces the first, while "Game" is a
// different key and is ignored.
TEST(ManifestParse, SlicesWithDefaultsAndLastLineWins)
{
    const Manifest empty = manifest::parse("");
    EXPECT_EQ(empty.base, "en");
    EXPECT_EQ(empty.language, "en");
    EXPECT_TRUE(empty.format.empty() && empty.game.empty() && empty.engine.empty());

    const Manifest m = manifest::parse("format = qms\nengine=0.2\ngame = /a b/hd \nlanguage = ru\nbase=de\n"
                                       "id=x\ntitle= T \ngame = /games/hd\nunknown = 1\nGame = no\n");
    EXPECT_EQ(m.format, "qms");
    EXPECT_EQ(m.engine, "0.2");
    EXPECT_EQ(m.game, "/games/hd");
    EXPECT_EQ(m.language, "ru");
    EXPECT_EQ(m.base, "de");
    EXPECT_EQ(m.id, "x");
    EXPECT_EQ(m.title, "T");
}

// read has no error to return: a missing folder and a folder without a manifest both give an empty
// text.
TEST(ManifestRead, FromAFolderUpToItsLimit)
{
    const testing::TempDir dir;
    EXPECT_EQ(manifest::read(systemIo(), dir.file("missing")), "");
    EXPECT_EQ(manifest::read(systemIo(), dir.path()), "");
    ASSERT_TRUE(fixtures::writeProjectFolder(dir.file("p"), "title = P\n", {}).ok());
    EXPECT_EQ(manifest::read(systemIo(), dir.file("p")), "title = P\n");
    EXPECT_EQ(manifest::read(systemIo(), dir.file("p/")), "title = P\n");

    // A manifest of exactly the limit is read whole. One byte more gives an empty text rather than
    // a cut one, which could end in the middle of a line.
    const std::string limit(manifest::kReadLimit, '#');
    ASSERT_TRUE(fixtures::writeProjectFolder(dir.file("q"), limit, {}).ok());
    EXPECT_EQ(manifest::read(systemIo(), dir.file("q")), limit);
    ASSERT_TRUE(fixtures::writeProjectFolder(dir.file("r"), limit + "#", {}).ok());
    EXPECT_EQ(manifest::read(systemIo(), dir.file("r")), "");
}

TEST(ManifestRead, FromAPackageByItsExactEntryName)
{
    const testing::TempDir dir;
    const fixtures::PackageFile source[] = {fixtures::packageFile("src/main.qms", "module main;")};
    ASSERT_TRUE(fixtures::writeProjectPackage(dir.file("p.QMP"), "title = P\n", source).ok());
    EXPECT_EQ(manifest::read(systemIo(), dir.file("p.QMP")), "title = P\n");

    // Written without a manifest of its own, so the only candidate differs in case. Package::find
    // ignores case, but the manifest's name has to match exactly.
    const fixtures::PackageFile otherCase[] = {fixtures::packageFile("Quillmoor.mod", "title = Q\n")};
    ASSERT_TRUE(fixtures::writeProjectPackage(dir.file("q.qmp"), std::nullopt, otherCase).ok());
    EXPECT_EQ(manifest::read(systemIo(), dir.file("q.qmp")), "");

    // The magic is right, but the bytes after it read as an entry count and an index size far
    // beyond this 18-byte file.
    testing::writeFileText(dir.file("broken.qmp"), "QMP1 not a package");
    EXPECT_EQ(manifest::read(systemIo(), dir.file("broken.qmp")), "");
    EXPECT_EQ(manifest::read(systemIo(), dir.file("missing.qmp")), "");
}

TEST(ManifestRead, APackagePathWithoutAFolderIsInTheWorkingFolder)
{
    const testing::TempDir dir;
    ASSERT_TRUE(fixtures::writeProjectPackage(dir.file("w.qmp"), "id = w\n", {}).ok());
    const std::string saved = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is put back before the result is checked
    // and before the temporary folder goes away, and nothing in between can leave the test early.
    std::filesystem::current_path(dir.path());
    const std::string text = manifest::read(systemIo(), "w.qmp");
    std::filesystem::current_path(saved);
    EXPECT_EQ(text, "id = w\n");
}

} // namespace
} // namespace qm
