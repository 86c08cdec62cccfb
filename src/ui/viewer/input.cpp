/*
 * Passes the viewer's keys on to the browsing state and steps the frame index itself, within the
 * shared count.
 */
#include "ui/viewer/input.h"

namespace qm::viewer {

Status BrowseKeys::switchEntry(int step) { return entries_.stepEntry(step); }

void BrowseKeys::stepImage(int step) { entries_.stepImage(step); }

void BrowseKeys::stepFrame(int step)
{
    const uint32_t count = frames_.frameCount;
    if (count == 0) return;
    // Adding count - 1 steps back without passing below zero: frame 0 of 4 gives (0 + 3) % 4 = 3.
    frames_.currentFrame = step > 0 ? (frames_.currentFrame + 1) % count : (frames_.currentFrame + count - 1) % count;
}

Status BrowseKeys::openEntryLevel()
{
    (void)entries_.openEntryLevel();
    return success();
}

platform::FPoint BrowseKeys::pictureSize() const
{
    const platform::Texture* frame = entries_.frame(frames_.currentFrame);
    if (frame == nullptr) return {};
    return {static_cast<float>(frame->width()), static_cast<float>(frame->height())};
}

} // namespace qm::viewer
