// The battle titles: which phase changes start a turn banner, and how the
// outcome titles fade in; where the fighter card sits.
#include "ui/hud/banner_phases.h"
#include "ui/hud/card_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

// Feeds battle phases to trackPhase one tick after another to see which change starts a banner,
// then checks the title fades and the fighter card's placement with plain numbers. The phase
// checks depend on call order: a BannerState carries the last phase from one call to the next, so
// each case begins with a fresh state, and clearBanner makes the next phase count as a first one.
// The fades and the card functions share no state with them.
TEST(BannerPhases, ChangesBetweenTurnsStartBanners)
{
    const struct {
        const char* what;
        std::vector<uint8_t> phases;
        std::optional<uint32_t> lastKind;  // the kind the last phase started, if any
    } cases[] = {
        {"heroes to enemies", {1, 2}, 12},
        {"enemies to heroes", {2, 1}, 11},
        {"the first phase seen", {2}, std::nullopt},
        {"through the counterattack", {1, 3, 2}, std::nullopt},
        {"the same phase again", {1, 2, 2}, std::nullopt},
        {"won", {1, 4}, std::nullopt},
        {"high bits are dropped", {1, 10}, 12},
    };
    for (const auto& c : cases) {
        BannerState state;
        std::optional<BannerStart> started;
        uint64_t tick = 100;
        // Each call overwrites the result, so only the last phase's answer is compared. In 1, 2, 2
        // the banner of the middle call is replaced by the empty result of the repeat.
        for (const uint8_t phase : c.phases) started = trackPhase(state, phase, ++tick);
        EXPECT_EQ(started ? std::optional<uint32_t>(started->kind) : std::nullopt, c.lastKind) << c.what;
        // The state keeps the low three bits: 10 & 7 = 2, so 1 then 10 counts as heroes to
        // enemies.
        EXPECT_EQ(state.lastPhase, c.phases.back() & 7) << c.what;
    }
    BannerState state;
    static_cast<void>(trackPhase(state, 1, 7));
    const std::optional<BannerStart> enemy = trackPhase(state, 2, 9);
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->textId, 518u);
    EXPECT_EQ(enemy->fallback, "Enemy Turn");
    EXPECT_EQ(state.lastTick, 9u);
    // Set by hand, so that the check after clearBanner shows a real change.
    state.active = true;
    clearBanner(state);
    EXPECT_FALSE(state.lastPhase);
    EXPECT_FALSE(state.active);
    EXPECT_FALSE(trackPhase(state, 1, 10)) << "after leaving the battle the next phase is a first one";
}

TEST(BannerPhases, TitlesFadeIn)
{
    // Both fades last 30 ticks and stay at 1 afterwards: 15 / 30 = 0.5. The victory title has no
    // value up to and including tick 90, then counts from there: (105 − 90) / 30 = 0.5.
    const struct {
        uint64_t ticks;
        std::optional<float> victory;
        float gameOver;
    } cases[] = {
        {0, std::nullopt, 0.0f},
        {15, std::nullopt, 0.5f},
        {90, std::nullopt, 1.0f},
        {91, 1.0f / 30.0f, 1.0f},
        {105, 0.5f, 1.0f},
        {500, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const std::optional<float> victory = victoryBrightness(c.ticks);
        ASSERT_EQ(victory.has_value(), c.victory.has_value()) << c.ticks;
        if (victory) {
            EXPECT_FLOAT_EQ(*victory, *c.victory) << c.ticks;
        }
        EXPECT_FLOAT_EQ(fadeInBrightness(c.ticks), c.gameOver) << c.ticks;
    }
}

TEST(CardLayout, KeptLeftOfTheFrameEdge)
{
    // The card is as wide as the name but at least 70, and stands 40 right of the pointer unless
    // that would take it past 638: 560 + 40 + 90 = 690, so it moves to 638 − 90 = 548.
    const struct {
        float pointerX, nameWidth, left, width;
    } cases[] = {
        {600.0f, 40.0f, 568.0f, 70.0f},
        {100.0f, 40.0f, 140.0f, 70.0f},
        {100.0f, 90.0f, 140.0f, 90.0f},
        {560.0f, 90.0f, 548.0f, 90.0f},
        {528.0f, 70.0f, 568.0f, 70.0f},  // ends exactly at 638
    };
    for (const auto& c : cases) {
        const float width = cardWidth(c.nameWidth);
        EXPECT_EQ(width, c.width) << c.nameWidth;
        EXPECT_EQ(cardLeft(c.pointerX, width), c.left) << c.pointerX;
    }
    const platform::FPoint top{10.0f, 50.0f};
    // Slots are 17 pixels apart, three to a row: slot 3 returns to x 10 at y 50 + 17.
    EXPECT_EQ(statusIconAt(top, 1), (platform::FPoint{27.0f, 50.0f}));
    EXPECT_EQ(statusIconAt(top, 2), (platform::FPoint{44.0f, 50.0f}));
    EXPECT_EQ(statusIconAt(top, 3), (platform::FPoint{10.0f, 67.0f}));
}

} // namespace
} // namespace qm::ui::hud
