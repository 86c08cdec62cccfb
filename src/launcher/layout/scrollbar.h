// The geometry of a scroll container's overlay bars: where the track and
// thumb lie for a scroll position, and the scroll position a dragged thumb
// asks for. Drawing and the drag's state belong to the launcher.
#pragma once

#include "launcher/layout/geometry.h"
#include "launcher/layout/layout.h"

#include <optional>

namespace qm::launcher::layout {

inline constexpr float kScrollbarThickness = 6.0f;
inline constexpr float kScrollbarMinThumb = 24.0f;

struct Scrollbar {
    Box track;
    Box thumb;
    bool vertical = false;
};

// The bar along one axis of a container (its box and scroll data), or none
// when it does not scroll that way or its content exceeds the visible size
// by at most 1.
std::optional<Scrollbar> scrollbarOf(Box container, const ScrollData& data, bool vertical);

// The scroll position along the bar for the pointer at `pointer` (x or y)
// holding the thumb `grab` from its start: 0 down to -(content - visible).
float draggedScrollPosition(Box container, const ScrollData& data, bool vertical, float pointer, float grab);

} // namespace qm::launcher::layout
