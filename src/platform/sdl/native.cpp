/*
 * Turns this layer's values into SDL's and gives SDL the view of the current target. applyView
 * works everything out afresh from the renderer's state, so it has to run again after that state
 * changes. PixelScope raises a counter that makes applyView pass over the stored view, and lowers
 * it at the end; being a counter, it lets scopes nest.
 */
#include "platform/sdl/native.h"

#include <algorithm>
#include <cmath>

namespace qm::platform {

Uint8 toByte(float channel)
{
    // Not a number would pass the clamp; beyond the ends saturates.
    if (std::isnan(channel)) return 0;
    // Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128.
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Status sdlStatus(int result) { return result == 0 ? success() : Status(Error::Sdl); }

SDL_BlendMode toSdl(BlendMode mode)
{
    // The custom modes leave the destination's alpha as it is.
    const auto keepAlpha = [](SDL_BlendFactor source, SDL_BlendFactor destination) {
        return SDL_ComposeCustomBlendMode(source, destination, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                          SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    };
    switch (mode) {
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Blend: return SDL_BLENDMODE_BLEND;
    case BlendMode::Add: return SDL_BLENDMODE_ADD;
    case BlendMode::Additive: return keepAlpha(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE);
    // Keeps destination × (1 − source): a source of 0.25 over 0.8 leaves 0.6.
    case BlendMode::Darken: return keepAlpha(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR);
    // Adds the source to what Darken would leave, so 0.5 over 0.5 gives 0.75 and the sum cannot
    // pass 1.
    case BlendMode::Screen: return keepAlpha(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR);
    case BlendMode::Multiply: return keepAlpha(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO);
    }
    return SDL_BLENDMODE_NONE;
}

SDL_ScaleMode toSdl(ScaleMode mode)
{
    // Pixel-art sampling is made of two passes by the presenter; any other
    // draw of such a texture samples linearly.
    return mode == ScaleMode::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

namespace {

int floorInt(float value) { return static_cast<int>(std::floor(value)); }
int ceilInt(float value) { return static_cast<int>(std::ceil(value)); }

} // namespace

void applyView(Renderer::State& r)
{
    // SDL is always told the viewport and clip in pixels at scale 1, then the
    // scale: so each target's view and the logical presentation are ours alone.
    SDL_Renderer* sdl = r.renderer;
    SDL_RenderSetScale(sdl, 1.0f, 1.0f);
    SDL_Rect full{0, 0, 0, 0};
    if (r.target) {
        full.w = r.target->width;
        full.h = r.target->height;
    } else {
        SDL_GL_GetDrawableSize(r.window, &full.w, &full.h);
    }
    // Plain pixels need the whole target, no clip and the scale of 1 set above, hence the early
    // return.
    if (r.rawPixelDepth > 0) {
        SDL_RenderSetViewport(sdl, &full);
        SDL_RenderSetClipRect(sdl, nullptr);
        return;
    }

    const ViewState& view = r.target ? r.target->view : r.windowView;
    float scaleX = view.scale.x;
    float scaleY = view.scale.y;
    float originX = 0.0f;
    float originY = 0.0f;
    // The logical presentation belongs to the window alone; a texture target is drawn with just
    // its own view.
    if (!r.target && r.presentation != LogicalPresentation::Disabled) {
        const FRect dst = logicalDestination(r.presentation, r.logical, full.w, full.h);
        if (dst.w > 0.0f && dst.h > 0.0f) {
            originX = dst.x;
            originY = dst.y;
            // The view's scale comes on top of the presentation's: a 640 × 480 picture letterboxed
            // in 1920 × 1080 lands 1440 wide, which multiplies scaleX by 2.25.
            scaleX *= dst.w / static_cast<float>(r.logical.width);
            scaleY *= dst.h / static_cast<float>(r.logical.height);
            // The corner rounds down and the size rounds up.
            full = {floorInt(dst.x), floorInt(dst.y), ceilInt(dst.w), ceilInt(dst.h)};
        }
    }
    SDL_Rect viewport = full;
    if (view.viewport) {
        const Rect& v = *view.viewport;
        // The stored viewport is in logical units: with an origin of 240 and a scale of 2.25, x =
        // 100 becomes pixel 465.
        viewport = {floorInt(originX + static_cast<float>(v.x) * scaleX),
                    floorInt(originY + static_cast<float>(v.y) * scaleY), ceilInt(static_cast<float>(v.w) * scaleX),
                    ceilInt(static_cast<float>(v.h) * scaleY)};
    }
    SDL_RenderSetViewport(sdl, &viewport);
    if (view.clip) {
        const Rect& c = *view.clip;
        // SDL takes the clip relative to the viewport, so the origin is not added here.
        const SDL_Rect clip{floorInt(static_cast<float>(c.x) * scaleX), floorInt(static_cast<float>(c.y) * scaleY),
                            ceilInt(static_cast<float>(c.w) * scaleX), ceilInt(static_cast<float>(c.h) * scaleY)};
        SDL_RenderSetClipRect(sdl, &clip);
    } else {
        SDL_RenderSetClipRect(sdl, nullptr);
    }
    // Set last, because SDL would multiply the viewport and clip, already in pixels, by it again.
    SDL_RenderSetScale(sdl, scaleX, scaleY);
}

PixelScope::PixelScope(Renderer::State& renderer) : renderer_(renderer)
{
    ++renderer_.rawPixelDepth;
    applyView(renderer_);
}

PixelScope::~PixelScope()
{
    // Lowered before applyView reads it. When the outermost scope ends, the view as it stands by
    // then takes effect, including changes made meanwhile.
    --renderer_.rawPixelDepth;
    applyView(renderer_);
}

} // namespace qm::platform
