// Arbitrary triangles (NaN, infinities, huge values, every style) submitted
// to a small layer target and drawn by the band job, through the scratch and
// drawn directly, over arbitrary stored depth: nothing may read or write
// outside the buffers, every dirty rectangle lies inside the target, and the
// two paths give the same bytes.
#include "byte_reader.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Turns the input into one target, its stored depth and up to 64 triangles, then replays that list
// on the same target three times through drawAll. The first two runs both defer and differ only in
// withoutScratch; their colour, additive and rectangle results must be equal. The third run has
// deferring off and is held only to the rectangle check inside drawAll. Because the runs share one
// target, drawAll first puts depth, pixels, rectangles and item count back to the same start.
struct Submitted {
    qm::layer::TriangleStyle style;
    bool textured = false;
    std::array<qm::layer::ScreenVertex, 3> vertices;
    std::array<qm::layer::TexCoord, 3> uv;
    std::array<qm::layer::VertexColour, 3> colours;
};

constexpr uint8_t kTexels[4 * 4 * 4] = {
    255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 200, 100, 50, 25, 7, 7, 7, 7,
    0, 0, 0, 0, 255, 255, 255, 255, 40, 80, 120, 160, 90, 0, 90, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};

// Returns false at the first refused triangle, before the bands run. The target then keeps that
// run's deferring flag and items until the next call resets them.
bool drawAll(qm::layer::LayerTarget& target, const std::vector<Submitted>& triangles, bool deferring,
             bool withoutScratch, std::span<const float> depth, std::span<const float> low)
{
    using namespace qm::layer;
    // Both sources were sized from this target's own counts, so the copies fit. Triangles with
    // writeDepth may change the stored depth, so a run without this restore could start from other
    // values than the one before.
    std::memcpy(target.depth.data, depth.data(), depth.size_bytes());
    if (target.lowDepthStore.count != 0) std::memcpy(target.lowDepthStore.data, low.data(), low.size_bytes());
    std::memset(target.colour.data, 0, target.colour.count * 4);
    std::memset(target.additive.data, 0, target.additive.count * 4);
    std::memset(target.screen.data, 0, target.screen.count * 4);
    target.resetRects();
    target.deferring = deferring;
    target.itemCount = 0;
    const Texels texels{kTexels, 4, 4};
    for (const Submitted& t : triangles)
        if (!target.addTriangle(t.textured ? texels : Texels{}, t.style, t.vertices, t.uv, t.colours).ok()) return false;
    runBands(RasterPool(nullptr), target, withoutScratch);
    target.deferring = false;
    target.itemCount = 0;
    // An edge may equal the width or height but not pass it; empty rectangles are skipped,
    // whatever their edges hold.
    for (const PixelRect& rect : target.rects)
        if (!rect.empty() && (rect.maxX > target.width || rect.maxY > target.height)) std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm::layer;
    ByteReader in{std::span(data, size)};
    const uint32_t scale = 1 + in.take<uint8_t>() % 4;
    const uint32_t width = 1 + in.take<uint8_t>() % 40;
    const uint32_t height = 1 + in.take<uint8_t>() % 40;
    LayerTarget target;
    if (!target.create(scale, width, height, heapAllocator()).ok()) return 0;

    // Stored depth: a few values (NaN included) repeated over the buffers.
    const float depthValues[4] = {in.take<float>(), in.take<float>(), in.take<float>(), in.take<float>()};
    std::vector<float> depth(target.depth.count);
    // Along a row the index steps back by one modulo 4, and each new row shifts it by one: the
    // first row reads values 0, 3, 2, 1, and in a target 8 wide the second row starts at value 1
    // (8 * 7 + 1 = 57).
    for (size_t i = 0; i < depth.size(); ++i) depth[i] = depthValues[(i * 7 + i / target.width) % 4];
    std::vector<float> low(target.lowDepthStore.count);
    for (size_t i = 0; i < low.size(); ++i) low[i] = depthValues[(i * 3) % 4];

    std::vector<Submitted> triangles;
    // Sixteen bytes cover the smallest record, two selector bytes and nine one-byte coordinates;
    // the flags can ask for more.
    while (in.bytes.size() >= 16 && triangles.size() < 64) {
        Submitted t;
        const uint8_t flags = in.take<uint8_t>();
        const uint8_t kind = in.take<uint8_t>();
        t.textured = flags & 1;
        t.style.writeDepth = flags & 2;
        t.style.wrap = flags & 4;
        t.style.textureAlpha = flags & 8;
        t.style.screenBlend = flags & 16;
        // One byte reaches each pairing of three layers and four modes: kind 7 gives layer 1 (7 %
        // 3) and mode 2 (7 / 3).
        t.style.layer = static_cast<LayerBuffer>(kind % 3);
        t.style.mode = static_cast<TextureMode>((kind / 3) % 4);
        if (flags & 32) {
            t.style.opacity = in.take<float>();
            t.style.uvScale = in.take<float>();
            t.style.uOffset = in.take<float>();
            t.style.vOffset = in.take<float>();
            t.style.depthBias = in.take<float>();
            t.style.modeParameter = in.take<float>();
        }
        // The small form spans -96 to 95.25 times the scale, so triangles also cross the target's
        // edges; the third coordinate is not scaled. Braced lists evaluate left to right, which
        // fixes the order of the reads.
        for (ScreenVertex& v : t.vertices) {
            // Small coordinates most of the time, raw floats when asked.
            if (flags & 64) v = {in.take<float>(), in.take<float>(), in.take<float>()};
            else v = {static_cast<float>(in.take<int8_t>()) * 0.75f * static_cast<float>(scale),
                      static_cast<float>(in.take<int8_t>()) * 0.75f * static_cast<float>(scale),
                      static_cast<float>(in.take<int8_t>())};
        }
        if (flags & 128) {
            for (TexCoord& uv : t.uv) uv = {in.take<float>(), in.take<float>()};
            for (VertexColour& c : t.colours) c = {in.take<float>(), in.take<float>(), in.take<float>()};
        }
        triangles.push_back(t);
    }

    if (!drawAll(target, triangles, true, false, depth, low)) return 0;
    // Copies are needed because the next drawAll clears and redraws these same buffers.
    const std::vector<uint32_t> colour(target.colour.data, target.colour.data + target.colour.count);
    const std::vector<uint32_t> additive(target.additive.data, target.additive.data + target.additive.count);
    const auto rects = target.rects;
    if (drawAll(target, triangles, true, true, depth, low)) {
        if (std::memcmp(colour.data(), target.colour.data, colour.size() * 4) != 0) std::abort();
        if (std::memcmp(additive.data(), target.additive.data, additive.size() * 4) != 0) std::abort();
        if (rects != target.rects) std::abort();
    }
    (void)drawAll(target, triangles, false, false, depth, low);
    target.deinit(heapAllocator());
    return 0;
}
