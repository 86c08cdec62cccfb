// The launcher's overlay scrollbars: which scroll containers a frame
// declared, the bars they show, and dragging a bar's thumb with the pointer.
#pragma once

#include "launcher/layout/layout.h"
#include "launcher/layout/scrollbar.h"

#include <span>
#include <vector>

namespace qm::launcher {

inline constexpr float kWheelStep = 30.0f;

struct ScrollBar {
    layout::ElementId container;
    layout::Scrollbar bar;
    bool active = false; // being dragged
};

class Scrolling {
public:
    Scrolling();

    // Before a frame's declaration: the layout's size and pointer, the wheel
    // (not a number counts as 0), then the drag: a press on a bar's track
    // starts one (grabbing the thumb where it was pressed, else at its
    // middle), and while the button is held the thumb follows the pointer.
    void step(layout::Layout& layout, layout::Dimensions size, layout::Vec2 pointer, bool held, float wheel);

    // A scroll container declared in this frame (at most 128 are kept).
    void declare(layout::ElementId id);

    // The bars of this frame's containers, as the finished layout has them.
    std::span<const ScrollBar> bars(layout::Layout& layout);

private:
    void collect(layout::Layout& layout);

    std::vector<layout::ElementId> declared_;
    std::vector<ScrollBar> bars_;
    bool dragging_ = false;
    layout::ElementId dragContainer_;
    bool dragVertical_ = false;
    float grab_ = 0.0f;
    bool wasHeld_ = false;
};

} // namespace qm::launcher
