// What the battle shows over its fighters: the state tags joined into one
// label, the debug health bar, the tags' place, and the tags drawn with the
// interface font or as debug text.
#include "core/world_harness.h"

#include "core/catalogue/text_map.h"
#include "core/objects/object_vars.h"
#include "ui/hud/battle_marks.h"

#include "ui/text/text_canvas.h"

#include <gtest/gtest.h>

#include <memory_resource>

namespace qm::ui::hud {
namespace {

// Checks the marks in two stages: the label, bar and place calculations with plain numbers, then
// the same marks drawn for a small battle and read back from the picture. The drawing tests build
// objects in a world harness, wrap them in fighters or timed objects and push those into a
// BattleState. Fighters get their screen position from a markerOf callback, while countdowns read
// the box stored on the object's host. The fighters must be complete before they are pushed, since
// the battle keeps copies.
BattleFighter fighterWith(int32_t sleep, int32_t gas, uint8_t bitten, int32_t soak, int32_t rage)
{
    BattleFighter fighter;
    fighter.sleepTurns = sleep;
    fighter.gasTurns = gas;
    fighter.bitten = bitten;
    fighter.soakTurns = soak;
    fighter.rageTurns = rage;
    return fighter;
}

TEST(BattleMarks, StateTagLabels)
{
    // Holds a single text, so the soaked case shows both sources in one label: 529 comes from the
    // map, while the rage tag has no entry and keeps its built-in word.
    core::TextMap texts;
    texts.put(529, "soaked");
    core::TextMap longTexts;
    // The long text fills 88 bytes, and \" + gas\" brings the label to 94 of 96. The separator
    // before a third tag already needs three more, so the bitten tag is left out whole instead of
    // being cut.
    longTexts.put(526, std::string_view("tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt"));
    longTexts.put(527, "gas");
    const struct {
        const char* what;
        BattleFighter fighter;
        const core::TextMap* texts;
        std::string label;
    } cases[] = {
        {"none", fighterWith(0, 0, 0, 0, 0), nullptr, ""},
        {"gassed and bitten", fighterWith(0, 1, 1, 0, 0), nullptr, "poisoned + poisoned"},
        {"every tag in order", fighterWith(2, 1, 1, 1, 1), nullptr,
         "tranquilized + poisoned + poisoned + flammable + enraged"},
        {"a text from the map", fighterWith(0, 0, 0, 3, 1), &texts, "soaked + enraged"},
        {"a tag past 96 bytes ends the label", fighterWith(1, 1, 1, 0, 0), &longTexts,
         std::string(88, 't') + " + gas"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stateTagLabel(c.fighter, c.texts), c.label) << c.what;
        EXPECT_LE(stateTagLabel(c.fighter, c.texts).size(), kStateLabelCapacity) << c.what;
    }
}

TEST(BattleMarks, HealthBars)
{
    // The back is 34 × 5 and centred on x 100, with the fill one pixel inside it: 100 − 17 = 83,
    // then 84. The fill is 32 × hp / max, held between 0 and 32, so 10 of 20 gives 16. A max of 0
    // is taken as 1, which avoids dividing by zero.
    const platform::FPoint at{100.0f, 50.0f};
    const struct {
        const char* what;
        int32_t hp, maxHp;
        bool hero;
        float fillWidth;
    } cases[] = {
        {"max 0 counts 1", 3, 0, true, 32.0f},
        {"max 1 counts 1", 1, 1, false, 32.0f},
        {"half", 10, 20, true, 16.0f},
        {"negative hp: an empty fill", -5, 20, false, 0.0f},
        {"over the max stays full", 30, 20, true, 32.0f},
    };
    for (const auto& c : cases) {
        const HealthBar bar = healthBar(at, c.hp, c.maxHp, c.hero);
        EXPECT_EQ(bar.back, (platform::FRect{83.0f, 49.0f, 34.0f, 5.0f})) << c.what;
        EXPECT_EQ(bar.fill, (platform::FRect{84.0f, 50.0f, c.fillWidth, 3.0f})) << c.what;
        EXPECT_EQ(bar.colour, c.hero ? (platform::Colour{80, 220, 90, 255}) : (platform::Colour{230, 70, 50, 255}))
            << c.what;
    }
    EXPECT_EQ(countdownLabel(2), "time 2");
    EXPECT_EQ(countdownLabel(-3), "time -3");
}

TEST(BattleMarks, TagPlace)
{
    // With a valid box the height comes from the box, the lift and the last argument: 40 + 8 − 10
    // = 38.
    const ScreenBox known{100.0f, 40.0f, 140.0f, 90.0f, 1};
    // Same numbers but marked invalid, so the marker is used instead: y is 6 + 8 = 14, and x stays
    // 5 because the last argument is not subtracted from a marker.
    ScreenBox unknown = known;
    unknown.valid = 0;
    EXPECT_EQ(tagPlace(known, {5.0f, 6.0f}, 8.0f, {20.0f, 10.0f}), (platform::FPoint{100.0f, 38.0f}));
    EXPECT_EQ(tagPlace(unknown, {5.0f, 6.0f}, 8.0f, {20.0f, 10.0f}), (platform::FPoint{5.0f, 14.0f}));
}

class BattleTags : public textTests::TextCanvas {};

TEST_F(BattleTags, DrawnOverTheFighters)
{
    const UiFont font = messageFont();
    testing::WorldHarness harness;
    Object* hero = harness.make("Hero", HostKind::Actor);
    Object* guard = harness.make("Guard", HostKind::Actor);
    // Declared before the battle that uses it, so it is destroyed after it.
    std::pmr::monotonic_buffer_resource memory;
    BattleState battle(memory);
    BattleFighter asleep = fighterWith(1, 0, 0, 0, 0);
    asleep.object = hero;
    // Asleep like the hero, so its side is the only reason for its label to be missing.
    BattleFighter neutral = fighterWith(1, 0, 0, 0, 0);
    neutral.object = guard;
    neutral.side = BattleSide::Neutral;
    battle.fighters.push_back(asleep);
    battle.fighters.push_back(neutral);
    const auto markerOf = [&](const BattleFighter& fighter) {
        return fighter.object == hero ? platform::FPoint{200.0f, 100.0f} : platform::FPoint{400.0f, 300.0f};
    };
    // The second pass has no font and takes the debug text path; both passes must meet the same
    // expectations, with tolerances wide enough for either lettering.
    for (const bool withFont : {true, false}) {
        const TagSources sources{withFont ? &font : nullptr, nullptr, 8.0f, {}};
        const textTests::Picture shown =
            draw([&] { ASSERT_TRUE(drawStateTags(battle, renderer(), sources, markerOf).ok()); });
        // This box encloses everything drawn. A label for the guard, whose marker is at y 300,
        // would stretch it past 200 and fail the check below.
        const std::optional<platform::Rect> inked = shown.inked();
        ASSERT_TRUE(inked) << withFont;
        EXPECT_NEAR(inked->x + inked->w / 2.0, 200.0, 4.0) << withFont << ": centred on the marker";
        EXPECT_LT(inked->y + inked->h, 200) << withFont << ": the neutral fighter shows nothing";
        const textTests::Rgb pixel = shown.at(inked->x + inked->w / 2, inked->y + inked->h / 2);
        EXPECT_EQ(pixel[2] <= pixel[0], true) << withFont << ": reddish";
    }
}

TEST_F(BattleTags, HealthBarsAndCountdowns)
{
    const UiFont font = messageFont();
    testing::WorldHarness harness;
    // Both fighters share a class that declares hp and max_hp, so that the values set below have
    // variables to go into.
    Class* withHp = harness.makeClass("fighter", {{"hp", TypeKind::Int}, {"max_hp", TypeKind::Int}});
    Object* hero = harness.make("Hero", HostKind::Actor, withHp);
    Object* enemy = harness.make("Rat", HostKind::Actor, withHp);
    Object* bomb = harness.make("Bomb", HostKind::Weapon);
    objectVars::setHp(*hero, 10);
    (void)setVarInt<"max_hp">(*hero, 20);
    // Negative hp with a max of 0 tests both limits at once: the max counts as 1 and the fill is
    // held at 0.
    objectVars::setHp(*enemy, -4);
    (void)setVarInt<"max_hp">(*enemy, 0);
    std::pmr::monotonic_buffer_resource memory;
    BattleState battle(memory);
    BattleFighter heroFighter;
    heroFighter.object = hero;
    BattleFighter enemyFighter;
    enemyFighter.object = enemy;
    enemyFighter.side = BattleSide::Enemy;
    battle.fighters.push_back(heroFighter);
    battle.fighters.push_back(enemyFighter);
    const auto markerOf = [&](const BattleFighter& fighter) {
        return fighter.object == hero ? platform::FPoint{100.0f, 100.0f} : platform::FPoint{300.0f, 100.0f};
    };
    const textTests::Picture bars =
        draw([&] { ASSERT_TRUE(drawHealthBars(battle, renderer(), markerOf).ok()); }, {255, 255, 255});
    // The marker at (100, 100) puts the fill's left edge at 84, and 32 × 10 / 20 makes it 16 wide.
    EXPECT_EQ(bars.inked(Rgb{80, 220, 90}), (platform::Rect{84, 100, 16, 3})) << "half a hero's bar";
    EXPECT_EQ(bars.inked(Rgb{230, 70, 50}), std::nullopt) << "negative hp: no fill";
    // The corner of the enemy's back: 300 − 17 across and 100 − 1 down. It lies outside the fill,
    // so it shows the back alone.
    const Rgb back = bars.at(283, 99);
    EXPECT_LT(back[0], 80) << "the dark back is drawn all the same";

    // A countdown needs its show flag and a valid screen box. The label is centred at 220 − 20 =
    // 200, the box's first x less the offset handed to drawCountdowns.
    bomb->host->timed.showCountdown = 1;
    bomb->host->timed.countdown = 2;
    bomb->host->screenBox = {220.0f, 160.0f, 240.0f, 180.0f, 1};
    TimedObject timed;
    timed.object = bomb;
    battle.timedObjects.push_back(timed);
    const textTests::Picture shown =
        draw([&] { ASSERT_TRUE(drawCountdowns(battle, renderer(), font, {20.0f, 10.0f}).ok()); });
    const std::optional<platform::Rect> inked = shown.inked();
    ASSERT_TRUE(inked);
    EXPECT_NEAR(inked->x + inked->w / 2.0, 200.0, 3.0) << "centred on the picture's corner";
    // The timed object in the battle holds a pointer to the bomb, so this change reaches the next
    // draw without pushing it again. Unlike a state tag, a countdown has no marker to fall back
    // on.
    bomb->host->screenBox.valid = 0;
    const textTests::Picture hidden =
        draw([&] { ASSERT_TRUE(drawCountdowns(battle, renderer(), font, {20.0f, 10.0f}).ok()); });
    EXPECT_EQ(hidden.inked(), std::nullopt) << "no place known, no label";
}

} // namespace
} // namespace qm::ui::hud
