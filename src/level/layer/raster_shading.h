// The per-pixel steps every raster path shares (coverage weights, stored
// depth, texel, lit colour, dissolve), kept in one place so that a pixel
// drawn at once and one resolved later from its weights get the same bytes.
// Inside this module only.
#pragma once

#include "level/layer/layer_target.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    const float firstRow = std::max(std::floor(minY), std::max(static_cast<float>(rowBegin), 0.0f));
    const float endRow = std::min(std::ceil(maxY), lastRow);
    const float firstCol = std::max(std::floor(minX), 0.0f);
    const float endCol = std::min(std::ceil(maxX), static_cast<float>(target.width) - 1.0f);
    if (!(firstRow <= endRow) || !(firstCol <= endCol)) return false;
    span.area = edge(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
    if (!std::isfinite(span.area) || span.area == 0.0f) return false;
    span.rowFirst = static_cast<uint32_t>(firstRow);
    span.rowEnd = static_cast<uint32_t>(endRow) + 1;
    span.colFirst = static_cast<uint32_t>(firstCol);
    span.colEnd = static_cast<uint32_t>(endCol) + 1;
    return true;
}

// The weights of the pixel centre; false when it lies outside.
inline bool weightsAt(const RasterItem& item, float area, uint32_t x, uint32_t y, Weights& w)
{
    const auto& v = item.vertices;
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    w.w0 = edge(v[1].x, v[1].y, v[2].x, v[2].y, px, py) / area;
    w.w1 = edge(v[2].x, v[2].y, v[0].x, v[0].y, px, py) / area;
    w.w2 = edge(v[0].x, v[0].y, v[1].x, v[1].y, px, py) / area;
    return w.w0 >= 0.0f && w.w1 >= 0.0f && w.w2 >= 0.0f;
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

// The filtered texel at the weights (R, G, B, A in memory order).
inline uint32_t texel(const RasterItem& item, const Weights& w)
{
    const Texels& t = item.texture;
    if (!t.present()) return item.style.layer == LayerBuffer::Main ? kGrey200 : kOpaqueWhite;
    const TriangleStyle& style = item.style;
    const auto& uv = item.uv;
    float u = (w.w0 * uv[0].u + w.w1 * uv[1].u + w.w2 * uv[2].u) * style.uvScale + style.uOffset;
    float v = (w.w0 * uv[0].v + w.w1 * uv[1].v + w.w2 * uv[2].v) * style.uvScale + style.vOffset;
    if (style.mode == TextureMode::Shimmer) u += 0.03f * std::sin(25.0f * v + style.modeParameter);
    if (style.wrap) {
        u -= std::floor(u);
        v -= std::floor(v);
    }
    u = std::clamp(finiteOrZero(u), 0.0f, 1.0f);
    v = std::clamp(finiteOrZero(v), 0.0f, 1.0f);
    const float fx = static_cast<float>(t.width) * u - 0.5f;
    const float fy = static_cast<float>(t.height) * v - 0.5f;
    const float floorX = std::floor(fx);
    const float floorY = std::floor(fy);
    const uint32_t x0 = static_cast<uint32_t>(std::clamp(floorX, 0.0f, static_cast<float>(t.width - 1)));
    const uint32_t y0 = static_cast<uint32_t>(std::clamp(floorY, 0.0f, static_cast<float>(t.height - 1)));
    const uint32_t x1 = std::min(x0 + 1, t.width - 1);
    const uint32_t y1 = std::min(y0 + 1, t.height - 1);
    const float ax = fx - floorX;
    const float ay = fy - floorY;
    const auto at = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = t.pixels + (uint64_t{y} * t.width + x) * 4;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    };
    const uint32_t c00 = at(x0, y0), c10 = at(x1, y0), c01 = at(x0, y1), c11 = at(x1, y1);
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const float top = static_cast<float>(channel(c00, c)) * (1.0f - ax) + static_cast<float>(channel(c10, c)) * ax;
        const float bottom =
            static_cast<float>(channel(c01, c)) * (1.0f - ax) + static_cast<float>(channel(c11, c)) * ax;
        const float mixed = top * (1.0f - ay) + bottom * ay;
        out |= clampByte(std::floor(mixed + 0.5f)) << (8 * c);
    }
    if (style.mode == TextureMode::Desaturate) {
        const float r = static_cast<float>(channel(out, 0));
        const float g = static_cast<float>(channel(out, 1));
        const float b = static_cast<float>(channel(out, 2));
        const float grey = 0.299f * r + 0.587f * g + 0.114f * b;
        const float amount = style.modeParameter;
        out = clampByte(r + (grey - r) * amount) | clampByte(g + (grey - g) * amount) << 8 |
              clampByte(b + (grey - b) * amount) << 16 | (out & 0xFF000000u);
    }
    return out;
}

// The texel lit by the vertex colours at the weights; its alpha kept.
inline uint32_t lit(const RasterItem& item, const Weights& w, uint32_t texelColour)
{
    const auto& c = item.colours;
    const float r = w.w0 * c[0].r + w.w1 * c[1].r + w.w2 * c[2].r;
    const float g = w.w0 * c[0].g + w.w1 * c[1].g + w.w2 * c[2].g;
    const float b = w.w0 * c[0].b + w.w1 * c[1].b + w.w2 * c[2].b;
    return clampByte(static_cast<float>(channel(texelColour, 0)) * r) |
           clampByte(static_cast<float>(channel(texelColour, 1)) * g) << 8 |
           clampByte(static_cast<float>(channel(texelColour, 2)) * b) << 16 | (texelColour & 0xFF000000u);
}

inline uint32_t shade(const RasterItem& item, const Weights& w) { return lit(item, w, texel(item, w)); }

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
