// The quick list's scroll bar pages and starts the thumb's drag, its steps
// stop at the list's ends, each hero keeps its own first row, and a picked
// row goes on the pointer for giving or into the hand for use.
#include "ui/play/quick_list.h"

#include "ui/hud/hud_views.h"
#include "ui/play/inventory_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::InventoryRig;

// `owner` with `count` medicines in its backpack, classic ids 1 up.
std::vector<Object*> fillBackpack(InventoryRig& rig, int32_t count, std::string_view owner = "Hero")
{
    static std::vector<std::string> names;
    const size_t first = names.size();
    for (int32_t n = 0; n < count; ++n) names.push_back(std::string(owner) + std::to_string(first + n));
    std::vector<Object*> items;
    for (int32_t n = 0; n < count; ++n)
        items.push_back(rig.item({names[first + static_cast<size_t>(n)], 20, 1, owner, n + 1}));
    return items;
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

TEST(QuickList, EachHeroKeepsItsOwnFirstRow)
{
    // Hero holds 8 entries (rows 0 to 4 first), Friend 6 (0 to 2). Each step
    // acts for the hero then selected; a frame is what the drawing does
    // before it draws the list: it takes the current hero's kept row.
    enum class Op { Open, Step, Bar, Frame, Drag, GiveAway };
    const struct {
        std::string_view hero;
        Op op;
        float value;
        uint64_t first;
    } steps[] = {
        {"Hero", Op::Open, 0, 0},
        {"Hero", Op::Step, 1, 1},
        {"Hero", Op::Step, 1, 2},
        {"Hero", Op::Step, 1, 3},
        {"Friend", Op::Frame, 0, 0},    // the list follows the newly selected hero
        {"Friend", Op::Step, 1, 1},
        {"Hero", Op::Frame, 0, 3},      // and back: Hero's row again
        {"Friend", Op::Open, 0, 1},
        {"Friend", Op::Bar, 387, 2},    // 16 forward, not past 6 - 4
        {"Hero", Op::Open, 0, 3},
        {"Hero", Op::Bar, 215, 0},      // above the thumb: 16 back, not below 0
        {"Friend", Op::Frame, 0, 2},
        {"Friend", Op::Drag, 1, 1},     // the thumb dragged to row 1
        {"Hero", Op::Frame, 0, 0},
        {"Hero", Op::Step, 1, 1},
        {"Hero", Op::Step, 1, 2},
        {"Friend", Op::Open, 0, 1},
        {"Friend", Op::GiveAway, 3, 0}, // 3 entries left: the kept row falls to 0
        {"Friend", Op::Open, 0, 0},
        {"Hero", Op::Open, 0, 2},
        {"Nobody", Op::Open, 0, 0},     // no such hero: the list starts at 0
        {"Nobody", Op::Step, 1, 0},
        {"Hero", Op::Frame, 0, 2},
    };
    InventoryRig rig;
    fillBackpack(rig, 8, "Hero");
    const std::vector<Object*> friendItems = fillBackpack(rig, 6, "Friend");
    ui::QuickListState list;
    list.open = 1;
    size_t index = 0;
    for (const auto& s : steps) {
        rig.world.selectedHero = s.hero;
        switch (s.op) {
        case Op::Open: ui::hud::loadQuickListScroll(list, rig.world); break;
        case Op::Step: ui::hud::scrollQuickList(list, rig.world, static_cast<int>(s.value)); break;
        case Op::Bar: ui::hud::quickListScrollBar(list, rig.world, 170.0f, s.value); break;
        case Op::Frame: ui::hud::followHeroQuickList(list, rig.world, ui::hud::quickListCount(rig.world)); break;
        case Op::Drag:
            list.scroll = static_cast<uint64_t>(s.value);
            ui::hud::keepQuickListRow(rig.world, list.scroll);
            break;
        case Op::GiveAway:
            for (size_t n = 0; n < static_cast<size_t>(s.value); ++n)
                objectVars::owner(*friendItems[n])->value = Value::ofString("Hero");
            ui::hud::followHeroQuickList(list, rig.world, ui::hud::quickListCount(rig.world));
            break;
        }
        EXPECT_EQ(list.scroll, s.first) << "step " << index << ": " << s.hero;
        ++index;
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
