/*
 * Builds the scrollbars of the declared containers and turns presses on them into scroll
 * positions. The calls must run in the order step, declare for each container, then bars once the
 * layout is finished. A press is tested against the containers of the frame before, which is why
 * step empties the list only at its end. The drag state lasts from frame to frame until the button
 * is released.
 */
#include "launcher/scrolling.h"

#include <cmath>

namespace qm::launcher {
namespace {

constexpr size_t kMaxContainers = 128;
// Two bars, vertical and horizontal, for each of 128 containers.
constexpr size_t kMaxBars = 256;

} // namespace

Scrolling::Scrolling()
{
    declared_.reserve(kMaxContainers);
    bars_.reserve(kMaxBars);
}

void Scrolling::collect(layout::Layout& layout)
{
    bars_.clear();
    for (const layout::ElementId& id : declared_) {
        const layout::ScrollData data = layout.scrollData(id);
        const std::optional<layout::Box> box = layout.elementBox(id);
        // A container that the layout does not know gets no bars.
        if (!data.found || !box) continue;
        for (const bool vertical : {true, false}) {
            const std::optional<layout::Scrollbar> bar = layout::scrollbarOf(*box, data, vertical);
            if (!bar || bars_.size() == kMaxBars) continue;
            const bool active = dragging_ && dragContainer_ == id && dragVertical_ == vertical;
            bars_.push_back({id, *bar, active});
        }
    }
}

void Scrolling::step(layout::Layout& layout, layout::Dimensions size, layout::Vec2 pointer, bool held, float wheel)
{
    layout.setDimensions(size);
    layout.setPointer(pointer, held);
    layout.updateScroll({0.0f, std::isnan(wheel) ? 0.0f : wheel * kWheelStep});

    if (!held) dragging_ = false;
    // Only the frame in which the button goes down can start a drag; sliding onto a track with the
    // button held does not.
    if (held && !wasHeld_) {
        collect(layout);
        for (const ScrollBar& bar : bars_) {
            if (!bar.bar.track.contains(pointer)) continue;
            const layout::Box& thumb = bar.bar.thumb;
            const float along = bar.bar.vertical ? pointer.y : pointer.x;
            const float start = bar.bar.vertical ? thumb.y : thumb.x;
            const float length = bar.bar.vertical ? thumb.height : thumb.width;
            dragging_ = true;
            dragContainer_ = bar.container;
            dragVertical_ = bar.bar.vertical;
            // The distance kept between the thumb's start and the pointer. A press on the track
            // outside a 40 long thumb gives 20, so the thumb jumps to centre on the pointer.
            grab_ = thumb.contains(pointer) ? along - start : length / 2.0f;
            break;
        }
    }
    if (dragging_) {
        const layout::ScrollData data = layout.scrollData(dragContainer_);
        const std::optional<layout::Box> box = layout.elementBox(dragContainer_);
        // The dragged container may be gone, for instance after a change of screen; the drag then
        // moves nothing.
        if (data.found && data.position != nullptr && box) {
            const float along = dragVertical_ ? pointer.y : pointer.x;
            const float position = layout::draggedScrollPosition(*box, data, dragVertical_, along, grab_);
            (dragVertical_ ? data.position->y : data.position->x) = position;
        }
    }
    wasHeld_ = held;
    declared_.clear();
}

void Scrolling::declare(layout::ElementId id)
{
    if (declared_.size() < kMaxContainers) declared_.push_back(id);
}

// The span views the member list, which the next call to this or a new press in step rebuilds.
std::span<const ScrollBar> Scrolling::bars(layout::Layout& layout)
{
    collect(layout);
    return bars_;
}

} // namespace qm::launcher
