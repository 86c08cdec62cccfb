// The classic entity scan: the nameID scan of one text, the search through
// include lines in an archive, the entity record, and the whole walk over a
// synthetic common/other.dat and a level's other.dat.
#include "classic/data/entity_scan.h"
#include "classic/data/name_id.h"
#include "fixtures/archive_writer.h"
#include "fixtures/classic_writer.h"
#include "fixtures/large_game.h"
#include "fixtures/sample_game.h"
#include "loaders/store/archive.h"
#include "platform/checked.h"
#include "platform/files.h"
#include "script/values/text_writer.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qm::classic {
namespace {

// Tests the scan from its smallest step up to the full walk. scanNameId reads a value from one
// text, findInclude finds the next include line, and findNameId joins the two by following
// includes through an archive. makeEntity turns a result into a record, and scanEntities does all
// of this for the common archive and then for the given folders. ArchiveFolder writes the archives
// and opens them again. The last test uses the single-text functions as its measure for the full
// walk, so a fault in those should be looked for in the earlier tests first.
TEST(ClassicEntityScan, NameIdOfOneText)
{
    struct Case {
        std::string_view text;
        std::optional<float> value;
    };
    // The last valid assignment wins, so 1 and then 2 gives 2. A malformed number such as 1.2.3
    // leaves the earlier value standing, but a quoted text that is no number clears it. The name
    // must be a whole word, so xnameID, _nameID and nameID2 do not count while a.nameID does.
    // Comments and strings are skipped, and one left open at the end does not undo a value found
    // before it.
    const Case cases[] = {
        {"nameID = 12;", 12.0f},
        {"NAMEID=12", 12.0f},
        {"nameID == 12", std::nullopt},
        {"// nameID = 12", std::nullopt},
        {"/* nameID = 12 */", std::nullopt},
        {"nameID = 1; nameID = 2;", 2.0f},
        {"nameID = 2; nameID = 1.2.3;", 2.0f},
        {"xnameID = 5", std::nullopt},
        {"nameID2 = 5", std::nullopt},
        {"s = \"nameID = 5\";", std::nullopt},
        {"nameID = -3.7", -3.7f},
        {"nameID = \"7\"", 7.0f},
        {"nameID = 4; nameID = \"abc\";", std::nullopt},
        {"nameID = 9; /* open", 9.0f},
        {"nameID = 9; \" open", 9.0f},
        {"nameID\t =\t 5.", 5.0f},
        {"nameID = -", std::nullopt},
        {"nameID = x", std::nullopt},
        {"a.nameID = 3", 3.0f},
        {"_nameID = 3", std::nullopt},
        {"nameID = 3 // nameID = 4\nnameID = 5;", 5.0f},
        {"A very long line without the name but with n and N and / and more text nameid = 8 ok", 8.0f},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(scanNameId(c.text), c.value) << c.text;
}

TEST(ClassicEntityScan, IncludeLines)
{
    // The result is the offset of the "#": the "x" and the line break before it take up 2
    // characters.
    EXPECT_EQ(findInclude("x\n#INCLUDE base.s", 0), 2u);
    // A space has to follow the word; a tab does not count.
    EXPECT_EQ(findInclude("#include\tbase.s", 0), std::nullopt);
    // Starting at 1 passes over the first include, and the second begins after the 11 characters
    // of the first line.
    EXPECT_EQ(findInclude("#include a\n#include b", 1), 11u);
    EXPECT_EQ(findInclude("#includ", 0), std::nullopt);
}

// A temporary folder together with an open handle to it, for tests that need real archives on
// disk.
class ArchiveFolder {
public:
    ArchiveFolder() : dir(std::move(files::Dir::open(nullptr, folder.path()).value())) {}

    // ASSERT needs a function that returns void. On failure it leaves this helper but not the test
    // that called it.
    void write(const std::string& path, const std::vector<fixtures::ArchiveFile>& entries)
    {
        ASSERT_TRUE(fixtures::writeArchive(folder.file(path), entries).ok());
    }
    Archive open(const std::string& path) { return std::move(Archive::open(systemIo(), dirHandleOf(dir), path).value()); }

    // Must stay before dir: members are initialised in the order of declaration, and the
    // constructor opens dir from this folder's path.
    testing::TempDir folder;
    files::Dir dir;
};

TEST(ClassicEntityScan, NameIdThroughIncludes)
{
    ArchiveFolder data;
    // l1.s to l5.s form a chain with the value at its end, so the number of includes followed can
    // be set against the depth allowed.
    std::vector<fixtures::ArchiveFile> entries = {
        fixtures::archiveFile("classes\\base.s", "nameID = 21;"),
        fixtures::archiveFile("classes\\empty.s", ""),
        fixtures::archiveFile("classes\\l1.s", "#include l2.s"),
        fixtures::archiveFile("classes\\l2.s", "#include l3.s"),
        fixtures::archiveFile("classes\\l3.s", "#include l4.s"),
        fixtures::archiveFile("classes\\l4.s", "#include l5.s"),
        fixtures::archiveFile("classes\\l5.s", "nameID = 5;"),
    };
    data.write("other.dat", entries);
    const Archive archive = data.open("other.dat");
    const std::string tooLong = "#include " + std::string(130, 'x');
    struct Case {
        std::string_view text;
        uint32_t depth;
        std::optional<float> value;
    };
    // The depth is the number of includes that may be followed in a row. From l2.s the value in
    // l5.s is four files away and found at depth 4; from l1.s it is five away and needs depth 5. A
    // value in the text itself goes before any include. Includes that are missing or empty are
    // passed over for the next one, and an include inside a comment is still followed.
    const Case cases[] = {
        {"#include base.s\n", 1, 21.0f},
        {"#include base.s\n", 0, std::nullopt},
        {"#INCLUDE BASE.S\n", 1, 21.0f},
        {"#include\tbase.s\n", 1, std::nullopt},
        {"/* #include base.s */", 1, 21.0f},
        {"#include missing.s\n#include empty.s\n#include base.s", 1, 21.0f},
        {"nameID = 3;\n#include base.s\n", 1, 3.0f},
        {"#include l2.s", 4, 5.0f},   // the value four includes down
        {"#include l1.s", 4, std::nullopt},  // five down
        {"#include l1.s", 5, 5.0f},
        {tooLong, 4, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(findNameId(archive, c.text, c.depth), c.value) << c.text << " " << c.depth;
}

TEST(ClassicEntityScan, EntityRecords)
{
    std::pmr::monotonic_buffer_resource arena;
    Result<ClassicEntity> entity =
        makeEntity(arena, 0, "common/other.dat", "classes\\ft_guard.ss", "guard", -3.7f, "text", true);
    ASSERT_TRUE(entity.ok());
    // The fraction is cut off towards zero, so -3.7 becomes -3. classicId holds the same 32 bits
    // without a sign, which is 4294967293.
    EXPECT_EQ(entity->nameId, -3);
    EXPECT_EQ(entity->classicId, static_cast<uint32_t>(-3));
    EXPECT_EQ(entity->baseName, "ft_guard");
    EXPECT_EQ(entity->archive, "common/other.dat");
    EXPECT_TRUE(entity->secondName.empty());

    struct Case {
        std::optional<float> nameId;
        std::optional<int32_t> converted;
    };
    // No value stays no value, while NaN and numbers beyond the 64-bit range become 0. A number
    // that fits in 64 bits but not in 32 keeps its low 32 bits: 5000000000 less 4294967296 is
    // 705032704.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {12.9f, 12}, {-0.5f, 0}, {NAN, 0}, {1e19f, 0}, {-1e19f, 0},
        {5e9f, static_cast<int32_t>(static_cast<uint32_t>(5000000000ull))},
    };
    for (const Case& c : cases) {
        Result<ClassicEntity> made = makeEntity(arena, 1, "a", "classes\\cw_x.s", "x", c.nameId, "", false);
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made->nameId, c.converted);
        // The last argument is false here, and base names are left empty; with true, the record
        // above had "ft_guard".
        EXPECT_TRUE(made->baseName.empty());
    }

    std::string path;
    StringWriter writer(path);
    ASSERT_TRUE(writeOtherDatPath(writer, "L01").ok());
    EXPECT_EQ(path, "L01/other.dat");
    // Indexed by the scan's kind. The mapping cannot be reversed, since kinds 1 and 4 share a
    // table kind and so do 2 and 3.
    const uint8_t tableKinds[] = {1, 2, 3, 3, 2, 0};
    for (uint8_t kind = 0; kind < 6; ++kind) EXPECT_EQ(entityTableKind(kind), tableKinds[kind]);
}

TEST(ClassicEntityScan, WholeWalkOverSyntheticArchives)
{
    const std::vector<fixtures::EntityScript> scripts = fixtures::entityScripts(200);
    std::vector<fixtures::ArchiveFile> common;
    for (const fixtures::EntityScript& entity : scripts) common.push_back(fixtures::classScriptEntry(entity.script));
    // Not entities: a prefix without its extension, and a file outside classes\.
    common.push_back(fixtures::archiveFile("classes\\ft_wrong.s", "nameID = 1;"));
    common.push_back(fixtures::archiveFile("other\\ft_x.ss", "nameID = 1;"));
    ArchiveFolder data;
    data.write("common/other.dat", common);
    data.write("L01/other.dat", {fixtures::archiveFile("heroes\\Scout.hro", "nameID = 77;")});

    std::pmr::monotonic_buffer_resource arena;
    // A folder name that leads outside and one that does not exist add no entities, and neither
    // makes the scan fail.
    const std::string_view folders[] = {"L01", "../escape", "missing"};
    Result<std::vector<ClassicEntity>> found = scanEntities(systemIo(), dirHandleOf(data.dir), folders, arena, true);
    ASSERT_TRUE(found.ok());

    // Class scripts with a prefix first, in archive order, then the heroes of each archive.
    struct Expected {
        std::string name;
        uint8_t kind;
        std::optional<int32_t> id;
    };
    std::vector<Expected> expected;
    // Two passes over the same scripts build the expected order, because heroes come after the
    // prefixed scripts wherever they stand in the archive.
    for (const fixtures::EntityScript& entity : scripts)
        if (entity.listed && entity.kind != 5) expected.push_back({entity.expectedName, entity.kind, entity.classicId});
    for (const fixtures::EntityScript& entity : scripts)
        if (entity.listed && entity.kind == 5) expected.push_back({entity.expectedName, entity.kind, entity.classicId});
    expected.push_back({"Scout", 5, 77});

    // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(found->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ClassicEntity& entity = (*found)[i];
        EXPECT_EQ(entity.name, expected[i].name) << i;
        EXPECT_EQ(entity.kind, expected[i].kind) << entity.name;
        EXPECT_EQ(entity.nameId, expected[i].id) << entity.name;
        // Without a nameID the classic id is 0, so nameId is the field that tells a missing value
        // from a real 0.
        EXPECT_EQ(entity.classicId, static_cast<uint32_t>(expected[i].id.value_or(0))) << entity.name;
        EXPECT_FALSE(entity.source.empty()) << entity.name;
    }
    EXPECT_EQ(found->back().archive, "L01/other.dat");
    EXPECT_EQ((*found)[0].archive, "common/other.dat");
    // The path and the base name keep the upper-case spelling of the archive, although the prefix
    // was matched without regard to case.
    EXPECT_EQ((*found)[0].entryPath, "classes\\FT_fighter0.ss");
    EXPECT_EQ((*found)[0].baseName, "FT_fighter0");
}

} // namespace
} // namespace qm::classic

namespace qm::classic {
namespace {

// Runs the scan over a copy of the sample game and compares name, kind and id as one string for
// each entity, so a failure prints readable lines.
TEST(ClassicEntityScan, SampleGameEntities)
{
    ::qm::testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    files::Dir data = std::move(files::Dir::open(nullptr, game.file("dat")).value());
    std::pmr::monotonic_buffer_resource arena;
    const std::string_view folders[] = {"L01"};
    Result<std::vector<ClassicEntity>> found = scanEntities(systemIo(), dirHandleOf(data), folders, arena, false);
    ASSERT_TRUE(found.ok());
    std::vector<std::string> described;
    for (const ClassicEntity& entity : *found)
        described.push_back(std::string(entity.name) + " " + std::to_string(entity.kind) + " " +
                            std::to_string(static_cast<int32_t>(entity.classicId)));
    // The traveller of the common hero scripts, the common copies of its
    // class and the hunter's that the party takes into other levels, then
    // L01's own.
    EXPECT_EQ(described, (std::vector<std::string>{"warden 0 101", "wolf 0 102", "wp_crossbow 4 201", "wp_torch 4 202",
                                                   "traveller 5 1", "hunter 5 0", "traveller 5 1", "traveller 5 1",
                                                   "hunter 5 0"}));
}

} // namespace
} // namespace qm::classic

namespace qm::classic {
namespace {

// The scan reads the archive a window at a time: scripts in later windows,
// includes that lie in another window and an entry larger than a window must
// give what reading each entry alone gives.
TEST(ClassicEntityScan, WindowedReadsGiveWhatEntryReadsGive)
{
    std::vector<fixtures::ArchiveFile> common = fixtures::includingClassScripts(60);
    // The loop pads the script to at least 1572864 bytes, which is 1.5 MiB. The value stands at
    // the very start, so it is found long before the end of the text.
    std::string big = "nameID = 9;\n";
    while (big.size() < (size_t{3} << 19)) big += "// a long comment that pads the script past one read window\n";
    // Placed in the middle, so there are 30 scripts ahead of the large one and 30 behind it that
    // must still come out right.
    common.insert(common.begin() + 30, fixtures::archiveFile("classes\\ft_big.ss", big));
    ArchiveFolder data;
    data.write("common/other.dat", common);

    std::pmr::monotonic_buffer_resource arena;
    Result<std::vector<ClassicEntity>> found = scanEntities(systemIo(), dirHandleOf(data.dir), {}, arena, false);
    ASSERT_TRUE(found.ok());
    // Each entry written is an entity, so index i means the same script in both lists, and the
    // checks below depend on that.
    ASSERT_EQ(found->size(), common.size());
    Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(data.dir), "common/other.dat");
    ASSERT_TRUE(archive.ok());
    size_t throughIncludes = 0;
    for (size_t i = 0; i < found->size(); ++i) {
        const ClassicEntity& entity = (*found)[i];
        const std::vector<uint8_t>& bytes = common[i].bytes;
        EXPECT_EQ(entity.source, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
            << entity.entryPath;
        // Leaves out scripts without an id and those whose own text holds one. What remains got
        // its id through an include.
        if (!entity.nameId || scanNameId(entity.source)) continue;
        // Found through an include, which the window read too.
        const std::optional<float> alone = findNameId(*archive, entity.source, 4);
        ASSERT_TRUE(alone.has_value()) << entity.entryPath;
        // The record holds an integer and findNameId gives a float, so the float is converted
        // before the two are compared.
        EXPECT_EQ(*entity.nameId, checked::truncateLow32(*alone)) << entity.entryPath;
        ++throughIncludes;
    }
    // Keeps the loop from passing with nothing compared: at least six ids must have come through
    // includes.
    EXPECT_GT(throughIncludes, 5u);
    EXPECT_EQ(found->at(30).nameId, 9);
    // The large script is kept at its full length and not cut at the end of a window.
    EXPECT_EQ(found->at(30).source.size(), big.size());
}

} // namespace
} // namespace qm::classic
