// The level layer pass as the level view calls it (`level::LayerPass`): the
// layer target and its three streaming textures per play state, drawn with
// the raster pool. One pass serves every play state of the run.
#pragma once

#include "level/layer/models/model_layer_state.h"
#include "level/layer/pass/layer_steps.h"
#include "level/layer/raster/buffer_allocator.h"
#include "level/layer/raster/depth_keys.h"
#include "level/layer/raster/depth_sprites.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_pool.h"
#include "level/play/play_state.h"
#include "level/play/view_seams.h"
#include "platform/frame_sections.h"
#include "platform/sdl/texture.h"

#include <array>
#include <optional>

namespace qm {
struct World;
}

namespace qm::layer {

// What the last full pass drew from; an equal key lets a frame show the
// textures again without touching a buffer.
struct FrameKey {
    const World* world = nullptr;
    uint64_t tick = 0;
    const uint32_t* colour = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    float scrollX = 0.0f;  // compared exactly
    float scrollY = 0.0f;
    uint8_t shadows = 0;
    uint8_t viewPaused = 0;
    bool valid = false;

    bool sameFrame(const FrameKey& other) const
    {
        return valid && other.valid && world == other.world && tick == other.tick && colour == other.colour &&
               width == other.width && height == other.height && scrollX == other.scrollX &&
               scrollY == other.scrollY && shadows == other.shadows && viewPaused == other.viewPaused;
    }
};

// The drawn rectangle of the selected hero in logical frame pixels with the
// scroll subtracted, for the view.
struct SelectedRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    bool valid = false;
};

// What a play state keeps of the layer. `createTextures` rebuilds the first
// part (the target and the textures) and keeps the rest.
class LayerState final : public level::LayerResources {
public:
    explicit LayerState(BufferAllocator& allocator) : arena(allocator), allocator_(&allocator) {}
    ~LayerState() override;

    LayerTarget target;
    std::optional<platform::Texture> layerTexture;
    std::optional<platform::Texture> additiveTexture;
    std::optional<platform::Texture> screenTexture;

    // Kept across rebuilds: the rectangles of the last upload into the main texture.
    std::array<PixelRect, kBatchRects> uploadedRects{};
    uint64_t uploadedCount = 0;
    FrameKey key;
    bool hasContent = false;  // the last full pass drew: its textures are worth showing
    SelectedRect selectedRect;
    DepthState depth;               // the level's calibration and depth sprites
    BackgroundKeysCache keysCache;  // the background's keys of the last scroll
    FrameArena arena;               // reset at every full pass, keeping its blocks
    ModelLayerState models;         // poses, frost and overlay textures of the level's models

    BufferAllocator& allocator() const { return *allocator_; }
    // Frees the target and destroys the textures.
    void releaseTarget();

private:
    BufferAllocator* allocator_;
};

class LayerPass final : public level::LayerPass {
public:
    // The pool and the allocator are borrowed; the sink may be none.
    LayerPass(RasterPool pool, frameTime::SectionSink* sections, BufferAllocator& allocator = heapAllocator())
        : pool_(pool), sections_(sections), allocator_(&allocator)
    {
    }

    // Errors: OutOfMemory only (then the play state has no target and no
    // textures); a texture SDL refuses stays absent, logged "SDL: ".
    Status createTextures(level::PlayState& state, uint32_t scale, uint32_t width, uint32_t height) override;
    // One frame of the layer: nothing without a target, a model cache or the
    // layer texture; the last frame's textures again when its key is
    // unchanged (and frame reuse is on); else clearing, background depth,
    // the steps and the raster passes, and the upload and drawing of what
    // changed when something was drawn. Every exit sets the play state's
    // lastDrawTick. Errors: OutOfMemory (the frame arena, the queue), Sdl
    // (logged "SDL: "), or a step's error unchanged.
    Status render(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) override;

    // The steps others fill; borrowed, they outlive the pass. Until set every step draws nothing.
    void setSteps(LayerSteps& steps) { steps_ = &steps; }

    const RasterPool& pool() const { return pool_; }

private:
    Status drawFrame(level::PlayState& state, LayerState& layer, platform::Renderer& renderer, platform::FPoint scroll);
    Status uploadFrame(level::PlayState& state, LayerState& layer, platform::Renderer& renderer);
    void addSection(frameTime::Section section, uint64_t since) const;

    RasterPool pool_;
    frameTime::SectionSink* sections_;
    BufferAllocator* allocator_;
    LayerSteps noSteps_;
    LayerSteps* steps_ = &noSteps_;
};

// The play state's three textures at its logical layer size, as `render` draws them.
Status presentLayer(level::PlayState& state, LayerState& layer, platform::Renderer& renderer);

// The play state's layer, or none before the first createTextures.
LayerState* layerOf(level::PlayState& state);

} // namespace qm::layer
