/*
 * Manages the lifetime of a play state's layer: the first createTextures makes the LayerState, and
 * every call frees the old target and textures before it builds new ones. The target comes first
 * because the textures take their size from it.
 */
#include "level/layer/layer_pass.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"

namespace qm::layer {

namespace {

// Both modes are set before the texture is handed over, so the caller gets one fully set up or
// none.
std::optional<platform::Texture> makeStreamingTexture(platform::Renderer& renderer, uint32_t width, uint32_t height,
                                                      platform::BlendMode blend)
{
    auto made = platform::Texture::create(renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Streaming,
                                          static_cast<int>(width), static_cast<int>(height));
    if (!made) {
        log::sdlError(platform::lastError());
        return std::nullopt;
    }
    platform::Texture texture = std::move(made).value();
    if (!texture.setScaleMode(platform::ScaleMode::Nearest) || !texture.setBlendMode(blend)) {
        log::sdlError(platform::lastError());
        return std::nullopt;
    }
    return texture;
}

} // namespace

LayerState::~LayerState() { releaseTarget(); }

void LayerState::releaseTarget()
{
    // Either sign of held memory is enough to free the target; with neither, as in a fresh state,
    // it is left alone.
    if (target.created || target.colour.count != 0) target.deinit(*allocator_);
    layerTexture.reset();
    additiveTexture.reset();
    screenTexture.reset();
}

// The cast gives null both for an empty pointer and for layer resources of another type.
LayerState* layerOf(level::PlayState& state) { return dynamic_cast<LayerState*>(state.layer.get()); }

Status LayerPass::createTextures(level::PlayState& state, uint32_t scale, uint32_t width, uint32_t height)
{
    LayerState* layer = layerOf(state);
    if (layer == nullptr) {
        state.layer.reset();
        // The allocation that does not throw lets a failure come back as OutOfMemory.
        auto* made = new (std::nothrow) LayerState(*allocator_);
        if (made == nullptr) return Error::OutOfMemory;
        state.layer.reset(made);
        layer = made;
    }
    // Releasing first avoids holding two targets at once.
    layer->releaseTarget();
    QM_TRY(layer->target.create(scale, width, height, *allocator_));
    LayerTarget& target = layer->target;
    target.textureSource = state.textureCache;

    const PixelRect whole{0, 0, target.width, target.height};
    layer->uploadedRects[0] = whole;
    layer->uploadedCount = 1;
    state.additiveUploaded = {0, 0, target.width, target.height};
    state.screenUploaded = {0, 0, target.width, target.height};
    state.layerScale = scale;
    state.layerWidth = width;
    state.layerHeight = height;

    // Without a renderer the target alone is built and the textures stay absent.
    if (state.renderer != nullptr) {
        layer->layerTexture = makeStreamingTexture(*state.renderer, target.width, target.height, platform::BlendMode::Blend);
        layer->additiveTexture =
            makeStreamingTexture(*state.renderer, target.width, target.height, platform::BlendMode::Additive);
        layer->screenTexture =
            makeStreamingTexture(*state.renderer, target.width, target.height, platform::BlendMode::Screen);
    }
    return success();
}

Status LayerPass::render(level::PlayState&, platform::Renderer&, platform::FPoint)
{
    return success();
}

} // namespace qm::layer
