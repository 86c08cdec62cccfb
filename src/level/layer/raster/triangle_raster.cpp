// Triangle submission and the direct rasteriser of the layer target.
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_shading.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::layer {

namespace {

// The texture level for a triangle of twice-area `area2` (render pixels).
Texels chooseLevel(const Texels& texture, const TriangleStyle& style, const std::array<TexCoord, 3>& uv, float area2,
                   uint32_t scale)
{
    if (!texture.present()) return {};
    const float pixels = std::fabs(area2 * static_cast<float>(scale) * static_cast<float>(scale));
    if (style.mips.size() < 2 || pixels == 0.0f) return texture;
    const float uvArea = std::fabs((uv[1].u - uv[0].u) * (uv[2].v - uv[0].v) - (uv[2].u - uv[0].u) * (uv[1].v - uv[0].v));
    const float texelArea = static_cast<float>(texture.width) * static_cast<float>(texture.height) * uvArea;
    if (!(pixels < texelArea)) return texture;
    const float level = std::floor(0.5f * std::log2(texelArea / pixels) + 0.5f);
    const float last = static_cast<float>(style.mips.size() - 1);
    const size_t chosen = static_cast<size_t>(std::clamp(level, 0.0f, last));
    return style.mips[chosen];
}

// The style copied in 16-byte pieces: a plain copy of its size becomes a
// string move, which costs more than the rest of queuing a triangle.
void copyStyle(TriangleStyle& to, const TriangleStyle& from)
{
    static_assert(std::is_trivially_copyable_v<TriangleStyle>);
    constexpr size_t kWhole = sizeof(TriangleStyle) / 16 * 16;
    auto* out = reinterpret_cast<unsigned char*>(&to);
    const auto* in = reinterpret_cast<const unsigned char*>(&from);
#if defined(__SSE2__)
    for (size_t i = 0; i < kWhole; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
#else
    std::memcpy(out, in, kWhole);
#endif
    std::memcpy(out + kWhole, in + kWhole, sizeof(TriangleStyle) - kWhole);
}

// Room for one more queued item; false when the queue cannot grow.
bool roomForItem(LayerTarget& target)
{
    if (target.itemCount < target.itemCapacity) return true;
    if (target.itemsAllocator == nullptr) target.itemsAllocator = &heapAllocator();
    const uint64_t grown = target.itemCapacity < 16 ? 32 : target.itemCapacity + target.itemCapacity / 2;
    if (grown > SIZE_MAX / sizeof(RasterItem)) return false;
    auto* moved = static_cast<RasterItem*>(target.itemsAllocator->allocate(grown * sizeof(RasterItem)));
    if (moved == nullptr) return false;
    if (target.itemCount != 0) std::memcpy(static_cast<void*>(moved), target.items, target.itemCount * sizeof(RasterItem));
    if (target.itemCapacity != 0)
        target.itemsAllocator->release(target.items, static_cast<size_t>(target.itemCapacity * sizeof(RasterItem)));
    target.items = moved;
    target.itemCapacity = grown;
    return true;
}

} // namespace

Status LayerTarget::addTriangle(const Texels& texture, const TriangleStyle& style,
                                const std::array<ScreenVertex, 3>& v, const std::array<TexCoord, 3>& uv,
                                const std::array<VertexColour, 3>& colours)
{
    return addTriangle(texture, style, CornerLists{v.data(), uv.data(), colours.data()}, {0, 1, 2});
}

Status LayerTarget::addTriangle(const Texels& texture, const TriangleStyle& style, const CornerLists& lists,
                                const std::array<uint32_t, 3>& corners)
{
    if (!created || width == 0 || height == 0 || std::isnan(style.opacity)) return success();
    const std::array<const ScreenVertex*, 3> v{&lists.points[corners[0]], &lists.points[corners[1]],
                                               &lists.points[corners[2]]};
    for (const ScreenVertex* p : v)
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) return success();
    const float minX = std::max(std::floor(std::min({v[0]->x, v[1]->x, v[2]->x})), 0.0f);
    const float minY = std::max(std::floor(std::min({v[0]->y, v[1]->y, v[2]->y})), 0.0f);
    const float maxX = std::min(std::ceil(std::max({v[0]->x, v[1]->x, v[2]->x})), static_cast<float>(width) - 1.0f);
    const float maxY = std::min(std::ceil(std::max({v[0]->y, v[1]->y, v[2]->y})), static_cast<float>(height) - 1.0f);
    if (minX > maxX || minY > maxY) return success();
    const float area2 = (v[2]->x - v[0]->x) * (v[1]->y - v[0]->y) - (v[1]->x - v[0]->x) * (v[2]->y - v[0]->y);
    if (!std::isfinite(area2) || std::fabs(area2) < 1e-6f) return success();

    const auto x0 = static_cast<uint32_t>(minX);
    const auto y0 = static_cast<uint32_t>(minY);
    const auto x1 = static_cast<uint32_t>(maxX) + 1;
    const auto y1 = static_cast<uint32_t>(maxY) + 1;
    if (style.layer != LayerBuffer::Main) {
        rects[kEffectRect].widen(x0, y0, x1, y1);
        (style.layer == LayerBuffer::Screen || style.screenBlend ? screenUsed : additiveUsed) = true;
    } else {
        rects[0].widen(x0, y0, x1, y1);
        if (rectCount == 0) {
            rects[1] = PixelRect{};
            rectCount = 1;
        }
        rects[std::min<uint64_t>(rectCount, kBatchRects)].widen(x0, y0, x1, y1);
    }

    const std::array<TexCoord, 3> uv{lists.uv[corners[0]], lists.uv[corners[1]], lists.uv[corners[2]]};
    const Texels level = chooseLevel(texture, style, uv, area2, scale);
    const auto fill = [&](RasterItem& item) {
        item.texture = level;
        copyStyle(item.style, style);
        item.style.mips = {};
        for (size_t i = 0; i < 3; ++i) {
            item.vertices[i] = *v[i];
            item.uv[i] = uv[i];
            item.colours[i] = lists.colours[corners[i]];
        }
    };
    if (!deferring) {
        RasterItem item;
        fill(item);
        drawTriangle(item, 0, height);
        return success();
    }
    // Queued in place: the item is written once, where the band job reads it.
    if (!roomForItem(*this)) return Error::OutOfMemory;
    fill(items[itemCount++]);
    return success();
}

void LayerTarget::drawTriangle(const RasterItem& item, uint32_t rowBegin, uint32_t rowEnd)
{
    using namespace shading;
    Span span;
    if (!created || std::isnan(item.style.opacity) || !spanOf(*this, item, rowBegin, rowEnd, span)) return;
    const TriangleStyle& style = item.style;
    const bool toLayer = style.layer != LayerBuffer::Main;
    const bool opaque = isOpaque(item);
    uint32_t* layerPixels =
        !toLayer ? nullptr : (style.layer == LayerBuffer::Screen || style.screenBlend ? screen.data : additive.data);
    if (toLayer && layerPixels == nullptr) return;
    const float opacity = clampedOpacity(style);

    forEachCovered(item, span, [&](uint32_t x, uint32_t y, const Weights& w) {
        const uint64_t at = uint64_t{y} * width + x;
        const float z = depthAt(item, w);
        const float stored = storedDepth(*this, x, y);

        if (toLayer) {
            if (!passesLayer(z, style.depthBias, stored)) return;
            if (style.mode == TextureMode::Dissolve && !dissolveKeeps(x, y, style.modeParameter)) return;
            const uint32_t src = shade(item, w);
            const uint32_t dst = layerPixels[at];
            uint32_t out = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const uint32_t s = channel(src, c), d = channel(dst, c);
                const uint32_t mixed = layerPixels == screen.data ? d * (255 - s) / 255 + s : std::min(255u, d + s);
                out |= mixed << (8 * c);
            }
            layerPixels[at] = out;
            return;
        }
        if (!passesMain(z, style.depthBias, stored)) return;
        if (opaque) {
            if (style.writeDepth) depth.data[at] = z;
            if (overlay != nullptr && (overlay[at] >> 24) != 0) overlay[at] = 0;
            colour.data[at] = (shade(item, w) & 0x00FFFFFFu) | 0xFF000000u;
            return;
        }
        if (style.mode == TextureMode::Dissolve && !dissolveKeeps(x, y, style.modeParameter)) return;
        const uint32_t src = shade(item, w);
        float a = opacity;
        if (style.textureAlpha) {
            a = static_cast<float>(channel(src, 3)) * opacity / 255.0f;
            if (!(a > 0.0f)) return;
        }
        if (style.writeDepth) depth.data[at] = z;
        if (overlay != nullptr && (overlay[at] >> 24) != 0) {
            const uint32_t o = overlay[at];
            overlay[at] = clampByte(static_cast<float>(channel(o, 0)) * (1.0f - a)) |
                          clampByte(static_cast<float>(channel(o, 1)) * (1.0f - a)) << 8 |
                          clampByte(static_cast<float>(channel(o, 2)) * (1.0f - a)) << 16 | (o & 0xFF000000u);
        }
        const uint32_t dst = colour.data[at];
        const float da = static_cast<float>(channel(dst, 3)) / 255.0f;
        const float out = (1.0f - a) * da + a;
        if (!(out > 0.0f)) return;
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const float mixed = (da * (1.0f - a) * static_cast<float>(channel(dst, c)) +
                                 a * static_cast<float>(channel(src, c))) / out;
            result |= clampByte(mixed) << (8 * c);
        }
        colour.data[at] = result | clampByte(out * 255.0f) << 24;
    });
}

} // namespace qm::layer
