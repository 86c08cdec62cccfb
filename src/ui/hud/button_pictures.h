// The pictures the HUD bar's rows name: each shuttered button's current
// shutter frame, and the pressed picture of the button held under the pointer.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "rules/rows/row_types.h"
#include "ui/state/ui_resources.h"

#include <span>

namespace qm::ui::hud {

// Each shuttered row's image trunc(shutter value) at (left, top + 412) at its
// own size (the values filled first when they are not); images past the set
// are skipped. Sdl (logged) when a copy fails.
Status drawButtons(HudBarState& bar, std::span<const rows::PanelPlaceRow> rows, TextureSet& hudSet,
                   platform::Renderer& renderer);

// While a button is held and hovered alike: the first row of that type's
// pressed picture at (left + its x offset, top + 413). Sdl (logged).
Status drawPressedButton(const HudBarState& bar, std::span<const rows::PanelPlaceRow> rows, TextureSet& hudSet,
                         platform::Renderer& renderer);

} // namespace qm::ui::hud
