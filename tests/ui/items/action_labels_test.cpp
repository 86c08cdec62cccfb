// The object action dialog's box strips, its button rows under a point, and
// the labels of its closing, use and action buttons.
#include "ui/items/action_labels.h"

#include "rules/lookups/rules_state.h"
#include "rules/rows/row_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qm::ui {
namespace {

// The three counts fit whole tenths less two: 52 gives 5 - 2 = 3 and 72 gives 7 - 2 = 5. A height
// of 10 would fall below zero and gives 0 instead.
TEST(ActionDialog, TheBoxHasATenthOfItsDescriptionInStrips)
{
    const ActionBoxStrips fiftyTwo = actionBoxStrips(52.0f);
    EXPECT_EQ(fiftyTwo.count, 3u);
    EXPECT_EQ(fiftyTwo.bottom, 39.0f);
    EXPECT_EQ(actionBoxStrips(72.0f).count, 5u);
    EXPECT_EQ(actionBoxStrips(10.0f).count, 0u);
}

TEST(ActionDialog, AButtonRowHoldsItsBandOnly)
{
    // With the corner at 100, 200 the rows repeat every 30 pixels: the first takes 202 to 230 and
    // the second starts at 232, so 231 belongs to neither. Across, 101 and 258 are still inside.
    const struct {
        platform::FPoint point;
        std::optional<uint32_t> row;
    } cases[] = {{{101, 202}, 0u},          {{258, 230}, 0u},          {{150, 231}, std::nullopt},
                 {{150, 232}, 1u},          {{150, 290}, 2u},          {{150, 291}, std::nullopt},
                 {{259, 210}, std::nullopt}, {{100.5f, 210}, std::nullopt}};
    for (const auto& row : cases)
        EXPECT_EQ(actionRowAt(100, 200, 3, row.point), row.row) << row.point.x << "," << row.point.y;
}

TEST(ActionDialog, TheClosingAndUseLabels)
{
    core::TextMap texts;
    texts.put(4, "Employ");
    texts.put(5, "Leave");
    // Without texts the built-in words are used; with them, text 5 names the closing button and
    // text 4 the use.
    EXPECT_EQ(closeLabel(nullptr, 1), "Ok");
    EXPECT_EQ(closeLabel(nullptr, 3), "Cancel");
    EXPECT_EQ(closeLabel(&texts, 2), "Leave");
    EXPECT_EQ(useLabel(&texts, "rope"), "Employ rope");
    // The whole label is limited, not the name. Employ and 90 letters make 97 characters, and the
    // name is dropped; Use and 91 letters make 95 and still fit.
    EXPECT_EQ(useLabel(&texts, std::string(90, 'x')), "Use");
    EXPECT_EQ(useLabel(nullptr, std::string(91, 'x')), "Use " + std::string(91, 'x'));
}

TEST(ActionDialog, AnActionCodeIsLabelledByItsRowOrItsOwnText)
{
    // Four rows for four cases: no text and a label, a text id, neither of them, and a label that
    // is not known. They are looked up by classicId, not by position.
    std::array<rows::ActionRow, 4> actions{};
    actions[0] = {.name = "Open", .classicId = 1, .text = 0, .label = "open"};
    actions[1] = {.name = "Pull", .classicId = 2, .text = 812, .label = ""};
    actions[2] = {.name = "Wobble", .classicId = 3, .text = 0, .label = ""};
    actions[3] = {.name = "", .classicId = 9, .text = 0, .label = "unknown key"};
    rules::RulesState rules;
    rows::RowTables tables;
    // The list takes the rows as bytes, but the size beside them counts rows.
    tables.lists[static_cast<size_t>(rows::LookupSlot::Action)] = {reinterpret_cast<const std::byte*>(actions.data()),
                                                                  actions.size()};
    ASSERT_TRUE(rules.publishLookup(tables).ok());
    core::TextMap texts;
    texts.put(812, "Tug");
    // Stored under the action's own code, since that row has no text id to lead elsewhere.
    texts.put(3, "Third");
    texts.put(40, "Forty");
    EXPECT_EQ(actionLabel(rules, &texts, 2), "Tug");      // the row's text id
    EXPECT_EQ(actionLabel(rules, &texts, 3), "Third");    // rules off: the code itself
    EXPECT_EQ(actionLabel(rules, &texts, 40), "Forty");   // no row: the code's text
    EXPECT_EQ(actionLabel(rules, &texts, 41), "?");       // nothing at all
    EXPECT_EQ(actionLabel(rules, &texts, 9), "?");        // an unknown key: id 0
    EXPECT_EQ(actionLabel(rules, nullptr, 3), "Wobble");  // no texts: the row's name
    rules.setProjectRules(true);
    // Read just before the call, so the check counts only the fallback that this one lookup adds.
    const uint32_t before = rules.classicFallbacks();
    EXPECT_EQ(actionTextId(rules, 3), 0u); // not a built-in action's name
    EXPECT_EQ(rules.classicFallbacks(), before + 1);
}

} // namespace
} // namespace qm::ui
