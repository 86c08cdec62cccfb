// The level-up distribution of the stats panel: which arrow or button a
// press hits, what the minus and plus arrows do to a row's amount (never
// more points spent than the level-up gave), and the accept that adds the
// amounts to the hero's variables.
#pragma once

#include "ui/state/panel_slides.h"

#include <cstddef>
#include <optional>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui {

struct LevelUpHit {
    enum class Kind : uint8_t { Minus, Plus, Accept };
    Kind kind = Kind::Accept;
    size_t row = 0;
};

// The arrow of a row (y from the panel's top + 98 + 33 × row, 25 high;
// minus from x − 23 to x + 2, plus from x + 183 to x + 208) or the accept
// button (x to x + 185, y + 337 to y + 367) under the point.
std::optional<LevelUpHit> levelUpHitAt(const BattleMenuSlide& slide, float x, float y);

// The points spent: the sum of the amounts' sizes (lowering a stat costs too).
int64_t pointsSpent(const BattleMenuSlide& slide);

// One arrow press on a row, undone when it would spend more than the points.
// Rows 0 and 2 never change.
void pressLevelUpArrow(const World& world, const Object& hero, BattleMenuSlide& slide, size_t row, bool plus);

// Adds the amounts to max_hp, luck, accuracy, counter_attack and max_rage,
// each variable keeping its kind, and closes the distribution.
void acceptLevelUp(Object& hero, BattleMenuSlide& slide);

} // namespace qm::ui
