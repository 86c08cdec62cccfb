// The count dialog over the inventory screen or the frame: how many pieces
// of a stack go to another hero, with its arrows, Accept and Cancel, the
// item's icon and name, the chosen count in the digits atlas and the most
// that may be chosen.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/state/inventory_ui.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm {
struct World;
}

namespace qm::ui {

class IconCache;

// The area of the dialog under a frame point: 0 the left arrow, 1 the right
// arrow, 2 Accept, 3 Cancel; a later area wins where two overlap, so
// (365, 280) is Cancel.
std::optional<uint8_t> countDialogArea(platform::FPoint point);

// The count as the dialog shows it: a negative one as 0.
std::string countDigits(int32_t count);

// Nothing unless the dialog is open (and still belongs to the World; one made
// anew closes it). Without the dialog's pictures nothing but its texts.
// Errors: Sdl (logged) and the dialog layer's upload.
Status drawCountDialog(InventoryUi& inventory, platform::Renderer& renderer, World& world, IconCache* icons,
                       platform::FPoint pointer);

} // namespace qm::ui
