/*
 * Turns presses on the stats panel into changes of a hero's variables. levelUpHitAt finds what was
 * pressed, pressLevelUpArrow collects the change in the slide's amounts, and acceptLevelUp is the
 * one step that writes to the hero. Until then the amounts are only pending.
 */
#include "ui/panels/level_up.h"

#include "core/world/world.h"
#include "script/runtime/hook_families.h"
#include "ui/panels/object_hint.h"

#include <cmath>

namespace qm::ui {

namespace {

bool within(float value, float low, float high) { return value >= low && value <= high; }

// The variable plus the amount, written back in the kind it holds: an int
// variable the integer sum, a float one the float sum; a text is read as a
// number first.
void addKeepingKind(VarSlot* slot, int32_t amount)
{
    // A zero amount leaves the slot untouched, so a text variable becomes a number only when
    // points went into it.
    if (slot == nullptr || amount == 0) return;
    Value& value = slot->value;
    if (slot->kind == TypeKind::Float || (slot->kind != TypeKind::Int && value.isFloat()))
        value = Value::ofFloat(value.toFloat() + static_cast<float>(amount));
    else
        value = Value::ofInt(value.toInt() + amount);
}

} // namespace

std::optional<LevelUpHit> levelUpHitAt(const BattleMenuSlide& slide, float x, float y)
{
    // The position is truncated as it is when the panel is drawn, so a sliding panel is hit where
    // it is seen.
    const float px = std::trunc(slide.x);
    const float py = std::trunc(slide.y);
    for (size_t row = 0; row < kStatsRows; ++row) {
        // With the panel at (100, 50), row 1 spans y 181 to 206 and its minus arrow x 77 to 102.
        const float top = py + 98.0f + 33.0f * static_cast<float>(row);
        if (!within(y, top, top + 25.0f)) continue;
        if (within(x, px - 23.0f, px + 2.0f)) return LevelUpHit{LevelUpHit::Kind::Minus, row};
        if (within(x, px + 183.0f, px + 208.0f)) return LevelUpHit{LevelUpHit::Kind::Plus, row};
    }
    // The default hit is Accept. The last row ends at 321 below the panel's top, so it cannot
    // overlap this button.
    if (within(x, px, px + 185.0f) && within(y, py + 337.0f, py + 367.0f)) return LevelUpHit{};
    return std::nullopt;
}

int64_t pointsSpent(const BattleMenuSlide& slide)
{
    int64_t spent = 0;
    // Widening before std::abs keeps the lowest int32 from overflowing; amounts of 2 and -1 count
    // as 3 points.
    for (const int32_t amount : slide.amounts) spent += std::abs(int64_t{amount});
    return spent;
}

void pressLevelUpArrow(const World& world, const Object& hero, BattleMenuSlide& slide, size_t row, bool plus)
{
    if (row >= kStatsRows) return;
    int32_t& amount = slide.amounts[row];
    const int32_t before = amount;
    switch (row) {
    case 1:
        // Max hp has no cap of its own; the points limit it above and 0 below.
        if (plus) ++amount;
        else if (amount > 0) --amount;
        break;
    case 3:
    case 4:
    case 5:
        if (!plus) {
            if (amount > 0) --amount;
        } else {
            // The test looks one point ahead: a stat of 98 with a cap of 100 takes 2 points, as 98
            // + 2 + 1 exceeds it.
            const StatValue stat = objectHint(world, hero, row);
            if (stat.value + static_cast<float>(amount) + 1.0f <= stat.maximum) ++amount;
        }
        break;
    case 6:
        if (plus) ++amount;
        else if (varInt<"max_rage">(hero) + amount > 1) --amount;
        break;
    default: return;
    }
    // Checked after the change because a minus can spend as well: with every point used, lowering
    // rage from 0 to -1 is put back.
    if (pointsSpent(slide) > slide.points) amount = before;
}

void acceptLevelUp(Object& hero, BattleMenuSlide& slide)
{
    // The indexes are objectHint's row numbers, so both must change together. A variable the hero
    // lacks is skipped. Call this once per distribution, as the amounts stay in the slide.
    addKeepingKind(getVar<"max_hp">(hero), slide.amounts[1]);
    addKeepingKind(getVar<"luck">(hero), slide.amounts[3]);
    addKeepingKind(getVar<"accuracy">(hero), slide.amounts[4]);
    addKeepingKind(getVar<"counter_attack">(hero), slide.amounts[5]);
    addKeepingKind(getVar<"max_rage">(hero), slide.amounts[6]);
    slide.slidIn = false;
    slide.distributing = false;
    // Without animation the panel is hidden and releases the player at once; an animated one keeps
    // both flags here.
    if (!slide.animated) {
        slide.shown = false;
        slide.modal = false;
    }
}

} // namespace qm::ui
