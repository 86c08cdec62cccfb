// The per-pixel steps every raster path shares (coverage weights, stored
// depth, texel, lit colour, dissolve), kept in one place so that a pixel
// drawn at once and one resolved later from its weights get the same bytes.
// Inside this module only.
#pragma once

#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_lanes.h"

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

inline bool finiteVertices(const std::array<ScreenVertex, 3>& vertices)
{
    for (const ScreenVertex& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

inline bool finiteVertices(const RasterItem& item) { return finiteVertices(item.vertices); }

inline bool spanOf(const LayerTarget& target, const std::array<ScreenVertex, 3>& v, uint32_t rowBegin, uint32_t rowEnd,
                   Span& span)
{
    if (target.width == 0 || target.height == 0 || !finiteVertices(v)) return false;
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

inline bool spanOf(const LayerTarget& target, const RasterItem& item, uint32_t rowBegin, uint32_t rowEnd, Span& span)
{
    return spanOf(target, item.vertices, rowBegin, rowEnd, span);
}

// Visits every pixel of the span whose centre the triangle covers, row by
// row, left to right, with its three weights; inside when all three are at
// least 0. A row ends at its first outside pixel after an inside one.
// Weight k at centre p is the edge function of the edge a→b (a = vertex
// k + 1, b = vertex k + 2), (bx − ax)(py − ay) − (by − ay)(px − ax), divided
// by the signed area, rounded after every operation in that order (the
// module has no fused multiply-add): four pixels are weighed at once and
// every lane gives the bits of that one-pixel formula, whatever the worker
// count or path. A lane whose edge value is below zero by more than the
// quotient could round away (or NaN) is outside without a division.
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
            // Below 2^22 the lane centres are exact sums; past it each lane
            // converts its own column as the one-pixel formula does.
            const Float4 px = x < (1u << 22) ? splat(static_cast<float>(x)) + centres
                                             : Float4{static_cast<float>(x), static_cast<float>(x + 1),
                                                      static_cast<float>(x + 2), static_cast<float>(x + 3)} +
                                                   splat(0.5f);
            const Float4 e0 = rowTerm[0] - alongY[0] * (px - from[0]);
            const Float4 e1 = rowTerm[1] - alongY[1] * (px - from[1]);
            const Float4 e2 = rowTerm[2] - alongY[2] * (px - from[2]);
            uint32_t covered =
                lanes::laneBits((e0 * sign >= margin) & (e1 * sign >= margin) & (e2 * sign >= margin)) & valid;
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

// Whether shadeFour serves these four items together: none shimmering (a
// sine a pixel), textures small enough that texel indices are exact in
// 32-bit lanes, and the same kind of sampling in every lane.
inline bool shadeFourAtOnce(const RasterItem* const (&items)[4])
{
    const RasterItem& first = *items[0];
    for (const RasterItem* item : items) {
        if (item->style.mode == TextureMode::Shimmer || item->style.mode != first.style.mode ||
            item->style.wrap != first.style.wrap || item->style.layer != first.style.layer ||
            item->texture.present() != first.texture.present())
            return false;
        if (item->texture.present() && (item->texture.width >= (1u << 24) || item->texture.height >= (1u << 24)))
            return false;
    }
    return true;
}

// shade for four pixels at once, a pixel (and its item) a lane: the same
// operations lane by lane, so the same bytes as four calls of shade. With
// `kOneItem` every lane's item is the first, whose fields are read once.
template <bool kOneItem>
__attribute__((always_inline)) inline lanes::UInt4 shadeFour(const RasterItem* const (&items)[4], lanes::Float4 w0, lanes::Float4 w1, lanes::Float4 w2)
{
    using lanes::Float4;
    using lanes::Int4;
    using lanes::splat;
    using lanes::UInt4;
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    const auto gather = [&](auto field) {
        if constexpr (kOneItem) return splat(field(*items[0]));
        else return Float4{field(*items[0]), field(*items[1]), field(*items[2]), field(*items[3])};
    };
    const RasterItem& first = *items[0];
    Int4 channels[4];
    if (!first.texture.present()) {
        const Int4 bytes = lanes::unpackBytes(first.style.layer == LayerBuffer::Main ? kGrey200 : kOpaqueWhite);
        for (int c = 0; c < 4; ++c) channels[c] = Int4{} + bytes[c];
    } else {
        const auto coordinate = [&](float TexCoord::*part, float TriangleStyle::*offset) {
            const Float4 at = w0 * gather([&](const RasterItem& i) { return i.uv[0].*part; }) +
                              w1 * gather([&](const RasterItem& i) { return i.uv[1].*part; }) +
                              w2 * gather([&](const RasterItem& i) { return i.uv[2].*part; });
            return at * gather([](const RasterItem& i) { return i.style.uvScale; }) +
                   gather([&](const RasterItem& i) { return i.style.*offset; });
        };
        Float4 u = coordinate(&TexCoord::u, &TriangleStyle::uOffset);
        Float4 v = coordinate(&TexCoord::v, &TriangleStyle::vOffset);
        if (first.style.wrap) {
            u = u - lanes::floorOf(u);
            v = v - lanes::floorOf(v);
        }
        // finiteOrZero, then the clamp to 0..1.
        const auto unit = [&](Float4 value) {
            const Float4 magnitude = std::bit_cast<Float4>(std::bit_cast<Int4>(value) & 0x7FFFFFFF);
            value = lanes::select(magnitude <= splat(3.40282347e38f), value, zero);
            value = lanes::select(value < zero, zero, value);
            return lanes::select(one < value, one, value);
        };
        u = unit(u);
        v = unit(v);
        const auto sizes = [&](uint32_t Texels::*side) {
            if constexpr (kOneItem) return Int4{} + static_cast<int32_t>(items[0]->texture.*side);
            else
                return Int4{static_cast<int32_t>(items[0]->texture.*side), static_cast<int32_t>(items[1]->texture.*side),
                            static_cast<int32_t>(items[2]->texture.*side), static_cast<int32_t>(items[3]->texture.*side)};
        };
        const Int4 widths = sizes(&Texels::width);
        const Int4 heights = sizes(&Texels::height);
        const Float4 fx = lanes::toFloats(widths) * u - splat(0.5f);
        const Float4 fy = lanes::toFloats(heights) * v - splat(0.5f);
        const Float4 floorX = lanes::floorOf(fx);
        const Float4 floorY = lanes::floorOf(fy);
        const Int4 lastX = widths - 1, lastY = heights - 1;
        const auto index = [&](Float4 value, Int4 lastIndex) {
            const Float4 last = lanes::toFloats(lastIndex);
            value = lanes::select(value < zero, zero, value);
            return __builtin_convertvector(lanes::select(last < value, last, value), Int4);
        };
        const Int4 x0 = index(floorX, lastX), y0 = index(floorY, lastY);
        const Int4 x1 = lanes::select(x0 + 1 < lastX, x0 + 1, lastX);
        const Int4 y1 = lanes::select(y0 + 1 < lastY, y0 + 1, lastY);
        const Float4 ax = fx - floorX, ay = fy - floorY;
        const auto corner = [&](Int4 x, Int4 y) {
            uint32_t pixels[4];
            for (int lane = 0; lane < 4; ++lane) {
                const Texels& t = items[kOneItem ? 0 : lane]->texture;
                std::memcpy(&pixels[lane],
                            t.pixels + (uint64_t{static_cast<uint32_t>(y[lane])} * t.width + static_cast<uint32_t>(x[lane])) * 4,
                            4);
            }
            return UInt4{pixels[0], pixels[1], pixels[2], pixels[3]};
        };
        const UInt4 c00 = corner(x0, y0), c10 = corner(x1, y0), c01 = corner(x0, y1), c11 = corner(x1, y1);
        const Float4 left = one - ax, up = one - ay;
        for (int c = 0; c < 4; ++c) {
            const auto channel = [&](UInt4 pixels) {
                return lanes::toFloats(std::bit_cast<Int4>((pixels >> (8 * c)) & 0xFFu));
            };
            const Float4 top = channel(c00) * left + channel(c10) * ax;
            const Float4 bottom = channel(c01) * left + channel(c11) * ax;
            const Float4 mixed = top * up + bottom * ay;
            const Int4 nearest = __builtin_convertvector(mixed + splat(0.5f), Int4);
            channels[c] = lanes::select(nearest > 255, Int4{} + 255, nearest);
        }
        if (first.style.mode == TextureMode::Desaturate) {
            const Float4 r = lanes::toFloats(channels[0]), g = lanes::toFloats(channels[1]), b = lanes::toFloats(channels[2]);
            const Float4 grey = splat(0.299f) * r + splat(0.587f) * g + splat(0.114f) * b;
            const Float4 amount = gather([](const RasterItem& i) { return i.style.modeParameter; });
            channels[0] = clampBytes(r + (grey - r) * amount);
            channels[1] = clampBytes(g + (grey - g) * amount);
            channels[2] = clampBytes(b + (grey - b) * amount);
        }
    }
    const auto litChannel = [&](float VertexColour::*part, Int4 texelChannel) {
        const Float4 light = w0 * gather([&](const RasterItem& i) { return i.colours[0].*part; }) +
                             w1 * gather([&](const RasterItem& i) { return i.colours[1].*part; }) +
                             w2 * gather([&](const RasterItem& i) { return i.colours[2].*part; });
        return std::bit_cast<UInt4>(clampBytes(lanes::toFloats(texelChannel) * light));
    };
    return litChannel(&VertexColour::r, channels[0]) | litChannel(&VertexColour::g, channels[1]) << 8 |
           litChannel(&VertexColour::b, channels[2]) << 16 | std::bit_cast<UInt4>(channels[3]) << 24;
}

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
