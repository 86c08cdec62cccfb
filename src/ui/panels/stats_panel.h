// The stats panel that slides in from the right edge: a hero's portrait,
// name, level, special skill and seven rows of values with their bars, and
// while a level-up is distributed the arrows, the amounts, the points left
// and the accept button. Drawn over the play view and the inventory screen,
// each with its own slide.
#pragma once

#include "core/catalogue/text_map.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "ui/state/panel_slides.h"
#include "ui/state/ui_resources.h"

#include <string>

namespace qm {
struct World;
}

namespace qm::ui {

// Moves the slide for the ticks since it last moved, then draws the panel
// while it is shown. Nothing without the interface textures, the stats set
// of 19 images or a hero that is an actor. Errors: Sdl (logged), and the
// text layer's upload.
Status drawStatsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                      const core::TextMap* texts, BattleMenuSlide& slide);

} // namespace qm::ui
