// The two panels that slide in over the play view: the weapon skills panel
// from the left edge and the stats panel (with its level-up distribution)
// from the right. Their records, how they open and how they move one world
// tick at a time; no drawing and no SDL here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::ui {

// Where the rules place the two panels; the built-in values are the classic ones.
struct SlidePlaces {
    float skillsRestX = -150.0f;
    float skillsTargetX = 5.0f;
    float skillsY = 40.0f;
    float skillsInventoryX = 16.0f;
    float skillsInventoryY = 75.0f;
    float skillsWidth = 143.0f;
    float skillsHeight = 323.0f;
    float statsTargetX = 450.0f;
    float statsStartX = 700.0f;
    float statsStartY = 50.0f;
    float statsHiddenX = 700.0f;
    float statsWidth = 185.0f;
    float statsHeight = 336.0f;
    float statsInventoryX = 450.0f;
    float statsInventoryY = 10.0f;
};

// The weapon skills panel. Starts off screen at the rest x, closed.
struct PanelSlide {
    std::string heroName;
    uint64_t listScroll = 0;
    bool enabled = false;    // drawn and moved at all
    bool targetSet = false;  // slides towards targetX; cleared, it slides back to rest
    float x = -150.0f;
    float y = 40.0f;
    float targetX = 5.0f;
    uint64_t lastTick = 0;   // the world tick counter at the last step

    // Opens the panel for a hero; a closed panel starts from `restX`.
    void init(std::string_view hero, float target, float top, float restX);
};

// The rows of the stats panel; rows 1 and 3 to 6 take level-up points.
inline constexpr size_t kStatsRows = 7;

// The stats panel. Starts hidden at the start point.
struct BattleMenuSlide {
    std::string heroName;
    uint64_t lastTick = 0;
    float x = 700.0f;
    float y = 50.0f;
    float targetX = 450.0f;
    int32_t points = 0;
    std::array<int32_t, kStatsRows> amounts{};
    int32_t countdown = 0;   // ticks a fresh level-up holds the panel still
    float arrowPhase = -7.0f;
    bool slidIn = false;
    bool shown = false;
    bool animated = false;
    bool distributing = false;
    bool modal = false;

    // Opens the panel for a hero: animated from `start`, else placed at (a, b).
    // Points above 0 start a modal distribution held still for 150 ticks.
    void init(std::string_view hero, bool animate, int32_t levelUpPoints, float a, float b, std::array<float, 2> start);

    // Slides out; a panel that does not animate is gone at once.
    void slideOut();
    // The hidden state the quick list leaves it in: animated, nothing shown.
    void hide(std::array<float, 2> start, float target);
};

// The two stats panels: the play view's, and the inventory screen's own, so
// that leaving the inventory leaves the play view's as it was.
inline constexpr size_t kPlayViewStats = 0;
inline constexpr size_t kInventoryStats = 1;

// Runs the skills panel's slide for the ticks since its last step, at most
// 30; a panel that is not enabled does not move.
void stepSkillsSlide(PanelSlide& slide, uint64_t tickCounter, float restX);

// Runs the stats panel's slide for the ticks since its last step, at most 600.
void stepStatsSlide(BattleMenuSlide& slide, uint64_t tickCounter, float hiddenX);

// The panels' rectangles as the pointer tests them.
bool skillsPanelContains(const PanelSlide& slide, const SlidePlaces& places, float px, float py);
bool statsPanelContains(const BattleMenuSlide& slide, const SlidePlaces& places, float px, float py);

} // namespace qm::ui
