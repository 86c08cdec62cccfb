// The pointer of the play view: the frame the hover chose, drawn last over
// everything, unless a dialog line waits while the console is closed.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/screens/play_interface.h"

namespace qm::ui {

// Nothing without the interface record. Errors: Sdl (logged).
Status drawPlayPointer(platform::Renderer& renderer, const World& world, PlayInterface& frame,
                       platform::FPoint pointer, platform::FPoint margins);

} // namespace qm::ui
