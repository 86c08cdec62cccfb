/*
 * Fits a video frame's texture to the 640 × 480 screen and copies it there; a frame without a
 * texture or with a zero side draws nothing and succeeds.
 */
#include "ui/video_frame.h"

#include <algorithm>

namespace qm::ui {
namespace {

constexpr float kFrameWidth = 640.0f;
constexpr float kFrameHeight = 480.0f;

} // namespace

platform::FRect videoPictureRect(const VideoFrame& frame)
{
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    if (w > kFrameWidth || h > kFrameHeight) {
        // The smaller ratio keeps the proportions: 1280 × 480 gives s = min(0.5, 1) = 0.5, so 640
        // × 240 at (0, 120).
        const float s = std::min(kFrameWidth / w, kFrameHeight / h);
        return {(kFrameWidth - w * s) / 2.0f, (kFrameHeight - h * s) / 2.0f, w * s, h * s};
    }
    return {frame.x, frame.y, w, frame.doubleHeight ? h * 2.0f : h};
}

Status drawVideoFrame(platform::Renderer& renderer, const VideoFrame& frame)
{
    if (frame.texture == nullptr || frame.width == 0 || frame.height == 0) return success();
    const platform::FRect target = videoPictureRect(frame);
    return renderer.copy(*frame.texture, nullptr, &target);
}

} // namespace qm::ui
