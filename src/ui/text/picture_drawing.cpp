/*
 * Draws images of a texture set at the size recorded for them, whatever the size of the texture
 * they are copied from. The icon and scroll bar functions work out places and leave the copying of
 * images to drawFrame. Shadows are made on demand from the set's kept pixels and stay in the set,
 * so drawing can change it. An absent image counts as success, while a failed copy is logged and
 * returned, which skips the steps after it.
 */
#include "ui/text/picture_drawing.h"

#include "level/view/upscale.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/text/shadow_mask.h"

#include <cmath>

namespace qm::ui {
namespace {

Status pictureDrawn(bool drawn)
{
    if (drawn) return success();
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// The image's shadow texture, made on first use; null when it cannot be made.
const platform::Texture* iconShadowOf(TextureSet& set, platform::Renderer& renderer, size_t index)
{
    if (index >= set.images.size()) return nullptr;
    // Brought to the number of kept images before indexing; shadows already made keep their
    // places.
    if (set.shadowTextures.size() < set.images.size()) set.shadowTextures.resize(set.images.size());
    std::optional<platform::Texture>& shadow = set.shadowTextures[index];
    if (!shadow.has_value()) {
        Result<RgbaImage> mask = shadowMask(set.images[index]);
        // A failure leaves the entry empty, so the next draw of this icon tries again.
        if (!mask) return nullptr;
        Result<platform::Texture> texture = texture::fromRgba(renderer, *mask);
        if (!texture) return nullptr;
        shadow.emplace(std::move(texture).value());
    }
    return &*shadow;
}

} // namespace

Status drawFrame(TextureSet& set, platform::Renderer& renderer, size_t index, float x, float y)
{
    // Both bounds are needed: the frame count covers the texture, the size list the target
    // rectangle read below.
    if (index >= set.frameCount() || index >= set.sizes.size()) return success();
    const upscale::Scaled scaled = upscale::texture(set, renderer, index);
    if (scaled.texture == nullptr) return success();
    const TextureSize size = set.sizes[index];
    const platform::FRect to{x, y, static_cast<float>(size.width), static_cast<float>(size.height)};
    return pictureDrawn(renderer.copy(*scaled.texture, nullptr, &to).ok());
}

Status drawShadowed(TextureSet& set, platform::Renderer& renderer, size_t index, float x, float y)
{
    if (index >= set.frameCount() || index >= set.sizes.size()) return success();
    // Making the shadow may run out of memory. Any error becomes null here, so the icon is still
    // drawn, without its shadow.
    if (const platform::Texture* shadow = catchOutOfMemory([&]() -> Result<const platform::Texture*> {
                                               return iconShadowOf(set, renderer, index);
                                           }).valueOr(nullptr)) {
        const TextureSize size = set.sizes[index];
        const platform::FRect to{x, y + 3.0f, static_cast<float>(size.width), static_cast<float>(size.height)};
        QM_TRY(pictureDrawn(renderer.copy(*shadow, nullptr, &to).ok()));
    }
    return drawFrame(set, renderer, index, x, y);
}

Status drawScrollBar(const ScrollTrack& track, platform::Renderer& renderer, TextureSet& set, uint64_t first,
                     uint64_t total, float x)
{
    if (set.frameCount() < 3) return success();
    const bool hiddenRows = track.visibleRows < total;
    // With 10 of 30 rows visible, a length of 129 and first at 5, the thumb moves (129 − 29) × 5 /
    // 20 = 25 down. The hiddenRows test keeps the unsigned difference from wrapping and the
    // divisor above zero. The thumb stays within its travel as long as first is at most total −
    // visibleRows.
    const float along = hiddenRows ? (track.length - 29.0f) * static_cast<float>(first) /
                                         static_cast<float>(total - track.visibleRows)
                                   : 0.0f;
    QM_TRY(drawFrame(set, renderer, 0, x - 1.0f, std::trunc(track.top + along)));
    if (first > 0) QM_TRY(drawFrame(set, renderer, 1, x, track.top - 16.0f));
    // hiddenRows is tested first, as the subtraction would wrap when all rows fit.
    if (hiddenRows && first < total - track.visibleRows)
        QM_TRY(drawFrame(set, renderer, 2, x, track.top + track.length + 4.0f));
    return success();
}

} // namespace qm::ui
