/*
 * Draws the level and composes it into the target that was current on entry. While enlarged, the
 * level goes into a kept off-screen target at a raised pixel scale, and its middle part is then
 * stretched over the entry target; otherwise it is drawn there directly. Post-processing and the
 * caller's overlays come before that stretch, so they work on the level picture itself. The
 * interface viewport is set last, ready for what is drawn next.
 */
#include "ui/screens/play_view.h"

#include "ui/screens/post_chain.h"

#include "level/view/presentation.h"
#include "level/view/view_draw.h"
#include "platform/log.h"
#include "platform/sdl/presentation.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

constexpr float kZoomEpsilon = 0.001f;
constexpr uint32_t kMaxZoomTargetScale = 4;

Status sdlFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// Makes the zoom target current at `scale`, cleared to black, remade when its size changed.
Status bindZoomTarget(platform::Renderer& renderer, std::optional<platform::Texture>& zoomTarget, uint32_t scale,
                      float marginX, float marginY)
{
    // The margins count on both sides: a 640-wide frame with margin 20 at scale 2 needs (640 + 40)
    // × 2 = 1360 pixels.
    const int width = static_cast<int>((static_cast<float>(platform::kFrameWidth) + 2.0f * marginX) *
                                       static_cast<float>(scale));
    const int height = static_cast<int>((static_cast<float>(platform::kFrameHeight) + 2.0f * marginY) *
                                        static_cast<float>(scale));
    // A changed margin or scale gives another size, and the texture cannot be resized in place.
    if (zoomTarget && (zoomTarget->width() != width || zoomTarget->height() != height)) zoomTarget.reset();
    if (!zoomTarget) {
        Result<platform::Texture> made = platform::Texture::create(renderer, platform::TextureFormat::Rgba,
                                                                   platform::TextureAccess::Target, width, height);
        if (!made) return sdlFailed();
        zoomTarget.emplace(std::move(made).value());
        // The composite replaces the window target's pixels.
        if (!zoomTarget->setBlendMode(platform::BlendMode::None)) return sdlFailed();
    }
    const float factor = static_cast<float>(scale);
    // The render scale lets the level keep drawing in frame units. The clear is needed because the
    // texture still holds the previous frame.
    if (!renderer.setTarget(&*zoomTarget) || !renderer.setScale(factor, factor) ||
        !renderer.setDrawColour({0, 0, 0, 255}) || !renderer.clear())
        return sdlFailed();
    return success();
}

} // namespace

float levelZoom(const view::ViewSettings& settings) { return settings.zoom * settings.backgroundScale; }

// At 1.0005 the view counts as not enlarged and skips the extra target; so does a zoom below 1.
bool zoomed(float zoom) { return zoom - 1.0f > kZoomEpsilon; }

uint32_t zoomTargetScale(uint32_t renderScale, float zoom)
{
    if (renderScale < 2) return renderScale;
    // The 0.01 keeps a product barely above a whole number from costing another step: 3.005 stays
    // 3, while render scale 2 at zoom 1.25 gives 2.5 and rises to 3.
    const float wanted = std::ceil(zoom * static_cast<float>(renderScale) - 0.01f);
    const uint32_t capped = static_cast<uint32_t>(std::min(wanted, static_cast<float>(kMaxZoomTargetScale)));
    // The cap limits only the raising: a render scale of 5 stays 5.
    return std::max(renderScale, capped);
}

platform::FRect compositeSource(float zoom, uint32_t targetScale, float marginX, float marginY)
{
    // With zoom 2, target scale 2 and no margins, the source starts at (320, 240) and measures 640
    // × 480, the middle of a 1280 × 960 target.
    const float scale = static_cast<float>(targetScale);
    const float centreX = marginX + 320.0f;
    const float centreY = marginY + 240.0f;
    return {(centreX - centreX / zoom) * scale, (centreY - centreY / zoom) * scale, 2.0f * centreX / zoom * scale,
            2.0f * centreY / zoom * scale};
}

platform::FPoint levelPointer(platform::FPoint pointer, float zoom, float marginX, float marginY)
{
    return {marginX + 320.0f + (pointer.x - 320.0f) / zoom, marginY + 240.0f + (pointer.y + marginY - 240.0f) / zoom};
}

platform::FPoint levelOrigin(platform::FPoint scroll, float marginX, float marginY)
{
    // The margins show more of the level to the left and above: scroll x 100 with margin 20 starts
    // the picture at 80.
    return {scroll.x - marginX, scroll.y - marginY};
}

platform::FPoint worldPoint(platform::FPoint frame, platform::FPoint scroll, float zoom, float marginX, float marginY)
{
    const platform::FPoint onTarget = levelPointer(frame, zoom, marginX, marginY);
    const platform::FPoint origin = levelOrigin(scroll, marginX, marginY);
    return {onTarget.x + origin.x, onTarget.y + origin.y};
}

Status drawPlayView(platform::Renderer& renderer, level::PlayState& state, const PlayViewFrame& frame,
                    std::optional<platform::Texture>& zoomTarget, const OverLevel& overLevel)
{
    view::syncSettings(frame.settings, state);
    state.view.itemTargetMode = frame.itemTargetMode ? 1 : 0;
    state.view.pointerCaptured = frame.pointerCaptured ? 1 : 0;

    const float marginX = frame.settings.marginX;
    const float marginY = frame.settings.marginY;
    const float zoom = levelZoom(frame.settings);
    const bool throughZoom = zoomed(zoom);
    // Remembered before bindZoomTarget changes the current target, as the composite must return to
    // it.
    platform::Texture* const windowTarget = renderer.target();
    const uint32_t targetScale = zoomTargetScale(frame.renderScale, zoom);
    if (throughZoom) QM_TRY(bindZoomTarget(renderer, zoomTarget, targetScale, marginX, marginY));

    if (!renderer.setViewport(nullptr)) return sdlFailed();
    const platform::FPoint origin =
        levelOrigin({frame.scroll.x + frame.viewOffset.x, frame.scroll.y + frame.viewOffset.y}, marginX, marginY);
    const platform::FPoint pointer = levelPointer(frame.pointer, zoom, marginX, marginY);
    QM_TRY(view::drawLevel(state, renderer, origin, pointer));
    // Applied before overLevel, so the overlays keep their own colours.
    if (!frame.postSteps.empty() && frame.postTexture != nullptr)
        applyPostChain(renderer, *frame.postTexture, frame.postSteps);
    if (overLevel) QM_TRY(overLevel(origin, pointer));

    if (throughZoom) {
        const platform::FRect source = compositeSource(zoom, targetScale, marginX, marginY);
        // The target is switched first, then its viewport cleared: a copy without a destination
        // fills the viewport, and here it must cover the margins too.
        if (!renderer.setTarget(windowTarget) || !renderer.setViewport(nullptr) ||
            !renderer.copy(*zoomTarget, &source, nullptr))
            return sdlFailed();
    }
    // No value means the whole target serves as the viewport.
    const std::optional<platform::Rect> viewport = present::frameViewport(marginX, marginY);
    if (!renderer.setViewport(viewport ? &*viewport : nullptr)) return sdlFailed();
    return success();
}

} // namespace qm::ui
