// Publication: the state table through start, reset, load and reset; the
// reader rule; numbering of Action, WeaponClass and Pattern rows.
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

using rows::RowSlice;

// Borrows the vector's memory without copying: the vector must outlive whatever holds the slice
// and must not grow meanwhile.
template <class Row>
RowSlice sliceOf(const std::vector<Row>& rows)
{
    return {reinterpret_cast<const std::byte*>(rows.data()), static_cast<uint32_t>(rows.size())};
}

// The row type picks its own list through kSlot, so a second put of the same type replaces the
// first slice instead of adding to it.
template <class Row>
void put(rows::RulesRecord& record, const std::vector<Row>& rows)
{
    record.lists[static_cast<size_t>(Row::kSlot)] = sliceOf(rows);
}

TEST(Publication, FollowsTheStateTable)
{
    rules::RulesState state;
    // Classic, never published.
    EXPECT_FALSE(state.isCurrent());
    EXPECT_EQ(state.style().canvas.width, 640);
    EXPECT_EQ(state.style().canvas.height, 480);
    EXPECT_EQ(state.colorRowHook(state, "glow"), nullptr);
    EXPECT_EQ(&state.lookupTables(), &rules::classicTables());
    EXPECT_EQ(state.classicFallbacks(), 0u);

    // Loading: reset, project rules on, lookup published, then the style.
    state.resetToClassic();
    // The version counts changes of the rules: 1 after this reset, 2 after the lookup is
    // published, 3 after the last reset.
    EXPECT_EQ(state.version(), 1u);
    // With project rules on but no style published, the next style read counts one fallback. The
    // same reads above, with the rules off, counted none.
    state.setProjectRules(true);
    (void)state.style();
    EXPECT_EQ(state.classicFallbacks(), 1u);

    // Two rows share a name and one differs only in case. The hook must return the last exact
    // match: index 2 for "glow", index 1 for "Glow", nothing for "GLOW".
    const std::vector<rows::MaterialRow> materials = {{"glow"}, {"Glow"}, {"glow"}};
    // Of several rows for a single setting the last one counts, so the style's width is 1024, not
    // 800.
    const std::vector<rows::CanvasRow> canvases = {{800, 600}, {1024, 768}};
    const std::vector<rows::WindowsRow> windows = {{}};
    rows::RulesRecord record;
    put(record, materials);
    put(record, canvases);
    put(record, windows);
    const std::vector<rows::HealBonusRow> bonuses = {{{"medic", 0}, 10}};
    rows::RowTables tables;
    tables.lists[static_cast<size_t>(rows::HealBonusRow::kSlot)] = sliceOf(bonuses);
    // Publishing the lookup tables moves the version to 2 but leaves the style classic; publish
    // then makes the state current at that same version.
    ASSERT_TRUE(state.publishLookup(tables).ok());
    EXPECT_EQ(state.version(), 2u);
    EXPECT_EQ(state.lookupTables().rows<rows::HealBonusRow>().size(), 1u);
    EXPECT_FALSE(state.isCurrent());  // style still classic until publish
    state.publish(record);
    ASSERT_TRUE(state.isCurrent());
    EXPECT_EQ(state.loadedVersion(), 2u);
    EXPECT_EQ(state.style().canvas.width, 1024);
    EXPECT_EQ(state.current().rows<rows::MaterialRow>().size(), 3u);
    // Comparing addresses, not contents, shows that the published rows are used in place, so the
    // vectors above must stay alive.
    EXPECT_EQ(state.colorRowHook(state, "glow"), &materials[2]);
    EXPECT_EQ(state.colorRowHook(state, "Glow"), &materials[1]);
    EXPECT_EQ(state.colorRowHook(state, "GLOW"), nullptr);
    EXPECT_EQ(state.classicFallbacks(), 1u);

    // Reset: stale at once, classic tables again, the hook finds nothing.
    state.resetToClassic();
    EXPECT_EQ(state.version(), 3u);
    EXPECT_FALSE(state.isCurrent());
    EXPECT_FALSE(state.projectRules());
    EXPECT_EQ(&state.lookupTables(), &rules::classicTables());
    // The materials vector still exists, so a null here comes from the reset and not from lost
    // rows.
    EXPECT_EQ(state.colorRowHook(state, "glow"), nullptr);
    EXPECT_EQ(state.style().canvas.width, 640);
    EXPECT_TRUE(state.current().rows<rows::MaterialRow>().empty());
    EXPECT_EQ(state.classicFallbacks(), 1u);  // project rules are off now
}

TEST(Publication, EmptySingletonListsTakeTheClassicRow)
{
    rules::RulesState state;
    state.setProjectRules(true);
    // Empty tables and an empty record are valid input. The canvas, a single setting, falls back
    // to the classic 640, while a true list such as the district music rows stays empty.
    ASSERT_TRUE(state.publishLookup({}).ok());
    state.publish({});
    EXPECT_EQ(state.style().canvas.width, 640);
    EXPECT_TRUE(state.style().districtMusicRows.empty());
}

TEST(Publication, NumbersRowsThatCarryNone)
{
    // The highest action number is 9, so the unnumbered rows get 10 and 11 in row order.
    std::vector<rows::ActionRow> actions = {{.name = "a", .classicId = 4}, {.name = "b", .classicId = 0}, {.name = "c", .classicId = 9}, {.name = "d", .classicId = 0}};
    // Classes and patterns share one count, apart from the actions. Their highest number is 7, so
    // "bow" gets 8 and the empty class name 9; the patterns "BOW" and "" then reuse 8 and 9, and
    // "club" gets 10.
    std::vector<rows::WeaponClassRow> classes = {{.name = "Sword", .classicId = 0}, {.name = "bow", .classicId = 0}, {.name = "", .classicId = 0}, {.name = "axe", .classicId = 2}};
    std::vector<rows::PatternRow> patterns = {{.name = "sWORD", .classicId = 7}, {.name = "BOW", .classicId = 0}, {.name = "", .classicId = 0}, {.name = "club", .classicId = 0}};
    rules::numberRows(actions, classes, patterns);
    EXPECT_EQ(actions[1].classicId, 10);
    EXPECT_EQ(actions[3].classicId, 11);
    EXPECT_EQ(classes[0].classicId, 7);  // the pattern's number, names differing in case
    EXPECT_EQ(classes[1].classicId, 8);
    EXPECT_EQ(classes[2].classicId, 9);
    EXPECT_EQ(classes[3].classicId, 2);
    EXPECT_EQ(patterns[1].classicId, 8);  // the class "bow" numbered above
    EXPECT_EQ(patterns[2].classicId, 9);  // an empty name matches only an empty name
    EXPECT_EQ(patterns[3].classicId, 10);
}

TEST(Publication, NumberingWrapsInsteadOfOverflowing)
{
    // The highest number is already the largest int, so the next one wraps round to the smallest.
    // The expected value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    std::vector<rows::ActionRow> actions = {{.name = "a", .classicId = 2147483647}, {.name = "b", .classicId = 0}};
    rules::numberRows(actions, {}, {});
    EXPECT_EQ(actions[1].classicId, -2147483647 - 1);
}

} // namespace
} // namespace qm
