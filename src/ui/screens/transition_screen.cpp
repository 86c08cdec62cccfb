/*
 * Draws one frame of the level transition: the captured picture closing towards its middle line,
 * then the loading animation over it. Both depend only on the frame number and the sizes given, so
 * no state is kept here. The picture covers the whole target with its margins, while the animation
 * is centred in the 640 × 480 viewport.
 */
#include "ui/screens/transition_screen.h"

#include "level/view/presentation.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/text/picture_drawing.h"

#include <cmath>

namespace qm::ui {
namespace {

constexpr float kRowsClosedPerFrame = 60.0f;
constexpr uint32_t kLoadingStartFrame = 8;

Error transitionFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace

std::optional<platform::FRect> transitionPictureRect(uint32_t frame, float width, float height)
{
    // At height 480, frame 2 shows 360 rows starting at y 60, and from frame 8 nothing is left.
    const float shown = std::max(0.0f, height - kRowsClosedPerFrame * static_cast<float>(frame));
    if (shown <= 0.0f) return std::nullopt;
    return platform::FRect{0.0f, (height - shown) / 2.0f, width, shown};
}

size_t loadingFrame(uint32_t frame, size_t frameCount)
{
    if (frameCount == 0) return 0;
    // Frames up to 8 hold the first picture; with 4 pictures, frame 10 shows index 2 and frame 12
    // is back at 0.
    const uint32_t since = frame > kLoadingStartFrame ? frame - kLoadingStartFrame : 0;
    return since % frameCount;
}

Status drawTransitionScreen(platform::Renderer& renderer, const TransitionParts& parts)
{
    if (!renderer.setViewport(nullptr)) return transitionFailed();
    const float width = 640.0f + 2.0f * parts.margins.x;
    const float height = 480.0f + 2.0f * parts.margins.y;
    if (const std::optional<platform::FRect> to = transitionPictureRect(parts.frame, width, height);
        to && parts.picture != nullptr && !renderer.copy(*parts.picture, nullptr, &*to))
        return transitionFailed();
    const std::optional<platform::Rect> viewport = present::frameViewport(parts.margins.x, parts.margins.y);
    if (!renderer.setViewport(viewport ? &*viewport : nullptr)) return transitionFailed();
    if (parts.loading == nullptr || parts.loading->frameCount() == 0) return success();
    const size_t index = loadingFrame(parts.frame, parts.loading->frameCount());
    // Guards the size lookup, since the sizes are a separate list from the frame count.
    if (index >= parts.loading->sizes.size()) return success();
    const TextureSize size = parts.loading->sizes[index];
    // Rounded down to whole units: a width of 101 starts at 269, not 269.5.
    return drawFrame(*parts.loading, renderer, index, std::floor((640.0f - static_cast<float>(size.width)) / 2.0f),
                     std::floor((480.0f - static_cast<float>(size.height)) / 2.0f));
}

} // namespace qm::ui
