#include "ui/screens/video_frame.h"

#include "platform/sdl/presentation.h"

#include <algorithm>

namespace qm::ui {

platform::FRect videoPictureRect(const VideoFrame& frame)
{
    constexpr auto frameWidth = static_cast<float>(platform::kFrameWidth);
    constexpr auto frameHeight = static_cast<float>(platform::kFrameHeight);
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    if (w > frameWidth || h > frameHeight) {
        const float s = std::min(frameWidth / w, frameHeight / h);
        return {(frameWidth - w * s) / 2.0f, (frameHeight - h * s) / 2.0f, w * s, h * s};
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
