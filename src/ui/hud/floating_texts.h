// The battle's floating combat texts drawn with the interface font where
// their placement puts them on the frame.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/text/interface_text.h"

namespace qm {
struct World;
}

namespace qm::ui::hud {

// Every running text of the battle in list order, those still waiting
// skipped; `viewOrigin` is the level picture point at the frame's top-left.
// Errors: those of the text drawing.
Status drawCombatTexts(const UiFont& font, platform::Renderer& renderer, World& world, platform::FPoint viewOrigin);

} // namespace qm::ui::hud
