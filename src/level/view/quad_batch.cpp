/*
 * Quads wait here until the texture or blend mode changes, the queue fills or a flush is asked
 * for, and then leave in one geometry call over a prebuilt index list. Without a batch in the
 * context a quad takes the same mode-switching path at once. Code that draws past the batch must
 * call flushQuads first, or quads queued earlier land on top of it.
 */
#include "level/view/quad_batch.h"

#include <algorithm>
#include <span>

namespace qm::level {
namespace {

constexpr std::array<int, 6> kQuadCorners{0, 1, 2, 0, 2, 3};

// Draws quads in the mode and gives the texture its own mode back.
void drawInMode(const RenderContext& context, platform::Texture& texture, platform::BlendMode mode,
                std::span<const platform::Vertex> vertices, std::span<const int> indices)
{
    const platform::BlendMode own = texture.blendMode();
    const bool change = own != mode;
    if (change && !texture.setBlendMode(mode).ok()) noteRefusal(context, "effect blend mode");
    if (!context.renderer->geometry(&texture, vertices, indices).ok()) noteRefusal(context, "effect quads");
    if (change && !texture.setBlendMode(own).ok()) noteRefusal(context, "effect blend mode");
}

} // namespace

QuadBatch::QuadBatch() : queued_(kCapacity * 4), indices_(kCapacity * 6)
{
    // Quad q owns vertices 4q to 4q + 3, so quad 2 gets 8 9 10 8 10 11. A batch of any size uses a
    // prefix of this list.
    for (size_t q = 0; q < kCapacity; ++q)
        for (size_t c = 0; c < kQuadCorners.size(); ++c)
            indices_[q * 6 + c] = static_cast<int>(q * 4) + kQuadCorners[c];
}

void QuadBatch::add(const RenderContext& context, platform::Texture& texture, platform::BlendMode mode,
                    const QuadVertices& quad)
{
    // Must run before texture_ and mode_ are overwritten, since flush draws with them.
    if (count_ != 0 && (texture_ != &texture || mode_ != mode || count_ == kCapacity)) flush(context);
    texture_ = &texture;
    mode_ = mode;
    std::copy(quad.begin(), quad.end(), queued_.begin() + static_cast<std::ptrdiff_t>(count_ * 4));
    ++count_;
}

void QuadBatch::flush(const RenderContext& context)
{
    if (count_ == 0) return;
    const size_t count = count_;
    // Emptied before drawing, so a refused call is not retried; the vertices stay in queued_ for
    // the spans below.
    count_ = 0;
    ++calls_;
    vertices_ += static_cast<uint32_t>(count * 4);
    drawInMode(context, *texture_, mode_, std::span(queued_).first(count * 4), std::span(indices_).first(count * 6));
}

void drawQuad(const RenderContext& context, platform::Texture& texture, platform::BlendMode mode,
              const QuadVertices& quad)
{
    if (context.batch != nullptr) {
        context.batch->add(context, texture, mode, quad);
        return;
    }
    drawInMode(context, texture, mode, quad, kQuadCorners);
}

void flushQuads(const RenderContext& context)
{
    if (context.batch != nullptr) context.batch->flush(context);
}

} // namespace qm::level
