/*
 * Turns a container's scroll data into the boxes of a scrollbar, and a dragged thumb back into a
 * scroll position. Both directions reduce the data to one axis and share the same thumb length, so
 * a drag follows the thumb as drawn. Nothing is stored between calls.
 */
#include "launcher/layout/scrollbar.h"

#include <algorithm>

namespace qm::launcher::layout {

namespace {

// The bar's inset from the container's edges.
constexpr float kInset = 2.0f;

// One axis of the scroll data; scroll is 0 at the start and negative further on.
struct AlongBar {
    float visible;
    float content;
    float scroll;
};

AlongBar alongBar(const ScrollData& data, bool vertical)
{
    if (vertical) return {data.visible.height, data.content.height, data.position ? data.position->y : 0.0f};
    return {data.visible.width, data.content.width, data.position ? data.position->x : 0.0f};
}

// The minimum gives way to the track: 100 visible of 1000 on a track of 96 gives 9.6, raised to
// 24, but a track of 15 gives 15.
float thumbLength(float visible, float content, float track)
{
    return std::min(std::max(kScrollbarMinThumb, visible / content * track), track);
}

} // namespace

std::optional<Scrollbar> scrollbarOf(Box container, const ScrollData& data, bool vertical)
{
    if (!data.found || !(vertical ? data.vertical : data.horizontal)) return std::nullopt;
    const AlongBar bar = alongBar(data, vertical);
    // Also keeps the divisor below above 0.
    if (!(bar.content > bar.visible + 1.0f)) return std::nullopt;

    Scrollbar result;
    result.vertical = vertical;
    result.track = vertical ? Box{container.x + container.width - kScrollbarThickness - kInset, container.y + kInset,
                                  kScrollbarThickness, container.height - 2.0f * kInset}
                            : Box{container.x + kInset, container.y + container.height - kScrollbarThickness - kInset,
                                  container.width - 2.0f * kInset, kScrollbarThickness};
    const float track = vertical ? result.track.height : result.track.width;
    const float thumb = thumbLength(bar.visible, bar.content, track);
    const float travelled = std::min(std::max(-bar.scroll, 0.0f), bar.content - bar.visible);
    // With 100 visible of 300, a track of 96 and a thumb of 32, a scroll of -100 puts the thumb 64
    // * 100 / 200 = 32 along.
    const float along = (track - thumb) * travelled / (bar.content - bar.visible);
    result.thumb = vertical ? Box{result.track.x, result.track.y + along, kScrollbarThickness, thumb}
                            : Box{result.track.x + along, result.track.y, thumb, kScrollbarThickness};
    return result;
}

float draggedScrollPosition(Box container, const ScrollData& data, bool vertical, float pointer, float grab)
{
    const AlongBar bar = alongBar(data, vertical);
    const float track = bar.visible - 2.0f * kInset;
    const float thumb = thumbLength(bar.visible, bar.content, track);
    const float start = (vertical ? container.y : container.x) + kInset;
    // The divisor is at least 1, for a thumb that fills its track.
    const float ratio = std::min((pointer - grab - start) / std::max(track - thumb, 1.0f), 1.0f);
    return -(bar.content - bar.visible) * std::max(ratio, 0.0f);
}

} // namespace qm::launcher::layout
