/*
 * Frames a rectangle with four corner pictures, images 0 and 1 down its left side and 2 and 3 down
 * its right. A failed copy leaves the remaining corners undrawn.
 */
#include "ui/hud/hover_corners.h"

#include "ui/text/picture_drawing.h"

namespace qm::ui::hud {

Status drawHoverCorners(TextureSet& corners, platform::Renderer& renderer, HoverRect rect)
{
    if (corners.frameCount() <= 3) return success();
    QM_TRY(drawFrame(corners, renderer, 0, rect.left, rect.top + 5.0f));
    QM_TRY(drawFrame(corners, renderer, 2, rect.right - 7.0f, rect.top + 5.0f));
    QM_TRY(drawFrame(corners, renderer, 1, rect.left, rect.bottom - 5.0f));
    return drawFrame(corners, renderer, 3, rect.right - 7.0f, rect.bottom - 5.0f);
}

} // namespace qm::ui::hud
