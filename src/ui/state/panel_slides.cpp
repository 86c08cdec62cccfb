/*
 * Opens, closes and moves the two sliding panels. The init, slideOut and hide methods only set
 * state; the step functions then move x by the ticks elapsed since lastTick, up to a cap. The hit
 * tests use the current position, so they follow a panel while it slides.
 */
#include "ui/state/panel_slides.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {

constexpr uint64_t kMostSkillsSteps = 30;
constexpr uint64_t kMostStatsSteps = 600;
constexpr int32_t kLevelUpHold = 150;
constexpr float kSnapDistance = 4.0f;
constexpr float kArrowPhaseStart = -7.0f;
constexpr float kArrowPhaseStep = 0.4f;
constexpr float kArrowPhaseTop = 5.0f;

// One step towards the target: a sixth of the whole distance, or the target
// itself once closer than the snap distance. True when it arrived.
bool slideStep(float& x, float target)
{
    const float distance = target - x;
    // The snap makes the slide end: steps shrink with the distance, and below 1 the truncated step
    // would be 0. From -150 to 5 the distance is 155, so the first step is about 25.8.
    if (std::fabs(distance) < kSnapDistance) {
        x = target;
        return true;
    }
    const float step = std::trunc(std::fabs(distance)) / 6.0f;
    x += distance < 0.0f ? -step : step;
    return false;
}

bool inside(float x, float y, float width, float height, float px, float py)
{
    return px >= x && py >= y && px < x + width && py < y + height;
}

} // namespace

void PanelSlide::init(std::string_view hero, float target, float top, float restX)
{
    // A panel already enabled keeps its x, so reopening it midway does not make it jump.
    if (!enabled) x = restX;
    enabled = true;
    targetSet = true;
    targetX = target;
    y = top;
    heroName.assign(hero);
    listScroll = 0;
}

void BattleMenuSlide::init(std::string_view hero, bool animate, int32_t levelUpPoints, float a, float b,
                           std::array<float, 2> start)
{
    slidIn = true;
    shown = true;
    animated = animate;
    heroName.assign(hero);
    targetX = a;
    distributing = false;
    modal = false;
    countdown = 0;
    arrowPhase = kArrowPhaseStart;
    points = 0;
    amounts = {};
    // Stepping changes only x, so an animated panel keeps the y of its start point; b counts only
    // without animation.
    if (animate) {
        x = start[0];
        y = start[1];
    } else {
        x = a;
        y = b;
    }
    if (levelUpPoints > 0) {
        distributing = true;
        modal = true;
        points = levelUpPoints;
        countdown = kLevelUpHold;
    }
}

void BattleMenuSlide::slideOut()
{
    slidIn = false;
    // An animated panel stays shown, and modal if it was, until stepStatsSlide brings it to the
    // hidden x.
    if (!animated) {
        shown = false;
        modal = false;
    }
}

void BattleMenuSlide::hide(std::array<float, 2> start, float target)
{
    animated = true;
    slidIn = false;
    shown = false;
    distributing = false;
    modal = false;
    x = start[0];
    y = start[1];
    targetX = target;
    heroName.clear();
    points = 0;
    amounts = {};
    countdown = 0;
    arrowPhase = kArrowPhaseStart;
}

void stepSkillsSlide(PanelSlide& slide, uint64_t tickCounter, float restX)
{
    if (!slide.enabled) return;
    // The cap bounds the catch-up after a long gap. lastTick does not advance while the panel is
    // disabled, so the first step after opening counts that time too.
    const uint64_t steps = std::min(tickCounter - slide.lastTick, kMostSkillsSteps);
    slide.lastTick = tickCounter;
    const float target = slide.targetSet ? slide.targetX : restX;
    for (uint64_t step = 0; step < steps; ++step)
        if (slideStep(slide.x, target)) break;
}

void stepStatsSlide(BattleMenuSlide& slide, uint64_t tickCounter, float hiddenX)
{
    const uint64_t steps = std::min(tickCounter - slide.lastTick, kMostStatsSteps);
    // Updated even while the panel is hidden, so hidden ticks do not pile up for the next opening.
    slide.lastTick = tickCounter;
    for (uint64_t step = 0; step < steps && slide.shown; ++step) {
        // Held ticks use up steps without moving the panel or the arrows: of 160 steps on a fresh
        // level-up, 150 hold and 10 move.
        if (slide.distributing && slide.countdown > 0) {
            --slide.countdown;
            continue;
        }
        if (slide.animated) {
            const bool arrived = slideStep(slide.x, slide.slidIn ? slide.targetX : hiddenX);
            // Clearing shown also ends the loop, so the remaining steps are dropped.
            if (arrived && !slide.slidIn) {
                slide.shown = false;
                slide.modal = false;
            }
        }
        slide.arrowPhase = std::min(slide.arrowPhase + kArrowPhaseStep, kArrowPhaseTop);
    }
}

bool skillsPanelContains(const PanelSlide& slide, const SlidePlaces& places, float px, float py)
{
    return slide.enabled && inside(slide.x, slide.y, places.skillsWidth, places.skillsHeight, px, py);
}

bool statsPanelContains(const BattleMenuSlide& slide, const SlidePlaces& places, float px, float py)
{
    return slide.shown && inside(slide.x, slide.y, places.statsWidth, places.statsHeight, px, py);
}

} // namespace qm::ui
