// Textured quads of the effects drawing, handed to the renderer in as few
// geometry calls as keep their order: consecutive quads of one texture in one
// blend mode go out as one call, which draws its triangles in order just as
// separate calls would, so the picture is the same. The storage is allocated
// once, at construction; queuing and drawing never allocate.
#pragma once

#include "level/view/effect_view.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::level {

using QuadVertices = std::array<platform::Vertex, 4>;

class QuadBatch {
public:
    // The quads one call takes at most.
    static constexpr size_t kCapacity = 1024;

    QuadBatch();

    // Queues the quad (triangles 0 1 2 and 0 2 3) drawn with the texture in
    // the mode. What is queued with another texture or mode is drawn first,
    // and so is a full batch.
    void add(const RenderContext& context, platform::Texture& texture, platform::BlendMode mode,
             const QuadVertices& quad);

    // Draws what is queued: for the call the texture takes the queued mode,
    // then gets its own back. A refused call is noted in the context's
    // refusals and the quads are dropped.
    void flush(const RenderContext& context);

    // The geometry calls made and vertices handed to the renderer since the
    // last `resetCounts`.
    uint32_t calls() const { return calls_; }
    uint32_t vertices() const { return vertices_; }
    void resetCounts() { calls_ = vertices_ = 0; }

private:
    std::vector<platform::Vertex> queued_;
    std::vector<int> indices_;  // 0 1 2 0 2 3 for each quad, set once
    platform::Texture* texture_ = nullptr;
    platform::BlendMode mode_ = platform::BlendMode::None;
    size_t count_ = 0;
    uint32_t calls_ = 0;
    uint32_t vertices_ = 0;
};

// Draws the quad through the context's batch when it has one, else at once
// in the mode (the texture gets its own mode back).
void drawQuad(const RenderContext& context, platform::Texture& texture, platform::BlendMode mode,
              const QuadVertices& quad);

// Draws what the context's batch holds, if it has one: before anything is
// drawn past the batch.
void flushQuads(const RenderContext& context);

} // namespace qm::level
