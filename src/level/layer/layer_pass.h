// The level layer pass as the level view calls it (`level::LayerPass`): the
// layer target and its three streaming textures per play state, drawn with
// the raster pool. One pass serves every play state of the run.
#pragma once

#include "level/layer/buffer_allocator.h"
#include "level/layer/layer_target.h"
#include "level/layer/raster_pool.h"
#include "level/play/play_state.h"
#include "level/play/view_seams.h"
#include "platform/sdl/texture.h"

#include <array>
#include <optional>

namespace qm::frameTime {
class SectionSink;
}

namespace qm::layer {

// What a play state keeps of the layer. `createTextures` rebuilds the first
// part (the target and the textures) and keeps the rest.
class LayerState final : public level::LayerResources {
public:
    explicit LayerState(BufferAllocator& allocator) : allocator_(&allocator) {}
    ~LayerState() override;

    LayerTarget target;
    std::optional<platform::Texture> layerTexture;
    std::optional<platform::Texture> additiveTexture;
    std::optional<platform::Texture> screenTexture;

    // Kept across rebuilds: the rectangles of the last upload into the main texture.
    std::array<PixelRect, kBatchRects> uploadedRects{};
    uint64_t uploadedCount = 0;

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
    Status render(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) override;

    const RasterPool& pool() const { return pool_; }

private:
    RasterPool pool_;
    frameTime::SectionSink* sections_;
    BufferAllocator* allocator_;
};

// The play state's layer, or none before the first createTextures.
LayerState* layerOf(level::PlayState& state);

} // namespace qm::layer
