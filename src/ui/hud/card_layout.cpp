/*
 * Pure arithmetic for the card: the width from cardWidth feeds cardLeft.
 */
#include "ui/hud/card_layout.h"

#include <algorithm>

namespace qm::ui::hud {

float cardWidth(float nameWidth) { return std::max(kCardMinWidth, nameWidth); }

float cardLeft(float pointerX, float width)
{
    const float left = pointerX + 40.0f;
    return left + width > 638.0f ? 638.0f - width : left;
}

platform::FPoint statusIconAt(platform::FPoint iconsTopLeft, uint32_t slot)
{
    // Slot 4 is column 1, row 1, so it lies 17 right and 17 down.
    return {iconsTopLeft.x + 17.0f * static_cast<float>(slot % 3), iconsTopLeft.y + 17.0f * static_cast<float>(slot / 3)};
}

} // namespace qm::ui::hud
