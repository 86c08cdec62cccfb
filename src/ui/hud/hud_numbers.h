// The numbers the HUD shows and the lengths of its bars: an hp text, a bar's
// fill, the quick list's scroll and thumb, the row under the pointer.
#pragma once

#include "ui/state/ui_resources.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm::ui::hud {

// hp, "/", then max_hp raised to at least 1: hp 5 of max 0 reads "5/1".
// With `floorAtZero` a negative hp reads 0 (the fighter card's form).
std::string hpText(int32_t hp, int32_t maxHp, bool floorAtZero);

// trunc(clamp(hp / max(max_hp, 1), 0, 1) × full), at most `limit` pixels.
int32_t barFill(int32_t hp, int32_t maxHp, int32_t full, int32_t limit);

// The quick list shows 4 rows; the scroll ends at max(entries − 4, 0).
inline constexpr uint64_t kQuickListRows = 4;
uint64_t clampedScroll(uint64_t scroll, uint64_t entries);

// The scroll thumb's frame y: scroll / (entries − 4) × 146 + 211, truncated;
// only meaningful for more than 4 entries.
float quickListThumbY(uint64_t scroll, uint64_t entries);

// The backpack index under a frame point while the quick list is open:
// x 89 to 163 inclusive, rows at y 194–246, 246–299, 299–351, 351–404 tried
// in order (a shared edge belongs to the upper row), plus the scroll.
std::optional<uint64_t> quickListRowAt(const QuickListState& list, float x, float y);

} // namespace qm::ui::hud
