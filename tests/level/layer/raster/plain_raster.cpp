/*
 * Draws triangles and floor shadows into a layer target one pixel at a time, as the reference for
 * the tuned jobs. A triangle is first cut down to a span of rows and columns. Each pixel centre in
 * it then gets three weights, and those drive depth, texture, lighting and blending in turn.
 * Shadows take two separate steps: shadowMask marks the mask texels the shadow triangles cover,
 * and shadow darkens colour from a count map its caller supplies. Both work directly on the
 * caller's target, so earlier draws decide what later ones pass or blend with. The order of float
 * operations and the places where values are truncated are part of the result.
 */
#include "plain_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm::layer::plain {

namespace {


// The share each vertex has in a pixel, in vertex order. Inside the triangle all three are at
// least zero and they sum to about 1.
struct Weights {
    float w0 = 0.0f;
    float w1 = 0.0f;
    float w2 = 0.0f;
};

inline constexpr uint32_t kGrey200 = 0xFFC8C8C8u;
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Twice the signed area of the triangle a, b, p: zero when p lies on the line through a and b,
// with a sign that tells the side. For a (0,0), b (4,0), p (0,4) it is 4 * 4 - 0 * 0 = 16.
inline float edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A byte from a float channel: clamped to 0..255 and truncated; NaN is 255.
inline uint32_t clampByte(float value)
{
    // Tested first because every comparison with NaN is false, so a NaN would fall through to the
    // cast, which is undefined for it.
    if (std::isnan(value)) return 255;
    if (value <= 0.0f) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint32_t>(value);
}

// std::clamp hands a NaN back unchanged, so drawTriangle turns such an item away before it uses
// the opacity.
inline float clampedOpacity(const TriangleStyle& style) { return std::clamp(style.opacity, 0.0f, 1.0f); }

// Opaque items overwrite colour without reading what is there. An opacity of 1 or more counts, and
// a NaN does not.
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

// Fills the span and returns true when there is something to visit. The box is generous: y from
// 2.3 to 5.1 gives rows 2 to 6, and weightsAt then rejects the centres that lie outside.
inline bool spanOf(const LayerTarget& target, const RasterItem& item, uint32_t rowBegin, uint32_t rowEnd, Span& span)
{
    // Finite vertices are needed before the minima and maxima, which give no dependable answer
    // with a NaN among them.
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
    // An item wholly off the target ends up with its first row or column past its last. With y
    // from -5 to -2, firstRow is 0 and endRow is -2. Passing this test also keeps the later casts
    // within the target's size.
    if (!(firstRow <= endRow) || !(firstCol <= endCol)) return false;
    // Signed, so both windings are accepted. Zero would divide by zero in weightsAt, and huge
    // finite vertices can overflow to infinity or NaN, so those are refused too.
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
    // Each weight uses the edge opposite its vertex. Dividing by the signed area makes inside
    // weights positive for either winding. With vertices (0,0), (4,0), (0,4) and area 16, pixel
    // (1,0) has its centre at (1.5, 0.5) and gets 8/16, 6/16 and 2/16, that is 0.5, 0.375 and
    // 0.125.
    w.w0 = edge(v[1].x, v[1].y, v[2].x, v[2].y, px, py) / area;
    w.w1 = edge(v[2].x, v[2].y, v[0].x, v[0].y, px, py) / area;
    w.w2 = edge(v[0].x, v[0].y, v[1].x, v[1].y, px, py) / area;
    // Zero counts as inside, so a centre exactly on an edge shared by two triangles is visited by
    // both, and the depth test or the blend settles the result.
    return w.w0 >= 0.0f && w.w1 >= 0.0f && w.w2 >= 0.0f;
}

inline float depthAt(const RasterItem& item, const Weights& w)
{
    return w.w0 * item.vertices[0].z + w.w1 * item.vertices[1].z + w.w2 * item.vertices[2].z;
}

// A NaN marks a pixel with no depth of its own, and the coarser depth buffer answers for it if
// there is one. With a factor of 2, pixel (7, 5) reads the low entry (3, 2). Without a low buffer
// the NaN is returned, and the depth tests let it pass.
inline float storedDepth(const LayerTarget& target, uint32_t x, uint32_t y)
{
    const float stored = target.depth.data[uint64_t{y} * target.width + x];
    if (std::isnan(stored) && target.hasLowDepth && target.lowDepth != nullptr && target.lowFactor != 0)
        return target.lowDepth[uint64_t{y / target.lowFactor} * target.lowStride + x / target.lowFactor];
    return stored;
}

// Smaller depths are nearer, and a tie fails, so the earlier triangle keeps the pixel. A positive
// bias pulls z nearer: z 10 with bias 0.1 is compared as 9. The test is written negated so that a
// NaN in stored passes; turning it into a plain less-than would reject those pixels.
inline bool passesMain(float z, float bias, float stored) { return !(z - std::fabs(z) * bias >= stored); }

// Looser than passesMain, so that an effect lying on a surface already drawn still shows. Against
// a stored 10 the limit is 10 + 0.001 + 0.001 = 10.002. A NaN in stored passes here as well.
inline bool passesLayer(float z, float bias, float stored)
{
    return !(z - std::fabs(z) * bias > stored + std::fabs(stored) * 0.0001f + 0.001f);
}

inline uint32_t channel(uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFFu; }

// Used ahead of the clamp in texel, since a NaN coordinate would pass through std::clamp and reach
// an integer cast.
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
    // Uses v after scale and offset but before wrapping, so the wave runs on without a break where
    // the texture repeats.
    if (style.mode == TextureMode::Shimmer) u += 0.03f * std::sin(25.0f * v + style.modeParameter);
    if (style.wrap) {
        // Leaves the fractional part, for negative values too: -0.25 becomes -0.25 + 1 = 0.75. An
        // infinite coordinate turns into NaN here, which finiteOrZero then makes 0.
        u -= std::floor(u);
        v -= std::floor(v);
    }
    u = std::clamp(finiteOrZero(u), 0.0f, 1.0f);
    v = std::clamp(finiteOrZero(v), 0.0f, 1.0f);
    // Texel centres sit at half positions, hence the 0.5. With width 4 and u 0.5, fx is 1.5, which
    // blends texels 1 and 2 in equal parts.
    const float fx = static_cast<float>(t.width) * u - 0.5f;
    const float fy = static_cast<float>(t.height) * v - 0.5f;
    const float floorX = std::floor(fx);
    const float floorY = std::floor(fy);
    const uint32_t x0 = static_cast<uint32_t>(std::clamp(floorX, 0.0f, static_cast<float>(t.width - 1)));
    const uint32_t y0 = static_cast<uint32_t>(std::clamp(floorY, 0.0f, static_cast<float>(t.height - 1)));
    // The last column is its own right neighbour, which keeps the read inside the picture, also
    // when it is one texel wide.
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
        // Rounds to nearest, so 99.6 gives 100. The other callers of clampByte truncate, and
        // moving the rounding into it would change their bytes.
        out |= clampByte(std::floor(mixed + 0.5f)) << (8 * c);
    }
    // Moves each channel towards a weighted grey by the mode parameter, leaving alpha alone. For
    // 200, 100, 50 the grey is 59.8 + 58.7 + 5.7 = 124.2, and an amount of 0.5 takes red to 162.1,
    // stored as 162.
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
    // Vertex colours may exceed 1 and brighten the texel until clampByte stops it: 200 * 1.5 = 300
    // is stored as 255.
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


// A failed exchange reloads seen with the current value, so the loop either tries again or stops
// once another thread has stored something as low. Relaxed order is enough for the value itself;
// nothing else is published through it.
template <class T>
void atomicMin(std::atomic<T>& value, T candidate)
{
    T seen = value.load(std::memory_order_relaxed);
    while (candidate < seen && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}

template <class T>
void atomicMax(std::atomic<T>& value, T candidate)
{
    T seen = value.load(std::memory_order_relaxed);
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}


} // namespace

void drawTriangle(LayerTarget& target, const RasterItem& item)
{
    const uint32_t rowBegin = 0, rowEnd = target.height;
    Span span;
    if (!target.created || std::isnan(item.style.opacity) || !spanOf(target, item, rowBegin, rowEnd, span)) return;
    const TriangleStyle& style = item.style;
    const bool toLayer = style.layer != LayerBuffer::Main;
    const bool opaque = isOpaque(item);
    // An additive item with screenBlend set goes to the screen buffer. For Main the flag has no
    // effect, as the pointer stays null.
    uint32_t* layerPixels =
        !toLayer ? nullptr : (style.layer == LayerBuffer::Screen || style.screenBlend ? target.screen.data : target.additive.data);
    if (toLayer && layerPixels == nullptr) return;
    const float opacity = clampedOpacity(style);

    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        // A triangle is convex, so its pixels in a row are contiguous. The first miss after a hit
        // therefore ends the row, while misses before the first hit are skipped.
        bool inside = false;
        for (uint32_t x = span.colFirst; x < span.colEnd; ++x) {
            Weights w;
            if (!weightsAt(item, span.area, x, y, w)) {
                if (inside) break;
                continue;
            }
            inside = true;
            const uint64_t at = uint64_t{y} * target.width + x;
            const float z = depthAt(item, w);
            const float stored = storedDepth(target, x, y);

            // Layer buffers take colour alone. Item opacity and texel alpha are not read here, and
            // depth is tested but not written, so effects do not hide one another.
            if (toLayer) {
                if (!passesLayer(z, style.depthBias, stored)) continue;
                if (style.mode == TextureMode::Dissolve && !dissolveKeeps(x, y, style.modeParameter)) continue;
                const uint32_t src = shade(item, w);
                const uint32_t dst = layerPixels[at];
                uint32_t out = 0xFF000000u;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t s = channel(src, c), d = channel(dst, c);
                    // The screen blend approaches 255 without passing it, while the additive one
                    // is cut off there. For d 100 and s 100, screen gives 100 * 155 / 255 + 100 =
                    // 160 in whole numbers, additive 200.
                    const uint32_t mixed = layerPixels == target.screen.data ? d * (255 - s) / 255 + s : std::min(255u, d + s);
                    out |= mixed << (8 * c);
                }
                layerPixels[at] = out;
                continue;
            }
            if (!passesMain(z, style.depthBias, stored)) continue;
            if (opaque) {
                if (style.writeDepth) target.depth.data[at] = z;
                // The overlay pixel would otherwise still cover the opaque one just drawn beneath
                // it.
                if (target.overlay != nullptr && (target.overlay[at] >> 24) != 0) target.overlay[at] = 0;
                target.colour.data[at] = (shade(item, w) & 0x00FFFFFFu) | 0xFF000000u;
                continue;
            }
            if (style.mode == TextureMode::Dissolve && !dissolveKeeps(x, y, style.modeParameter)) continue;
            const uint32_t src = shade(item, w);
            float a = opacity;
            if (style.textureAlpha) {
                a = static_cast<float>(channel(src, 3)) * opacity / 255.0f;
                // Must come before the depth write: a fully transparent texel leaves no depth
                // behind, so what is drawn later still shows through the hole.
                if (!(a > 0.0f)) continue;
            }
            if (style.writeDepth) target.depth.data[at] = z;
            // Fades the overlay's colour by what the new pixel covers and keeps its alpha byte. A
            // channel of 200 under a coverage of 0.25 becomes 150.
            if (target.overlay != nullptr && (target.overlay[at] >> 24) != 0) {
                const uint32_t o = target.overlay[at];
                target.overlay[at] = clampByte(static_cast<float>(channel(o, 0)) * (1.0f - a)) |
                              clampByte(static_cast<float>(channel(o, 1)) * (1.0f - a)) << 8 |
                              clampByte(static_cast<float>(channel(o, 2)) * (1.0f - a)) << 16 | (o & 0xFF000000u);
            }
            const uint32_t dst = target.colour.data[at];
            // Colour is stored unmultiplied by alpha, so the blend weighs both sides by alpha and
            // divides by the resulting one. Over an empty pixel da is 0, out equals a, and the
            // source colour comes through whole. Over an opaque 100, a source of 200 at a 0.5
            // gives 150 with out 1.
            const float da = static_cast<float>(channel(dst, 3)) / 255.0f;
            const float out = (1.0f - a) * da + a;
            // Both sides fully transparent would divide by zero below.
            if (!(out > 0.0f)) continue;
            uint32_t result = 0;
            for (int c = 0; c < 3; ++c) {
                const float mixed = (da * (1.0f - a) * static_cast<float>(channel(dst, c)) +
                                     a * static_cast<float>(channel(src, c))) / out;
                result |= clampByte(mixed) << (8 * c);
            }
            target.colour.data[at] = result | clampByte(out * 255.0f) << 24;
        }
    }
}


void shadowMask(LayerTarget& target)
{
    // Walks the mask in strips of 32 rows and clips each triangle to the strip. Texels are only
    // ever set to 1, so neither the order of triangles nor their overlap changes the result.
    for (int32_t start = 0; start < static_cast<int32_t>(kMaskSide); start += 32) {
        const float top = static_cast<float>(start);
        for (const ShadowTriangle& tri : target.shadowTris) {
            const auto& p = tri.points;
            if (!std::all_of(p.begin(), p.end(), [](float f) { return std::isfinite(f); })) continue;
            const float minY = std::min({p[1], p[3], p[5]});
            const float maxY = std::max({p[1], p[3], p[5]});
            if (maxY < top - 1.0f || minY > top + 33.0f) continue;
            const float minX = std::min({p[0], p[2], p[4]});
            const float maxX = std::max({p[0], p[2], p[4]});
            // The uneven limits make the loops empty for triangles off the side. A minX of 600
            // gives a first column of 512 against a last of at most 511; a maxX of -20 gives a
            // last of -1 against a first of 0.
            const int32_t colFirst = static_cast<int32_t>(std::clamp(std::floor(minX), 0.0f, 512.0f));
            const int32_t colLast = static_cast<int32_t>(std::clamp(std::ceil(maxX), -1.0f, 511.0f));
            const int32_t rowFirst = std::max(static_cast<int32_t>(std::clamp(std::floor(minY), 0.0f, 512.0f)), start);
            const int32_t rowLast = std::min(static_cast<int32_t>(std::clamp(std::ceil(maxY), -1.0f, 511.0f)), start + 31);
            const float d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
            // Skips triangles too thin to divide by. The negated form also catches a NaN from
            // overflowing products.
            if (!(std::fabs(d) >= 1e-6f)) continue;
            for (int32_t y = rowFirst; y <= rowLast; ++y)
                for (int32_t x = colFirst; x <= colLast; ++x)
                    if (shadowCovers(tri, d, x, y)) target.mask.data[y * kMaskSide + x] = 1;
        }
    }
}

bool shadowCovers(const ShadowTriangle& tri, float d, int32_t x, int32_t y)
{
    const auto& p = tri.points;
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    // s and t measure how far the texel centre lies along the sides from the first point to the
    // second and third. For (0,0), (4,0), (0,4) with d 16, texel (1, 0) gives s 6/16 and t 2/16, a
    // sum of 0.5, so it is covered. Dividing by the signed d makes the winding irrelevant, and
    // edges count as covered.
    const float s = ((px - p[0]) * (p[5] - p[1]) - (py - p[1]) * (p[4] - p[0])) / d;
    const float t = ((py - p[1]) * (p[2] - p[0]) - (px - p[0]) * (p[3] - p[1])) / d;
    return s >= 0.0f && t >= 0.0f && s + t <= 1.0f;
}


void shadow(ShadowJob& job)
{
    LayerTarget& target = *job.target;
    const uint32_t cell = std::max(target.scale, 1u);
    const uint32_t cellsWide = target.width / cell;
    const uint32_t cellsHigh = target.height / cell;
    // Cells are shared among 8 by 8 groups, with the last row and column taking the remainder.
    // With 20 cell rows the height is 2, and rows 14 to 19 all belong to group row 7. Below 8
    // cells the size is held at 1, and the groups past the edge have no cells.
    const uint32_t groupHeight = std::max(1u, cellsHigh / 8);
    const uint32_t groupWidth = std::max(1u, cellsWide / 8);
    const ShadowCamera& cam = job.camera;
    for (;;) {
        // Claims the next 8 rows of cells, so each strip is done once however many callers share
        // the job. The counter is left past stripCount, so a finished job does nothing until it is
        // reset.
        const uint64_t strip = job.nextStrip.fetch_add(1, std::memory_order_relaxed);
        if (strip >= job.stripCount) return;
        uint32_t tested = 0;
        uint32_t hiddenLow = 0;
        PixelRect local[8];
        const uint32_t rowFirst = static_cast<uint32_t>(strip * 8);
        const uint32_t rowEnd = std::min(rowFirst + 8, cellsHigh);
        uint32_t groupRow = 0;
        for (uint32_t r = rowFirst; r < rowEnd; ++r) {
            groupRow = std::min(r / groupHeight, 7u);
            const ShadowGroup* groups = &target.shadowGroups[groupRow * 8];
            if (std::none_of(groups, groups + 8, [](const ShadowGroup& g) { return g.active != 0; })) continue;
            for (uint32_t j = 0; j < 8; ++j) {
                if (groups[j].active == 0) continue;
                const uint32_t cellFirst = j * groupWidth;
                const uint32_t cellEnd = j == 7 ? cellsWide : std::min((j + 1) * groupWidth, cellsWide);
                const float height = groups[j].floorHeight;
                for (uint32_t c = cellFirst; c < cellEnd; ++c) {
                    bool touched = false;
                    for (uint32_t y = r * cell; y < (r + 1) * cell; ++y) {
                        const GridEntry& row = target.rows.data[y];
                        for (uint32_t x = c * cell; x < (c + 1) * cell; ++x) {
                            const GridEntry& col = target.columns.data[x];
                            const uint8_t* map = job.countMap;
                            // Blends four neighbouring counts by the fractions in the row and
                            // column tables. Between counts of 0 and 4 with a column fraction of
                            // 0.25 and a row fraction of 0, coverage is 1.
                            const float coverage =
                                (1.0f - row.frac) * ((1.0f - col.frac) * map[row.c0 * 256 + col.c0] +
                                                     col.frac * map[row.c0 * 256 + col.c1]) +
                                row.frac * ((1.0f - col.frac) * map[row.c1 * 256 + col.c0] +
                                            col.frac * map[row.c1 * 256 + col.c1]);
                            // Uncovered pixels are neither counted as tested nor included in the
                            // group corners.
                            if (!(coverage > 0.0f)) continue;
                            const float worldY = target.scrollY + row.base;
                            float plane = 0.0f;
                            if (!cam.on) {
                                plane = -(worldY + 2.0f * height / 1.4121f);
                            } else {
                                const float worldX = target.scrollX + col.base;
                                // How fast the view ray through this pixel changes height per unit
                                // of depth. Dividing the height still to cover by it gives the
                                // depth at which the ray meets the shadow's floor.
                                const float rate = cam.forwardHeight +
                                                   cam.rightHeight * (worldX - cam.centreX) / cam.focalX +
                                                   cam.upHeight * (cam.centreY - worldY) / cam.focalY;
                                // A ray almost level with the floor would divide by nearly zero.
                                // Infinity puts the floor behind any finite stored depth.
                                plane = std::fabs(rate) < 1e-6f ? INFINITY
                                                                : (height * cam.worldScale - cam.eyeHeight) / rate;
                            }
                            const uint64_t at = uint64_t{y} * target.width + x;
                            const float stored = storedDepth(target, x, y);
                            ++tested;
                            // Set before the depth test, so the corners include cells whose shadow
                            // turns out hidden, in step with the tested count.
                            touched = true;
                            if (plane - job.bias > stored) {
                                // Counts pixels hidden on the strength of the low depth alone,
                                // their own entry being NaN.
                                if (std::isnan(target.depth.data[at]) && cell >= 2) ++hiddenLow;
                                if (target.debugShadow) target.colour.data[at] = 0xFF0000FFu;
                                continue;
                            }
                            // A coverage of 4 at strength 1 gives full black. A coverage of 2
                            // gives 0.5, which takes a channel of 200 to 100.
                            const float s = std::clamp(coverage * job.strength * 0.25f, 0.0f, 1.0f);
                            const uint32_t pixel = target.colour.data[at];
                            // A drawn pixel is darkened and keeps its alpha. An empty one becomes
                            // black with the shadow's strength as alpha, so 0.5 stores 127, and
                            // the shadow can still fall on whatever lies behind the layer.
                            if ((pixel >> 24) != 0) {
                                uint32_t out = pixel & 0xFF000000u;
                                for (int k = 0; k < 3; ++k)
                                    out |= clampByte(static_cast<float>(channel(pixel, k)) *
                                                              (1.0f - s))
                                           << (8 * k);
                                target.colour.data[at] = out;
                            } else {
                                target.colour.data[at] = clampByte(s * 255.0f) << 24;
                            }
                        }
                    }
                    // In cells, with the far corner exclusive.
                    if (touched) local[j].widen(c, r, c + 1, r + 1);
                }
            }
            // A strip may span two group rows: flush at each change.
            const bool lastOfGroupRow = r + 1 == rowEnd || std::min((r + 1) / groupHeight, 7u) != groupRow;
            if (lastOfGroupRow) {
                for (uint32_t j = 0; j < 8; ++j) {
                    if (local[j].empty()) continue;
                    const size_t g = groupRow * 8 + j;
                    atomicMin(job.groupMinX[g], uint64_t{local[j].minX});
                    atomicMin(job.groupMinY[g], uint64_t{local[j].minY});
                    atomicMax(job.groupMaxX[g], uint64_t{local[j].maxX});
                    atomicMax(job.groupMaxY[g], uint64_t{local[j].maxY});
                    // Emptied so that the next group row in this strip does not inherit this one's
                    // corners.
                    local[j] = PixelRect{};
                }
            }
        }
        job.tested.fetch_add(tested, std::memory_order_relaxed);
        job.hiddenLow.fetch_add(hiddenLow, std::memory_order_relaxed);
    }
}

} // namespace qm::layer::plain
