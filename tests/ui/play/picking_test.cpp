// What the pointer finds and what the HUD and the selection answer: the
// hover kind with the quick list open, a hero's reach of 17 pixels, the
// fighter under the pointer never an enemy, an item's screen box before a
// nearer centre, the HUD rows' limit and edges, the buttons of a hero that
// acted, the keypad keys, heroes outside the party, the scroll's right edge
// and the impulse.
#include "ui/play/hand_slot.h"
#include "ui/play/hero_selection.h"
#include "ui/play/hud_buttons.h"
#include "ui/play/pointer_picking.h"

#include "ui/play/play_rig.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_rig.h"
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qm {
namespace {

using testing::BattleRig;
using testing::PlayRig;

// The pointer is in the middle of a 100 to 200 square whose islevelswitch makes it an exit, kind
// 4. Only one condition changes at a time, so each 0 has a single cause.
TEST(Picking, TheQuickListOpenGivesHoverZeroOverAnExit)
{
    PlayRig rig;
    rig.area("gate", {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, {{"islevelswitch", Value::ofInt(1)}});
    ui::PlayCursor cursor;
    ui::play::HoverQuery query{&cursor, {150.0f, 150.0f}, {150.0f, 150.0f}, false, false};
    EXPECT_EQ(ui::play::hoverKind(rig.world, query).kind, 4);
    query.quickListOpen = true;
    EXPECT_EQ(ui::play::hoverKind(rig.world, query).kind, 0);
    // The list is closed again first; otherwise the next 0 could still come from it. The level
    // point stays inside the exit, so the frame position alone decides.
    query.quickListOpen = false;
    query.framePointer.y = 400.0f;
    EXPECT_EQ(ui::play::hoverKind(rig.world, query).kind, 0) << "the strip above the HUD";
}

// The hero's feet are at (200, 200). Sideways reach is the same on both sides: 217 and 183 hit,
// 218 misses. The vertical reach is measured from the feet and is not symmetric, since 20 above
// hits while 6 below misses.
TEST(Picking, AHeroSeventeenPixelsAsideIsFoundEighteenIsNot)
{
    PlayRig rig;
    Object* hero = rig.hero("hero", 200.0f, 200.0f);
    EXPECT_EQ(ui::play::heroAtPointer(rig.world, 217.0f, 180.0f), hero);
    EXPECT_EQ(ui::play::heroAtPointer(rig.world, 183.0f, 200.0f), hero);
    EXPECT_EQ(ui::play::heroAtPointer(rig.world, 218.0f, 180.0f), nullptr);
    EXPECT_EQ(ui::play::heroAtPointer(rig.world, 200.0f, 206.0f), nullptr) << "6 below the feet";
    EXPECT_EQ(ui::play::heroAtPointer(rig.world, 200.0f, 110.0f), nullptr) << "90 above the feet";
}

TEST(Picking, AScreenBoxBeatsANearerCentre)
{
    PlayRig rig;
    Object* boxed = rig.item("boxed", 300.0f, 300.0f);
    // The object itself stands at (300, 300), far from the pointer, so it can be found near (100,
    // 100) through this box alone.
    boxed->host->screenBox = {90.0f, 90.0f, 110.0f, 110.0f, 1};
    Object* near = rig.item("near", 102.0f, 100.0f);
    // The other item's centre is under 2 pixels away here, yet the box wins because boxes are
    // tried before distances count.
    EXPECT_EQ(ui::play::itemAtPointer(rig.world, 100.5f, 100.5f), boxed);
    // 110.9 floors to 110, which is the box's last column and row and still counts as inside.
    EXPECT_EQ(ui::play::itemAtPointer(rig.world, 110.9f, 110.9f), boxed) << "the floored box's edge";
    EXPECT_EQ(ui::play::itemAtPointer(rig.world, 112.0f, 100.0f), near);
    EXPECT_EQ(ui::play::itemAtPointer(rig.world, 131.0f, 100.0f), nullptr) << "28 pixels is too far";
}

// rig.area gives the object and its outline the same name, and that name is what ties them
// together. Where outlines overlap, object order decides rather than size, so the large outer area
// hides the inner one.
TEST(Picking, AnAreaIsFoundByItsOutlineOfTheSameNameInObjectOrder)
{
    PlayRig rig;
    Object* outer = rig.area("outer", {{0, 0}, {300, 0}, {300, 300}, {0, 300}});
    Object* inner = rig.area("inner", {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    EXPECT_EQ(ui::play::areaAtPointer(rig.world, 150.0f, 150.0f), outer) << "the first object wins";
    // The outline stays in the geometry, but a disabled object no longer answers for it. That is
    // why (250, 150), which lies in outer alone, then finds nothing.
    outer->enabled = 0;
    EXPECT_EQ(ui::play::areaAtPointer(rig.world, 150.0f, 150.0f), inner);
    EXPECT_EQ(ui::play::areaAtPointer(rig.world, 250.0f, 150.0f), nullptr);
    EXPECT_EQ(ui::play::areaAtPointer(rig.world, 400.0f, 150.0f), nullptr);
}

// In the row "h.e" the hero is on tile (0, 0), the enemy on (2, 0), and (1, 0) is empty. The
// enemy's tile must give the same null as the empty one.
TEST(Picking, TheFighterUnderThePointerIsNeverAnEnemy)
{
    BattleRig rig({"h.e"}, {{'h', "hero", BattleSide::Hero, 3}, {'e', "enemy", BattleSide::Enemy, 3}});
    // Takes a tile to its world point and through the camera to the picture, so the test points at
    // whatever the current view shows there. The tile must be on the grid, because the result is
    // dereferenced unchecked.
    const auto pictureOf = [&](std::array<int32_t, 2> tile) {
        const auto point = *battle::tilePoint(rig.world, tile, 1);
        const ProjectedPoint projected = projection::project(rig.world.camera, {point[0], point[1], point[2]});
        return platform::FPoint{projected.x, projected.y};
    };
    EXPECT_EQ(ui::play::fighterAtPointer(rig.world, pictureOf({0, 0})), rig.fighter("hero").object);
    EXPECT_EQ(ui::play::fighterAtPointer(rig.world, pictureOf({2, 0})), nullptr);
    EXPECT_EQ(ui::play::fighterAtPointer(rig.world, pictureOf({1, 0})), nullptr);
}

// Fills rows that no pointer in these tests can hit: button types cycle through 0 to 15 and the
// rectangles start at x 1000. A test then moves just the rows it wants to answer.
std::vector<rows::PanelPlaceRow> hudRows(size_t count)
{
    std::vector<rows::PanelPlaceRow> rows(count);
    for (size_t index = 0; index < count; ++index) {
        rows[index].button = static_cast<uint8_t>(index % 16);
        rows[index].rect = {1000.0f, 0.0f, 1010.0f, 10.0f};  // out of the frame
    }
    return rows;
}

TEST(HudButtons, OnlyTheFirst32RowsAnswerAndEdgesHit)
{
    std::vector<rows::PanelPlaceRow> rows = hudRows(33);
    // Index 32 is the 33rd row, one past the limit, so its rectangle is ignored even with the
    // pointer in its middle.
    rows[32].button = 9;
    rows[32].rect = {0.0f, 0.0f, 20.0f, 20.0f};
    EXPECT_EQ(ui::hud::buttonAt(rows, {10.0f, 422.0f}), std::nullopt);
    // The same rectangle at index 31 is within the limit. Button 8 instead of 9 shows which of the
    // two rows answered.
    rows[31] = rows[32];
    rows[31].button = 8;
    // Rectangles are relative to the bar, whose top is at frame y 412: the corner (0, 0) becomes
    // (0, 412) and (20, 20) becomes (20, 432). Both corners belong to the button.
    for (const platform::FPoint edge : {platform::FPoint{0.0f, 412.0f}, platform::FPoint{20.0f, 432.0f}})
        EXPECT_EQ(ui::hud::buttonAt(rows, edge), std::optional<uint8_t>(8));
    EXPECT_EQ(ui::hud::buttonAt(rows, {20.5f, 432.0f}), std::nullopt);
    EXPECT_EQ(ui::hud::buttonAt(rows, {10.0f, 411.0f}), std::nullopt) << "above the bar";
}

TEST(HudButtons, AHeroThatActedHasItsActingButtonsOff)
{
    BattleRig rig({"h.e"}, {{'h', "hero", BattleSide::Hero, 3}, {'e', "enemy", BattleSide::Enemy, 3}});
    rig.world.selectedHero = "hero";
    rig.battle.phase = BattlePhase::Player;
    rig.fighter("hero").object->host->actor.canBePushed = 1;
    // Builds one digit per button type, with type 0 leftmost, so a failure shows the whole pattern
    // at once.
    const auto enabled = [&] {
        std::string flags;
        for (uint8_t type = 0; type <= 15; ++type) flags += ui::hud::buttonEnabled(rig.world, type) ? '1' : '0';
        return flags;
    };
    EXPECT_EQ(enabled(), "1111111111111111");
    rig.fighter("hero").acted = 1;
    // Having acted turns off types 0 to 5 and leaves 6 to 15 on.
    EXPECT_EQ(enabled(), "0000001111111111");
    rig.battle.active = 0;
    EXPECT_EQ(enabled(), "1111000011000000") << "outside battle: no push, defend, turn or end turn";
    // A selected name that matches no hero turns every button off.
    rig.world.selectedHero = "nobody";
    EXPECT_EQ(enabled(), "0000000000000000");
}

// Three presses in turn: with an empty hand the slot just selects the hero, with an item it puts
// that item on the pointer for use, and with the quick list open it puts it there for giving and
// closes the list.
TEST(HudButtons, TheHandSlotPutsTheHandItemOnThePointer)
{
    PlayRig rig;
    rig.hero("hero", 10.0f, 10.0f);
    rig.world.selectedHero = "hero";
    ui::PlayCursor cursor;
    ui::hud::QuickListFlags quickList;
    // Clears the queue after reading, so each check sees the sounds of the last press alone.
    const auto sounds = [&] {
        std::vector<std::string> names;
        for (const SoundRequest& request : rig.world.sound.sounds) names.emplace_back(request.name);
        rig.world.sound.sounds.clear();
        return names;
    };
    ASSERT_EQ(ui::hud::pressHandSlot(rig.world, cursor, quickList).error(), Error::None);
    EXPECT_EQ(sounds(), std::vector<std::string>{"selecthero"}) << "an empty hand outside battle";
    EXPECT_EQ(cursor.useItem, nullptr);

    Object* lamp = rig.scene.harness.make("lamp", HostKind::Item);
    // Place 11 together with the hero as owner is what makes the lamp the item in hand.
    rig.scene.setVar(*lamp, "place", Value::ofInt(11));
    rig.scene.setVar(*lamp, "owner", Value::ofString("hero"));
    ASSERT_EQ(ui::hud::pressHandSlot(rig.world, cursor, quickList).error(), Error::None);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"selecthero", "Itemchoose"}));
    EXPECT_EQ(cursor.useItem, lamp);
    EXPECT_EQ(cursor.heldItem, nullptr);

    // The previous press left the lamp in useItem; without this reset the later null check would
    // not show what the third press did.
    cursor = {};
    quickList = {1, 1};
    ASSERT_EQ(ui::hud::pressHandSlot(rig.world, cursor, quickList).error(), Error::None);
    EXPECT_EQ(cursor.heldItem, lamp) << "the quick list gives";
    EXPECT_EQ(cursor.useItem, nullptr);
    EXPECT_EQ(quickList.open, 0);
}

// The centre is the middle of the rectangle moved down by the bar's top: x is (40 + 74) / 2 = 57,
// y is (21 + 61) / 2 + 412 = 453. Without a give button the answer is (0, 0), not an empty
// optional.
TEST(HudButtons, TheGiveButtonsCentreIsInTheFrame)
{
    std::vector<rows::PanelPlaceRow> rows = hudRows(3);
    for (rows::PanelPlaceRow& row : rows) row.button = rows::panel_button::kStats;
    EXPECT_EQ(ui::hud::buttonCentre(rows), (platform::FPoint{0.0f, 0.0f})) << "no give button";
    rows[2].button = rows::panel_button::kGive;
    rows[2].rect = {40.0f, 21.0f, 74.0f, 61.0f};
    EXPECT_EQ(ui::hud::buttonCentre(rows), (platform::FPoint{57.0f, 453.0f}));
}

// The keys start at (259, 124) and repeat every 42 pixels both ways. Column 2 of row 3 is the last
// key, 11; a fourth column, at x 385, and the pixel left of the first column find none.
TEST(HudButtons, TheKeypadKeysLieInThreeColumnsOfFourRows)
{
    rules::RulesState rules;
    EXPECT_EQ(ui::hud::safeKeyRect(rules, {259.0f, 124.0f}), std::optional<uint8_t>(0));
    EXPECT_EQ(ui::hud::safeKeyRect(rules, {259.0f + 3 * 42.0f, 124.0f}), std::nullopt);
    EXPECT_EQ(ui::hud::safeKeyRect(rules, {259.0f + 2 * 42.0f, 124.0f + 3 * 42.0f}), std::optional<uint8_t>(11));
    EXPECT_EQ(ui::hud::safeKeyRect(rules, {258.0f, 124.0f}), std::nullopt);
}

// The refusal is silent: the call still reports no error, so a caller has to compare selectedHero
// to notice it. The second call shows that names match whatever their case, and that selecting the
// hero already selected sounds again.
TEST(Selection, AHeroOutsideThePartyIsNotSelectedAndNothingSounds)
{
    PlayRig rig;
    rig.hero("hero", 10.0f, 10.0f);
    rig.hero("stranger", 30.0f, 30.0f, {{"outside_party", Value::ofInt(1)}});
    rig.world.selectedHero = "hero";
    ASSERT_EQ(ui::play::selectHero(rig.world, "stranger").error(), Error::None);
    EXPECT_EQ(rig.world.selectedHero, "hero");
    EXPECT_TRUE(rig.world.sound.sounds.empty());
    ASSERT_EQ(ui::play::selectHero(rig.world, "HERO").error(), Error::None);
    ASSERT_EQ(rig.world.sound.sounds.size(), 1u);
    EXPECT_EQ(rig.world.sound.sounds[0].name, "selecthero");
}

// Picking the hero already selected keeps the facing pick; only a change of hero drops it. The
// change must reach both the battle's index and the world's selected name, which have to agree.
TEST(Selection, SelectingAnotherHeroInBattleDropsTheFacingPick)
{
    BattleRig rig({"ab."}, {{'a', "alpha", BattleSide::Hero, 3}, {'b', "beta", BattleSide::Hero, 3}});
    rig.battle.phase = BattlePhase::Player;
    rig.battle.selected = rig.indexOf("alpha");
    rig.battle.hasSelected = 1;
    rig.battle.facingPick = 1;
    ASSERT_EQ(ui::play::selectBattleHero(rig.battle, rig.world, *rig.fighter("alpha").object).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 1);
    ASSERT_EQ(ui::play::selectBattleHero(rig.battle, rig.world, *rig.fighter("beta").object).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 0);
    EXPECT_EQ(rig.battle.selected, rig.indexOf("beta"));
    EXPECT_EQ(rig.world.selectedHero, "beta");
}

// A picture 1000 wide in a frame 640 wide can scroll to 360 at most, so a step of 5000 stops there
// and a step of -20 stops at 0. Scrolling by hand also stops following the hero.
TEST(Selection, ScrollingStopsAtThePicturesRightEdge)
{
    ui::ViewState view;
    level::PlayState playing;
    playing.followHero = 1;
    ui::play::scrollBy(view, {1000.0f, 900.0f}, &playing, 5000.0f, -20.0f);
    EXPECT_FLOAT_EQ(view.scroll.x, 1000.0f - 640.0f);
    EXPECT_FLOAT_EQ(view.scroll.y, 0.0f);
    EXPECT_EQ(playing.followHero, 0);
    // A step that is not a number ends at 0 instead of spreading into the scroll position, and the
    // play state may be null.
    ui::play::scrollBy(view, {1000.0f, 900.0f}, nullptr, std::nanf(""), 0.0f);
    EXPECT_FLOAT_EQ(view.scroll.x, 0.0f);
}

TEST(Selection, AnImpulseTurnsAnActiveAnimationFromThreeToOneAndBack)
{
    PlayRig rig;
    Object* lamp = rig.scene.harness.make("lamp", HostKind::ActiveAnim);
    rig.scene.setVar(*lamp, "state", Value::ofInt(3));
    Object* fan = rig.scene.harness.make("fan", HostKind::ActiveAnim);
    // Stored as a float on purpose of the check below, which reads it back as the integer 7 after
    // two impulses.
    rig.scene.setVar(*fan, "state", Value::ofFloat(7.0f));
    std::vector<Object*> objects{lamp, fan};
    std::vector<int32_t> states;
    for (int impulse = 0; impulse < 2; ++impulse) {
        ui::play::impulseActiveAnims(objects);
        states.push_back(varInt<"state">(*lamp));
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(varInt<"state">(*fan), 7) << "other states stay";
}

TEST(Selection, ThePartyStandsInARowFromTheFramePoint)
{
    PlayRig rig;
    Object* first = rig.hero("first", 0.0f, 0.0f);
    Object* second = rig.hero("second", 0.0f, 0.0f);
    // rig.hero marks its heroes as placed, so this is reset to let the check on placed prove that
    // the call set it.
    first->host->actor.placed = 0;
    second->host->actor.placed = 0;
    ui::play::placeHeroesRow(rig.world, 100.0f, 50.0f);
    const PicturePoint one = projection::projectObject(rig.world, *first);
    const PicturePoint two = projection::projectObject(rig.world, *second);
    // The first hero appears 280 right of and 300 below the given point (100, 50); the next one
    // stands 40 further right and 10 lower.
    EXPECT_NEAR(one.x, 380.0f, 0.01f);
    EXPECT_NEAR(one.y, 350.0f, 0.01f);
    EXPECT_NEAR(two.x, 420.0f, 0.01f);
    EXPECT_NEAR(two.y, 360.0f, 0.01f);
    EXPECT_EQ(second->host->actor.placed, 1);
    EXPECT_NEAR(objectVars::asFloat(objectVars::angle(*first)), 0.8f, 1e-6f);
}

} // namespace
} // namespace qm
