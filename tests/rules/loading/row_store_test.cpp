// Row storage: kinds found by name in any case, the override rule by key, and
// the key index agreeing with the plain scan on random row streams.
#include "rules/rules_harness.h"

#include "fixtures/rule_rows.h"
#include "rules/table_dump.h"
#include "rules/rows/row_types.h"


namespace qm {
namespace {

using rows::ValueError;
using testing::RowCalls;

// Stores parsed row calls in a RowStore and checks the outcome of each call as well as the rows
// that remain. storeAll sends a call to the lookup or the style side by its kind and records one
// Stored per call, so outcomes[i] belongs to the i-th call of the source. The tests then read the
// rows back through lookupTables and styleRecord. The last test runs an indexed and a scanning
// store side by side on the same calls.
struct Stored {
    Error error = Error::None;
    ValueError code = ValueError::NotAValue;
};

std::vector<Stored> storeAll(rows::RowStore& store, const RowCalls& calls)
{
    std::vector<Stored> outcomes;
    for (const CallExpr* call : calls.calls) {
        // A new context for every call keeps the code of one refused row from showing up in the
        // next outcome. The cast is there because the calls come in as const while reading needs
        // their arena.
        rows::ReadContext context{const_cast<RowCalls&>(calls).arena};
        // A name that is no lookup kind goes to the style side, which also turns away unknown
        // names: Foo ends there as UnknownTable.
        const Status status = rows::isLookupKind(call->name) ? store.addLookupRow(*call, context)
                                                             : store.addStyleRow(*call, context);
        outcomes.push_back({status.ok() ? Error::None : status.error(), status.ok() ? ValueError::NotAValue : context.code});
    }
    return outcomes;
}

TEST(RowStore, TheOverrideRuleByKind)
{
    struct Case {
        std::string_view source;
        std::string_view expect;  // a short print of the resulting rows
    };
    const auto healBonus = [](const rows::RowStore& store) {
        std::string out;
        for (const rows::HealBonusRow& row : store.lookupTables().rows<rows::HealBonusRow>())
            out += std::string(row.healer.name) + "#" + std::to_string(row.healer.id) + " " +
                   std::to_string(row.pct) + "/" + std::to_string(row.hit) + "/" + std::to_string(row.walk) + ";";
        return out;
    };
    // The second call matches the first in spite of its case and changes walk alone, leaving pct
    // at 10. The id 12 is a key of its own. 2.5 is refused for pct, and "h" starts a new row
    // without pct, which has no default.
    RowCalls calls(R"(
        HealBonus(healer = "Medic", pct = 10);
        healbonus(healer = "MEDIC", walk = 2);
        HEALBONUS(healer = 12, pct = 1);
        HealBonus(healer = "Medic", pct = 2.5);
        HealBonus(healer = "h");
    )");
    rows::RowStore store(calls.arena);
    const std::vector<Stored> outcomes = storeAll(store, calls);
    EXPECT_EQ(outcomes[0].error, Error::None);
    EXPECT_EQ(outcomes[1].error, Error::None);
    EXPECT_EQ(outcomes[2].error, Error::None);
    EXPECT_EQ(outcomes[3].error, Error::BadRow);
    EXPECT_EQ(outcomes[3].code, ValueError::ExpectedNumber);
    EXPECT_EQ(outcomes[4].error, Error::BadRow);
    EXPECT_EQ(outcomes[4].code, ValueError::MissingField);
    EXPECT_EQ(healBonus(store), "MEDIC#0 10/0/2;#12 1/0/0;");  // the later block's key text stays
}

TEST(RowStore, KeysOfTheOtherLandedKinds)
{
    // Keys differ by kind. Levels match in any case, so "Port" and "port" share a row, while the
    // setting names "g" and "G" stay apart. Tracks c and d have no level and share one row. Canvas
    // has no key, so both calls fill the same row.
    RowCalls calls(R"(
        DistrictMusic(level = "Port", track = "a");
        DistrictMusic(level = "port", track = "b");
        DistrictMusic(track = "c");
        DistrictMusic(track = "d");
        DistrictMusic(prefix = "", level = "Port", track = "e");
        KillIcon(fighter = "Soldier", icon = "s");
        KillIcon(fighter = 12, icon = "t");
        canvas(width = 1);
        CANVAS(height = 2);
        Setting(name = "g", int = 1);
        Setting(name = "G", int = 2);
        Setting(name = "g", weapon = "Sword", int = 3);
        Setting(name = "g", weapon_class = "SWORD", float = 4.0);
        Foo(x = 1);
        Canvas(1);
    )");
    rows::RowStore store(calls.arena);
    const std::vector<Stored> outcomes = storeAll(store, calls);
    EXPECT_EQ(outcomes[13].error, Error::BadRow);
    EXPECT_EQ(outcomes[13].code, ValueError::UnknownTable);
    EXPECT_EQ(outcomes[14].code, ValueError::Positional);

    const rows::RulesRecord record = store.styleRecord();
    const auto music = record.rows<rows::DistrictMusicRow>();
    // The five calls leave three rows, and the one given a prefix comes first although it was
    // stored last.
    ASSERT_EQ(music.size(), 3u);
    EXPECT_EQ(music[0].track, "e");
    EXPECT_EQ(music[1].level, "port");
    EXPECT_EQ(music[2].track, "d");
    const auto canvas = record.rows<rows::CanvasRow>();
    ASSERT_EQ(canvas.size(), 1u);
    EXPECT_EQ(canvas[0].width, 1);
    EXPECT_EQ(canvas[0].height, 2);

    const rows::RowTables tables = store.lookupTables();
    EXPECT_EQ(tables.rows<rows::KillIconRow>().size(), 2u);
    const auto settings = tables.rows<rows::SettingRow>();
    // These are g, G, and g for the sword. The weapon and weapon_class forms meet in the last one,
    // which therefore holds both int 3 and float 4.0.
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[2].weapon.name, "SWORD");
    EXPECT_EQ(settings[2].intValue, 3);
    EXPECT_EQ(settings[2].floatValue, 4.0f);
}

// "A" matches the row of "a", so the refused call aims at an existing row; neither its icon nor
// the number of rows may change.
TEST(RowStore, ARefusedBlockLeavesTheRowsUnchanged)
{
    RowCalls calls(R"(
        KillIcon(fighter = "a", icon = "x");
        KillIcon(fighter = "A", icon = 3);
    )");
    rows::RowStore store(calls.arena);
    const std::vector<Stored> outcomes = storeAll(store, calls);
    EXPECT_EQ(outcomes[1].code, ValueError::ExpectedString);
    const auto icons = store.lookupTables().rows<rows::KillIconRow>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, "x");
}

TEST(RowStore, TheKeyIndexGivesThePlainScansAnswers)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        fixtures::RuleRowMix mix;
        mix.rows = 300;
        // Between 3 and 13 keys for 300 rows, so most rows meet an earlier one and the override
        // rule is put to work. Seed 1 gives 4 keys and a badPercent of 6.
        mix.distinctKeys = 3 + seed % 11;
        mix.seed = seed;
        mix.badPercent = 5 + seed % 30;
        RowCalls calls(fixtures::ruleRowSource(mix));
        ASSERT_EQ(calls.calls.size(), mix.rows);
        rows::RowStore indexed(calls.arena, rows::StoreMode::Indexed);
        rows::RowStore scanned(calls.arena, rows::StoreMode::Scan);
        for (const CallExpr* call : calls.calls) {
            rows::ReadContext left{calls.arena};
            rows::ReadContext right{calls.arena};
            const Status a = rows::isLookupKind(call->name) ? indexed.addLookupRow(*call, left)
                                                            : indexed.addStyleRow(*call, left);
            const Status b = rows::isLookupKind(call->name) ? scanned.addLookupRow(*call, right)
                                                            : scanned.addStyleRow(*call, right);
            // Stops at the first disagreement, since every later row builds on what the two stores
            // already hold.
            ASSERT_EQ(a.ok(), b.ok()) << "seed " << seed;
            if (!a.ok()) {
                EXPECT_EQ(a.error(), b.error());
                EXPECT_EQ(left.code, right.code);
            }
        }
        // Rows compare by their fields: padding bytes are not part of a row.
        EXPECT_EQ(testing::dumpTables(indexed.lookupTables(), indexed.styleRecord()),
                  testing::dumpTables(scanned.lookupTables(), scanned.styleRecord()))
            << "seed " << seed;
    }
}

} // namespace
} // namespace qm
