/*
 * Copies the App's settings into the play state and remakes the layer textures when their wanted
 * size differs from the present one. syncSettings has to run before the frame's drawing, which
 * reads values such as viewPaused from the state.
 */
#include "level/view/view_settings.h"

#include "platform/log.h"
#include "platform/sdl/presentation.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qm::view {
namespace {

void rebuildLayers(const ViewSettings& app, level::PlayState& state, uint32_t scale)
{
    const level::LayerSize wanted{scale, static_cast<uint32_t>(platform::kFrameWidth + 2.0f * app.marginX),
                                  static_cast<uint32_t>(platform::kFrameHeight + 2.0f * app.marginY)};
    // After a fallback the present size still differs from the wanted one, so the refused size is
    // compared too. A different wanted size is tried afresh, and a success clears the refusal.
    if (wanted == level::LayerSize{state.layerScale, state.layerWidth, state.layerHeight}) return;
    // Asking again every frame for what was refused would only remake the
    // fallback each frame and repeat the warning.
    if (wanted == state.refusedLayers) return;
    const Status made = state.layerPass->createTextures(state, wanted.scale, wanted.width, wanted.height);
    if (made) {
        state.refusedLayers = {};
        return;
    }
    state.refusedLayers = wanted;
    log::warn("actor layer \xC3\x97" + std::to_string(scale) + ": " + std::string(errorName(made.error())));
    (void)state.layerPass->createTextures(state, 1, platform::kFrameWidth, platform::kFrameHeight);
}

} // namespace

uint32_t layerScale(uint32_t renderScale, float zoom, float backgroundScale)
{
    if (renderScale < 2) return renderScale;
    const float scale = static_cast<float>(renderScale);
    // The 0.01 keeps rounding noise from raising the scale: 2.001 stays 2. Render scale 2 at zoom
    // 1.5 over a background scale of 1 gives 3.
    const float zoomed = std::min(std::ceil(zoom * backgroundScale * scale - 0.01f), 4.0f);
    return static_cast<uint32_t>(std::max(scale, zoomed));
}

void syncSettings(const ViewSettings& app, level::PlayState& state)
{
    state.spriteTextures = app.spriteTextures;
    state.imageTextures = app.imageTextures;
    state.shadows = app.shadows ? 1 : 0;
    if (state.layer && state.layerPass != nullptr)
        rebuildLayers(app, state, layerScale(app.renderScale, app.zoom, app.backgroundScale));
    state.debugOverlays = app.debugOverlays ? 1 : 0;
    state.actorScaleFactor = app.options.modelScale;
    state.reuseFrames = app.options.reuseFrames;
    state.noDepth = app.options.noDepth;
    state.shadowDebug = app.options.shadowDebug;
    state.layerSwitch = app.options.layerSwitch;
    state.effects = app.effects;
    state.viewPaused = app.inventoryOpen || app.menuOpen || app.keypadOpen ? 1 : 0;
}

} // namespace qm::view
