/*
 * Hands the cursor texture set and the pointer state in the interface resources to the pointer
 * drawing; absent textures count as success.
 */
#include "ui/screens/play_pointer.h"

#include "core/world/world.h"
#include "ui/assets/interface_assets.h"
#include "ui/text/pointer.h"

namespace qm::ui {

Status drawPlayPointer(platform::Renderer& renderer, const World& world, PlayInterface& frame,
                       platform::FPoint pointer, platform::FPoint margins)
{
    UiResources* resources = frame.resources;
    if (resources == nullptr || resources->textures == nullptr) return success();
    // An open console brings the pointer back even while a line waits.
    if (dialogWaiting(world) && !frame.consoleOpen) return success();
    return drawPointer(resources->textures->sets[kCursorSet], resources->pointer, renderer, pointer.x, pointer.y,
                       margins);
}

} // namespace qm::ui
