// The cutscene screen's picture: the film's current frame drawn into the
// 640 × 480 frame at its placement, its height doubled when asked, and a
// film larger than the frame scaled down to fit, centred. The shell fills
// the record from the playing film, so the screens need no decoder.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "loaders/textures/texture_set.h"

#include <cstdint>
#include <optional>

namespace qm::ui {

struct VideoFrame {
    const platform::Texture* texture = nullptr; // the frame shown; none before the first
    uint32_t width = 0;                         // the film's size
    uint32_t height = 0;
    float x = 0.0f; // placement in the 640 × 480 frame
    float y = 0.0f;
    bool doubleHeight = false;
    // The caption under a film the rules mark for one: image 0 of the set,
    // faded in from 2 s after the start and out by 8 s.
    bool caption = false;
    TextureSet* captionPicture = nullptr;
    uint64_t startMs = 0;
    uint64_t nowMs = 0;
};

// The caption's alpha that long after the film's start: rising over the
// third second, whole until the seventh, falling over the eighth; none
// outside those.
std::optional<float> captionAlpha(uint64_t elapsedMs);

// Where the picture goes in the frame.
platform::FRect videoPictureRect(const VideoFrame& frame);

// Nothing without a frame; the caption without its picture. Errors: Sdl.
Status drawVideoFrame(platform::Renderer& renderer, const VideoFrame& frame);

} // namespace qm::ui
