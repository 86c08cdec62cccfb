// The labels beside the pointer: push mode wins in a battle whatever is
// held, a chosen medicine heals, an area that hides its hint names nothing,
// the HUD strip of a battle names no fighter, a line too long for its buffer
// is empty; and the timed message's two seconds.
#include "ui/play/pointer_hints.h"

#include "ui/play/play_rig.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_rig.h"
#include "core/catalogue/text_map.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qm {
namespace {

using testing::BattleRig;
using testing::PlayRig;

// Answers yes for every button type, so no label in these tests depends on the state of the battle
// or the hero.
const ui::hud::ButtonEnabled kAllEnabled = [](uint8_t) { return true; };

// Gives the picture point of a tile under the current camera. The tile must be on the grid, as the
// result is dereferenced unchecked.
platform::FPoint tilePicture(World& world, std::array<int32_t, 2> tile)
{
    const auto point = *battle::tilePoint(world, tile, 1);
    const ProjectedPoint projected = projection::project(world.camera, {point[0], point[1], point[2]});
    return {projected.x, projected.y};
}

std::string lineText(const ui::play::PointerHints& hints, size_t index)
{
    return index < hints.lineCount ? hints.lines[index].text : std::string("<none>");
}

// Push mode names the fighter on the tile even when it is an enemy, unlike hoverTarget, which
// leaves enemies out.
TEST(PointerHints, PushModeInABattleReadsPushWhateverIsHeld)
{
    BattleRig rig({"h.e"}, {{'h', "hero", BattleSide::Hero, 3}, {'e', "enemy", BattleSide::Enemy, 3}});
    rig.world.battle.active = 1;
    ui::PlayCursor cursor;
    cursor.pushMode = 1;
    // Something is held so that a label for giving, or an icon, would show up if push mode did not
    // come first.
    cursor.heldItem = rig.fighter("hero").object;
    ui::UiResources resources;
    const struct {
        float pointerY;
        const char* second;
    } cases[] = {
        {399.0f, "enemy"},  // any side is named
        {400.0f, "<none>"}, // the HUD strip names no fighter
    };
    for (const auto& c : cases) {
        // levelPoint stays on the enemy's tile in both cases; only the pointer's y in the frame
        // moves. The name therefore disappears because of the strip, which begins at 400, and not
        // because the fighter was missed.
        ui::play::HintQuery query{.cursor = &cursor,
                                  .pointer = {100.0f, c.pointerY},
                                  .levelPoint = tilePicture(rig.world, {2, 0}),
                                  .resources = &resources};
        const ui::play::PointerHints hints = ui::play::pointerHints(rig.world, query, kAllEnabled);
        EXPECT_EQ(hints.icon, nullptr);
        EXPECT_EQ(lineText(hints, 0), "Push");
        // The label starts 30 pixels right of the pointer's x of 100.
        EXPECT_EQ(hints.lines[0].at.x, 130.0f);
        EXPECT_EQ(lineText(hints, 1), c.second) << c.pointerY;
        if (hints.lineCount == 2) {
            EXPECT_EQ(hints.lines[1].tone, ui::play::HintTone::Target);
        }
    }
}

TEST(PointerHints, TheHudStripOfABattleNamesNoFighter)
{
    BattleRig rig({"h.e"}, {{'h', "hero", BattleSide::Hero, 3}, {'e', "enemy", BattleSide::Enemy, 3}});
    rig.world.battle.active = 1;
    const struct {
        std::array<int32_t, 2> tile;
        float pointerY;
        std::optional<std::string_view> name;
    } cases[] = {
        {{0, 0}, 399.0f, "hero"},
        {{0, 0}, 400.0f, std::nullopt},
        {{2, 0}, 100.0f, std::nullopt}, // never an enemy
    };
    // The first two cases differ by one pixel of pointer height over the same hero. The third
    // keeps the pointer well above the strip, so its missing name comes from the fighter's side
    // alone.
    for (const auto& c : cases) {
        ui::play::HintQuery query{.pointer = {100.0f, c.pointerY}, .levelPoint = tilePicture(rig.world, c.tile)};
        EXPECT_EQ(ui::play::hoverTarget(rig.world, query), c.name) << c.pointerY;
    }
}

// Kind 20 gives "Heal", another kind gives "Use", and text 4 replaces "Use" when a text map is
// there. The level point is 10 above Ann's feet, within her reach, so she is named on the second
// line.
TEST(PointerHints, AChosenMedicineHealsAnyOtherObjectIsUsed)
{
    PlayRig rig;
    rig.hero("Ann", 200.0f, 200.0f);
    core::TextMap texts;
    texts.put(4, "Try");
    const struct {
        int32_t kind;
        const core::TextMap* texts;
        const char* verb;
    } cases[] = {
        {20, nullptr, "Heal potion"},
        {30, nullptr, "Use potion"},
        {30, &texts, "Try potion"},
    };
    for (const auto& c : cases) {
        Object* potion = rig.item("potion", 500.0f, 100.0f, {{"kind", Value::ofInt(c.kind)}});
        ui::PlayCursor cursor;
        cursor.useItem = potion;
        ui::UiResources resources;
        ui::play::HintQuery query{.cursor = &cursor,
                                  .pointer = {50.5f, 60.5f},
                                  .levelPoint = {200.0f, 190.0f},
                                  .texts = c.texts,
                                  .resources = &resources};
        const ui::play::PointerHints hints = ui::play::pointerHints(rig.world, query, kAllEnabled);
        EXPECT_EQ(hints.icon, potion);
        // The icon is offset by 25 and 15 and lands on whole pixels: 50.5 + 25 = 75.5 becomes 75,
        // and 60.5 + 15 = 75.5 becomes 75. The text line below keeps its fraction, 75.5.
        EXPECT_EQ(hints.iconAt.x, 75.0f);
        EXPECT_EQ(hints.iconAt.y, 75.0f);
        EXPECT_EQ(lineText(hints, 0), c.verb);
        EXPECT_EQ(lineText(hints, 1), "on Ann");
        EXPECT_EQ(hints.lines[1].at.x, 75.5f);
        potion->enabled = 0;
    }
}

TEST(PointerHints, AnAreaThatHidesItsHintNamesNothingEvenOverAHero)
{
    PlayRig rig;
    rig.hero("Ann", 150.0f, 150.0f);
    core::TextMap texts;
    texts.put(1, "The gate");
    const struct {
        int32_t hidden;
        std::optional<std::string_view> name;
    } cases[] = {{0, "The gate"}, {1, std::nullopt}};
    for (const auto& c : cases) {
        Object* gate = rig.area("gate", {{100, 100}, {200, 100}, {200, 200}, {100, 200}},
                                {{"hint_hidden", Value::ofInt(c.hidden)}});
        ui::play::HintQuery query{.pointer = {150.0f, 140.0f}, .levelPoint = {150.0f, 140.0f}, .texts = &texts};
        EXPECT_EQ(ui::play::hoverTarget(rig.world, query), c.name) << c.hidden;
        // Areas answer in object order, so a gate left enabled would answer in the next pass
        // instead of the new one with the hidden hint.
        gate->enabled = 0;
    }
}

// "Give " takes 5 bytes, so a name of 122 makes 127 and fits, while 124 makes 129 and the line is
// emptied rather than cut. The emptied line still keeps its place, so "to Ann" remains the second
// line.
TEST(PointerHints, AGivenItemNamesTheHeroUnderThePointerAndLongLinesGoEmpty)
{
    PlayRig rig;
    rig.hero("Ann", 200.0f, 200.0f);
    const std::string longName(124, 'r');
    const struct {
        std::string name;
        std::string verb;
    } cases[] = {
        {"rope", "Give rope"},
        {std::string(122, 'r'), "Give " + std::string(122, 'r')}, // 127 bytes fit
        {longName, ""},
    };
    for (const auto& c : cases) {
        Object* item = rig.item(c.name, 500.0f, 100.0f);
        ui::PlayCursor cursor;
        cursor.heldItem = item;
        ui::UiResources resources;
        ui::play::HintQuery query{.cursor = &cursor,
                                  .pointer = {10.0f, 20.0f},
                                  .levelPoint = {200.0f, 190.0f},
                                  .resources = &resources};
        const ui::play::PointerHints hints = ui::play::pointerHints(rig.world, query, kAllEnabled);
        EXPECT_EQ(lineText(hints, 0), c.verb);
        EXPECT_EQ(lineText(hints, 1), "to Ann");
        item->enabled = 0;
    }
}

// hoverTarget works without resources, but pointerHints returns neither lines nor a hover name
// until they are set. Running the same query again with resources shows that nothing else held the
// name back.
TEST(PointerHints, WithoutTheResourcesNothingIsLabelled)
{
    PlayRig rig;
    rig.hero("Ann", 200.0f, 200.0f);
    ui::play::HintQuery query{.pointer = {10.0f, 20.0f}, .levelPoint = {200.0f, 190.0f}};
    EXPECT_EQ(ui::play::hoverTarget(rig.world, query), std::optional<std::string_view>("Ann"));
    const ui::play::PointerHints none = ui::play::pointerHints(rig.world, query, kAllEnabled);
    EXPECT_EQ(none.lineCount, 0);
    EXPECT_FALSE(none.hover);
    ui::UiResources resources;
    query.resources = &resources;
    EXPECT_EQ(ui::play::pointerHints(rig.world, query, kAllEnabled).hover, std::optional<std::string_view>("Ann"));
}

// Times are in milliseconds and the end is exclusive: posted at 1000, the message shows at 2999
// and is gone at 3000. A message never posted is not shown even at time 0.
TEST(TimedMessage, ShowsForTwoSecondsAndEachPostReplacesIt)
{
    ui::play::TimedMessage message;
    EXPECT_FALSE(message.shown(0));
    message.post("Out of range", 1000);
    EXPECT_TRUE(message.shown(2999));
    EXPECT_FALSE(message.shown(3000));
    // The new post comes while the first still shows and counts its own 2000 from 2500, so it
    // lasts until 4500 instead of inheriting the earlier end.
    message.post("No ammo", 2500);
    EXPECT_EQ(message.text, "No ammo");
    EXPECT_TRUE(message.shown(4499));
    EXPECT_FALSE(message.shown(4500));
}

} // namespace
} // namespace qm
