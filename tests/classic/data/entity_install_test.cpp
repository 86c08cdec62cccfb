// The classic game's start-up data: the string table and its language index,
// and the entity scan installed as the catalogue's table, with the one
// warning a failed install gives.
#include "classic/data/classic_texts.h"
#include "classic/data/entity_install.h"
#include "fixtures/archive_writer.h"
#include "fixtures/refusing_resource.h"
#include "loaders/store_folder.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::classic {
namespace {

// Goes from single values to a filled table: the language number is parsed from a text map, the
// string table is picked out of an archive, and scanned entities are put into a catalogue that the
// rules then refer to. The tests that read archives write them to a StoreFolder first, and two of
// them share the scripts of edgeCaseScripts and pilotHero, so the scan's names can be set against
// the installed ones. installedOf copies a catalogue into plain values for comparison. The failure
// test replaces the log's sink and must put it back before it ends.
TEST(ClassicTexts, LanguageIndexOfText950)
{
    struct Case {
        std::optional<std::string_view> text;  // none: no text 950
        uint8_t language;
    };
    // Digits are read from the start and what follows them is ignored, so "12x" gives 12. A value
    // has to fit in 8 bits: 255 is kept and 256 becomes 0. A text that does not begin with a
    // digit, even for a leading space, gives 0 as well.
    const Case cases[] = {
        {"3", 3}, {"12x", 12}, {"255", 255}, {"256", 0}, {"99999999999", 0}, {"x5", 0}, {"", 0}, {" 4", 0},
        {"007", 7}, {std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // The neighbouring text 949 is present in each case, so a lookup under the wrong id would
        // show up as language 5.
        texts::IdTextMap byId{{949, "5"}};
        if (c.text) byId[kLanguageTextId] = *c.text;
        EXPECT_EQ(languageIndex(byId), c.language) << c.text.value_or("(missing)");
    }
}

TEST(ClassicTexts, FirstStringTableOfTheLanguageArchive)
{
    struct Case {
        const char* what;
        std::vector<fixtures::ArchiveFile> entries;  // empty: no common/lang.dat
        std::optional<std::string_view> text1;       // none: no texts at all
        uint8_t language;
    };
    // The entry's whole name must match, without regard to case. STRING.TAB therefore counts as
    // the first of the two tables, and its text 950 gives language 4 instead of 5.
    const Case cases[] = {
        {"two tables: the first is read",
         {fixtures::archiveFile("other.txt", "1=no"), fixtures::archiveFile("STRING.TAB", "1=first\n950=4"),
          fixtures::archiveFile("string.tab", "1=second\n950=5")},
         "first", 4},
        {"no language text", {fixtures::archiveFile("string.tab", "1=one")}, "one", 0},
        {"no table", {fixtures::archiveFile("strings.tab", "1=one")}, std::nullopt, 0},
        {"a longer name is not the table", {fixtures::archiveFile("xstring.tab", "1=one")}, std::nullopt, 0},
        {"no archive", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        testing::StoreFolder folder;
        // The folder exists even in the case without entries, so what is missing there is the
        // archive and not its folder.
        folder.folder("dat/common");
        if (!c.entries.empty()) folder.archive("dat/common/lang.dat", c.entries);
        const std::optional<ClassicTexts> texts = loadTexts(systemIo(), folder.dir("dat"));
        // Presence is compared in both directions before anything is read; the cases that expect
        // no texts then stop at the next line.
        ASSERT_EQ(texts.has_value(), c.text1.has_value()) << c.what;
        if (!texts) continue;
        EXPECT_EQ(texts->byId.at(1), *c.text1) << c.what;
        EXPECT_EQ(texts->language, c.language) << c.what;
    }
}

// Holds its own copy of the name, so a list taken before an install stays valid when the catalogue
// changes afterwards.
struct InstalledEntry {
    std::string name;
    uint32_t id;
    rules::EntityEntry::Kind kind;
    bool operator==(const InstalledEntry&) const = default;
};

std::vector<InstalledEntry> installedOf(const core::Catalogue& catalogue)
{
    std::vector<InstalledEntry> out;
    for (const rules::EntityEntry& entry : catalogue.entries())
        out.push_back({std::string(entry.name), entry.classicId, entry.kind});
    return out;
}

std::vector<fixtures::ArchiveFile> edgeCaseScripts()
{
    return {
        fixtures::archiveFile("classes\\ft_a.ss", "nameID = 1;"),
        fixtures::archiveFile("classes\\ft_b.s", "nameID = 2;"),
        fixtures::archiveFile("classes\\wp_gun.s", "nameID = 3;"),
        fixtures::archiveFile("classes\\cw_.s", "nameID = 4;"),
        fixtures::archiveFile("CLASSES\\CA_DOOR.S", "nameID = 5;"),
        fixtures::archiveFile("classes\\ci_key.s", "nameID = 6;"),
        fixtures::archiveFile("classes\\xx_none.s", "nameID = 7;"),
    };
}

std::vector<fixtures::ArchiveFile> pilotHero() { return {fixtures::archiveFile("heroes\\Pilot.HRO", "nameID = 9;")}; }

// The rules decide whether an entry gets a name: it is empty under the classic rules and the
// file's name without extension under the project's. Ids, kinds and order are the same under both.
TEST(ClassicEntities, InstalledTableUnderBothRules)
{
    using Kind = rules::EntityEntry::Kind;
    struct Case {
        bool engineRules;
        std::vector<InstalledEntry> expected;
    };
    const Case cases[] = {
        {false,
         {{"", 1, Kind::Object}, {"", 3, Kind::Weapon}, {"", 5, Kind::Item}, {"", 6, Kind::Item},
          {"", 9, Kind::Fighter}}},
        {true,
         {{"ft_a", 1, Kind::Object}, {"wp_gun", 3, Kind::Weapon}, {"CA_DOOR", 5, Kind::Item},
          {"ci_key", 6, Kind::Item}, {"Pilot", 9, Kind::Fighter}}},
    };
    for (const Case& c : cases) {
        testing::StoreFolder folder;
        folder.archive("dat/common/other.dat", edgeCaseScripts());
        folder.archive("dat/L01/other.dat", pilotHero());
        rules::RulesState rules;
        rules.setProjectRules(c.engineRules);
        core::Catalogue catalogue;
        const std::string_view folders[] = {"L01"};
        installEntities(systemIo(), folder.dir("dat"), folders, catalogue, rules);
        EXPECT_EQ(installedOf(catalogue), c.expected) << c.engineRules;
        // Addresses are compared, so the rules must refer to this very catalogue and not to a
        // copy.
        EXPECT_EQ(&rules.catalogue(), &catalogue);
    }
}

TEST(ClassicEntities, ScannedNamesAndKinds)
{
    testing::StoreFolder folder;
    folder.archive("dat/common/other.dat", edgeCaseScripts());
    folder.archive("dat/L01/other.dat", pilotHero());
    std::pmr::monotonic_buffer_resource arena;
    const std::string_view folders[] = {"L01"};
    Result<std::vector<ClassicEntity>> found = scanEntities(systemIo(), folder.dir("dat"), folders, arena, false);
    ASSERT_TRUE(found.ok());
    std::vector<std::pair<std::string, int>> described;
    for (const ClassicEntity& entity : *found) described.emplace_back(entity.name, entity.kind);
    // The scan's own names lose the prefixes ft_, ca_ and ci_ but keep wp_, whereas the installed
    // table above has "ft_a" and "CA_DOOR" in full.
    EXPECT_EQ(described, (std::vector<std::pair<std::string, int>>{
                             {"a", 0}, {"wp_gun", 4}, {"DOOR", 2}, {"key", 3}, {"Pilot", 5}}));
}

TEST(ClassicEntities, FailedInstallWarnsOnceAndMissingArchiveInstallsNothing)
{
    std::vector<std::string> lines;
    log::setSink([&](std::string_view line) { lines.emplace_back(line); }, false);

    testing::StoreFolder folder;
    folder.archive("dat/common/other.dat", edgeCaseScripts());
    fixtures::RefusingResource refusing;
    rules::RulesState rules;
    core::Catalogue catalogue(refusing);
    // Refusal is switched on after the catalogue is built, so the allocation that fails is one
    // made during the install.
    refusing.refuse = true;
    installEntities(systemIo(), folder.dir("dat"), {}, catalogue, rules);
    EXPECT_TRUE(catalogue.entries().empty());
    EXPECT_EQ(lines, (std::vector<std::string>{"warning: entities: OutOfMemory\n"}));

    // Without "common/other.dat" the scan ends at once, whatever the folders'
    // archives hold: one warning, and the table installed before stays.
    struct Case {
        const char* what;
        bool heroArchive;  // "L01/other.dat" with a hero
    };
    const Case cases[] = {{"only a folder's archive", true}, {"no archive at all", false}};
    testing::StoreFolder full;
    full.archive("dat/common/other.dat", edgeCaseScripts());
    for (const Case& c : cases) {
        core::Catalogue other;
        installEntities(systemIo(), full.dir("dat"), {}, other, rules);
        const std::vector<InstalledEntry> before = installedOf(other);
        // The hero archive is not passed here, so the four class scripts are the whole table.
        ASSERT_EQ(before.size(), 4u);
        testing::StoreFolder bare;
        bare.folder("dat");
        if (c.heroArchive) bare.archive("dat/L01/other.dat", pilotHero());
        const std::string_view folders[] = {"L01"};
        // Drops the lines of the step before, so the comparison below sees the warnings of this
        // install alone.
        lines.clear();
        installEntities(systemIo(), bare.dir("dat"), folders, other, rules);
        EXPECT_EQ(installedOf(other), before) << c.what;
        EXPECT_EQ(&rules.catalogue(), &other) << c.what;
        EXPECT_EQ(lines, (std::vector<std::string>{"warning: entities: FileNotFound\n"})) << c.what;
    }
    // The sink holds a reference to the local lines, so it must be gone before this function
    // returns.
    log::resetSink();
}

} // namespace
} // namespace qm::classic
