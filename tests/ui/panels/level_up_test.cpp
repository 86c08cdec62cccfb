// The level-up distribution on the stats panel: the arrows' and accept's
// places, each row's limits, the points never overspent, and the accept
// adding the amounts to the hero's variables in their own kinds.
#include "ui/panels/level_up.h"
#include "ui/panels/object_hint.h"
#include "ui/panels/stats_panel.h"

#include "ui/play/play_rig.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

class LevelUp : public ::testing::Test {
protected:
    qm::testing::PlayRig rig;
    Object* hero = rig.hero("Traveller", 100.0f, 100.0f,
                            {{"hp", Value::ofInt(20)},
                             {"max_hp", Value::ofInt(30)},
                             {"luck", Value::ofInt(10)},
                             {"accuracy", Value::ofFloat(97.0f)},
                             {"counter_attack", Value::ofString(" 4 ")},
                             {"rage", Value::ofInt(9)},
                             {"max_rage", Value::ofInt(3)},
                             {"walk_range", Value::ofInt(6)},
                             {"experience", Value::ofInt(45)},
                             {"level", Value::ofInt(2)}});
    BattleMenuSlide slide;

    void SetUp() override { slide.init("Traveller", false, 5, 450.0f, 50.0f, {700.0f, 50.0f}); }

    void press(size_t row, bool plus, int times = 1)
    {
        for (int time = 0; time < times; ++time) pressLevelUpArrow(rig.world, *hero, slide, row, plus);
    }
};

TEST_F(LevelUp, PressesHitTheArrowsAndTheAccept)
{
    const struct {
        float x;
        float y;
        std::optional<LevelUpHit::Kind> kind;
        size_t row;
    } cases[] = {
        {427.0f, 148.0f, LevelUpHit::Kind::Minus, 0}, {452.0f, 173.0f, LevelUpHit::Kind::Minus, 0},
        {633.0f, 181.0f, LevelUpHit::Kind::Plus, 1},  {658.0f, 346.0f, LevelUpHit::Kind::Plus, 6},
        {500.0f, 400.0f, LevelUpHit::Kind::Accept, 0}, {426.0f, 148.0f, std::nullopt, 0},
        {500.0f, 200.0f, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<LevelUpHit> hit = levelUpHitAt(slide, c.x, c.y);
        ASSERT_EQ(hit.has_value(), c.kind.has_value()) << c.x << "," << c.y;
        if (!hit) continue;
        EXPECT_EQ(hit->kind, *c.kind) << c.x << "," << c.y;
        if (hit->kind != LevelUpHit::Kind::Accept) {
            EXPECT_EQ(hit->row, c.row) << c.x << "," << c.y;
        }
    }
}

TEST_F(LevelUp, FivePointsGoAndNoMore)
{
    press(3, true, 3);
    press(4, true, 2);
    EXPECT_EQ(slide.amounts[3], 3);
    // Accuracy 97 stops at the cap of 100: +3 at most, and the points are spent.
    EXPECT_EQ(slide.amounts[4], 2);
    for (const size_t row : {1, 3, 4, 5, 6}) press(row, true);
    EXPECT_EQ(slide.amounts, (std::array<int32_t, kStatsRows>{0, 0, 0, 3, 2, 0, 0}));
    EXPECT_EQ(pointsSpent(slide), 5);
}

TEST_F(LevelUp, RowLimits)
{
    const struct {
        const char* what;
        size_t row;
        bool plus;
        int presses;
        int32_t amount;
    } cases[] = {
        {"experience never changes", 0, true, 2, 0},
        {"walk range never changes", 2, true, 2, 0},
        {"hp is never lowered below 0", 1, false, 2, 0},
        {"luck is never lowered below 0", 3, false, 1, 0},
        {"accuracy stops at the cap", 4, true, 5, 3},
        {"max_rage is lowered while it stays above 1", 6, false, 5, -2},
        {"max_rage is raised", 6, true, 2, 2},
    };
    for (const auto& c : cases) {
        slide.init("Traveller", false, 5, 450.0f, 50.0f, {700.0f, 50.0f});
        press(c.row, c.plus, c.presses);
        EXPECT_EQ(slide.amounts[c.row], c.amount) << c.what;
    }
}

TEST_F(LevelUp, AcceptAddsTheAmountsKeepingEachKind)
{
    slide.amounts = {0, 1, 0, 1, 2, 1, -1};
    acceptLevelUp(*hero, slide);
    EXPECT_EQ(varInt<"max_hp">(*hero), 31);
    EXPECT_EQ(varInt<"luck">(*hero), 11);
    const VarSlot* accuracy = getVar<"accuracy">(*hero);
    ASSERT_NE(accuracy, nullptr);
    EXPECT_TRUE(accuracy->value.isFloat());
    EXPECT_EQ(accuracy->value.asFloat(), 99.0f);
    EXPECT_EQ(varInt<"counter_attack">(*hero), 5);
    EXPECT_EQ(varInt<"max_rage">(*hero), 2);
    EXPECT_FALSE(slide.distributing);
    EXPECT_FALSE(slide.shown);  // placed, not animated: gone at once
    EXPECT_FALSE(slide.modal);
}

TEST_F(LevelUp, TheStatsRowsValues)
{
    const struct {
        size_t row;
        float value;
        float maximum;
    } cases[] = {{1, 20.0f, 30.0f}, {2, 6.0f, 6.0f}, {3, 10.0f, 100.0f}, {4, 97.0f, 100.0f}, {5, 4.0f, 100.0f},
                 {6, 0.0f, 3.0f}};
    for (const auto& c : cases) {
        const StatValue stat = objectHint(rig.world, *hero, c.row);
        EXPECT_EQ(stat.value, c.value) << c.row;
        EXPECT_EQ(stat.maximum, c.maximum) << c.row;
    }
}

TEST(StatsPanelText, RowsAndBars)
{
    const struct {
        size_t row;
        float value;
        float maximum;
        bool distributing;
        int32_t amount;
        std::string text;
    } rows[] = {
        {0, 45.0f, 100.0f, false, 0, "L 45/100"},  {1, 3.5f, 30.0f, true, 2, "L 3.5/30 +2"},
        {2, 6.0f, 6.0f, true, 0, "L 6/6"},         {3, 10.0f, 100.0f, false, 0, "L 10%"},
        {5, 10.0f, 100.0f, true, -1, "L 10% +-1"}, {6, 1.0f, 3.0f, false, 0, "L 1/3"},
    };
    for (const auto& c : rows)
        EXPECT_EQ(statsRowText(c.row, "L", c.value, c.maximum, c.distributing, c.amount), c.text) << c.row;
    EXPECT_EQ(statsRowText(0, std::string(95, 'l'), 1.0f, 1.0f, false, 0), std::nullopt);
    EXPECT_EQ(shortestFloat(std::numeric_limits<float>::quiet_NaN()), "(float)");

    const struct {
        float value;
        float maximum;
        int32_t width;
        int32_t fill;
    } bars[] = {{5.0f, 0.0f, 200, 0}, {50.0f, 10.0f, 200, 154}, {5.0f, 10.0f, 200, 77}, {5.0f, 10.0f, 60, 60},
                {-5.0f, 10.0f, 200, 0}};
    for (const auto& c : bars) EXPECT_EQ(statsBarFill(c.value, c.maximum, c.width), c.fill) << c.value << "/" << c.maximum;
}

} // namespace
} // namespace qm::ui
