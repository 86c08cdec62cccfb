// The per-pixel steps every raster path shares (coverage weights, stored
// depth, texel, lit colour, dissolve), kept in one place so that a pixel
// drawn at once and one resolved later from its weights get the same bytes.
// Inside this module only.
#pragma once

#include "level/layer/layer_target.h"
#include "level/layer/raster_lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qm::layer::shading {

struct Weights {
    float w0 = 0.0f;
    float w1 = 0.0f;
    float w2 = 0.0f;
};

inline constexpr uint32_t kGrey200 = 0xFFC8C8C8u;
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

inline float edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A byte from a float channel: clamped to 0..255 and truncated; NaN is 255.
inline uint32_t clampByte(float value)
{
    if (std::isnan(value)) return 255;
    if (value <= 0.0f) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint32_t>(value);
}

inline float clampedOpacity(const TriangleStyle& style) { return std::clamp(style.opacity, 0.0f, 1.0f); }

inline bool isOpaque(const RasterItem& item)
{
    return item.style.layer == LayerBuffer::Main && !item.style.textureAlpha && clampedOpacity(item.style) >= 1.0f;
}

// The rows and columns a triangle may cover within rowBegin..rowEnd − 1,
// clamped in floating point before any conversion.
struct Span {
    uint32_t rowFirst = 0;
    uint32_t rowEnd = 0;  // exclusive
    uint32_t colFirst = 0;
    uint32_t colEnd = 0;
    float area = 0.0f;
};

inline bool finiteVertices(const RasterItem& item)
{
    for (const ScreenVertex& v : item.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

inline bool spanOf(const LayerTarget& target, const RasterItem& item, uint32_t rowBegin, uint32_t rowEnd, Span& span)
{
    if (target.width == 0 || target.height == 0 || !finiteVertices(item)) return false;
    const auto& v = item.vertices;
    const float minX = std::min({v[0].x, v[1].x, v[2].x});
    const float maxX = std::max({v[0].x, v[1].x, v[2].x});
    const float minY = std::min({v[0].y, v[1].y, v[2].y});
    const float maxY = std::max({v[0].y, v[1].y, v[2].y});
    const float lastRow = std::min(static_cast<float>(std::min(rowEnd, target.height)) - 1.0f,
                                   static_cast<float>(target.height) - 1.0f);
    // The vertices are finite here; a ceiling is minus the floor of the negation.
    const float firstRow = std::max(lanes::floorOf(minY), std::max(static_cast<float>(rowBegin), 0.0f));
    const float endRow = std::min(-lanes::floorOf(-maxY), lastRow);
    const float firstCol = std::max(lanes::floorOf(minX), 0.0f);
    const float endCol = std::min(-lanes::floorOf(-maxX), static_cast<float>(target.width) - 1.0f);
    if (!(firstRow <= endRow) || !(firstCol <= endCol)) return false;
    span.area = edge(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
    if (!std::isfinite(span.area) || span.area == 0.0f) return false;
    span.rowFirst = static_cast<uint32_t>(firstRow);
    span.rowEnd = static_cast<uint32_t>(endRow) + 1;
    span.colFirst = static_cast<uint32_t>(firstCol);
    span.colEnd = static_cast<uint32_t>(endCol) + 1;
    return true;
}

// Visits every pixel of the span whose centre the triangle covers, row by
// row, left to right, with its three weights (the edge functions divided by
// the signed area; inside when all three are at least 0). A row ends at its
// first outside pixel after an inside one. Four pixels are weighed at once,
// each lane with the one-pixel formula's operations in its order, so every
// weight keeps its bits. A lane whose edge value is below zero by more than
// the quotient could round away is outside without a division (NaN too).
// The runs are handed over four lanes at a time: visitRun(x, y, first lane,
// end lane, w0, w1, w2) for the pixels x + first .. x + end − 1 of row y.
template <class VisitRun>
inline void forEachCoveredRun(const RasterItem& item, const Span& span, VisitRun&& visitRun)
{
    using lanes::Float4;
    using lanes::Int4;
    using lanes::splat;
    const auto& v = item.vertices;
    // Weight k's edge runs from vertex k + 1 to vertex k + 2.
    const float fromX[3] = {v[1].x, v[2].x, v[0].x};
    const float fromY[3] = {v[1].y, v[2].y, v[0].y};
    const float alongX[3] = {v[2].x - v[1].x, v[0].x - v[2].x, v[1].x - v[0].x};
    const Float4 alongY[3] = {splat(v[2].y - v[1].y), splat(v[0].y - v[2].y), splat(v[1].y - v[0].y)};
    const Float4 from[3] = {splat(fromX[0]), splat(fromX[1]), splat(fromX[2])};
    const Float4 area = splat(span.area);
    // Past 2^-100 of the area a negative quotient stays below zero.
    const Float4 sign = splat(span.area > 0.0f ? 1.0f : -1.0f);
    const Float4 margin = splat(-std::fabs(span.area) * 0x1p-100f);
    const Float4 centres{0.5f, 1.5f, 2.5f, 3.5f};
    const Float4 zero = splat(0.0f);
    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const Float4 rowTerm[3] = {splat(alongX[0] * (py - fromY[0])), splat(alongX[1] * (py - fromY[1])),
                                   splat(alongX[2] * (py - fromY[2]))};
        bool inside = false;
        for (uint32_t x = span.colFirst; x < span.colEnd; x += 4) {
            const uint32_t valid = lanes::firstLanes(span.colEnd - x);
            const Float4 px = splat(static_cast<float>(x)) + centres;
            const Float4 e0 = rowTerm[0] - alongY[0] * (px - from[0]);
            const Float4 e1 = rowTerm[1] - alongY[1] * (px - from[1]);
            const Float4 e2 = rowTerm[2] - alongY[2] * (px - from[2]);
            uint32_t covered = lanes::laneBits((e0 * sign >= margin) & (e1 * sign >= margin) & (e2 * sign >= margin)) & valid;
            Float4 w0 = zero, w1 = zero, w2 = zero;
            if (covered != 0) {
                w0 = e0 / area;
                w1 = e1 / area;
                w2 = e2 / area;
                covered = lanes::laneBits((w0 >= zero) & (w1 >= zero) & (w2 >= zero)) & valid;
            }
            uint32_t first = 0;
            if (!inside) {
                if (covered == 0) continue;
                first = static_cast<uint32_t>(__builtin_ctz(covered));
            }
            const uint32_t run = static_cast<uint32_t>(__builtin_ctz(~(covered >> first)));
            if (run != 0) visitRun(x, y, first, first + run, w0, w1, w2);
            inside = true;
            if (first + run < std::min(span.colEnd - x, 4u)) break;
        }
    }
}

// One pixel at a time: visit(x, y, weights).
template <class Visit>
inline void forEachCovered(const RasterItem& item, const Span& span, Visit&& visit)
{
    forEachCoveredRun(item, span, [&](uint32_t x, uint32_t y, uint32_t first, uint32_t end, lanes::Float4 w0,
                                      lanes::Float4 w1, lanes::Float4 w2) {
        for (uint32_t lane = first; lane < end; ++lane) visit(x + lane, y, Weights{w0[lane], w1[lane], w2[lane]});
    });
}

inline float depthAt(const RasterItem& item, const Weights& w)
{
    return w.w0 * item.vertices[0].z + w.w1 * item.vertices[1].z + w.w2 * item.vertices[2].z;
}

inline float storedDepth(const LayerTarget& target, uint32_t x, uint32_t y)
{
    const float stored = target.depth.data[uint64_t{y} * target.width + x];
    if (std::isnan(stored) && target.hasLowDepth && target.lowDepth != nullptr && target.lowFactor != 0)
        return target.lowDepth[uint64_t{y / target.lowFactor} * target.lowStride + x / target.lowFactor];
    return stored;
}

inline bool passesMain(float z, float bias, float stored) { return !(z - std::fabs(z) * bias >= stored); }

inline bool passesLayer(float z, float bias, float stored)
{
    return !(z - std::fabs(z) * bias > stored + std::fabs(stored) * 0.0001f + 0.001f);
}

inline uint32_t channel(uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFFu; }

inline float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Bytes from float channels: clamped to 0..255 and truncated, NaN is 255 (clampByte, four at once).
inline lanes::Int4 clampBytes(lanes::Float4 value)
{
    using lanes::Int4;
    const Int4 nan = value != value;
    const Int4 high = value >= lanes::splat(255.0f);
    const Int4 between = (value > lanes::splat(0.0f)) & ~high;
    const Int4 truncated = __builtin_convertvector(std::bit_cast<lanes::Float4>(std::bit_cast<Int4>(value) & between), Int4);
    return truncated | ((nan | high) & 255);
}

// The filtered texel at the weights, a channel a lane (R, G, B, A).
inline lanes::Int4 texelBytes(const RasterItem& item, const Weights& w)
{
    using lanes::floorOf;
    using lanes::splat;
    const Texels& t = item.texture;
    if (!t.present()) return lanes::unpackBytes(item.style.layer == LayerBuffer::Main ? kGrey200 : kOpaqueWhite);
    const TriangleStyle& style = item.style;
    const auto& uv = item.uv;
    float u = (w.w0 * uv[0].u + w.w1 * uv[1].u + w.w2 * uv[2].u) * style.uvScale + style.uOffset;
    float v = (w.w0 * uv[0].v + w.w1 * uv[1].v + w.w2 * uv[2].v) * style.uvScale + style.vOffset;
    if (style.mode == TextureMode::Shimmer) u += 0.03f * std::sin(25.0f * v + style.modeParameter);
    if (style.wrap) {
        u -= floorOf(u);
        v -= floorOf(v);
    }
    u = std::clamp(finiteOrZero(u), 0.0f, 1.0f);
    v = std::clamp(finiteOrZero(v), 0.0f, 1.0f);
    const float fx = static_cast<float>(t.width) * u - 0.5f;
    const float fy = static_cast<float>(t.height) * v - 0.5f;
    const float floorX = floorOf(fx);
    const float floorY = floorOf(fy);
    const uint32_t x0 = static_cast<uint32_t>(std::clamp(floorX, 0.0f, static_cast<float>(t.width - 1)));
    const uint32_t y0 = static_cast<uint32_t>(std::clamp(floorY, 0.0f, static_cast<float>(t.height - 1)));
    const uint32_t x1 = std::min(x0 + 1, t.width - 1);
    const uint32_t y1 = std::min(y0 + 1, t.height - 1);
    const float ax = fx - floorX;
    const float ay = fy - floorY;
    const uint8_t* row0 = t.pixels + uint64_t{y0} * t.width * 4;
    const uint8_t* row1 = t.pixels + uint64_t{y1} * t.width * 4;
    const auto channels = [](const uint8_t* row, uint32_t x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + uint64_t{x} * 4, 4);
        return lanes::toFloats(lanes::unpackBytes(pixel));
    };
    const lanes::Float4 left = splat(1.0f - ax), right = splat(ax);
    const lanes::Float4 top = channels(row0, x0) * left + channels(row0, x1) * right;
    const lanes::Float4 bottom = channels(row1, x0) * left + channels(row1, x1) * right;
    const lanes::Float4 mixed = top * splat(1.0f - ay) + bottom * splat(ay);
    // The fractions lie in 0..1, so the mix is finite and not negative: the
    // nearest integer is mixed + 0.5 truncated, at most 255.
    lanes::Int4 nearest = __builtin_convertvector(mixed + splat(0.5f), lanes::Int4);
    const lanes::Int4 over = nearest > 255;
    nearest = (nearest & ~over) | (over & 255);
    if (style.mode == TextureMode::Desaturate) {
        const float r = static_cast<float>(nearest[0]);
        const float g = static_cast<float>(nearest[1]);
        const float b = static_cast<float>(nearest[2]);
        const float grey = 0.299f * r + 0.587f * g + 0.114f * b;
        const float amount = style.modeParameter;
        nearest = lanes::Int4{static_cast<int32_t>(clampByte(r + (grey - r) * amount)),
                              static_cast<int32_t>(clampByte(g + (grey - g) * amount)),
                              static_cast<int32_t>(clampByte(b + (grey - b) * amount)), nearest[3]};
    }
    return nearest;
}

// The filtered texel at the weights (R, G, B, A in memory order).
inline uint32_t texel(const RasterItem& item, const Weights& w) { return lanes::packBytes(texelBytes(item, w)); }

// The texel lit by the vertex colours at the weights; its alpha kept.
inline uint32_t lit(const RasterItem& item, const Weights& w, lanes::Int4 texelChannels)
{
    using lanes::Float4;
    using lanes::splat;
    const auto& c = item.colours;
    const Float4 light = splat(w.w0) * Float4{c[0].r, c[0].g, c[0].b, 0.0f} +
                         splat(w.w1) * Float4{c[1].r, c[1].g, c[1].b, 0.0f} +
                         splat(w.w2) * Float4{c[2].r, c[2].g, c[2].b, 0.0f};
    lanes::Int4 litChannels = clampBytes(lanes::toFloats(texelChannels) * light);
    litChannels[3] = texelChannels[3];
    return lanes::packBytes(litChannels);
}

inline uint32_t shade(const RasterItem& item, const Weights& w) { return lit(item, w, texelBytes(item, w)); }

// Whether a dissolving triangle draws the pixel.
inline bool dissolveKeeps(uint32_t x, uint32_t y, float threshold)
{
    constexpr uint32_t m = 0x5bd1e995u;
    uint32_t k = y * m;
    k ^= k >> 24;
    k *= m;
    const uint32_t h1 = (k ^ 0xfcd5ccbbu) * m;
    k = x * m;
    k ^= k >> 24;
    k *= m;
    uint32_t h = k ^ h1;
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return threshold <= static_cast<float>(h & 1023u) / 1024.0f;
}

} // namespace qm::layer::shading
