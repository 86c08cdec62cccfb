/*
 * Builds, fills and frees the buffers of a LayerTarget. create checks the sizes, allocates
 * everything, then sets the starting contents and lookup tables; if an allocation fails, it
 * releases what it got and leaves the target empty. deinit frees by the same path. The buffers do
 * not record their allocator, so deinit and a repeated create must be given the one that built
 * them, while the triangle queue and band lists carry their own.
 */
#include "level/layer/raster/layer_target.h"

#include "loaders/graphics/rgba_image.h"
#include "platform/checked.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm::layer {

namespace {

template <class T>
bool allocateBuffer(Buffer<T>& buffer, uint64_t count, BufferAllocator& allocator)
{
    const auto bytes = checked::mul<uint64_t>(count, sizeof(T));
    // Checked in 64 bits before narrowing to size_t, so the cast below cannot cut the size short.
    if (!bytes || *bytes > std::numeric_limits<size_t>::max() / 2) return false;
    void* memory = allocator.allocate(static_cast<size_t>(*bytes == 0 ? 1 : *bytes));
    if (memory == nullptr) return false;
    buffer.data = static_cast<T*>(memory);
    buffer.count = count;
    return true;
}

template <class T>
void releaseBuffer(Buffer<T>& buffer, BufferAllocator& allocator)
{
    if (buffer.count != 0) allocator.release(buffer.data, static_cast<size_t>(buffer.count * sizeof(T)));
    buffer = {};
}

// Frees what a half-built target holds, in the order the full release keeps.
void releaseAll(LayerTarget& target, BufferAllocator& allocator)
{
    releaseBuffer(target.lowDepthStore, allocator);
    releaseBuffer(target.bgDepthCache, allocator);
    releaseBuffer(target.mask, allocator);
    releaseBuffer(target.columns, allocator);
    releaseBuffer(target.rows, allocator);
    releaseBuffer(target.additive, allocator);
    releaseBuffer(target.screen, allocator);
    // These lists hold 32-bit values, hence the 4. They are released by capacity, not by the count
    // in use, because that is the size that was allocated.
    if (target.bandAllocator != nullptr) {
        if (target.bandItemsCapacity != 0)
            target.bandAllocator->release(target.bandItems, static_cast<size_t>(target.bandItemsCapacity * 4));
        if (target.bandStartsCapacity != 0)
            target.bandAllocator->release(target.bandStarts, static_cast<size_t>(target.bandStartsCapacity * 4));
        if (target.bandOrderCapacity != 0)
            target.bandAllocator->release(target.bandOrder, static_cast<size_t>(target.bandOrderCapacity * 4));
        if (target.bandSpansCapacity != 0)
            target.bandAllocator->release(target.bandSpans, static_cast<size_t>(target.bandSpansCapacity * 4));
        if (target.bandChunkCountsCapacity != 0)
            target.bandAllocator->release(target.bandChunkCounts, static_cast<size_t>(target.bandChunkCountsCapacity * 4));
    }
    if (target.itemCapacity != 0 && target.itemsAllocator != nullptr)
        target.itemsAllocator->release(target.items, static_cast<size_t>(target.itemCapacity * sizeof(RasterItem)));
    releaseBuffer(target.depth, allocator);
    releaseBuffer(target.colour, allocator);
}

} // namespace

Texels Texels::of(const RgbaImage& image)
{
    return {image.pixels.data(), image.width, image.height};
}

GridEntry gridEntry(uint32_t index, uint32_t scale, uint32_t size)
{
    GridEntry entry;
    // The pixel's centre in logical units: at scale 2, indices 0 and 1 give 0.25 and 0.75.
    const float x = (static_cast<float>(index) + 0.5f) / static_cast<float>(scale);
    // Works out to x * 255 / size. For size 320 and x 160 it gives 127.5, so the cells are 127 and
    // 128 with a blend of 0.5.
    const float j = ((x * 2.0f * 255.0f / static_cast<float>(size)) + 1.0f) * 0.5f - 0.5f;
    const float cell = std::floor(j);
    entry.base = x;
    entry.frac = j - cell;
    // Both cells are held within the 256-cell grid; at its last cell they coincide.
    entry.c0 = static_cast<uint32_t>(std::clamp(cell, 0.0f, 255.0f));
    entry.c1 = static_cast<uint32_t>(std::clamp(cell + 1.0f, 0.0f, 255.0f));
    return entry;
}

Status LayerTarget::create(uint32_t s, uint32_t w, uint32_t h, BufferAllocator& allocator)
{
    if (created) deinit(allocator);
    *this = LayerTarget{};
    const auto sw = checked::mul<uint64_t>(s, w);
    const auto sh = checked::mul<uint64_t>(s, h);
    // Width and height are stored in 32 bits, so the scaled sides must fit. A zero scale is
    // refused, as gridEntry divides by it.
    if (s == 0 || !sw || !sh || *sw > 0xFFFFFFFFu || *sh > 0xFFFFFFFFu) return Error::OutOfMemory;
    const auto n = checked::mul<uint64_t>(*sw, *sh);
    const uint64_t logical = uint64_t{w} * h;
    if (!n) return Error::OutOfMemory;

    // The chain stops at the first failure, and buffers not reached keep a zero count, which
    // releaseAll skips. For scale 3 and 320 × 240, colour has 960 × 720 pixels but the low depth
    // only 320 × 240; at scale 1 there is no low depth.
    const bool made = allocateBuffer(colour, *n, allocator) && allocateBuffer(depth, *n, allocator) &&
                      allocateBuffer(additive, *n, allocator) && allocateBuffer(screen, *n, allocator) &&
                      allocateBuffer(mask, uint64_t{kMaskSide} * kMaskSide, allocator) &&
                      (s < 2 || allocateBuffer(lowDepthStore, logical, allocator)) &&
                      allocateBuffer(bgDepthCache, logical, allocator) && allocateBuffer(columns, *sw, allocator) &&
                      allocateBuffer(rows, *sh, allocator);
    if (!made) {
        // Must come before the reset, which would lose the pointers.
        releaseAll(*this, allocator);
        *this = LayerTarget{};
        return Error::OutOfMemory;
    }

    std::memset(colour.data, 0, colour.count * 4);
    // Smaller keys are nearer, so infinity lies behind any finite key. The two logical-size depth
    // buffers are not filled here and must be written before they are read.
    std::fill_n(depth.data, depth.count, std::numeric_limits<float>::infinity());
    std::memset(additive.data, 0, additive.count * 4);
    std::memset(screen.data, 0, screen.count * 4);
    std::memset(mask.data, 0, mask.count);
    for (uint64_t i = 0; i < columns.count; ++i) columns.data[i] = gridEntry(static_cast<uint32_t>(i), s, w);
    for (uint64_t i = 0; i < rows.count; ++i) rows.data[i] = gridEntry(static_cast<uint32_t>(i), s, h);

    width = static_cast<uint32_t>(*sw);
    height = static_cast<uint32_t>(*sh);
    // overlay and lowDepth only borrow from the buffers that own the memory, so they are not
    // released themselves. At scale 1 lowDepth is null and hasLowDepth is false.
    overlay = additive.data;
    lowDepth = lowDepthStore.data;
    lowStride = w;
    lowFactor = s;
    hasLowDepth = s >= 2;
    ambient = {0.3f, 0.3f, 0.3f};
    directional = {0.5f, 0.5f, 0.5f};
    resetRects();
    scale = s;
    // Set last, so that a later create knows there are buffers to free first.
    created = true;
    return success();
}

void LayerTarget::deinit(BufferAllocator& allocator)
{
    releaseAll(*this, allocator);
    *this = LayerTarget{};
}

void LayerTarget::resetRects()
{
    rects.fill(PixelRect{0, 0, 0, 0});
    // The inverted start lets widen take the first box as it is: 10, 10, 20, 20 stays so. From the
    // zeros the batch rectangles get, the minima would stay at 0.
    rects[0] = PixelRect{};
    rects[kEffectRect] = PixelRect{};
    rectCount = 0;
}

} // namespace qm::layer
