// The sliding panels move a sixth of the way per world tick and snap once
// close; the skills panel runs at most 30 steps a frame, the stats panel
// 600, holding still while a fresh level-up counts down and showing its
// arrows once their phase reaches 0.
#include "ui/state/panel_slides.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TEST(PanelSlides, TheSkillsPanelSlidesInAndSnaps)
{
    PanelSlide slide;
    slide.init("Traveller", 143.0f, 40.0f, -150.0f);
    EXPECT_EQ(slide.x, -150.0f);
    stepSkillsSlide(slide, 1, -150.0f);
    EXPECT_FLOAT_EQ(slide.x, -150.0f + 293.0f / 6.0f);

    PanelSlide snapping;
    snapping.init("Traveller", 143.0f, 40.0f, -150.0f);
    snapping.x = 140.5f;
    stepSkillsSlide(snapping, 1, -150.0f);
    EXPECT_EQ(snapping.x, 143.0f);

    // Towards a far target: a pause of 1,000 ticks moves as far as 30 do.
    PanelSlide paused;
    PanelSlide thirty;
    paused.init("Traveller", 100000.0f, 40.0f, -150.0f);
    thirty.init("Traveller", 100000.0f, 40.0f, -150.0f);
    stepSkillsSlide(paused, 1000, -150.0f);
    stepSkillsSlide(thirty, 30, -150.0f);
    EXPECT_EQ(paused.x, thirty.x);
    stepSkillsSlide(thirty, 31, -150.0f);
    EXPECT_GT(thirty.x, paused.x);
}

TEST(PanelSlides, AClosedSkillsPanelSlidesBackToRest)
{
    PanelSlide slide;
    slide.init("Traveller", 5.0f, 40.0f, -150.0f);
    stepSkillsSlide(slide, 30, -150.0f);
    EXPECT_FLOAT_EQ(slide.x, 5.0f);
    slide.targetSet = false;
    stepSkillsSlide(slide, 60, -150.0f);
    EXPECT_FLOAT_EQ(slide.x, -150.0f);
    // Opened again while still out, it does not jump back to rest.
    slide.x = -20.0f;
    slide.init("Other", 5.0f, 40.0f, -150.0f);
    EXPECT_FLOAT_EQ(slide.x, -20.0f);
    EXPECT_EQ(slide.heroName, "Other");
    EXPECT_EQ(slide.listScroll, 0u);
}

TEST(PanelSlides, TheStatsPanelSteps)
{
    const struct {
        const char* what;
        float x;
        bool slidIn;
        uint64_t ticks;
        float after;
        bool shown;
    } cases[] = {
        {"453.9 snaps to 450", 453.9f, true, 1, 450.0f, true},
        {"700 moves by 250 / 6", 700.0f, true, 1, 700.0f - 250.0f / 6.0f, true},
        {"sliding out it is gone at the hidden x", 697.0f, false, 1, 700.0f, false},
    };
    for (const auto& c : cases) {
        BattleMenuSlide slide;
        slide.init("Traveller", true, 0, 450.0f, 50.0f, {700.0f, 50.0f});
        slide.x = c.x;
        slide.slidIn = c.slidIn;
        stepStatsSlide(slide, c.ticks, 700.0f);
        EXPECT_FLOAT_EQ(slide.x, c.after) << c.what;
        EXPECT_EQ(slide.shown, c.shown) << c.what;
    }
}

TEST(PanelSlides, ALongPauseRunsAtMost600StatsTicks)
{
    // A panel held by a level-up counts its countdown down one per tick.
    BattleMenuSlide slide;
    slide.init("Traveller", true, 5, 450.0f, 50.0f, {700.0f, 50.0f});
    slide.countdown = 1000;
    stepStatsSlide(slide, 1000, 700.0f);
    EXPECT_EQ(slide.countdown, 400);
    EXPECT_EQ(slide.x, 700.0f);
}

TEST(PanelSlides, TheArrowsShowAfter18Ticks)
{
    BattleMenuSlide slide;
    slide.init("Traveller", false, 5, 450.0f, 50.0f, {700.0f, 50.0f});
    EXPECT_TRUE(slide.modal);
    EXPECT_EQ(slide.countdown, 150);
    stepStatsSlide(slide, 150, 700.0f);
    EXPECT_EQ(slide.countdown, 0);
    EXPECT_EQ(slide.arrowPhase, -7.0f);
    stepStatsSlide(slide, 167, 700.0f);
    EXPECT_LT(slide.arrowPhase, 0.0f);
    stepStatsSlide(slide, 168, 700.0f);
    EXPECT_GE(slide.arrowPhase, 0.0f);
    stepStatsSlide(slide, 400, 700.0f);
    EXPECT_FLOAT_EQ(slide.arrowPhase, 5.0f);
    // Placed, not animated: it never moves.
    EXPECT_EQ(slide.x, 450.0f);
}

TEST(PanelSlides, OpeningAndClosingTheStatsPanel)
{
    BattleMenuSlide slide;
    slide.init("Traveller", true, 0, 450.0f, 60.0f, {700.0f, 50.0f});
    EXPECT_EQ(slide.x, 700.0f);
    EXPECT_EQ(slide.y, 50.0f);
    EXPECT_FALSE(slide.modal);
    slide.slideOut();
    EXPECT_TRUE(slide.shown);  // it animates out
    slide.init("Traveller", false, 0, 450.0f, 10.0f, {700.0f, 50.0f});
    EXPECT_EQ(slide.x, 450.0f);
    EXPECT_EQ(slide.y, 10.0f);
    slide.slideOut();
    EXPECT_FALSE(slide.shown);  // gone at once
    slide.hide({700.0f, 50.0f}, 450.0f);
    EXPECT_TRUE(slide.animated);
    EXPECT_TRUE(slide.heroName.empty());
    EXPECT_EQ(slide.arrowPhase, -7.0f);
}

TEST(PanelSlides, TheRectanglesTheyCover)
{
    const SlidePlaces places;
    BattleMenuSlide stats;
    stats.x = 40.0f;
    stats.y = 20.0f;
    EXPECT_FALSE(statsPanelContains(stats, places, 100.0f, 100.0f));
    stats.shown = true;
    EXPECT_TRUE(statsPanelContains(stats, places, 100.0f, 100.0f));
    EXPECT_FALSE(statsPanelContains(stats, places, 225.0f, 100.0f));
    PanelSlide skills;
    skills.x = 5.0f;
    EXPECT_FALSE(skillsPanelContains(skills, places, 10.0f, 100.0f));
    skills.enabled = true;
    EXPECT_TRUE(skillsPanelContains(skills, places, 10.0f, 100.0f));
    EXPECT_FALSE(skillsPanelContains(skills, places, 10.0f, 363.0f));
}

} // namespace
} // namespace qm::ui
