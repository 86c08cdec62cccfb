// The HUD set of the play view: the weapon skills and stats panels, the
// quick list, the bar with the party, the hand slot and the buttons, then
// the report of a won battle; with the HUD hidden only the stats panel.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/screens/play_interface.h"

namespace qm::core {
class TextMap;
}

namespace qm::ui {

// Nothing without the interface record; nothing but the hovered button's
// reset while a dialog line waits or a cinematic runs. Errors: Sdl (logged),
// and those of the pictures and panels drawn.
Status drawPlayHud(platform::Renderer& renderer, World& world, PlayInterface& frame, const core::TextMap* texts,
                   platform::FPoint pointer, platform::FPoint margins);

} // namespace qm::ui
