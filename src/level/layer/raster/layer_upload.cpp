/*
 * Merges overlapping rectangles in place, copies one rectangle of pixels into a texture, and draws
 * up to three textures over one shared destination. The three steps keep no state between calls. A
 * failing SDL call ends its step at once, logged and returned as Error::Sdl. Rectangles are
 * half-open: a max edge lies one past the last pixel, so max minus min is the size.
 */
#include "level/layer/raster/layer_upload.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <cstring>
#include <limits>
#include <utility>

namespace qm::layer {

namespace {

bool overlapStrictly(const PixelRect& a, const PixelRect& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Call straight after the failing call, since a later SDL error would replace the message read
// here.
Status sdlFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace

size_t mergeRects(std::span<PixelRect> rects)
{
    size_t count = rects.size();
    // A widened rectangle may now reach one it was already compared with, so passes repeat until
    // one merges nothing. Each merge lowers count, which ends the loop.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < count; ++i) {
            for (size_t j = i + 1; j < count;) {
                if (!overlapStrictly(rects[i], rects[j])) {
                    ++j;
                    continue;
                }
                rects[i].widen(rects[j].minX, rects[j].minY, rects[j].maxX, rects[j].maxY);
                // The last rectangle fills the gap and j stays put, so the moved one is compared
                // next.
                rects[j] = rects[count - 1];
                --count;
                merged = true;
            }
        }
    }
    return count;
}

Status upload(platform::Texture& texture, const uint32_t* pixels, uint64_t pitch, const PixelRect& rect)
{
    if (rect.empty()) return success();
    const platform::Rect area{static_cast<int>(rect.minX), static_cast<int>(rect.minY),
                              static_cast<int>(rect.maxX - rect.minX), static_cast<int>(rect.maxY - rect.minY)};
    // A streaming texture takes the rows straight from the buffer: locking
    // hands out a staging copy that unlocking uploads with the same call, so
    // the texture ends with the same bytes and the rows are copied once, not
    // twice. Rows whose pitch SDL cannot be given go through the lock.
    if (texture.access() == platform::TextureAccess::Streaming && pitch >= rect.maxX &&
        pitch <= uint64_t{std::numeric_limits<int>::max()} / 4) {
        // With minY 2, pitch 100 and minX 5 the rows start at pixel 205, and SDL gets a pitch of
        // 400 bytes.
        if (!texture.update(&area, pixels + uint64_t{rect.minY} * pitch + rect.minX, static_cast<int>(pitch * 4)))
            return sdlFailed();
        return success();
    }
    Result<platform::LockedPixels> locked = texture.lock(&area);
    if (!locked) return sdlFailed();
    if (locked->pixels != nullptr) {
        const size_t rowBytes = size_t{rect.maxX - rect.minX} * 4;
        uint8_t* out = locked->pixels;
        for (uint32_t y = rect.minY; y < rect.maxY; ++y) {
            std::memcpy(out, pixels + uint64_t{y} * pitch + rect.minX, rowBytes);
            // The locked pitch is in bytes and may exceed rowBytes, while the source pitch counts
            // pixels.
            out += locked->pitch;
        }
    }
    texture.unlock();
    return success();
}

Status present(platform::Renderer& renderer, const PresentedLayer& layer)
{
    const platform::FRect destination{0.0f, 0.0f, static_cast<float>(layer.width), static_cast<float>(layer.height)};
    // A null texture is skipped without error; a failed copy leaves the later textures undrawn.
    if (layer.layer != nullptr && !renderer.copy(*layer.layer, nullptr, &destination)) return sdlFailed();
    if (layer.additiveUsed && layer.additive != nullptr && !renderer.copy(*layer.additive, nullptr, &destination))
        return sdlFailed();
    if (layer.screenUsed && layer.screen != nullptr && !renderer.copy(*layer.screen, nullptr, &destination))
        return sdlFailed();
    return success();
}

} // namespace qm::layer
