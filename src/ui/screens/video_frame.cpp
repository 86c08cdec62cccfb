/*
 * Places the film's current frame and its timed caption in the frame and draws both.
 * drawVideoFrame copies the film first and the caption second, so the caption lies on top. The
 * film and the caption are skipped independently when their parts are missing, and a failed film
 * copy returns before the caption is tried.
 */
#include "ui/screens/video_frame.h"

#include "level/view/upscale.h"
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
        // The smaller ratio keeps the film's proportions: 1280 × 720 gives s = 0.5, so 640 × 360
        // at (0, 60). Placement and height doubling are ignored on this path.
        const float s = std::min(frameWidth / w, frameHeight / h);
        return {(frameWidth - w * s) / 2.0f, (frameHeight - h * s) / 2.0f, w * s, h * s};
    }
    return {frame.x, frame.y, w, frame.doubleHeight ? h * 2.0f : h};
}

std::optional<float> captionAlpha(uint64_t elapsedMs)
{
    const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    // At 2.5 s the alpha is 0.5 and at 7.25 s it is 0.75; exactly 2 s or 8 s gives 0, not none.
    if (seconds < 2.0f || seconds > 8.0f) return std::nullopt;
    if (seconds < 3.0f) return seconds - 2.0f;
    if (seconds > 7.0f) return 8.0f - seconds;
    return 1.0f;
}

Status drawVideoFrame(platform::Renderer& renderer, const VideoFrame& frame)
{
    if (frame.texture != nullptr && frame.width != 0 && frame.height != 0) {
        const platform::FRect target = videoPictureRect(frame);
        QM_TRY(renderer.copy(*frame.texture, nullptr, &target));
    }
    if (!frame.caption || frame.captionPicture == nullptr || frame.captionPicture->frameCount() == 0)
        return success();
    // The times are unsigned, so a clock behind the start counts as 0 ms instead of wrapping to a
    // huge value.
    const std::optional<float> alpha =
        captionAlpha(frame.nowMs >= frame.startMs ? frame.nowMs - frame.startMs : 0);
    if (!alpha) return success();
    if (frame.captionPicture->sizes.empty()) return success();
    // The enlargement takes the plain picture's alpha when it is looked up.
    platform::Texture& plain = frame.captionPicture->textures[0];
    static_cast<void>(plain.setAlphaMod(*alpha));
    const upscale::Scaled scaled = upscale::texture(*frame.captionPicture, renderer, 0);
    const TextureSize size = frame.captionPicture->sizes[0];
    const platform::FRect to{0.0f, 440.0f, static_cast<float>(size.width), static_cast<float>(size.height)};
    const Status drawn = scaled.texture != nullptr ? renderer.copy(*scaled.texture, nullptr, &to) : success();
    // The set keeps this texture after the call, so full alpha is put back before returning, even
    // when the copy failed.
    static_cast<void>(plain.setAlphaMod(1.0f));
    return drawn;
}

} // namespace qm::ui
