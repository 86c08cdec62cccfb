// The loot dialog's layout beside its container, its buttons under the
// pointer, and its ticks, shared with the clicks on it.
#include "ui/dialogs/loot_dialog.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TEST(LootDialog, ThePanelStandsBesideTheContainerAndKeepsItsButtonsInTheFrame)
{
    const struct {
        float anchor, scroll;
        uint32_t entries;
        LootLayout layout;
    } cases[] = {
        {300, 0, 3, {360, 73, 277}},
        {400, 0, 3, {182, 73, 277}},
        {500, 100, 0, {182, 175, 175}}, // an empty box: the buttons alone
        {300.7f, 0, 6, {360, -29, 379}},
        // Seven entries would end the buttons at 503: moved up by 23.
        {300, 0, 7, {360, -86, 390}},
        {300, 0, 12, {360, -426, 390}},
    };
    for (const auto& row : cases) {
        const LootLayout layout = lootLayout(row.anchor, row.scroll, row.entries);
        EXPECT_EQ(layout.left, row.layout.left) << row.anchor << " " << row.entries;
        EXPECT_EQ(layout.top, row.layout.top) << row.anchor << " " << row.entries;
        EXPECT_EQ(layout.buttons, row.layout.buttons) << row.anchor << " " << row.entries;
    }
}

TEST(LootDialog, ButtonsAreThirtyHighAcrossThePanel)
{
    const LootLayout layout = lootLayout(300, 0, 3);
    const struct {
        platform::FPoint point;
        std::optional<uint8_t> button;
    } cases[] = {{{360, 277}, 0},         {{518, 306.9f}, 0}, {{400, 307}, 1}, {{400, 366.9f}, 2},
                 {{400, 367}, std::nullopt}, {{359.9f, 300}, std::nullopt}, {{518.1f, 300}, std::nullopt},
                 {{400, 276.9f}, std::nullopt}};
    for (const auto& row : cases) EXPECT_EQ(lootButtonAt(layout, row.point), row.button) << row.point.x << "," << row.point.y;
    // The moved panel's last button is in reach.
    EXPECT_EQ(lootButtonAt(lootLayout(300, 0, 9), {400, 470}), 2);
}

TEST(LootDialog, SelectionBitsWrapAtThirtyTwo)
{
    EXPECT_TRUE(lootEntryTicked(0b10, 33));
    EXPECT_TRUE(lootEntryTicked(0b10, 1));
    EXPECT_FALSE(lootEntryTicked(0b10, 32));
    EXPECT_TRUE(lootEntryTicked(0x80000000u, 31));
}

} // namespace
} // namespace qm::ui
