// The rows the fighter card reads: the battle's resistance list first, the
// published Resist rows behind it, the second name's own row before both,
// and the grade index taken from the row's level.
#include "core/battle/ui_rows.h"

#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace qm {
namespace {

// Builds two published rows and a three-entry battle list, then checks which of them a key finds,
// with and without a second name. matchRow() tries the list before the published rows, and
// findUiRow() puts a published row bearing the second name ahead of both. rowIndex() turns the
// level of the matched row into a grade index: the level's magnitude less one, so -1 gives 0, 2
// gives 1 and -3 gives 2, while 0 gives none.
rows::ResistRow resistRow(std::string_view name, uint32_t id, std::string_view note, int32_t armor, size_t flag)
{
    rows::ResistRow row;
    row.fighter = {name, id};
    row.note = note;
    row.armor = armor;
    row.resist[flag] = 1;
    return row;
}

TEST(UiRows, ListEntriesThenPublishedRows)
{
    const std::array<rows::ResistRow, 2> published{resistRow("", 7, "row seven", 2, 0),
                                                   resistRow("ogre", 9, "row ogre", -3, 6)};
    rules::RulesState rules;
    rows::RowTables tables;
    // The table holds a pointer into the array and a row count, so the array must outlive the
    // rules' use of it.
    tables.lists[static_cast<size_t>(rows::LookupSlot::Resist)] = {
        reinterpret_cast<const std::byte*>(published.data()), published.size()};
    ASSERT_TRUE(rules.publishLookup(tables));
    core::ResistList list;
    list.entries[0] = {"troll", "list troll", 7, -1, {false, false, true}};
    list.entries[1] = {"", "list unnamed", 8, 0, {}};
    // The lowest int32_t. Its magnitude, 2147483648, does not fit the type, but the index one
    // below it, 2147483647, does.
    list.entries[2] = {"ghost", "list ghost", 10, -2147483647 - 1, {}};
    list.count = 3;

    struct Case {
        std::string_view what;
        core::UiRowKey key;
        std::string_view found;       // the row's text; empty: no row
        std::optional<int32_t> index;  // rowIndex
    };
    // Id 7 is shared by the named list entry "troll" and the unnamed published row, so the name in
    // the key decides between them.
    const Case cases[] = {
        {"a named entry, any case", {"TROLL", 7, {}}, "list troll", 0},
        {"an unnamed key skips named entries", {"", 7, {}}, "row seven", 1},
        {"an unnamed entry of level 0 has no index", {"", 8, {}}, "list unnamed", std::nullopt},
        {"a row by name", {"Ogre", 9, {}}, "row ogre", 2},
        {"the lowest level", {"ghost", 10, {}}, "list ghost", 2147483647},
        {"nothing for the key", {"goblin", 5, {}}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<core::UiRow> row = core::matchRow(list, rules, c.key);
        EXPECT_EQ(row ? row->text : std::string_view(), c.found) << c.what;
        EXPECT_EQ(core::rowIndex(list, rules, c.key), c.index) << c.what;
        const std::optional<core::UiRow> same = core::findUiRow(list, rules, c.key);
        EXPECT_EQ(same ? same->text : std::string_view(), c.found) << c.what << ": without a second name";
    }

    struct SecondCase {
        std::string_view what;
        core::UiRowKey key;
        std::string_view found;
        size_t flag;  // the one flag set
    };
    // "OGRE" finds its row although that row's id is 9 and the key's is 7. "bat" fits the unnamed
    // row by id alone, which is not enough to displace the list's troll.
    const SecondCase seconds[] = {
        {"the second name's own row", {"troll", 7, "OGRE"}, "row ogre", 6},
        {"a row found by id only is not the second name's", {"troll", 7, "bat"}, "list troll", 2},
        {"no row for the second name", {"", 7, "wolf"}, "row seven", 0},
    };
    for (const SecondCase& c : seconds) {
        const std::optional<core::UiRow> row = core::findUiRow(list, rules, c.key);
        // Stops the test on an empty result, since the row is dereferenced next.
        ASSERT_TRUE(row) << c.what;
        EXPECT_EQ(row->text, c.found) << c.what;
        // Compares every flag, so an extra one set fails as surely as the expected one missing.
        for (size_t flag = 0; flag < row->flags.size(); ++flag) EXPECT_EQ(row->flags[flag], flag == c.flag) << c.what;
    }
}

} // namespace
} // namespace qm
