/*
 * Turns game numbers into HUD text, pixel lengths and list indices. clampedScroll bounds the
 * scroll that quickListThumbY maps to a height and quickListRowAt adds to the row under the
 * pointer.
 */
#include "ui/hud/hud_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::ui::hud {
namespace {

constexpr float kListLeft = 89.0f;
constexpr float kListRight = 163.0f;
constexpr std::array<float, kQuickListRows + 1> kRowEdges{194.0f, 246.0f, 299.0f, 351.0f, 404.0f};

} // namespace

std::string hpText(int32_t hp, int32_t maxHp, bool floorAtZero)
{
    const int32_t shown = floorAtZero ? std::max(hp, 0) : hp;
    return std::to_string(shown) + "/" + std::to_string(std::max(maxHp, 1));
}

int32_t barFill(int32_t hp, int32_t maxHp, int32_t full, int32_t limit)
{
    // The divisor is at least 1, so a maximum of 0 is harmless; hp -5 gives 0, and hp above the
    // maximum gives 1.
    const double ratio = std::clamp(static_cast<double>(hp) / static_cast<double>(std::max(maxHp, 1)), 0.0, 1.0);
    return std::min(static_cast<int32_t>(std::trunc(ratio * full)), limit);
}

uint64_t clampedScroll(uint64_t scroll, uint64_t entries)
{
    const uint64_t last = entries > kQuickListRows ? entries - kQuickListRows : 0;
    return std::min(scroll, last);
}

float quickListThumbY(uint64_t scroll, uint64_t entries)
{
    // The 1 avoids a division by zero in short lists. Scroll 3 of 10 entries gives 3 / 6 × 146 +
    // 211 = 284.
    const uint64_t hidden = entries > kQuickListRows ? entries - kQuickListRows : 1;
    return std::trunc(static_cast<float>(scroll) / static_cast<float>(hidden) * 146.0f + 211.0f);
}

std::optional<uint64_t> quickListRowAt(const QuickListState& list, float x, float y)
{
    // Written as a negated range so that a NaN x is refused too.
    if (list.open != 1 || !(x >= kListLeft && x <= kListRight)) return std::nullopt;
    for (uint64_t row = 0; row < kQuickListRows; ++row) {
        if (y >= kRowEdges[row] && y <= kRowEdges[row + 1]) return list.scroll + row;
    }
    return std::nullopt;
}

} // namespace qm::ui::hud
