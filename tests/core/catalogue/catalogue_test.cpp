// The entity catalogue: classic ids (own, copied, inherited, synthetic),
// entity kinds, the party, same-as names, the table's generations, and the
// texts of rows and blocks.
#include "core/catalogue/catalogue.h"

#include "core/catalogue/name_hash.h"
#include "fixtures/counting_resource.h"
#include "core/parsed_sources.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::core {
namespace {

using Kind = rules::EntityEntry::Kind;
using testing::ParsedSources;

// Spreads a name's hash over 1,000,000 to 900,999,999: the remainder is at most 899,999,999, so
// adding the million cannot overflow 32 bits. A hash with remainder 5 gives 1,000,005. This is the
// id a block gets when no other block holds it already; the tests add 1 where it is taken.
uint32_t candidate(std::string_view name) { return nameHash(name) % 900000000u + 1000000u; }

// Parses one source, builds the catalogue from it and keeps what came out, so a test can look at
// ids, kinds and warnings afterwards. The constructor stores the status instead of asserting it,
// because a fatal gtest assertion cannot be used in a constructor; tests that depend on success
// check it themselves.
struct Built {
    explicit Built(std::string source, std::string_view language = "en")
        : parsed({{"a.qms", std::move(source)}}), modules{parsed.modules, true}
    {
        // The capture has to stand before the build so that the build's warnings land in it, and
        // its lines are copied out while it still exists.
        const log::Capture capture;
        status = catalogue.build(modules, language, rules);
        warnings = capture.lines();
    }
    // Compares names exactly, case included, and gives the first match. No value means that no
    // entry has the name, so the cases that expect nullopt check that a block without an id stays
    // out of the entries.
    std::optional<uint32_t> id(std::string_view name) const
    {
        for (const rules::EntityEntry& entry : catalogue.entries())
            if (entry.name == name) return entry.classicId;
        return std::nullopt;
    }
    // Like id(), takes the first entry of that exact name. The wrapper keeps a missing entry apart
    // from Kind::None, which is a kind an existing entry can have.
    std::optional<Kind> kind(std::string_view name) const
    {
        for (const rules::EntityEntry& entry : catalogue.entries())
            if (entry.name == name) return entry.kind;
        return std::nullopt;
    }

    // The order of these members matters: they are initialised from top to bottom, and modules is
    // made from parsed.modules.
    ParsedSources parsed;
    ModuleList modules;
    rules::RulesState rules;
    Catalogue catalogue;
    Status status;
    std::vector<std::string> warnings;
};

// One row for each way a block comes to its id: stated, copied from the block it imports,
// inherited from its archetype, or made from its name.
TEST(Catalogue, ClassicIds)
{
    struct Case {
        std::string_view name;
        std::string source;
        std::string_view entity;
        std::optional<uint32_t> id;
    };
    // Block a states the very id that b would get from its own name, whatever the hash gives, so b
    // has to move up by one.
    const std::string explicitTaken = std::to_string(candidate("b"));
    // Key and key share one candidate because the hash ignores case. The capital K sorts first as
    // a byte (0x4B before 0x6B), so Key keeps the candidate and key gets the next number. Placed
    // blocks are named by a path such as town/chest, blocks in a module by items::key. A stated id
    // that is not a number leaves the block without any id: it does not fall back to a synthetic
    // one.
    const Case cases[] = {
        {"EmptyName", "item \"\" { }\n", "", 367136261},
        {"OwnId", "item key { classic_id = 1000005; }\n", "key", 1000005},
        {"FloatIdTruncated", "item key { classic_id = 12.9; }\n", "key", 12},
        {"NotANumberIsIgnored", "item key { classic_id = \"x\"; }\n", "key", std::nullopt},
        {"SyntheticInModule", "module items { item key { } }\n", "items::key", candidate("items::key")},
        {"CollisionsTakeConsecutiveIds", "item Key { }\nitem key { }\n", "key", candidate("key") + 1},
        {"CollisionsFirstBySortOrder", "item Key { }\nitem key { }\n", "Key", candidate("key")},
        {"AnExplicitIdMovesACandidateUp", "item a { classic_id = " + explicitTaken + "; }\nitem b { }\n", "b",
         candidate("b") + 1},
        // "e336043411" hashes to the candidate 1,000,005.
        {"AnExplicitMillionAndFiveMovesItsCandidateUp", "item e336043411 { }\nitem key { classic_id = 1000005; }\n",
         "e336043411", 1000006},
        {"ArchetypeId", "item base { classic_id = 7; }\nitem key : base { }\n", "key", 7},
        {"FighterArchetypeMayBeAHero", "module m { hero h { classic_id = 9; }\nfighter f : h { } }\n", "m::f", 9},
        {"ArchetypeNamingNothing", "item key : nothing { }\n", "key", std::nullopt},
        {"SameAsAPlacedBlock", "level town { item chest { classic_id = 44; } }\nitem copy { import \"town/chest\"; }\n",
         "copy", 44},
        {"SameAsAPlacedSyntheticBlock", "level town { item chest { name = \"c\"; } }\nitem copy { import \"town/chest\"; }\n",
         "copy", candidate("town/chest")},
        {"SameAsAQualifiedBlockOfAKind",
         "module m { item key { classic_id = 5; }\nweapon key { classic_id = 6; } }\nitem copy { import m::key<weapon>; }\n",
         "copy", 6},
        {"SameAsItselfGivesNone", "module m { item key { import m::key; } }\n", "m::key", std::nullopt},
    };
    // The case with the fixed numbers needs this to hold: the item lands on 1,000,005, which key
    // states for itself, and so ends at 1,000,006. With another hash the two would not meet and
    // the case would test nothing.
    ASSERT_EQ(candidate("e336043411"), 1000005u);
    for (const Case& c : cases) {
        // A new catalogue for each case, so ids taken by an earlier source cannot push a candidate
        // up.
        const Built built(c.source);
        ASSERT_TRUE(built.status.ok()) << c.name;
        EXPECT_EQ(built.id(c.entity), c.id) << c.name;
    }
}

// Looks in the synthetic ids themselves, since placed blocks cannot be found through the entries.
TEST(Catalogue, PlacedBlocksNeedANameOrExamineForASyntheticId)
{
    // The chest has a name and the crate an examine text, and either is enough. The barrel has
    // just a weight, nothing to show a player, and gets no id.
    const Built built("level town {\n  item chest { name = \"c\"; }\n  item barrel { weight = 1; }\n"
                      "  item crate { examine = \"e\"; }\n}\n");
    // Synthetic ids are looked up by block kind together with the path from the level down.
    EXPECT_TRUE(built.catalogue.syntheticIds().find("item", "town/chest").has_value());
    EXPECT_TRUE(built.catalogue.syntheticIds().find("item", "town/crate").has_value());
    EXPECT_FALSE(built.catalogue.syntheticIds().find("item", "town/barrel").has_value());
    EXPECT_TRUE(built.catalogue.entries().empty()); // nested blocks are no entries
}

// The kind depends on the block type and, for heroes and fighters, on whether the game block lists
// them in its party.
TEST(Catalogue, KindsAndTheParty)
{
    struct Case {
        std::string_view name;
        std::string_view game;
        std::string_view entity;
        Kind kind;
    };
    // These blocks are the same in all cases and just the game block changes, so a different kind
    // for the same entity can come from nothing but the party.
    const std::string blocks = "module heroes { hero anna { }\nfighter wolf { }\n}\nweapon knife { }\nitem key { }\n"
                               "actor guard { }\narea gate { }\n";
    // Anna is a Fighter when listed and None without a party. Wolf, declared as a fighter, is a
    // Fighter when listed and an Object when the party holds someone else. Weapons and items need
    // no party, while actors and areas are entries of kind None.
    const Case cases[] = {
        {"HeroInTheParty", "game g { party = [heroes::anna]; }\n", "heroes::anna", Kind::Fighter},
        {"HeroWithoutParty", "", "heroes::anna", Kind::None},
        {"FighterInTheParty", "game g { party = [heroes::wolf]; }\n", "heroes::wolf", Kind::Fighter},
        {"FighterOutsideTheParty", "game g { party = [heroes::anna]; }\n", "heroes::wolf", Kind::Object},
        {"Weapon", "", "knife", Kind::Weapon},
        {"Item", "", "key", Kind::Item},
        {"Actor", "", "guard", Kind::None},
        {"Area", "", "gate", Kind::None},
    };
    for (const Case& c : cases) {
        const Built built(blocks + std::string(c.game));
        EXPECT_EQ(built.kind(c.entity), c.kind) << c.name;
    }
}

// Two blocks of different kinds share a name. Both stay in the table with ids of their own, but a
// lookup by name can reach just one of them.
TEST(Catalogue, DuplicateNamesKeepTheirOwnIdsAndWarn)
{
    const Built built("item key { }\nweapon key { }\n");
    ASSERT_EQ(built.catalogue.entries().size(), 2u);
    // Read by position, because Built::id() would give the first key both times.
    const uint32_t item = built.catalogue.entries()[0].classicId;
    const uint32_t weapon = built.catalogue.entries()[1].classicId;
    EXPECT_NE(item, weapon);
    EXPECT_EQ(built.warnings, std::vector<std::string>{"warning: entities: duplicate catalogue name key"});
    EXPECT_EQ(built.catalogue.idByName("KEY"), item); // the first
}

// Covers the name lookups, which differ in how they treat case, and a party order given by two
// game blocks.
TEST(Catalogue, NamesSameAsAndPartyOrder)
{
    const Built built("module heroes { hero anna { } hero boris { } }\n"
                      "module copies { fighter twin { import heroes::anna; } item blade { import heroes::x<weapon>; } }\n"
                      "game one { party_order = [heroes::anna]; }\ngame two { party_order = [heroes::boris, heroes::anna]; }\n");
    // idByName ignores case while Built::id() does not, so the capitals are tried on the
    // catalogue's side.
    EXPECT_EQ(built.catalogue.idByName("HEROES::ANNA"), built.id("heroes::anna"));
    EXPECT_EQ(built.catalogue.idByName("nobody"), std::nullopt);
    EXPECT_EQ(built.catalogue.sameAsName("copies::twin"), "heroes::anna");
    // No block heroes::x exists in the source. The name is taken from the import as written,
    // without its kind in angle brackets, and is not checked against the blocks.
    EXPECT_EQ(built.catalogue.sameAsName("copies::blade"), "heroes::x");
    // Unlike idByName, this lookup minds case. A name it does not find comes back as it was given.
    EXPECT_EQ(built.catalogue.sameAsName("Copies::Twin"), "Copies::Twin");
    const std::vector<std::string_view> order(built.catalogue.partyOrder().begin(), built.catalogue.partyOrder().end());
    // The list of the second game block replaces the first one's; the two are not merged.
    EXPECT_EQ(order, (std::vector<std::string_view>{"heroes::boris", "heroes::anna"}));
}

// Views handed out by the table stay readable for a limited number of later installs. Memory still
// in use is the measure here, as reading a freed table would be undefined.
TEST(EntityTable, ATableLastsEightMoreInstallsAndIsFreedByTheNinth)
{
    // Declared before the table, so it outlives it and can take back what the table frees at its
    // end.
    fixtures::CountingResource counting;
    EntityTable table(counting);
    const rules::EntityEntry entry{"a long enough name to need its own block of memory", {}, 1, Kind::Item};
    // Large enough that freeing it outweighs whatever the empty installs allocate for themselves.
    std::vector<rules::EntityEntry> big(2000, entry);
    ASSERT_TRUE(table.install(big).ok());
    const size_t withFirst = counting.outstanding;
    const std::vector<rules::EntityEntry> none;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(table.install(none).ok());
    // At least as much, not equal, because the eight empty tables may hold some memory too.
    EXPECT_GE(counting.outstanding, withFirst); // still held after eight more
    ASSERT_TRUE(table.install(none).ok());
    EXPECT_LT(counting.outstanding, withFirst); // freed by the ninth
    EXPECT_TRUE(table.entries().empty());
}

// What install does to an entry on its way in, and how running out of memory is reported.
TEST(EntityTable, InstallCopiesAndMasksAndFailsOnlyOutOfMemory)
{
    EntityTable table;
    std::string name = "Key";
    // 0xFB is 1111 1011 in binary. The high bits are dropped and the low ones, 011, leave kind 3.
    const rules::EntityEntry entry{name, "second", 3, static_cast<Kind>(0xFB)};
    ASSERT_TRUE(table.install({&entry, 1}).ok());
    // The entry views this string's buffer. The new text has the same length and overwrites it in
    // place, so a table that had kept the view would now read xxx.
    name = "xxx";
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].name, "Key");
    // The second name is not carried over, although the entry had one.
    EXPECT_TRUE(table.entries()[0].secondName.empty());
    EXPECT_EQ(static_cast<uint8_t>(table.entries()[0].kind), 3);
    EXPECT_EQ(table.idByName("key"), 3u);

    // This resource throws on any request. Install has to turn that into an error value and leave
    // the table as empty as before.
    EntityTable failing(*std::pmr::null_memory_resource());
    EXPECT_EQ(failing.install({&entry, 1}).error(), Error::OutOfMemory);
    EXPECT_TRUE(failing.entries().empty());

    // The same failure through a whole build, from a source with both an entity and a text to
    // store.
    ParsedSources parsed({{"a.qms", "item key { name = \"k\"; }\nUiText(id = 1, text = \"t\");\n"}});
    Catalogue catalogue(*std::pmr::null_memory_resource());
    rules::RulesState rules;
    EXPECT_EQ(catalogue.build({parsed.modules, true}, "en", rules).error(), Error::OutOfMemory);
}

// Texts come from two places, rows and the blocks' own name and examine fields, and end in maps
// keyed by number. The source below puts one form on each row to show which are accepted and which
// win.
TEST(CatalogueTexts, RowsAndBlocks)
{
    const Built built("module items { item key { name = \"Key\"; examine = \"An old key\"; } }\n"
                      "level town { item chest { name = \"Chest\"; }\narea gate { examine = \"Gate\"; } "
                      "actor guard { examine = \"Guard\"; } }\n"
                      "UiText(id = 1, text = \"One\");\n"
                      "UiText(id = 2, key = \"use\", text = \"Two\");\n"
                      "UiText(key = \"USE\", text = \"Use\");\n"
                      "UiText(key = menu_exit, text = words::Exit);\n"
                      "UiText(id = items::key, text = \"row name\");\n"
                      "Examine(id = \"town/chest\", text = \"A chest\");\n"
                      "AreaExamine(key = \"open\", text = \"Open area\");\n"
                      "uitext(id = 3, text = \"lower\");\n"
                      "UiText(key = \"nope\", text = \"x\");\n"
                      "UiText(id = 5);\n"
                      "UiText(id = 6.7, text = \"\u041f\u0440\u0438\u0432\u0435\u0442\");\n",
                      "DE");
    const CatalogueTexts& texts = built.catalogue.texts();
    const uint32_t key = *built.id("items::key");
    const uint32_t chest = candidate("town/chest");
    EXPECT_EQ(texts.getOr(1, "-"), "One");
    EXPECT_EQ(texts.getOr(2, "-"), "Two");
    EXPECT_EQ(texts.getOr(4, "-"), "Use");
    EXPECT_EQ(texts.getOr(304, "-"), "Exit");
    EXPECT_EQ(texts.getOr(key, "-"), "Key"); // the block's name wins over the row
    // Row kinds mind case here: uitext adds no text, and no warning either.
    EXPECT_EQ(texts.getOr(3, "-"), "-");
    // The UTF-8 text of the source is stored as Windows-1251, one byte for each of the six
    // letters.
    EXPECT_EQ(texts.getOr(6, "-"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(texts.getOr(chest, "-"), "Chest");
    EXPECT_EQ(textMap::getOr(&texts.itemDescriptions, chest, "-"), "A chest");
    EXPECT_EQ(textMap::getOr(&texts.itemDescriptions, key, "-"), "An old key");
    EXPECT_EQ(textMap::getOr(&texts.areaDescriptions, 1, "-"), "Open area");
    EXPECT_EQ(textMap::getOr(&texts.areaDescriptions, candidate("town/gate"), "-"), "Gate");
    // An actor's examine text goes to the item descriptions; areas have a map of their own.
    EXPECT_EQ(textMap::getOr(&texts.itemDescriptions, candidate("town/guard"), "-"), "Guard");
    EXPECT_EQ(texts.language, 3);
    EXPECT_EQ(built.catalogue.textById(1), "One");
    EXPECT_EQ(built.warnings, (std::vector<std::string>{"warning: a.qms:12: UiText needs id and text",
                                                        "warning: a.qms:13: UiText needs id and text"}));
}

// Codes match whole and without regard to case. Anything else, such as "rus" or an empty code,
// gives 0, the same number as English, so 0 does not prove that English was asked for.
TEST(CatalogueTexts, LanguageNumbers)
{
    const std::pair<std::string_view, uint8_t> cases[] = {{"en", 0}, {"pl", 2}, {"DE", 3}, {"Fr", 4}, {"ru", 5},
                                                          {"nl", 6}, {"es", 7}, {"it", 8}, {"hu", 9}, {"cz", 0},
                                                          {"rus", 0}, {"", 0}};
    for (const auto& [code, number] : cases) EXPECT_EQ(languageNumber(code), number) << code;
}

} // namespace
} // namespace qm::core
