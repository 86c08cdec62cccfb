/*
 * Stores the pointer's frame and mode on each call, then looks for a picture box to frame,
 * preferring an item to a hero.
 */
#include "ui/play/frame_hover.h"

#include "core/objects/host.h"
#include "core/world/world.h"

namespace qm::ui::play {
namespace {

HoverBox pictureBoxOf(const Object* object)
{
    if (object == nullptr || object->host == nullptr || object->host->screenBox.valid == 0) return {};
    const ScreenBox& box = object->host->screenBox;
    return {box.x0, box.y0, box.x1, box.y1, true};
}

} // namespace

void updateFrameHover(UiResources& resources, World& world, const HoverQuery& query)
{
    const Hover hover = hoverKind(world, query);
    resources.pointer.requestedFrame = hover.kind;
    resources.pointer.mode = hover.hudMode;
    // Cleared before the early return, so no box from the last frame lingers in battle, at y 400
    // or below, or under an open quick list.
    resources.hoverBox = {};
    if (world.battle.active == 1 || query.framePointer.y >= 400.0f || query.quickListOpen) return;
    const platform::FPoint point = query.worldPoint;
    resources.hoverBox = pictureBoxOf(itemAtPointer(world, point.x, point.y));
    if (!resources.hoverBox.valid) resources.hoverBox = pictureBoxOf(heroAtPointer(world, point.x, point.y));
}

} // namespace qm::ui::play
