/*
 * Runs the drawing of one frame's layer and puts it on the screen through three streaming
 * textures: normal, additive and screen blended. createTextures must have built the target first;
 * render then calls drawFrame, which clears what the last frame touched, lays down the
 * background's depth keys, and runs the lights, shadow geometry, models, shadow raster and effects
 * steps in that order. Models and effects are queued and rastered in bands before the next stage
 * starts. uploadFrame sends just the changed rectangles, and a frame with an unchanged key can be
 * shown again without drawing.
 */
#include "level/layer/pass/layer_pass.h"

#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "level/layer/raster/layer_upload.h"
#include "level/layer/raster/raster_jobs.h"
#include "platform/log.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>
#include <cstring>

namespace qm::layer {

namespace {

// Gives nothing when creation or setup fails, after logging the error. The caller goes on without
// the texture: render draws nothing without the main one, and a missing effect texture is passed
// over at upload.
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
    // The colour count is tested too, so that a target holding pixels without being marked created
    // also gives them back.
    if (target.created || target.colour.count != 0) target.deinit(*allocator_);
    layerTexture.reset();
    additiveTexture.reset();
    screenTexture.reset();
}

// Null both when there is no layer yet and when the state holds a layer of another type;
// createTextures replaces either.
LayerState* layerOf(level::PlayState& state) { return dynamic_cast<LayerState*>(state.layer.get()); }

// Rebuilds the target and textures for a new size or scale. The old ones are released before the
// new target is made, so both are not held at once. Without a renderer the target is still built,
// just with no textures.
Status LayerPass::createTextures(level::PlayState& state, uint32_t scale, uint32_t width, uint32_t height)
{
    LayerState* layer = layerOf(state);
    if (layer == nullptr) {
        state.layer.reset();
        auto* made = new (std::nothrow) LayerState(*allocator_);
        // The state takes ownership at once, so a failure further down does not leak the layer.
        if (made == nullptr) return Error::OutOfMemory;
        state.layer.reset(made);
        layer = made;
    }
    layer->releaseTarget();
    QM_TRY(layer->target.create(scale, width, height, *allocator_));
    LayerTarget& target = layer->target;
    target.textureSource = state.textureCache;

    // A fresh texture has undefined contents. Recording the whole area as already uploaded makes
    // the first upload cover all of it, and the two effect rectangles below do the same for their
    // textures.
    const PixelRect whole{0, 0, target.width, target.height};
    layer->uploadedRects[0] = whole;
    layer->uploadedCount = 1;
    state.additiveUploaded = {0, 0, target.width, target.height};
    state.screenUploaded = {0, 0, target.width, target.height};
    state.layerScale = scale;
    state.layerWidth = width;
    state.layerHeight = height;

    if (state.renderer != nullptr) {
        layer->layerTexture = makeStreamingTexture(*state.renderer, target.width, target.height, platform::BlendMode::Blend);
        layer->additiveTexture =
            makeStreamingTexture(*state.renderer, target.width, target.height, platform::BlendMode::Additive);
        layer->screenTexture =
            makeStreamingTexture(*state.renderer, target.width, target.height, platform::BlendMode::Screen);
    }
    return success();
}

namespace {

using frameTime::Section;

// Gathers the inputs whose change calls for a new drawing; the tick is among them, so a running
// world is drawn anew on each tick. The colour pointer and the size tie the key to the present
// target.
FrameKey frameKeyOf(const level::PlayState& state, const LayerTarget& target, platform::FPoint scroll)
{
    FrameKey key;
    key.world = state.world;
    key.tick = state.world != nullptr ? state.world->tickCounter : 0;
    key.colour = target.colour.data;
    key.width = target.width;
    key.height = target.height;
    key.scrollX = scroll.x;
    key.scrollY = scroll.y;
    key.shadows = state.shadows;
    key.viewPaused = state.viewPaused;
    key.valid = true;
    return key;
}

void zeroRows(uint32_t* pixels, uint32_t width, uint32_t first, uint32_t end)
{
    // Needs first ≤ end, as the unsigned difference would wrap otherwise. The products are taken
    // in 64 bits, with 4 bytes a pixel.
    std::memset(pixels + uint64_t{first} * width, 0, uint64_t{end - first} * width * 4);
}

// Main colour rows of the last frame's drawing back to clear, with their
// depth to NaN above scale 1 (the background's low-resolution keys apply
// again). At scale 1 the background depth rewrites all of `depth`.
void clearMainLayer(LayerTarget& target)
{
    // Entry 0 bounds what was drawn in the colour layer, and the clearing trusts it: a pixel
    // written outside its rows would stay into the next frame. If rows 100 to 300 were drawn,
    // those 200 rows are wiped at full width.
    const PixelRect& drawn = target.rects[0];
    uint32_t first = 0;
    uint32_t end = target.height;
    // A target not cleared before has unknown contents, so its full height is wiped the first
    // time.
    if (target.cleared) {
        first = drawn.empty() ? 0 : std::min(drawn.minY, target.height);
        end = drawn.empty() ? 0 : std::min(drawn.maxY, target.height);
    }
    if (first < end) {
        zeroRows(target.colour.data, target.width, first, end);
        if (target.scale >= 2)
            std::memset(target.depth.data + uint64_t{first} * target.width, 0xFF, uint64_t{end - first} * target.width * 4);
    }
    target.cleared = true;
    target.rects[0] = PixelRect{};
    target.rectCount = 0;
}

void clearEffectLayers(LayerTarget& target)
{
    // The additive and screen layers share this one rectangle, so each used layer is wiped over
    // the rows of both.
    const PixelRect& drawn = target.rects[kEffectRect];
    if (!drawn.empty()) {
        const uint32_t first = std::min(drawn.minY, target.height);
        const uint32_t end = std::min(drawn.maxY, target.height);
        if (target.additiveUsed && first < end) zeroRows(target.additive.data, target.width, first, end);
        if (target.screenUsed && first < end) zeroRows(target.screen.data, target.width, first, end);
    }
    target.rects[kEffectRect] = PixelRect{};
    target.additiveUsed = false;
    target.screenUsed = false;
    std::memset(target.mask.data, 0, target.mask.count);
    target.shadowGroups = {};
    // The triangles view arena memory that drawFrame has reset by now, so the old view must go
    // even if no shadows follow.
    target.shadowTris = {};
}

// Where the background's keys go: `depth` itself at scale 1, else the
// logical-size low-resolution keys.
KeysTarget backgroundKeysTarget(LayerTarget& target)
{
    if (target.scale < 2) return {target.depth.span(), target.width, target.width, target.height};
    // At scale 3 a target of 1920 × 1080 gets keys of 640 × 360, laid out with their own stride.
    return {target.lowDepthStore.span(), target.lowStride, target.width / target.scale, target.height / target.scale};
}

// From here on drawing is queued in the target until drawDeferred rasters it; the count restarts
// but the storage stays.
void startDeferring(LayerTarget& target, BufferAllocator& allocator)
{
    // The queue keeps its capacity from frame to frame, so it stays with the allocator that made it.
    if (target.itemCapacity == 0) target.itemsAllocator = &allocator;
    target.deferring = true;
    target.itemCount = 0;
}

void drawDeferred(const RasterPool& pool, LayerTarget& target)
{
    if (target.deferring) {
        // Deferring is switched off before the bands run, so that their drawing reaches the pixels
        // and does not go back into the queue.
        target.deferring = false;
        if (target.itemCount != 0) runBands(pool, target);
    }
    target.itemCount = 0;
}

PixelRect pixelRectOf(const level::UploadRect& rect) { return {rect.minX, rect.minY, rect.maxX, rect.maxY}; }
level::UploadRect uploadRectOf(const PixelRect& rect) { return {rect.minX, rect.minY, rect.maxX, rect.maxY}; }

// The union of the last upload of an effect layer and this frame's drawing in it.
Status uploadEffectLayer(platform::Texture* texture, bool used, level::UploadRect& uploaded, const PixelRect& drawn,
                         const Buffer<uint32_t>& pixels, uint32_t pitch)
{
    // An unused layer is not shown, so its texture may keep old pixels. `uploaded` stays as it was
    // and has them wiped when the layer is next used.
    if (!used || texture == nullptr) return success();
    PixelRect both = pixelRectOf(uploaded);
    // The old area was cleared in memory, so sending it again erases it from the texture. An old
    // box over rows 0 to 100 and a new one over 200 to 300 are sent as one box over 0 to 300.
    both.widen(drawn.minX, drawn.minY, drawn.maxX, drawn.maxY);
    if (!both.empty()) QM_TRY(upload(*texture, pixels.data, pitch, both));
    uploaded = uploadRectOf(drawn);
    return success();
}

} // namespace

void LayerPass::addSection(Section section, uint64_t since) const
{
    // Takes the counter value from the section's start; with no sections attached nothing is
    // recorded.
    if (sections_ != nullptr) sections_->addSection(section, platform::performanceCounter() - since);
}

Status presentLayer(level::PlayState& state, LayerState& layer, platform::Renderer& renderer)
{
    PresentedLayer shown;
    shown.layer = layer.layerTexture ? &*layer.layerTexture : nullptr;
    shown.additive = layer.additiveTexture ? &*layer.additiveTexture : nullptr;
    shown.screen = layer.screenTexture ? &*layer.screenTexture : nullptr;
    shown.additiveUsed = layer.target.additiveUsed;
    shown.screenUsed = layer.target.screenUsed;
    shown.width = state.layerWidth;
    shown.height = state.layerHeight;
    return present(renderer, shown);
}

Status LayerPass::render(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    LayerState* layer = layerOf(state);
    // Without a target, main texture, model cache or world there is nothing to draw. That counts
    // as success, and the tick still moves on so that the time passed does not pile up for the
    // next drawn frame.
    if (layer == nullptr || !layer->target.created || state.modelCache == nullptr || !layer->layerTexture ||
        state.world == nullptr) {
        if (state.world != nullptr) state.lastDrawTick = state.world->tickCounter;
        return success();
    }
    const Status drawn = drawFrame(state, *layer, renderer, scroll);
    // Updated after the drawing, because the steps get the state and can still read the previous
    // drawn tick from it. It moves on whether or not the frame succeeded.
    state.lastDrawTick = state.world->tickCounter;
    return drawn;
}

Status LayerPass::drawFrame(level::PlayState& state, LayerState& layer, platform::Renderer& renderer,
                            platform::FPoint scroll)
{
    LayerTarget& target = layer.target;
    target.debugShadow = state.shadowDebug != 0;

    const FrameKey key = frameKeyOf(state, target, scroll);
    // The textures still hold this very frame, so presenting them again is enough; if it drew
    // nothing, there is nothing to present.
    if (state.reuseFrames != 0 && key.sameFrame(layer.key)) {
        if (!layer.hasContent) return success();
        const uint64_t shown = platform::performanceCounter();
        const Status presented = presentLayer(state, layer, renderer);
        addSection(Section::Upload, shown);
        return presented;
    }
    layer.key = key;
    // Dropped before any step runs, so that a frame in which a step fails is not taken for a
    // finished one by the reuse branch above.
    layer.hasContent = false;
    layer.selectedRect = {};
    // Ends the spans handed out during the last frame. Poses that must outlive it are kept in the
    // pose map's own vectors.
    layer.arena.reset();

    const DepthInputs depthSources = depthInputs(state);
    const DepthMode depth = chooseDepthMode(depthSources, layer.depth.calibration);
    LayerFrame frame{state, target, layer.arena, pool_, scroll, depth};

    const uint64_t begin = platform::performanceCounter();
    target.scrollX = scroll.x;
    target.scrollY = scroll.y;
    clearMainLayer(target);
    clearEffectLayers(target);
    const KeysTarget keys = backgroundKeysTarget(target);
    // The keys come after clearMainLayer, which sets old depth to NaN, and before the depth
    // sprites, which are placed into them.
    backgroundKeys(keys, scroll.x, scroll.y, depth, depthSources.picture, layer.keysCache);
    const Status lit = steps_->lights(frame);
    if (lit) placeDepthSprites(keys, depth, *state.world, state.store.get(), layer.depth.sprites, scroll.x, scroll.y);
    // The time is recorded before the status is checked, here and in the later timed sections, so
    // a failing step is counted as well.
    addSection(Section::Begin, begin);
    QM_TRY(lit);

    // Shadows need both the setting and a background that has lights; the same answer governs the
    // geometry here and the raster after the models.
    const bool shadows = state.shadows != 0 && state.backgroundRecord.lights.has_value();
    const uint64_t shadowStart = platform::performanceCounter();
    if (shadows) {
        const Status made = steps_->shadowGeometry(frame);
        addSection(Section::Shadow, shadowStart);
        QM_TRY(made);
    }

    const uint64_t modelStart = platform::performanceCounter();
    startDeferring(target, *allocator_);
    const Result<bool> models = steps_->models(frame);
    // The queue is rastered now, so the model pixels are in place when the shadow raster runs.
    // After a failed step it is thrown away undrawn and the target goes back to direct drawing.
    if (models) drawDeferred(pool_, target);
    else target.deferring = false;
    target.itemCount = 0;
    addSection(Section::Models, modelStart);
    QM_TRY_ASSIGN(const bool drewModel, models);

    bool ranShadows = false;
    // Cleared first, so that a frame without a shadow raster does not show the counts of an
    // earlier one.
    state.shadowCounts.reset();
    if (shadows) {
        const uint64_t mixStart = platform::performanceCounter();
        const Result<bool> raster = steps_->shadowRaster(frame);
        addSection(Section::Mix, mixStart);
        QM_TRY_ASSIGN(ranShadows, raster);
        if (ranShadows) state.shadowCounts = level::PlayState::ShadowCounts{target.shadowTested, target.shadowHidden};
    }

    bool drewEffect = false;
    // Effects come last, over the models and their shadows, and outside combat levels the step is
    // not run.
    if (battleLevel::isCombatLevel(*state.world)) {
        startDeferring(target, *allocator_);
        const Result<bool> effects = steps_->effects(frame);
        if (effects) drawDeferred(pool_, target);
        else target.deferring = false;
        target.itemCount = 0;
        QM_TRY_ASSIGN(drewEffect, effects);
    }

    // Nothing is uploaded or shown for an empty frame. The record of the last upload stays
    // untouched, so the next frame with content still wipes those old rectangles.
    if (!drewModel && !ranShadows && !drewEffect) return success();
    layer.hasContent = true;
    const uint64_t uploadStart = platform::performanceCounter();
    const Status uploaded = uploadFrame(state, layer, renderer);
    addSection(Section::Upload, uploadStart);
    return uploaded;
}

Status LayerPass::uploadFrame(level::PlayState& state, LayerState& layer, platform::Renderer& renderer)
{
    LayerTarget& target = layer.target;
    // The last upload's rectangles first: uploading them again wipes what
    // that frame left in the texture.
    std::array<PixelRect, kBatchRects * 2> pending{};
    size_t count = 0;
    // Must be copied before the count is reset below, since the same array then takes this frame's
    // rectangles.
    for (uint64_t i = 0; i < std::min<uint64_t>(layer.uploadedCount, kBatchRects); ++i)
        if (!layer.uploadedRects[i].empty()) pending[count++] = layer.uploadedRects[i];
    const uint64_t last = std::min<uint64_t>(target.rectCount, kBatchRects);
    layer.uploadedCount = 0;
    // Starts at 1 because entry 0 is the bound that clearMainLayer uses; the rectangles to send
    // follow it.
    for (uint64_t i = 1; i <= last; ++i) {
        if (target.rects[i].empty()) continue;
        pending[count++] = target.rects[i];
        layer.uploadedRects[layer.uploadedCount++] = target.rects[i];
    }
    // Merging can lower the count, so that fewer uploads are made. Two old and three new
    // rectangles give at most five.
    count = mergeRects(std::span(pending).first(count));
    for (size_t i = 0; i < count; ++i)
        QM_TRY(upload(*layer.layerTexture, target.colour.data, target.width, pending[i]));

    platform::Texture* additive = layer.additiveTexture ? &*layer.additiveTexture : nullptr;
    // Both effect layers pass the same drawn rectangle but keep separate records of their last
    // upload, as one may be used in a frame where the other is not.
    QM_TRY(uploadEffectLayer(additive, target.additiveUsed, state.additiveUploaded, target.rects[kEffectRect],
                             target.additive, target.width));
    platform::Texture* screen = layer.screenTexture ? &*layer.screenTexture : nullptr;
    QM_TRY(uploadEffectLayer(screen, target.screenUsed, state.screenUploaded, target.rects[kEffectRect],
                             target.screen, target.width));
    return presentLayer(state, layer, renderer);
}

} // namespace qm::layer
