// The cutscene screen's picture: the film's current frame drawn into the
// 640 × 480 frame at its placement, its height doubled when asked, and a
// film larger than the frame scaled down to fit, centred. The shell fills
// the record from the playing film, so the screens need no decoder.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstdint>

namespace qm::ui {

struct VideoFrame {
    const platform::Texture* texture = nullptr; // the frame shown; none before the first
    uint32_t width = 0;                         // the film's size
    uint32_t height = 0;
    float x = 0.0f; // placement in the 640 × 480 frame
    float y = 0.0f;
    bool doubleHeight = false;
};

// Where the picture goes in the frame.
platform::FRect videoPictureRect(const VideoFrame& frame);

// Nothing without a frame. Errors: Sdl.
Status drawVideoFrame(platform::Renderer& renderer, const VideoFrame& frame);

} // namespace qm::ui
