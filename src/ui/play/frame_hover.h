// Before a play frame is drawn: the pointer frame and hot-spot mode chosen
// by what lies under the pointer, and the picture rectangle of the item or
// hero under it that the hover corners frame outside battles.
#pragma once

#include "ui/play/pointer_picking.h"
#include "ui/state/ui_resources.h"

namespace qm::ui::play {

void updateFrameHover(UiResources& resources, World& world, const HoverQuery& query);

} // namespace qm::ui::play
