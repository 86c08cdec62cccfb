/*
 * Draws the bar's button pictures from the panel rows and the HudBarState. drawButtons shows where
 * each shutter stands, while drawPressedButton adds the held look on top of the bar and draws
 * nothing once the pointer leaves the held button. Row positions are relative to the bar, so both
 * add kBarTop.
 */
#include "ui/hud/button_pictures.h"

#include "ui/hud/bar_layout.h"
#include "ui/hud/shutters.h"
#include "ui/text/picture_drawing.h"

#include <algorithm>
#include <cmath>

namespace qm::ui::hud {
Status drawButtons(HudBarState& bar, std::span<const rows::PanelPlaceRow> rows, TextureSet& hudSet,
                   platform::Renderer& renderer)
{
    // The values must be filled before the loop reads them.
    fillShutters(bar, rows);
    const size_t count = std::min(rows.size(), kMaxButtonRows);
    for (size_t i = 0; i < count; ++i) {
        if (!rows[i].shutter) continue;
        const float frame = std::trunc(bar.shutters[i]);
        // Written as a negation so that NaN is skipped too; both bounds must hold before the cast
        // to an index. A value of 3.7 shows image 3.
        if (!(frame >= 0.0f) || frame >= static_cast<float>(hudSet.frameCount())) continue;
        QM_TRY(drawFrame(hudSet, renderer, static_cast<size_t>(frame), rows[i].rect.left, rows[i].rect.top + kBarTop));
    }
    return success();
}

Status drawPressedButton(const HudBarState& bar, std::span<const rows::PanelPlaceRow> rows, TextureSet& hudSet,
                         platform::Renderer& renderer)
{
    if (!bar.pressedButton || !bar.hoveredButton || *bar.pressedButton != *bar.hoveredButton) return success();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const rows::PanelPlaceRow& r) { return r.button == *bar.pressedButton; });
    // The frame number comes from the row, so it is checked against the set before use.
    if (row == rows.end() || !row->pressed || row->pressed->frame >= hudSet.frameCount()) return success();
    return drawFrame(hudSet, renderer, row->pressed->frame, row->rect.left + row->pressed->dx,
                     row->rect.top + kBarTop + 1.0f);
}

} // namespace qm::ui::hud
