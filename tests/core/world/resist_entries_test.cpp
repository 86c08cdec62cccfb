// The resistance list of a battle's fighters: which keys enter it, where its
// text, level and flags come from, and when an entry is overwritten.
#include "core/world/resist_entries.h"

#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qm {
namespace {

using core::ResistList;

// Builds resistance lists through `core::addResistEntry` and compares them with expected text.
// This helper flattens a list into one string of name, id, quoted text, level and flags as 0 or 1
// in index order, so a single comparison covers content, count and order. The first test gives
// every case new rules and an empty list; the second fills one list past its capacity with no rows
// published.
std::string listed(const ResistList& list)
{
    std::string out;
    for (uint32_t i = 0; i < list.count; ++i) {
        const core::ResistEntry& entry = list.entries[i];
        out += std::string(entry.name) + "#" + std::to_string(entry.classicId) + " \"" + std::string(entry.text) +
               "\" " + std::to_string(entry.level) + " ";
        for (const bool flag : entry.flags) out += flag ? '1' : '0';
        out += ";";
    }
    return out;
}

TEST(ResistEntries, KeysRowsTextsAndLevels)
{
    // Id 7 is the one key with a row, which supplies text from `note`, level 2 from `armor` and
    // the first flag from `resist`. Id 9 shows what remains without a row.
    rows::ResistRow row;
    row.fighter.id = 7;
    row.note = "from the row";
    row.armor = 2;
    row.resist[0] = 1;
    const std::array<rows::ResistRow, 1> resists{row};

    struct Entry {
        rules::RowKey key;
        // A given text replaces both the row's note and its flags: for id 7 the row's first flag
        // is gone, while the level stays 2.
        std::optional<std::string_view> text;
        // A given level is not stored unchanged: 5 is listed as -3 and -4 as 0.
        std::optional<int32_t> level;
        // False filters by id: 105 is left out although the call succeeds, while 103 enters.
        bool keepEveryId;
    };
    struct Case {
        std::vector<Entry> entries;
        std::string_view list;
    };
    const Case cases[] = {
        {{{{"", "", 105}, {}, {}, false}}, ""},
        {{{{"", "", 103}, {}, {}, false}}, "#103 \"\" 0 00000000;"},
        {{{{"", "", 105}, {}, {}, true}}, "#105 \"\" 0 00000000;"},
        {{{{"Ogre", "", 7}, {}, {}, true}}, "ogre#7 \"from the row\" 2 10000000;"},
        {{{{"", "", 7}, "Cold, sleep;FLAME\tshockwave", {}, true}}, "#7 \"Cold, sleep;FLAME\tshockwave\" 2 00001101;"},
        {{{{"", "", 9}, "poison", 5, true}}, "#9 \"poison\" -3 00000010;"},
        {{{{"", "", 9}, {}, -4, true}}, "#9 \"\" 0 00000000;"},
        // The same id and name, in any case, is overwritten; another name is a new entry.
        {{{{"Ogre", "", 9}, "fire", {}, true}, {{"OGRE", "", 9}, "gas", {}, true}, {{"", "", 9}, "decoy", {}, true}},
         "ogre#9 \"gas\" 0 00000010;#9 \"decoy\" 0 00100000;"},
    };
    for (const Case& c : cases) {
        rules::RulesState rules;
        rows::RowTables tables;
        // The slot takes a bare pointer and a count of rows, not of bytes.
        tables.lists[static_cast<size_t>(rows::LookupSlot::Resist)] = {
            reinterpret_cast<const std::byte*>(resists.data()), resists.size()};
        ASSERT_TRUE(rules.publishLookup(tables));
        ResistList list;
        for (const Entry& entry : c.entries)
            ASSERT_TRUE(core::addResistEntry(list, rules, entry.key, entry.text, entry.level, entry.keepEveryId));
        EXPECT_EQ(listed(list), c.list);
    }
}

TEST(ResistEntries, AFullListDropsNewEntries)
{
    rules::RulesState rules;
    ResistList list;
    for (uint32_t id = 1; id <= ResistList::kCapacity + 1; ++id)
        ASSERT_TRUE(core::addResistEntry(list, rules, {"", "", id}, {}, {}, true));
    // The call for the last id reported success too, so the result does not tell a caller of the
    // drop.
    EXPECT_EQ(list.count, ResistList::kCapacity);
    EXPECT_EQ(list.entries[ResistList::kCapacity - 1].classicId, ResistList::kCapacity);
    // A full list still accepts a change to a key it holds: id 1 is found in slot 0.
    ASSERT_TRUE(core::addResistEntry(list, rules, {"", "", 1}, "fire", {}, true));
    EXPECT_TRUE(list.entries[0].flags[0]);
}

} // namespace
} // namespace qm
