// Floating texts: each kind's look, the tick a text rises clear by, the
// queue that keeps texts at one spot apart, and where a text shows.
#include "fx/texts/combat_texts.h"
#include "fx/texts/text_kinds.h"
#include "fx/services/floating_texts.h"

#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm::combatTextsTest {

using textEffect::TextPace;

// Follows a floating text from its creation to its place on the screen. textEffect::init builds a
// text from its kind, endTick works out when it has risen clear, and combatText::queue uses that
// tick to delay texts that share a point. combatText::place then turns state and phase into
// colour, alpha and position. The tests set these fields directly, so no text has to be run tick
// by tick. This empty lookup makes init fall back to the built-in colour of a kind.
tunables::EmptyLookup noTunables;

// The height is fixed at 0, so the queue tests can vary only x and y.
TextEffect textAt(float x, float y, uint32_t kind = 0)
{
    return textEffect::init(noTunables, {x, y, 0.0f}, "12", kind);
}

TEST(TextKindsTest, EachKindHasItsLook)
{
    struct Case {
        uint32_t kind;
        std::array<uint8_t, 3> colour;
        float scale;
        int32_t delay;
    };
    // The delay column is the one init sets, which is not the queue's own: kind 6 has 0 here but
    // starts from 3 when it is queued. Kinds 13 and 17 give the same looks as 0 and 1.
    const Case cases[] = {
        {0, {247, 83, 16}, 0.8f, 0},    {1, {50, 160, 175}, 0.8f, 0},   {2, {95, 208, 179}, 0.75f, 0},
        {3, {207, 254, 251}, 0.6f, 40}, {4, {255, 255, 255}, 0.8f, 75}, {5, {202, 230, 240}, 0.5f, 30},
        {6, {155, 212, 255}, 0.6f, 0},  {9, {235, 252, 255}, 0.75f, 0}, {12, {200, 90, 50}, 1.5f, 0},
        {13, {247, 83, 16}, 0.8f, 0},   {17, {50, 160, 175}, 0.8f, 0},
    };
    for (const Case& c : cases) {
        const TextEffect text = textEffect::init(noTunables, {1.0f, 2.0f, 3.0f}, "Miss", c.kind);
        EXPECT_EQ(text.color, c.colour) << c.kind;
        EXPECT_EQ(text.scale, c.scale) << c.kind;
        EXPECT_EQ(text.delay, c.delay) << c.kind;
        EXPECT_EQ(text.state, TextState::Appear) << c.kind;
        EXPECT_EQ(text.phase, 0.0f);
        EXPECT_EQ(text.rise, 0.0f);
        EXPECT_EQ(text.holdTicks, 0);
        EXPECT_EQ(text.shown(), "Miss");
        EXPECT_EQ(text.z, 3.0f);
    }
}

TEST(TextKindsTest, OnlyAColourTunableColoursAKind)
{
    tunables::TunableTable table;
    ASSERT_TRUE(table.put("cfcMiss", tunables::Value::ofColour(1, 2, 3)).ok());
    // An int is ignored even though its bits could be read as a colour, so kind 1 keeps its
    // built-in one.
    ASSERT_TRUE(table.put("cfcHpGain", tunables::Value::ofInt(0x00ffffff)).ok());
    EXPECT_EQ(textEffect::init(table, {}, "", 2).color, (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(textEffect::init(table, {}, "", 1).color, (std::array<uint8_t, 3>{50, 160, 175}));
}

TEST(TextKindsTest, ALongTextKeepsItsFirst32Bytes)
{
    const std::string longer = "0123456789abcdefghijklmnopqrstuvw";  // 33 bytes
    const TextEffect text = textEffect::init(noTunables, {}, longer, 0);
    EXPECT_EQ(text.textLen, 32u);
    EXPECT_EQ(text.shown(), longer.substr(0, 32));
}

TEST(TextKindsTest, TheEndTickByState)
{
    struct Case {
        std::string_view what;
        TextState state;
        float phase;
        float rise;
        int32_t delay;
        TextPace pace;
        int32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected ticks are the delay plus what is left of each stage. At the default steps a new
    // text needs 1 / 0.15, rounded up to 7, to appear, 1 / 0.1 = 10 to tint and 20 to rise. The
    // tint phase counts down, so 0.35 leaves 4 ticks. A phase or rise that is not a number adds
    // nothing, which leaves the bare delay.
    const Case cases[] = {
        {"new", TextState::Appear, 0.0f, 0.0f, 0, {}, 7 + 10 + 20},
        {"half grown", TextState::Appear, 0.5f, 0.0f, 0, {}, 4 + 10 + 20},
        {"waiting", TextState::Appear, 0.0f, 0.0f, 40, {}, 40 + 37},
        {"tinting", TextState::Tint, 0.35f, 0.0f, 0, {}, 4 + 20},
        {"holding", TextState::Hold, 0.0f, 6.5f, 0, {}, 13},
        {"risen clear", TextState::Fade, 0.5f, 25.0f, 3, {}, 3},
        {"slow steps", TextState::Appear, 0.0f, 0.0f, 0, {0.5f, 0.25f}, 2 + 4 + 20},
        {"rise not a number", TextState::Hold, 0.0f, nan, 2, {}, 2},
        {"phase not a number", TextState::Tint, nan, 0.0f, 2, {}, 2},
    };
    for (const Case& c : cases) {
        TextEffect text;
        text.state = c.state;
        text.phase = c.phase;
        text.rise = c.rise;
        text.delay = c.delay;
        EXPECT_EQ(textEffect::endTick(text, c.pace), c.expected) << c.what;
    }
}

TEST(TextKindsTest, StepsThatCannotEndATextTakeTheirDefaults)
{
    struct Case {
        std::string_view what;
        tunables::Value value;
        float expected;
    };
    // With a step of zero or less the phase would never reach its end, and no end tick could be
    // worked out for the queue. Such values, and those that are not plain numbers, give the
    // default.
    const Case cases[] = {
        {"zero", tunables::Value::ofFloat(0.0f), 0.15f},
        {"below zero", tunables::Value::ofInt(-1), 0.15f},
        {"not a number", tunables::Value::ofFloat(std::numeric_limits<float>::quiet_NaN()), 0.15f},
        {"a colour", tunables::Value::ofColour(1, 1, 1), 0.15f},
        {"set", tunables::Value::ofFloat(0.25f), 0.25f},
    };
    for (const Case& c : cases) {
        tunables::TunableTable table;
        ASSERT_TRUE(table.put("teff_m1_step", c.value).ok());
        ASSERT_TRUE(table.put("teff_m2_step", c.value).ok());
        const TextPace pace = textEffect::readPace(table);
        EXPECT_EQ(pace.appear, c.expected) << c.what;
        // Both tunables get the same value but have different defaults, so the tint expects 0.1
        // wherever the appearing step expects 0.15.
        EXPECT_EQ(pace.tint, c.what == "set" ? 0.25f : 0.1f) << c.what;
    }
}

class CombatTextQueueTest : public ::testing::Test {
public:
    std::pmr::vector<TextEffect> texts{std::pmr::get_default_resource()};
    TextPace pace;

    // Queues with the delay of kind 0 whatever kind the text was made with. The call may also
    // change the delay of texts already in the list, so tests read the delays again after it.
    void queue(TextEffect text)
    {
        ASSERT_TRUE(combatText::queue(texts, text, textEffect::kindLook(0).queueDelay, pace).ok());
    }
    void queueKind(TextEffect text, uint32_t kind)
    {
        ASSERT_TRUE(combatText::queue(texts, text, textEffect::kindLook(kind).queueDelay, pace).ok());
    }
};

TEST_F(CombatTextQueueTest, HitsInOneTickQueueOneBehindTheOther)
{
    queue(textAt(5.0f, 5.0f));
    queue(textAt(5.0f, 5.0f));
    queue(textAt(5.0f, 5.0f));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].delay, 0);
    EXPECT_EQ(texts[1].delay, textEffect::endTick(texts[0], pace));
    // 7 ticks to appear, 10 to tint and 20 to rise make 37. The second text needs the same again
    // after its wait, which puts the third at 74.
    EXPECT_EQ(texts[1].delay, 37);
    EXPECT_EQ(texts[2].delay, textEffect::endTick(texts[1], pace));
    EXPECT_EQ(texts[2].delay, 74);
}

TEST_F(CombatTextQueueTest, AnEarlierTextPushesAWaitingOneBack)
{
    queueKind(textAt(5.0f, 5.0f, 3), 3);
    ASSERT_EQ(texts[0].delay, 40);
    queue(textAt(5.0f, 5.0f));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].delay, 0);  // the hit shows at once
    EXPECT_EQ(texts[0].delay, 40);  // its end tick, 37, is sooner
    // This hit starts at 37 and ends at 74, past the 40 at which the waiting text would have
    // begun, so that one has to move although it was queued first.
    queue(textAt(5.0f, 5.0f));
    // The third waits for the second (37); the waiting one follows it.
    EXPECT_EQ(texts[2].delay, 37);
    EXPECT_EQ(texts[0].delay, 74);
}

TEST_F(CombatTextQueueTest, TextsAtOtherPointsNeverWait)
{
    // The match is on the exact point: a thousandth of a unit on either axis is enough to show all
    // three at once.
    queue(textAt(5.0f, 5.0f));
    queue(textAt(5.001f, 5.0f));
    queue(textAt(5.0f, 5.001f));
    for (const TextEffect& text : texts) EXPECT_EQ(text.delay, 0);
}

TEST_F(CombatTextQueueTest, ShowQueuesOverTheObjectInTheBattle)
{
    testing::WorldHarness harness;
    Class* cls = harness.makeClass("fighter", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
    Object* fighter = harness.make("fighter", HostKind::Actor, cls);
    objectVars::setPosition(*fighter, 10.0f, 20.0f, 30.0f);
    ASSERT_TRUE(combatText::show(harness.world, *fighter, "-12", 0).ok());
    ASSERT_TRUE(combatText::show(harness.world, *fighter, "Skill", 6).ok());
    const std::pmr::vector<TextEffect>& shown = harness.world.battle.textEffects;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].x, 10.0f);
    EXPECT_EQ(shown[0].y, 20.0f);
    EXPECT_EQ(shown[0].z, 30.0f);
    EXPECT_EQ(shown[0].shown(), "-12");
    EXPECT_EQ(shown[1].delay, 37);  // from 3, then behind the first
}

TEST(FloatingTextsTest, ATextKeptByItsCallerHasItsKindsLookAndNoQueue)
{
    testing::WorldHarness harness;
    Class* cls = harness.makeClass("hero", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
    Object* hero = harness.make("hero", HostKind::Actor, cls);
    objectVars::setPosition(*hero, 120.0f, 40.0f, 5.0f);
    fx::FloatingTexts texts;
    ASSERT_TRUE(texts.show(harness.world, *hero, "-3", 0).ok());
    // The hero already has a queued text at this spot, so a text that went through the queue would
    // have to wait. make hands the text back instead and leaves the battle's list at one entry.
    // The 35 bytes are cut to 32 as in any other text.
    const Result<TextEffect> made = texts.make(harness.world, *hero, "No ammo, and a long way to go there", CombatTexts::kNoAmmo);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->color, (std::array<uint8_t, 3>{202, 230, 240}));
    EXPECT_EQ(made->scale, 0.6f);
    EXPECT_EQ(made->delay, 0);  // not behind the queued one
    EXPECT_EQ(made->x, 120.0f);
    EXPECT_EQ(made->z, 5.0f);
    EXPECT_EQ(made->textLen, 32u);
    EXPECT_EQ(harness.world.battle.textEffects.size(), 1u);
}

TEST(CombatTextPlaceTest, ColourAlphaAndPlaceFollowTheState)
{
    Camera fixed;
    combatText::PlacementView view{&fixed, 10.0f, -500.0f, 0.2f, 650};
    TextEffect text = textEffect::init(noTunables, {100.0f, 40.0f, 20.0f}, "Miss", 2);
    text.rise = 4.0f;
    struct Case {
        TextState state;
        float phase;
        std::array<float, 3> colour;
        float alpha;
    };
    const std::array<float, 3> own{95.0f / 255.0f, 208.0f / 255.0f, 179.0f / 255.0f};
    // The phase has a different job in each state: it is the alpha while the text appears or
    // fades, and the share of white left in the colour while it tints. A holding text ignores it.
    const Case cases[] = {
        {TextState::Appear, 0.3f, {1.0f, 1.0f, 1.0f}, 0.3f},
        {TextState::Tint, 0.5f, {own[0] + 0.5f * (1 - own[0]), own[1] + 0.5f * (1 - own[1]), own[2] + 0.5f * (1 - own[2])}, 1.0f},
        {TextState::Hold, 0.0f, own, 1.0f},
        {TextState::Fade, 0.25f, own, 0.25f},
    };
    // The text is lifted by 0.2 * 650 = 130 before it is projected, so z is 150. The screen point
    // is then near (66.6, -46.3); taking off the view's origin and the rise of 4 gives about
    // (56.6, 449.7).
    const float z = 20.0f + 0.2f * 650.0f;
    const float sx = 0.8660254f * 100.0f - 0.5f * 40.0f;
    const float sy = (0.5f * 100.0f + 0.8660254f * 40.0f - z) / 1.4121f;
    for (const Case& c : cases) {
        text.state = c.state;
        text.phase = c.phase;
        const std::optional<combatText::TextPlacement> placed = combatText::place(text, view);
        ASSERT_TRUE(placed.has_value());
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(placed->colour[i], c.colour[i], 1e-6f);
        EXPECT_FLOAT_EQ(placed->alpha, c.alpha);
        EXPECT_NEAR(placed->x, sx - 10.0f, 1e-3f);
        EXPECT_NEAR(placed->y, sy + 500.0f - 4.0f, 1e-3f);
        EXPECT_EQ(placed->scale, 0.75f);
        EXPECT_EQ(placed->text, "Miss");
    }
    // A text that is still waiting has no place at all, so the caller gets an empty optional
    // instead of an alpha of 0.
    text.delay = 1;
    EXPECT_FALSE(combatText::place(text, view).has_value());
}

TEST(CombatTextPlaceTest, NearTheTopEdgeATextHangsBelowIt)
{
    Camera fixed;
    TextEffect text = textEffect::init(noTunables, {0.0f, 0.0f, 0.0f}, "Miss", 2);
    text.rise = 7.0f;
    combatText::PlacementView view{&fixed, 0.0f, 0.0f, 0.15f, 650};  // well above the frame
    const std::optional<combatText::TextPlacement> placed = combatText::place(text, view);
    ASSERT_TRUE(placed.has_value());
    // Unclamped, the text would be at about -69 - 7 = -76. Held at 50 it moves down with its rise
    // instead of up, which gives 57.
    EXPECT_EQ(placed->y, 50.0f + 7.0f);
}

} // namespace qm::combatTextsTest
