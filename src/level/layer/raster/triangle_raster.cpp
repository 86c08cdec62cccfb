// Triangle submission and the direct rasteriser of the layer target.
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/eight_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading.h"

#include <cmath>
#include <cstring>
#include <limits>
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

// An item written to the queue with streaming stores: an item's place is
// 8-byte aligned, so an 8-byte store first where it is not 16-byte aligned.
void streamItem(RasterItem& to, const RasterItem& from)
{
#if defined(__SSE2__) && defined(__x86_64__)
    static_assert(sizeof(RasterItem) % 8 == 0 && alignof(RasterItem) >= 8);
    auto* out = reinterpret_cast<unsigned char*>(&to);
    const auto* in = reinterpret_cast<const unsigned char*>(&from);
    const auto word = [&](size_t at) {
        long long value;
        std::memcpy(&value, in + at, sizeof(value));
        _mm_stream_si64(reinterpret_cast<long long*>(out + at), value);
    };
    size_t at = 0;
    if ((reinterpret_cast<uintptr_t>(out) & 15) != 0) {
        word(0);
        at = 8;
    }
    for (; at + 16 <= sizeof(RasterItem); at += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)));
    if (at < sizeof(RasterItem)) word(at);
#else
    std::memcpy(static_cast<void*>(&to), &from, sizeof(RasterItem));
#endif
}

// The queue half as large again (at least 32 items); false when it cannot grow.
bool growQueue(LayerTarget& target)
{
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
    target.sharedItems = 0;  // fresh memory no other thread has read
    return true;
}

// Room for one more queued item; false when the queue cannot grow.
bool roomForItem(LayerTarget& target) { return target.itemCount < target.itemCapacity || growQueue(target); }

// Room for `more` queued items, grown as one item at a time would grow it;
// false when it cannot grow that far.
bool roomForItems(LayerTarget& target, uint64_t more)
{
    while (target.itemCapacity - target.itemCount < more)
        if (!growQueue(target)) return false;
    return true;
}

// The widening of the dirty rectangles and flags a triangle submitted with
// the style and bounds gives, as `addTriangle` does it.
void widenFor(LayerTarget& target, const TriangleStyle& style, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    if (style.layer != LayerBuffer::Main) {
        target.rects[kEffectRect].widen(x0, y0, x1, y1);
        (style.layer == LayerBuffer::Screen || style.screenBlend ? target.screenUsed : target.additiveUsed) = true;
        return;
    }
    target.rects[0].widen(x0, y0, x1, y1);
    if (target.rectCount == 0) {
        target.rects[1] = PixelRect{};
        target.rectCount = 1;
    }
    target.rects[std::min<uint64_t>(target.rectCount, kBatchRects)].widen(x0, y0, x1, y1);
}

// A mesh's triangles are screened four at a time, this many to a chunk whose
// kept ones are then written in order.
constexpr size_t kScreenChunk = 256;

// What screening a chunk keeps: the triangles' indices in order and the
// union of their clipped bounds (render pixels, the maxima inclusive).
struct ScreenedChunk {
    std::array<uint32_t, kScreenChunk> kept;
    uint32_t count = 0;
    lanes::Float4 minX, minY, maxX, maxY;
};

// The triangles first .. end − 1 of the list that `addTriangle` would keep
// (and, culling, that face the viewer), with the one-triangle operations per
// lane: corners below the count, finite, clipped bounds not empty, twice the
// area finite and at least 1e-6. With `finite` every point is known to be
// finite and the depth keys are not read.
QM_LAYER_CLONES void screenChunk(const LayerTarget& target, const ScreenVertex* points,
                                 std::span<const std::array<uint32_t, 3>> triangles, size_t first, size_t end,
                                 size_t vertexCount, bool cull, bool finite, ScreenedChunk& out)
{
    using namespace lanes;
    const Float4 zero = splat(0.0f), infinity = splat(std::numeric_limits<float>::infinity());
    const Float4 sizeX = splat(static_cast<float>(target.width)), sizeY = splat(static_cast<float>(target.height));
    const Float4 lastX = sizeX - splat(1.0f), lastY = sizeY - splat(1.0f);
    const auto whole = [](Float4 v) { return toFloats(__builtin_convertvector(v, Int4)); };
    // max(floor(lo), 0), or the size when that is past the last column (the
    // bounds are then empty either way): below 2^31 and not negative, the
    // floor is the truncation. NaN gives 0; its lane is dropped for its area.
    const auto firstCell = [&](Float4 lo, Float4 size) { return whole(least(size, most(zero, lo))); };
    // min(ceil(hi), last), or −1 where that is below 0 (empty bounds either way).
    const auto lastCell = [&](Float4 hi, Float4 last) {
        const Float4 clamped = most(splat(-1.0f), least(last, hi));
        const Float4 truncated = whole(clamped);
        return truncated + std::bit_cast<Float4>((truncated < clamped) & std::bit_cast<Int4>(splat(1.0f)));
    };
    // Kept in registers while the loop runs (the list's writes could
    // otherwise reach them), stored once after it.
    uint32_t count = 0;
    Float4 boundsMinX = infinity, boundsMinY = infinity, boundsMaxX = -infinity, boundsMaxY = -infinity;
    for (size_t t = first; t < end; t += 4) {
        std::array<std::array<uint32_t, 3>, 4> tri{};
        Int4 valid{};
        for (size_t j = 0; j < 4; ++j) {
            if (t + j >= end) continue;
            const std::array<uint32_t, 3>& c = triangles[t + j];
            if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
            tri[j] = c;
            valid[j] = -1;
        }
        std::array<std::array<Float4, 3>, 3> p;  // [corner][axis]
        for (size_t c = 0; c < 3; ++c) {
            const ScreenVertex& v0 = points[tri[0][c]];
            const ScreenVertex& v1 = points[tri[1][c]];
            const ScreenVertex& v2 = points[tri[2][c]];
            const ScreenVertex& v3 = points[tri[3][c]];
            p[c] = {Float4{v0.x, v1.x, v2.x, v3.x}, Float4{v0.y, v1.y, v2.y, v3.y}};
            if (!finite) p[c][2] = Float4{v0.z, v1.z, v2.z, v3.z};
        }
        // A finite value times zero is zero; an infinity or NaN gives NaN.
        Float4 nonFinite = zero;
        for (size_t c = 0; c < 3 && !finite; ++c)
            for (size_t axis = 0; axis < 3; ++axis) nonFinite = nonFinite + p[c][axis] * zero;
        const Float4 area2 = (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]) - (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]);
        const Float4 size = std::bit_cast<Float4>(std::bit_cast<Int4>(area2) & 0x7FFFFFFF);
        const Float4 loX = least(least(p[0][0], p[1][0]), p[2][0]), hiX = most(most(p[0][0], p[1][0]), p[2][0]);
        const Float4 loY = least(least(p[0][1], p[1][1]), p[2][1]), hiY = most(most(p[0][1], p[1][1]), p[2][1]);
        const Float4 minX = firstCell(loX, sizeX), minY = firstCell(loY, sizeY);
        const Float4 maxX = lastCell(hiX, lastX), maxY = lastCell(hiY, lastY);
        Int4 keep = valid & (nonFinite == zero) & ~(minX > maxX) & ~(minY > maxY) & (size >= splat(1e-6f)) &
                    (size <= splat(std::numeric_limits<float>::max()));
        // Twice the area is minus the back-face test's cross product, exactly.
        if (cull) keep &= ~(area2 < zero);
        const uint32_t bits = laneBits(keep);
        for (uint32_t j = 0; j < 4; ++j) {
            out.kept[count] = static_cast<uint32_t>(t + j);
            count += (bits >> j) & 1u;
        }
        boundsMinX = select(keep, least(boundsMinX, minX), boundsMinX);
        boundsMinY = select(keep, least(boundsMinY, minY), boundsMinY);
        boundsMaxX = select(keep, most(boundsMaxX, maxX), boundsMaxX);
        boundsMaxY = select(keep, most(boundsMaxY, maxY), boundsMaxY);
    }
    out.count = count;
    out.minX = boundsMinX;
    out.minY = boundsMinY;
    out.maxX = boundsMaxX;
    out.maxY = boundsMaxY;
}

#if defined(QM_EIGHT_LANES)
// Two floats of a point as the low or high half of four.
QM_EIGHT inline __m128 pointPair(const ScreenVertex& v) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x))); }
QM_EIGHT inline __m128 pointPairs(const ScreenVertex& low, const ScreenVertex& high)
{
    return _mm_loadh_pi(pointPair(low), reinterpret_cast<const __m64*>(&high.x));
}

// x and y of corner c of eight triangles (index lists three corners a
// triangle), one triangle a lane, read as pairs of floats.
QM_EIGHT inline void cornerPoints(const ScreenVertex* points, const uint32_t* index, size_t c, __m256& x, __m256& y)
{
    const auto at = [&](size_t j) -> const ScreenVertex& { return points[index[3 * j + c]]; };
    const __m256 front = _mm256_set_m128(pointPairs(at(4), at(5)), pointPairs(at(0), at(1)));  // x0 y0 x1 y1 | x4 y4 x5 y5
    const __m256 back = _mm256_set_m128(pointPairs(at(6), at(7)), pointPairs(at(2), at(3)));   // x2 y2 x3 y3 | x6 y6 x7 y7
    x = _mm256_shuffle_ps(front, back, _MM_SHUFFLE(2, 0, 2, 0));
    y = _mm256_shuffle_ps(front, back, _MM_SHUFFLE(3, 1, 3, 1));
}

// The depth keys of corner c of eight triangles.
QM_EIGHT inline __m256 cornerKeys(const ScreenVertex* points, const uint32_t* index, size_t c)
{
    return _mm256_setr_ps(points[index[c]].z, points[index[3 + c]].z, points[index[6 + c]].z, points[index[9 + c]].z,
                          points[index[12 + c]].z, points[index[15 + c]].z, points[index[18 + c]].z, points[index[21 + c]].z);
}

QM_EIGHT inline __m256 wholeOf(__m256 v) { return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(v)); }

// For each set of kept lanes, their numbers in order, then the rest.
constexpr auto kKeptLanes = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (uint32_t set = 0; set < 256; ++set) {
        uint32_t at = 0;
        for (uint8_t lane = 0; lane < 8; ++lane)
            if (set & (1u << lane)) table[set][at++] = lane;
        for (uint8_t lane = 0; lane < 8; ++lane)
            if (!(set & (1u << lane))) table[set][at++] = lane;
    }
    return table;
}();

// screenChunk eight triangles at a time, with its operations lane by lane.
QM_EIGHT void screenEight(const LayerTarget& target, const ScreenVertex* points,
                          std::span<const std::array<uint32_t, 3>> triangles, size_t first, size_t end,
                          size_t vertexCount, bool cull, bool finite, ScreenedChunk& out)
{
    static_assert(sizeof(std::array<uint32_t, 3>) == 12 && sizeof(ScreenVertex) == 12);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 sizeX = _mm256_set1_ps(static_cast<float>(target.width)), sizeY = _mm256_set1_ps(static_cast<float>(target.height));
    const __m256 lastX = _mm256_sub_ps(sizeX, one), lastY = _mm256_sub_ps(sizeY, one);
    const __m256 tiny = _mm256_set1_ps(1e-6f), largest = _mm256_set1_ps(std::numeric_limits<float>::max());
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const uint32_t last = vertexCount - 1 > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(vertexCount - 1);
    const __m256i lastCorner = _mm256_set1_epi32(static_cast<int>(last));
    const auto firstCell = [&](__m256 lo, __m256 size) QM_EIGHT { return wholeOf(_mm256_min_ps(_mm256_max_ps(lo, zero), size)); };
    const auto lastCell = [&](__m256 hi, __m256 limit) QM_EIGHT {
        const __m256 clamped = _mm256_max_ps(_mm256_min_ps(hi, limit), _mm256_set1_ps(-1.0f));
        const __m256 truncated = wholeOf(clamped);
        return _mm256_add_ps(truncated, _mm256_and_ps(_mm256_cmp_ps(truncated, clamped, _CMP_LT_OQ), one));
    };
    uint32_t count = 0;
    __m256 boundsMinX = infinity, boundsMinY = infinity;
    __m256 boundsMaxX = _mm256_sub_ps(zero, infinity), boundsMaxY = boundsMaxX;
    for (size_t t = first; t < end; t += 8) {
        // The eight triangles' corners lie in order, three to a triangle;
        // past the end, or with a corner not below the count, a triangle's
        // lane reads vertex 0 and is dropped.
        uint32_t local[24];
        const uint32_t* index = triangles[t].data();
        uint32_t valid = 0xFFu;
        bool inList = t + 8 <= end;
        if (inList) {
            const auto* words = reinterpret_cast<const __m256i*>(index);
            const __m256i top = _mm256_max_epu32(
                _mm256_max_epu32(_mm256_loadu_si256(words), _mm256_loadu_si256(words + 1)), _mm256_loadu_si256(words + 2));
            inList = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(top, lastCorner), lastCorner)) == -1;
        }
        if (!inList) {
            valid = 0;
            for (size_t j = 0; j < 8; ++j) {
                const bool here = t + j < end && triangles[t + j][0] < vertexCount && triangles[t + j][1] < vertexCount &&
                                  triangles[t + j][2] < vertexCount;
                for (size_t c = 0; c < 3; ++c) local[3 * j + c] = here ? triangles[t + j][c] : 0u;
                valid |= static_cast<uint32_t>(here) << j;
            }
            index = local;
        }
        __m256 x[3], y[3];
        for (size_t c = 0; c < 3; ++c) cornerPoints(points, index, c, x[c], y[c]);
        __m256 keep = _mm256_castsi256_ps(_mm256_cmpgt_epi32(
            _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(valid)), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
            _mm256_setzero_si256()));
        if (!finite) {
            // A finite value times zero is zero; an infinity or NaN gives NaN.
            __m256 nonFinite = zero;
            for (size_t c = 0; c < 3; ++c) {
                nonFinite = _mm256_add_ps(nonFinite, _mm256_mul_ps(x[c], zero));
                nonFinite = _mm256_add_ps(nonFinite, _mm256_mul_ps(y[c], zero));
                nonFinite = _mm256_add_ps(nonFinite, _mm256_mul_ps(cornerKeys(points, index, c), zero));
            }
            keep = _mm256_and_ps(keep, _mm256_cmp_ps(nonFinite, zero, _CMP_EQ_OQ));
        }
        const __m256 area2 = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(x[2], x[0]), _mm256_sub_ps(y[1], y[0])),
                                           _mm256_mul_ps(_mm256_sub_ps(x[1], x[0]), _mm256_sub_ps(y[2], y[0])));
        const __m256 size = _mm256_and_ps(area2, magnitude);
        const __m256 loX = _mm256_min_ps(x[2], _mm256_min_ps(x[1], x[0])), hiX = _mm256_max_ps(x[2], _mm256_max_ps(x[1], x[0]));
        const __m256 loY = _mm256_min_ps(y[2], _mm256_min_ps(y[1], y[0])), hiY = _mm256_max_ps(y[2], _mm256_max_ps(y[1], y[0]));
        const __m256 minX = firstCell(loX, sizeX), minY = firstCell(loY, sizeY);
        const __m256 maxX = lastCell(hiX, lastX), maxY = lastCell(hiY, lastY);
        keep = _mm256_andnot_ps(_mm256_cmp_ps(minX, maxX, _CMP_GT_OQ), keep);
        keep = _mm256_andnot_ps(_mm256_cmp_ps(minY, maxY, _CMP_GT_OQ), keep);
        keep = _mm256_and_ps(keep, _mm256_and_ps(_mm256_cmp_ps(size, tiny, _CMP_GE_OQ), _mm256_cmp_ps(size, largest, _CMP_LE_OQ)));
        // Twice the area is minus the back-face test's cross product, exactly.
        if (cull) keep = _mm256_andnot_ps(_mm256_cmp_ps(area2, zero, _CMP_LT_OQ), keep);
        // The kept lanes' triangle numbers moved to the front and written
        // whole: the lanes after them are written over by the next eight.
        const auto bits = static_cast<uint32_t>(_mm256_movemask_ps(keep));
        const __m256i lanes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptLanes[bits].data())));
        const __m256i numbers = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(t)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.kept.data() + count), _mm256_permutevar8x32_epi32(numbers, lanes));
        count += static_cast<uint32_t>(__builtin_popcount(bits));
        boundsMinX = _mm256_blendv_ps(boundsMinX, _mm256_min_ps(minX, boundsMinX), keep);
        boundsMinY = _mm256_blendv_ps(boundsMinY, _mm256_min_ps(minY, boundsMinY), keep);
        boundsMaxX = _mm256_blendv_ps(boundsMaxX, _mm256_max_ps(maxX, boundsMaxX), keep);
        boundsMaxY = _mm256_blendv_ps(boundsMaxY, _mm256_max_ps(maxY, boundsMaxY), keep);
    }
    // The bounds are whole numbers or infinities: their halves fold in any order.
    const auto fold = [](__m256 v, bool least) QM_EIGHT {
        const __m128 low = _mm256_castps256_ps128(v), high = _mm256_extractf128_ps(v, 1);
        return std::bit_cast<lanes::Float4>(least ? _mm_min_ps(low, high) : _mm_max_ps(low, high));
    };
    out.count = count;
    out.minX = fold(boundsMinX, true);
    out.minY = fold(boundsMinY, true);
    out.maxX = fold(boundsMaxX, false);
    out.maxY = fold(boundsMaxY, false);
}
#endif

// Whether every one of the points is finite: the sum of each coordinate
// times zero is zero, or NaN when one is not.
bool allFinite(const ScreenVertex* points, size_t count)
{
    using namespace lanes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(points);
    const size_t values = count * 3;
    Float4 sum = splat(0.0f);
    size_t i = 0;
    for (; i + 4 <= values; i += 4) {
        Float4 four;
        std::memcpy(&four, bytes + i * sizeof(float), sizeof(four));
        sum = sum + four * splat(0.0f);
    }
    float rest = sum[0] + sum[1] + sum[2] + sum[3];
    for (; i < values; ++i) {
        float value;
        std::memcpy(&value, bytes + i * sizeof(float), sizeof(value));
        rest = rest + value * 0.0f;
    }
    return rest == 0.0f;
}

float leastLane(lanes::Float4 v) { return std::min({v[0], v[1], v[2], v[3]}); }
float mostLane(lanes::Float4 v) { return std::max({v[0], v[1], v[2], v[3]}); }

// LayerTarget::addTriangles on a target with pixels.
QM_LAYER_CLONES
Status queueMesh(LayerTarget& target, const Texels& texture, const TriangleStyle& style, const CornerLists& lists,
                 std::span<const std::array<uint32_t, 3>> triangles, size_t vertexCount, bool cullBackFaces)
{
    TriangleStyle queued = style;
    queued.mips = {};
    const bool levelPerTriangle = texture.present() && style.mips.size() >= 2;
    const Texels fixedLevel = texture.present() ? texture : Texels{};
    const ScreenVertex* const points = lists.points;
    const TexCoord* const uvs = lists.uv;
    const VertexColour* const colours = lists.colours;
    const auto fill = [&](RasterItem& item, const std::array<uint32_t, 3>& corners) {
        copyStyle(item.style, queued);
        for (size_t c = 0; c < 3; ++c) {
            item.vertices[c] = points[corners[c]];
            item.uv[c] = uvs[corners[c]];
            item.colours[c] = colours[corners[c]];
        }
        item.texture = fixedLevel;
        if (levelPerTriangle) {
            const std::array<ScreenVertex, 3>& v = item.vertices;
            const float area2 = (v[2].x - v[0].x) * (v[1].y - v[0].y) - (v[1].x - v[0].x) * (v[2].y - v[0].y);
            item.texture = chooseLevel(texture, style, item.uv, area2, target.scale);
        }
    };
    ScreenedChunk chunk;
    const bool finite = allFinite(lists.points, vertexCount);
    for (size_t first = 0; first < triangles.size(); first += kScreenChunk) {
        const size_t end = std::min(triangles.size(), first + kScreenChunk);
#if defined(QM_EIGHT_LANES)
        if (eightLanes())
            screenEight(target, lists.points, triangles, first, end, vertexCount, cullBackFaces, finite, chunk);
        else
#endif
            screenChunk(target, lists.points, triangles, first, end, vertexCount, cullBackFaces, finite, chunk);
        if (chunk.count == 0) continue;
        widenFor(target, style, static_cast<uint32_t>(leastLane(chunk.minX)), static_cast<uint32_t>(leastLane(chunk.minY)),
                 static_cast<uint32_t>(mostLane(chunk.maxX)) + 1, static_cast<uint32_t>(mostLane(chunk.maxY)) + 1);
        uint32_t room = chunk.count;
        if (!target.deferring) {
            for (uint32_t i = 0; i < room; ++i) {
                RasterItem item;
                fill(item, triangles[chunk.kept[i]]);
                target.drawTriangle(item, 0, target.height);
            }
            continue;
        }
        if (!roomForItems(target, chunk.count)) room = static_cast<uint32_t>(target.itemCapacity - target.itemCount);
        RasterItem* const queue = target.items + target.itemCount;
        // Slots the last pass's workers read and nothing wrote since.
        const uint64_t at = target.itemCount;
        const uint32_t streamed = at < target.sharedFrom || at >= target.sharedItems
                                      ? 0
                                      : static_cast<uint32_t>(std::min<uint64_t>(room, target.sharedItems - at));
        for (uint32_t i = 0; i < streamed; ++i) {
            RasterItem item;
            fill(item, triangles[chunk.kept[i]]);
            streamItem(queue[i], item);
        }
        for (uint32_t i = streamed; i < room; ++i) fill(queue[i], triangles[chunk.kept[i]]);
        target.itemCount += room;
        target.sharedFrom = std::max(target.sharedFrom, target.itemCount);
        if (room < chunk.count) return Error::OutOfMemory;
    }
    return success();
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

Status LayerTarget::addTriangles(const Texels& texture, const TriangleStyle& style, const CornerLists& lists,
                                 std::span<const std::array<uint32_t, 3>> triangles, size_t vertexCount,
                                 bool cullBackFaces)
{
    if (!created || width == 0 || height == 0 || std::isnan(style.opacity) || vertexCount == 0) return success();
    return queueMesh(*this, texture, style, lists, triangles, vertexCount, cullBackFaces);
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
