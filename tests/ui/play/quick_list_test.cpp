// The quick list's scroll bar pages and starts the thumb's drag, its steps
// stop at the list's ends, and a picked row goes on the pointer for giving
// or into the hand for use.
#include "ui/play/quick_list.h"

#include "ui/play/inventory_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::InventoryRig;

// The hero with `count` medicines in its backpack, classic ids 1 up.
void fillBackpack(InventoryRig& rig, int32_t count)
{
    static std::vector<std::string> names;
    while (names.size() < static_cast<size_t>(count)) names.push_back("piece" + std::to_string(names.size()));
    for (int32_t n = 0; n < count; ++n) rig.item({names[static_cast<size_t>(n)], 20, 1, "Hero", n + 1});
}

TEST(QuickList, TheBarPagesSixteenRowsAndTheThumbStartsItsDrag)
{
    const struct {
        int32_t entries;
        uint64_t first;
        float y;
        bool handled;
        uint64_t after;
        bool dragged;
    } cases[] = {
        {30, 0, 211.0f, true, 0, true},       // the thumb's top
        {30, 0, 240.0f, true, 0, true},       // 29 below it
        {30, 0, 241.0f, true, 16, false},     // below the thumb
        {30, 20, 387.0f, true, 26, false},    // not past n - 4
        {30, 20, 215.0f, true, 4, false},     // above the thumb
        {30, 10, 210.0f, true, 0, false},     // not below 0
        {4, 0, 300.0f, true, 0, false},       // nothing to scroll
        {30, 0, 209.0f, false, 0, false},     // off the bar
        {30, 0, 388.0f, false, 0, false},
    };
    for (const auto& c : cases) {
        InventoryRig rig;
        fillBackpack(rig, c.entries);
        ui::QuickListState list;
        list.open = 1;
        list.scroll = c.first;
        EXPECT_EQ(ui::hud::quickListScrollBar(list, rig.world, 170.0f, c.y), c.handled) << c.y;
        EXPECT_EQ(list.scroll, c.after) << c.first << " at " << c.y;
        EXPECT_EQ(list.thumbDragged, c.dragged) << c.y;
    }
    InventoryRig rig;
    fillBackpack(rig, 30);
    ui::QuickListState closed;
    EXPECT_FALSE(ui::hud::quickListScrollBar(closed, rig.world, 170.0f, 300.0f)) << "the list is closed";
}

TEST(QuickList, StepsStopAtTheListsEnds)
{
    const struct {
        int32_t entries;
        uint64_t first;
        int step;
        uint64_t after;
    } cases[] = {{6, 0, -1, 0}, {6, 0, 1, 1}, {6, 2, 1, 2}, {6, 2, -1, 1}, {3, 0, 1, 0}};
    for (const auto& c : cases) {
        InventoryRig rig;
        fillBackpack(rig, c.entries);
        ui::QuickListState list;
        list.scroll = c.first;
        ui::hud::scrollQuickList(list, rig.world, c.step);
        EXPECT_EQ(list.scroll, c.after) << c.entries << " " << c.first << " " << c.step;
    }
}

TEST(QuickList, APickedRowIsGivenOrTakenInHand)
{
    for (const bool giveMode : {true, false}) {
        InventoryRig rig;
        Object* rope = rig.item({"rope", 20, 1, "Hero", 4});
        ui::QuickListState list;
        list.open = 1;
        list.giveMode = giveMode;
        ui::PlayCursor cursor;
        ASSERT_TRUE(ui::hud::pickQuickListRow(list, rig.world, cursor, 5).ok());
        EXPECT_EQ(list.open, 1) << "past the list's end nothing happens";
        ASSERT_TRUE(ui::hud::pickQuickListRow(list, rig.world, cursor, 0).ok());
        EXPECT_EQ(list.open, 0);
        EXPECT_EQ(rig.takeSounds(), std::vector<std::string>{"Itemchoose"});
        EXPECT_EQ(cursor.heldItem, giveMode ? rope : nullptr);
        EXPECT_EQ(cursor.useItem, giveMode ? nullptr : rope);
        EXPECT_EQ(InventoryRig::place(*rope), giveMode ? 1 : 11);
    }
}

} // namespace
} // namespace qm
