#include "ui/hud/shutters.h"

#include "ui/hud/bar_layout.h"

#include <algorithm>

namespace qm::ui::hud {

void fillShutters(HudBarState& bar, std::span<const rows::PanelPlaceRow> rows)
{
    if (bar.shuttersFilled) return;
    const size_t count = std::min(rows.size(), kMaxButtonRows);
    for (size_t i = 0; i < count; ++i) {
        bar.shutters[i] = rows[i].shutter ? rows[i].shutter->x : 0.0f;
    }
    bar.shuttersFilled = true;
}

void stepShutters(HudBarState& bar, std::span<const rows::PanelPlaceRow> rows, uint64_t ticks,
                  const ButtonEnabled& enabled)
{
    fillShutters(bar, rows);
    const float step = kShutterSpeed * static_cast<float>(std::min(ticks, kMaxShutterTicks));
    const size_t count = std::min(rows.size(), kMaxButtonRows);
    for (size_t i = 0; i < count; ++i) {
        if (!rows[i].shutter) continue;
        float value = bar.shutters[i] + (enabled(rows[i].button) ? -step : step);
        // The lower clamp comes last: a row whose open frame lies past its
        // closed one rests at the open frame.
        value = std::min(value, rows[i].shutter->y);
        value = std::max(value, rows[i].shutter->x);
        bar.shutters[i] = value;
    }
}

} // namespace qm::ui::hud
