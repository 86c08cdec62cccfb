/*
 * Chooses the pointer's frame, works out its corner from the sprite's sizes and draws it with the
 * viewport lifted for the length of that one copy. The frame request lasts for one draw and has to
 * be made again before the next.
 */
#include "ui/text/pointer.h"

#include "ui/text/frame_viewport.h"
#include "ui/text/picture_drawing.h"

namespace qm::ui {

platform::FPoint pointerCorner(const TextureSet& sprite, size_t frame, uint8_t mode, platform::FPoint base)
{
    if ((mode == 1 || mode == 2) && sprite.sizes.size() >= 3) {
        const uint32_t divisor = mode == 1 ? 2 : 5;
        const TextureSize hot = sprite.sizes[2];
        // Divided as integers before the cast: a width of 32 gives 16 in mode 1 and 6 in mode 2.
        return {base.x - static_cast<float>(hot.width / divisor), base.y - static_cast<float>(hot.height / divisor)};
    }
    const bool centred = frame == 1 || frame == 4 || frame >= 7;
    if (!centred || frame >= sprite.sizes.size()) return base;
    const TextureSize own = sprite.sizes[frame];
    return {base.x - static_cast<float>(own.width / 2), base.y - static_cast<float>(own.height / 2)};
}

Status drawPointer(TextureSet& sprite, PointerState& pointer, platform::Renderer& renderer, float x, float y,
                   platform::FPoint margins)
{
    if (sprite.frameCount() == 0) return success();
    static_cast<void>(renderer.setViewport(nullptr));
    const size_t frame = pointer.requestedFrame < sprite.frameCount() ? pointer.requestedFrame : 0;
    pointer.requestedFrame = 0;
    const platform::FPoint corner =
        pointerCorner(sprite, frame, pointer.mode, {x + margins.x, y + 2.0f * margins.y});
    // The status is held back, not returned at once, so that the interface viewport is set again
    // after a failed draw too.
    const Status drawn = drawFrame(sprite, renderer, frame, corner.x, corner.y);
    setInterfaceViewport(renderer, margins);
    return drawn;
}

} // namespace qm::ui
