#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading.h"
#include "level/layer/raster/raster_shading_eight.h"
#include "platform/thread_scratch.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

namespace qm::layer {

namespace {

std::atomic<bool> wideLanesAllowed{true};

// Whether this processor has AVX2 and the jobs may use it.
bool wideLanes()
{
#if defined(QM_LAYER_WIDE)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2 && wideLanesAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}


class SystemScratchMapper final : public ScratchMapper {
public:
    void* map(size_t bytes) noexcept override
    {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : memory;
    }
    void unmap(void* memory, size_t bytes) noexcept override { ::munmap(memory, bytes); }
};

// One thread's visibility buffer for a band: mapped straight from the system,
// only ever grown, kept for the thread's life, every entry empty between
// bands. An entry is a pixel's item index (all ones: empty) and its three
// weights, each kept in a list of its own so that eight pixels' entries are
// read and written at once.
class BandScratch {
public:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    BandScratch() = default;
    BandScratch(const BandScratch&) = delete;
    BandScratch& operator=(const BandScratch&) = delete;
    ~BandScratch() { release(); }

    // Room for `pixels` entries from the mapper; false (and no scratch) when it refuses.
    bool reserve(uint64_t pixels, ScratchMapper& mapper)
    {
        if (ready_ && mapper_ == &mapper && capacity_ >= pixels) return true;
        release();
        // The item indices with the three weight lists, then the touched list.
        void* entries = mapper.map(entryBytes(pixels));
        if (entries == nullptr) return false;
        void* touched = mapper.map(touchedBytes(pixels));
        if (touched == nullptr) {
            mapper.unmap(entries, entryBytes(pixels));
            return false;
        }
        items_ = static_cast<uint32_t*>(entries);
        for (int k = 0; k < 3; ++k) weights_[k] = reinterpret_cast<float*>(items_ + pixels * static_cast<uint64_t>(k + 1));
        touched_ = static_cast<uint32_t*>(touched);
        capacity_ = pixels;
        mapper_ = &mapper;
        std::fill_n(items_, static_cast<size_t>(pixels), kEmpty);
        ready_ = true;
        return true;
    }

    uint32_t* items() { return items_; }
    float* weights(int k) { return weights_[k]; }
    uint32_t* touched() { return touched_; }
    uint64_t touchedCount = 0;

private:
    static size_t entryBytes(uint64_t pixels) { return static_cast<size_t>(pixels) * 16; }
    static size_t touchedBytes(uint64_t pixels) { return static_cast<size_t>(pixels) * 4; }

    void release()
    {
        if (!ready_) return;
        mapper_->unmap(items_, entryBytes(capacity_));
        mapper_->unmap(touched_, touchedBytes(capacity_));
        ready_ = false;
        capacity_ = 0;
        touchedCount = 0;
        mapper_ = nullptr;
    }

    uint32_t* items_ = nullptr;
    float* weights_[3] = {nullptr, nullptr, nullptr};
    uint32_t* touched_ = nullptr;
    uint64_t capacity_ = 0;
    ScratchMapper* mapper_ = nullptr;
    bool ready_ = false;
};

thread_local BandScratch bandScratch;

// One step of a band's resolve from touched pixel i: four pixels at once
// where their items sample alike, else one; returns the next pixel's place.
__attribute__((always_inline)) inline uint64_t resolveStep(LayerTarget& target, const RasterItem* items,
                                                           BandScratch& scratch, uint32_t y0, uint64_t i)
{
    uint32_t* entryItems = scratch.items();
    const float* w0 = scratch.weights(0);
    const float* w1 = scratch.weights(1);
    const float* w2 = scratch.weights(2);
    const uint32_t* touched = scratch.touched();
    uint32_t* base = target.colour.data + uint64_t{y0} * target.width;
    if (i + 4 > scratch.touchedCount) {
        const uint32_t at = touched[i];
        const RasterItem& item = items[entryItems[at]];
        entryItems[at] = BandScratch::kEmpty;
        base[at] = (shading::shade(item, shading::Weights{w0[at], w1[at], w2[at]}) & 0x00FFFFFFu) | 0xFF000000u;
        return i + 1;
    }
    const uint32_t at[4] = {touched[i], touched[i + 1], touched[i + 2], touched[i + 3]};
    const uint32_t index[4] = {entryItems[at[0]], entryItems[at[1]], entryItems[at[2]], entryItems[at[3]]};
    const RasterItem* const fourItems[4] = {&items[index[0]], &items[index[1]], &items[index[2]], &items[index[3]]};
    if (!shading::shadeFourAtOnce(fourItems)) {
        entryItems[at[0]] = BandScratch::kEmpty;
        base[at[0]] = (shading::shade(*fourItems[0], shading::Weights{w0[at[0]], w1[at[0]], w2[at[0]]}) & 0x00FFFFFFu) |
                      0xFF000000u;
        return i + 1;
    }
    const lanes::Float4 weights[3] = {lanes::Float4{w0[at[0]], w0[at[1]], w0[at[2]], w0[at[3]]},
                                      lanes::Float4{w1[at[0]], w1[at[1]], w1[at[2]], w1[at[3]]},
                                      lanes::Float4{w2[at[0]], w2[at[1]], w2[at[2]], w2[at[3]]}};
    // One item in every lane: its fields taken once rather than gathered.
    const bool same = index[0] == index[1] && index[0] == index[2] && index[0] == index[3];
    const lanes::UInt4 colours = same ? shading::shadeFour<true>(fourItems, weights[0], weights[1], weights[2])
                                      : shading::shadeFour<false>(fourItems, weights[0], weights[1], weights[2]);
    for (int lane = 0; lane < 4; ++lane) {
        entryItems[at[lane]] = BandScratch::kEmpty;
        base[at[lane]] = (colours[lane] & 0x00FFFFFFu) | 0xFF000000u;
    }
    return i + 4;
}

// Shades every pixel the band's opaque items left in the buffer, once each.
void resolvePlain(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0)
{
    for (uint64_t i = 0; i < scratch.touchedCount;) i = resolveStep(target, items, scratch, y0, i);
    scratch.touchedCount = 0;
}

#if defined(QM_LAYER_WIDE)
// The same steps on processors with AVX2: eight pixels at once where their
// items sample alike (shadeEight), the others step by step as resolvePlain
// takes them, in three-operand forms (the same operations, the same bytes).
QM_LAYER_AVX2 void resolveAvx2(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0)
{
    uint32_t* entryItems = scratch.items();
    const uint32_t* touched = scratch.touched();
    uint32_t* base = target.colour.data + uint64_t{y0} * target.width;
    const uint64_t count = scratch.touchedCount;
    uint64_t i = 0;
    while (i + 8 <= count) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(touched + i));
        uint32_t index[8];
        for (int lane = 0; lane < 8; ++lane) index[lane] = entryItems[touched[i + lane]];
        bool one = true;
        for (int lane = 1; lane < 8; ++lane) one = one && index[lane] == index[0];
        if (!shading::shadeEightAtOnce(items, index, one)) {
            i = resolveStep(target, items, scratch, y0, i);
            continue;
        }
        shading::EightItems eight;
        eight.queue = items;
        eight.first = &items[index[0]];
        eight.one = one;
        eight.words = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index)),
                                         _mm256_set1_epi32(static_cast<int32_t>(sizeof(RasterItem) / 4)));
        const __m256 w0 = _mm256_i32gather_ps(scratch.weights(0), at, 4);
        const __m256 w1 = _mm256_i32gather_ps(scratch.weights(1), at, 4);
        const __m256 w2 = _mm256_i32gather_ps(scratch.weights(2), at, 4);
        alignas(32) uint32_t colours[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(colours), shading::shadeEight(eight, w0, w1, w2));
        for (int lane = 0; lane < 8; ++lane) {
            entryItems[touched[i + lane]] = BandScratch::kEmpty;
            base[touched[i + lane]] = (colours[lane] & 0x00FFFFFFu) | 0xFF000000u;
        }
        i += 8;
    }
    while (i < count) i = resolveStep(target, items, scratch, y0, i);
    scratch.touchedCount = 0;
}
#endif

void resolveBand(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0)
{
#if defined(QM_LAYER_WIDE)
    if (wideLanes()) {
        resolveAvx2(target, items, scratch, y0);
        return;
    }
#endif
    resolvePlain(target, items, scratch, y0);
}

// Where an opaque item's pixel passes the depth test: its depth stored, the
// overlay cleared, the visibility entry taken.
inline void takePixel(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth, uint32_t x, uint32_t y,
                      uint32_t y0, float z, shading::Weights weights)
{
    const uint64_t at = uint64_t{y} * target.width + x;
    if (writeDepth) target.depth.data[at] = z;
    if (target.overlay != nullptr && (target.overlay[at] >> 24) != 0) target.overlay[at] = 0;
    const uint32_t local = (y - y0) * target.width + x;
    uint32_t& entry = scratch.items()[local];
    if (entry == BandScratch::kEmpty) scratch.touched()[scratch.touchedCount++] = local;
    entry = index;
    scratch.weights(0)[local] = weights.w0;
    scratch.weights(1)[local] = weights.w1;
    scratch.weights(2)[local] = weights.w2;
}

#if defined(QM_LAYER_WIDE)
// takePixel for the passing lanes of eight pixels that lie within the row,
// from the target's place `at` and the band's place `local`: each of the
// eight places is read and written back whole, the others as they were
// (the row, and the band's scratch, belong to this thread).
QM_LAYER_AVX2 inline void takeEight(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth,
                                    uint32_t passing, uint64_t at, uint32_t local, __m256 z, __m256 w0, __m256 w1,
                                    __m256 w2)
{
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i on = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(passing)), laneBit), laneBit);
    const __m256 onLanes = _mm256_castsi256_ps(on);
    if (writeDepth) {
        // The depths as they are in the buffer (stored lanes may hold the low-resolution key).
        const __m256 held = _mm256_loadu_ps(target.depth.data + at);
        _mm256_storeu_ps(target.depth.data + at, _mm256_blendv_ps(held, z, onLanes));
    }
    if (target.overlay != nullptr) {
        auto* overlay = reinterpret_cast<__m256i*>(target.overlay + at);
        const __m256i pixels = _mm256_loadu_si256(overlay);
        const __m256i clear = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(pixels, 24), _mm256_setzero_si256()), on);
        if (!_mm256_testz_si256(clear, clear)) _mm256_storeu_si256(overlay, _mm256_andnot_si256(clear, pixels));
    }
    auto* items = reinterpret_cast<__m256i*>(scratch.items() + local);
    const __m256i held = _mm256_loadu_si256(items);
    uint32_t fresh = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(
                         _mm256_cmpeq_epi32(held, _mm256_set1_epi32(static_cast<int32_t>(BandScratch::kEmpty)))))) &
                     passing;
    uint32_t* touched = scratch.touched();
    for (; fresh != 0; fresh &= fresh - 1) touched[scratch.touchedCount++] = local + static_cast<uint32_t>(__builtin_ctz(fresh));
    _mm256_storeu_si256(items, _mm256_blendv_epi8(held, _mm256_set1_epi32(static_cast<int32_t>(index)), on));
    const __m256 weights[3] = {w0, w1, w2};
    for (int k = 0; k < 3; ++k) {
        float* row = scratch.weights(k) + local;
        _mm256_storeu_ps(row, _mm256_blendv_ps(_mm256_loadu_ps(row), weights[k], onLanes));
    }
}

// drawOpaqueIntoScratch eight pixels at a time: forEachCoveredRun's weights
// and runs and the depth test, each lane with the four-lane steps'
// operations. For spans whose columns stay below 2^22 (exact lane centres).
QM_LAYER_AVX2 void drawOpaqueWide(LayerTarget& target, const RasterItem& item, uint32_t index, BandScratch& scratch,
                                  uint32_t y0, const shading::Span& span)
{
    const auto& v = item.vertices;
    const float fromY[3] = {v[1].y, v[2].y, v[0].y};
    const float alongX[3] = {v[2].x - v[1].x, v[0].x - v[2].x, v[1].x - v[0].x};
    const __m256 alongY[3] = {_mm256_set1_ps(v[2].y - v[1].y), _mm256_set1_ps(v[0].y - v[2].y),
                              _mm256_set1_ps(v[1].y - v[0].y)};
    const __m256 from[3] = {_mm256_set1_ps(v[1].x), _mm256_set1_ps(v[2].x), _mm256_set1_ps(v[0].x)};
    const __m256 area = _mm256_set1_ps(span.area);
    const __m256 sign = _mm256_set1_ps(span.area > 0.0f ? 1.0f : -1.0f);
    const __m256 margin = _mm256_set1_ps(-std::fabs(span.area) * 0x1p-100f);
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 z0 = _mm256_set1_ps(v[0].z), z1 = _mm256_set1_ps(v[1].z), z2 = _mm256_set1_ps(v[2].z);
    const __m256 bias = _mm256_set1_ps(item.style.depthBias);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const bool writeDepth = item.style.writeDepth;
    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const __m256 rowTerm[3] = {_mm256_set1_ps(alongX[0] * (py - fromY[0])), _mm256_set1_ps(alongX[1] * (py - fromY[1])),
                                   _mm256_set1_ps(alongX[2] * (py - fromY[2]))};
        const uint64_t rowStart = uint64_t{y} * target.width;
        bool inside = false;
        for (uint32_t x = span.colFirst; x < span.colEnd; x += 8) {
            const uint32_t left = span.colEnd - x;
            const uint32_t valid = left >= 8 ? 0xFFu : (1u << left) - 1u;
            const __m256 px = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x)), centres);
            __m256 e[3];
            for (int k = 0; k < 3; ++k)
                e[k] = _mm256_sub_ps(rowTerm[k], _mm256_mul_ps(alongY[k], _mm256_sub_ps(px, from[k])));
            const __m256 ahead = _mm256_and_ps(
                _mm256_and_ps(_mm256_cmp_ps(_mm256_mul_ps(e[0], sign), margin, _CMP_GE_OQ),
                              _mm256_cmp_ps(_mm256_mul_ps(e[1], sign), margin, _CMP_GE_OQ)),
                _mm256_cmp_ps(_mm256_mul_ps(e[2], sign), margin, _CMP_GE_OQ));
            uint32_t covered = static_cast<uint32_t>(_mm256_movemask_ps(ahead)) & valid;
            __m256 w0 = zero, w1 = zero, w2 = zero;
            if (covered != 0) {
                w0 = _mm256_div_ps(e[0], area);
                w1 = _mm256_div_ps(e[1], area);
                w2 = _mm256_div_ps(e[2], area);
                const __m256 all = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(w0, zero, _CMP_GE_OQ), _mm256_cmp_ps(w1, zero, _CMP_GE_OQ)),
                                                 _mm256_cmp_ps(w2, zero, _CMP_GE_OQ));
                covered = static_cast<uint32_t>(_mm256_movemask_ps(all)) & valid;
            }
            uint32_t first = 0;
            if (!inside) {
                if (covered == 0) continue;
                first = static_cast<uint32_t>(__builtin_ctz(covered));
            }
            const uint32_t run = static_cast<uint32_t>(__builtin_ctz(~(covered >> first)));
            if (run != 0) {
                const uint32_t end = first + run;
                const uint32_t runBits = ((1u << end) - 1u) & ~((1u << first) - 1u);
                const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, z0), _mm256_mul_ps(w1, z1)), _mm256_mul_ps(w2, z2));
                const __m256 biased = _mm256_sub_ps(z, _mm256_mul_ps(_mm256_and_ps(z, magnitude), bias));
                alignas(32) float stored[8] = {};
                if (x + 8 <= target.width) _mm256_store_ps(stored, _mm256_loadu_ps(target.depth.data + rowStart + x));
                else
                    for (uint32_t lane = first; lane < end; ++lane) stored[lane] = target.depth.data[rowStart + x + lane];
                __m256 storedLanes = _mm256_load_ps(stored);
                uint32_t low = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(storedLanes, storedLanes, _CMP_UNORD_Q))) & runBits;
                if (low != 0) {
                    for (; low != 0; low &= low - 1) {
                        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
                        stored[lane] = shading::storedDepth(target, x + lane, y);
                    }
                    storedLanes = _mm256_load_ps(stored);
                }
                uint32_t passing = ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(biased, storedLanes, _CMP_GE_OQ))) & runBits;
                if (passing != 0 && x + 8 <= target.width) {
                    takeEight(target, scratch, index, writeDepth, passing, rowStart + x, (y - y0) * target.width + x, z,
                              w0, w1, w2);
                } else if (passing != 0) {
                    alignas(32) float zs[8], ws0[8], ws1[8], ws2[8];
                    _mm256_store_ps(zs, z);
                    _mm256_store_ps(ws0, w0);
                    _mm256_store_ps(ws1, w1);
                    _mm256_store_ps(ws2, w2);
                    for (; passing != 0; passing &= passing - 1) {
                        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(passing));
                        takePixel(target, scratch, index, writeDepth, x + lane, y, y0, zs[lane],
                                  shading::Weights{ws0[lane], ws1[lane], ws2[lane]});
                    }
                }
            }
            inside = true;
            if (first + run < std::min(left, 8u)) break;
        }
    }
}
#endif

void drawOpaqueIntoScratch(LayerTarget& target, const RasterItem& queued, uint32_t index, BandScratch& scratch,
                           uint32_t y0, uint32_t y1)
{
    using namespace shading;
    // A copy of what the loops read that the buffers cannot alias: its
    // vertices stay in registers while the loop writes depth (the same
    // arithmetic, so the same bytes).
    RasterItem item;
    item.vertices = queued.vertices;
    item.style.depthBias = queued.style.depthBias;
    item.style.writeDepth = queued.style.writeDepth;
    Span span;
    if (!spanOf(target, item, y0, y1, span)) return;
#if defined(QM_LAYER_WIDE)
    if (span.colEnd < (1u << 22) - 8 && wideLanes()) {
        drawOpaqueWide(target, item, index, scratch, y0, span);
        return;
    }
#endif
    using lanes::Float4;
    using lanes::splat;
    const Float4 bias = splat(item.style.depthBias);
    const bool writeDepth = item.style.writeDepth;
    const Float4 z0 = splat(item.vertices[0].z), z1 = splat(item.vertices[1].z), z2 = splat(item.vertices[2].z);
    forEachCoveredRun(item, span, [&](uint32_t x, uint32_t y, uint32_t first, uint32_t end, Float4 w0, Float4 w1, Float4 w2) {
        // The depth test of the run's pixels at once, as depthAt and passesMain weigh one.
        const Float4 z = w0 * z0 + w1 * z1 + w2 * z2;
        const Float4 biased = z - std::bit_cast<Float4>(std::bit_cast<lanes::Int4>(z) & 0x7FFFFFFF) * bias;
        const uint64_t rowStart = uint64_t{y} * target.width;
        Float4 stored = splat(0.0f);
        if (x + 4 <= target.width) std::memcpy(&stored, target.depth.data + rowStart + x, sizeof stored);
        else
            for (uint32_t lane = first; lane < end; ++lane) stored[lane] = target.depth.data[rowStart + x + lane];
        const uint32_t run = lanes::firstLanes(end) & ~lanes::firstLanes(first);
        for (uint32_t low = lanes::laneBits(stored != stored) & run; low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            stored[lane] = storedDepth(target, x + lane, y);
        }
        for (uint32_t passing = ~lanes::laneBits(biased >= stored) & run; passing != 0; passing &= passing - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(passing));
            takePixel(target, scratch, index, writeDepth, x + lane, y, y0, z[lane], Weights{w0[lane], w1[lane], w2[lane]});
        }
    });
}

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

// The band's rows of the depth and overlay buffers, which opaque items read
// pixel by pixel in no order, asked for ahead in one sweep.
void fetchBandRows(const LayerTarget& target, uint32_t y0, uint32_t y1)
{
    const uint64_t from = uint64_t{y0} * target.width, to = uint64_t{y1} * target.width;
    for (uint64_t at = from; at < to; at += 16) {
        __builtin_prefetch(target.depth.data + at);
        if (target.overlay != nullptr) __builtin_prefetch(target.overlay + at);
    }
}

void takeIndexShare(BandJob& job);

} // namespace

void bandJob(void* record)
{
    auto& job = *static_cast<BandJob*>(record);
    LayerTarget& target = *job.target;
    if (job.indexInPass) takeIndexShare(job);
    const uint64_t toTake = job.bandOrder != nullptr ? job.orderCount : job.bandCount;
    for (;;) {
        const uint64_t taken = job.nextBand.fetch_add(1, std::memory_order_relaxed);
        if (taken >= toTake) return;
        const uint64_t band = job.bandOrder != nullptr ? job.bandOrder[taken] : taken;
        const uint32_t y0 = static_cast<uint32_t>(band * kBandRows);
        const uint32_t y1 = std::min(target.height, y0 + kBandRows);
        ScratchMapper& mapper = job.mapper != nullptr ? *job.mapper : systemScratchMapper();
        BandScratch* scratch = !job.withoutScratch && bandScratch.reserve(uint64_t{target.width} * kBandRows, mapper)
                                   ? &bandScratch
                                   : nullptr;
        const bool sorted = job.bandItems != nullptr;
        const uint64_t first = sorted ? job.bandStarts[band] : 0;
        const uint64_t end = sorted ? job.bandStarts[band + 1] : job.itemCount;
        if (end - first >= kBandRows) fetchBandRows(target, y0, y1);
        for (uint64_t at = first; at < end; ++at) {
            const uint64_t i = sorted ? job.bandItems[at] : at;
            // A band's items lie apart in the queue: the one a few places on
            // is fetched while this one draws.
            if (sorted && at + 4 < end) {
                const auto* ahead = reinterpret_cast<const char*>(&job.items[job.bandItems[at + 4]]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                __builtin_prefetch(ahead + 128);
            }
            const RasterItem& item = job.items[i];
            const auto& v = item.vertices;
            const float maxY = std::max({v[0].y, v[1].y, v[2].y});
            const float minY = std::min({v[0].y, v[1].y, v[2].y});
            if (!(maxY >= static_cast<float>(y0) - 1.0f) || !(minY <= static_cast<float>(y1) + 1.0f)) continue;
            if (scratch != nullptr && shading::isOpaque(item)) {
                drawOpaqueIntoScratch(target, item, static_cast<uint32_t>(i), *scratch, y0, y1);
                continue;
            }
            if (scratch != nullptr) resolveBand(target, job.items, *scratch, y0);
            target.drawTriangle(item, y0, y1);
        }
        if (scratch != nullptr) resolveBand(target, job.items, *scratch, y0);
    }
}

ScratchMapper& systemScratchMapper()
{
    static SystemScratchMapper mapper;
    return mapper;
}

namespace {

// The bands an item may draw in: its rows run from the floor of its smallest
// y to the ceiling of its largest, and a row more each way keeps the choice
// safe from rounding. The job's own row test keeps a row more still; those
// extra items draw nothing there (they only resolve the band earlier, which
// gives the same bytes), so the sorted and the unsorted job draw the same.
bool bandRange(const RasterItem& item, uint64_t bandCount, uint64_t& first, uint64_t& last)
{
    const auto& v = item.vertices;
    const float minY = std::min({v[0].y, v[1].y, v[2].y});
    const float maxY = std::max({v[0].y, v[1].y, v[2].y});
    if (!(minY <= maxY)) return false;
    const float bands = static_cast<float>(bandCount);
    // A thirty-second is exact, so the product is the quotient; floorOf is
    // std::floor without its library call.
    constexpr float kPerRow = 1.0f / kBandRows;
    const float low = std::clamp(lanes::floorOf((minY - 1.0f) * kPerRow), 0.0f, bands);
    const float high = std::clamp(lanes::floorOf((maxY + 1.0f) * kPerRow), -1.0f, bands - 1.0f);
    if (high < low) return false;
    first = static_cast<uint64_t>(low);
    last = static_cast<uint64_t>(high);
    return true;
}

bool growIndex(uint32_t*& data, uint64_t& capacity, uint64_t needed, BufferAllocator& allocator)
{
    if (capacity >= needed) return true;
    const uint64_t grown = std::max(needed, capacity + capacity / 2);
    if (grown > (uint64_t{1} << 40)) return false;
    auto* made = static_cast<uint32_t*>(allocator.allocate(static_cast<size_t>(grown * 4)));
    if (made == nullptr) return false;
    if (capacity != 0) allocator.release(data, static_cast<size_t>(capacity * 4));
    data = made;
    capacity = grown;
    return true;
}

// The queue is counted into bands this many items at a time.
constexpr uint64_t kIndexChunk = 512;

uint64_t indexChunks(uint64_t items) { return (items + kIndexChunk - 1) / kIndexChunk; }

// Room for the band index of the target's queue, all but its item list,
// whose length only counting gives; false when any cannot grow.
bool prepareIndex(LayerTarget& target, uint64_t bandCount)
{
    if (target.itemCount > 0xFFFFFFFFu || bandCount > 0xFFFFFFFEu) return false;
    if (target.bandAllocator == nullptr) {
        target.bandAllocator = target.itemsAllocator != nullptr ? target.itemsAllocator : &heapAllocator();
    }
    BufferAllocator& allocator = *target.bandAllocator;
    return growIndex(target.bandStarts, target.bandStartsCapacity, bandCount + 1, allocator) &&
           growIndex(target.bandOrder, target.bandOrderCapacity, std::max<uint64_t>(bandCount, 1), allocator) &&
           growIndex(target.bandSpans, target.bandSpansCapacity, std::max<uint64_t>(target.itemCount * 2, 1), allocator) &&
           growIndex(target.bandChunkCounts, target.bandChunkCountsCapacity,
                     std::max<uint64_t>(indexChunks(target.itemCount) * bandCount, 1), allocator);
}

// Chunk c of the queue: each item's first and last band kept (an item that
// reaches none as first 1, last 0), and the chunk's count of items in each band.
void countChunk(LayerTarget& target, uint64_t bandCount, uint64_t chunk)
{
    uint32_t* const counts = target.bandChunkCounts + chunk * bandCount;
    uint32_t* const spans = target.bandSpans;
    std::fill_n(counts, bandCount, 0u);
    const uint64_t end = std::min(target.itemCount, (chunk + 1) * kIndexChunk);
    for (uint64_t i = chunk * kIndexChunk; i < end; ++i) {
        uint64_t first = 1, last = 0;
        if (bandRange(target.items[i], bandCount, first, last))
            for (uint64_t b = first; b <= last; ++b) ++counts[b];
        spans[2 * i] = static_cast<uint32_t>(first);
        spans[2 * i + 1] = static_cast<uint32_t>(last);
    }
}

// The index from the counted chunks: each band's start, the bands that hold
// items in the order they are handed out, and each band's items placed in
// queue order (a counting sort). False when the item list cannot grow.
bool finishIndex(LayerTarget& target, uint64_t bandCount)
{
    const uint64_t chunks = indexChunks(target.itemCount);
    uint32_t* const starts = target.bandStarts;
    uint32_t* const counts = target.bandChunkCounts;
    // Each chunk's count in a band becomes its first place there.
    uint64_t total = 0, held = 0;
    for (uint64_t b = 0; b < bandCount; ++b) {
        starts[b] = static_cast<uint32_t>(total);
        for (uint64_t c = 0; c < chunks; ++c) {
            const uint32_t count = counts[c * bandCount + b];
            counts[c * bandCount + b] = static_cast<uint32_t>(total);
            total += count;
        }
        if (total > 0xFFFFFFFFu) return false;
        if (total != starts[b]) target.bandOrder[held++] = static_cast<uint32_t>(b);
    }
    starts[bandCount] = static_cast<uint32_t>(total);
    if (!growIndex(target.bandItems, target.bandItemsCapacity, std::max<uint64_t>(total, 1), *target.bandAllocator))
        return false;
    // The bands that hold items, most first (the lower band first among equals).
    std::sort(target.bandOrder, target.bandOrder + held, [starts](uint32_t a, uint32_t b) {
        const uint32_t countA = starts[a + 1] - starts[a], countB = starts[b + 1] - starts[b];
        return countA != countB ? countA > countB : a < b;
    });
    target.bandOrderCount = held;
    const uint32_t* const spans = target.bandSpans;
    uint32_t* const placed = target.bandItems;
    for (uint64_t c = 0; c < chunks; ++c) {
        uint32_t* const next = counts + c * bandCount;
        const uint64_t end = std::min(target.itemCount, (c + 1) * kIndexChunk);
        for (uint64_t i = c * kIndexChunk; i < end; ++i) {
            const uint32_t last = spans[2 * i + 1];
            for (uint32_t b = spans[2 * i]; b <= last; ++b) placed[next[b]++] = static_cast<uint32_t>(i);
        }
    }
    return true;
}

inline void relaxWhileWaiting()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The job's share of sorting the queue into bands: chunks counted until none
// is left, then the index finished by whoever counted the last chunk. The
// others wait only for chunks that threads already inside the job hold, so a
// thread that comes late, or never, holds nobody up.
void takeIndexShare(BandJob& job)
{
    LayerTarget& target = *job.target;
    for (;;) {
        const uint64_t chunk = job.nextChunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= job.chunkCount) break;
        countChunk(target, job.bandCount, chunk);
        if (job.chunksCounted.fetch_add(1, std::memory_order_acq_rel) + 1 == job.chunkCount) {
            if (finishIndex(target, job.bandCount)) {
                job.bandItems = target.bandItems;
                job.bandStarts = target.bandStarts;
                job.bandOrder = target.bandOrder;
                job.orderCount = target.bandOrderCount;
            }
            job.indexReady.store(true, std::memory_order_release);
            return;
        }
    }
    // The wait is short (the last chunks and the finishing); past a short
    // spin a thread gives its processor up, in case the one it waits for
    // was put off it.
    for (uint32_t spins = 0; !job.indexReady.load(std::memory_order_acquire); ++spins) {
        if (spins < 1024) relaxWhileWaiting();
        else std::this_thread::yield();
    }
}

} // namespace

bool sortIntoBands(LayerTarget& target, uint64_t bandCount)
{
    if (!prepareIndex(target, bandCount)) return false;
    for (uint64_t c = 0; c < indexChunks(target.itemCount); ++c) countChunk(target, bandCount, c);
    return finishIndex(target, bandCount);
}

void runBands(const RasterPool& pool, LayerTarget& target, bool withoutScratch, ScratchMapper* mapper)
{
    BandJob job;
    job.target = &target;
    job.items = target.items;
    job.itemCount = target.itemCount;
    job.bandCount = (uint64_t{target.height} + kBandRows - 1) / kBandRows;
    job.withoutScratch = withoutScratch;
    job.mapper = mapper;
    if (job.itemCount == 0) return;
    if (prepareIndex(target, job.bandCount)) {
        job.indexInPass = true;
        job.chunkCount = indexChunks(job.itemCount);
    }
    pool.runPass(bandJob, &job);
}

namespace {

// Whether the mask job draws a triangle of rows minY..maxY (finite) in the
// strip of 32 rows from `top`: its rows within a row of the strip's and two
// more below.
bool rowsReachStrip(float minY, float maxY, float top) { return !(maxY < top - 1.0f || minY > top + 33.0f); }

bool finitePoints(const ShadowTriangle& tri)
{
    const auto& p = tri.points;
    return std::all_of(p.begin(), p.end(), [](float f) { return std::isfinite(f); });
}

// The strips four triangles reach (lanes of `valid` only), each as first ×
// 16 + last + 1 (0 for none, and for a triangle with a point not finite),
// each strip's count of them added to its lanes in `counts`. The strips that
// rowsReachStrip keeps form a run: it starts after the strips whose top lies
// more than 33 rows above the triangle's top and ends before the first whose
// top lies more than a row below its bottom, so both ends are counts, over
// all 16 strips, of the float comparisons rowsReachStrip makes.
inline lanes::Int4 stripRangesOfFour(const ShadowTriangle* four, lanes::Int4 valid,
                                     std::array<lanes::Int4, kMaskStrips>& counts)
{
    using namespace lanes;
    std::array<Float4, 6> p;
    for (size_t i = 0; i < 6; ++i)
        p[i] = Float4{four[0].points[i], four[1].points[i], four[2].points[i], four[3].points[i]};
    // A finite value times zero is zero; an infinity or NaN gives NaN.
    const Float4 zero = splat(0.0f);
    Float4 nonFinite = zero;
    for (const Float4& value : p) nonFinite = nonFinite + value * zero;
    const Int4 kept = valid & (nonFinite == zero);
    const Float4 minY = least(least(p[1], p[3]), p[5]), maxY = most(most(p[1], p[3]), p[5]);
    Int4 first{}, end{};
    for (uint32_t k = 0; k < kMaskStrips; ++k) {
        const float top = static_cast<float>(k * kMaskStripRows);
        const Int4 above = minY > splat(top + 33.0f), reaching = ~(maxY < splat(top - 1.0f));
        first -= above;
        end -= reaching;
        counts[k] -= ~above & reaching & kept;
    }
    return select(kept & (first < end), first * static_cast<int32_t>(kMaskStrips) + end, Int4{});
}

// One triangle on one mask row. A texel is covered where s = sN / d and
// t = tN / d (each rounded) are at least 0 and their rounded sum at most 1.
// With a = sN · sign(d) and b = tN · sign(d) (exact), both at least 0, and
// 1e-6 ≤ |d| ≤ 2^100: rounding moves s + t from (a + b) / |d| by less than
// 2^-22 relative, so a + b (rounded) at most |d| (1 − 2^-20) is covered and
// above |d| (1 + 2^-20) is not, without dividing. A lane below `margin`
// (−|d| · 2^-100) or NaN has a quotient below 0. Other lanes divide.
struct MaskRowEdges {
    float x0 = 0.0f, sAlong = 0.0f, tAlong = 0.0f, divisor = 0.0f, sign = 0.0f, margin = 0.0f;
    // The bounds on a + b; NaN (every lane divides) for a divisor beyond 2^100.
    float insideBelow = 0.0f, outsideAbove = 0.0f;
};

MaskRowEdges maskEdges(const ShadowTriangle& tri, float d)
{
    const auto& p = tri.points;
    MaskRowEdges e;
    e.x0 = p[0];
    e.sAlong = p[5] - p[1];
    e.tAlong = p[3] - p[1];
    e.divisor = d;
    e.sign = d > 0.0f ? 1.0f : -1.0f;
    e.margin = -std::fabs(d) * 0x1p-100f;
    const bool bounded = std::fabs(d) <= 0x1p100f;
    e.insideBelow = bounded ? std::fabs(d) * (1.0f - 0x1p-20f) : NAN;
    e.outsideAbove = bounded ? std::fabs(d) * (1.0f + 0x1p-20f) : NAN;
    return e;
}

#if defined(QM_LAYER_WIDE)
// One triangle's texels on mask rows rowFirst .. rowLast, columns colFirst ..
// colLast, eight at a time, each lane with the four-lane steps' operations.
QM_LAYER_AVX2 void maskTriangleWide(uint8_t* mask, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast,
                                    const ShadowTriangle& tri, const MaskRowEdges& e)
{
    const auto& p = tri.points;
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const __m256 x0 = _mm256_set1_ps(e.x0), sAlong = _mm256_set1_ps(e.sAlong), tAlong = _mm256_set1_ps(e.tAlong);
    const __m256 divisor = _mm256_set1_ps(e.divisor), sign = _mm256_set1_ps(e.sign), margin = _mm256_set1_ps(e.margin);
    const __m256 insideBelow = _mm256_set1_ps(e.insideBelow), outsideAbove = _mm256_set1_ps(e.outsideAbove);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), eight = _mm256_set1_ps(8.0f);
    // The texel centres x + 0.5 .. x + 7.5 from the first column, stepped by
    // whole texels: exact, with no conversion from the column on each step.
    const __m256 firstCentres = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(colFirst)), centres);
    for (int32_t y = rowFirst; y <= rowLast; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const __m256 sRow = _mm256_set1_ps((py - p[1]) * (p[4] - p[0]));
        const __m256 tRow = _mm256_set1_ps((py - p[1]) * (p[2] - p[0]));
        uint8_t* maskRow = mask + y * kMaskSide;
        __m256 centresOfX = firstCentres;
        for (int32_t x = colFirst; x <= colLast; x += 8, centresOfX = _mm256_add_ps(centresOfX, eight)) {
            const uint32_t valid = colLast - x >= 7 ? 0xFFu : (1u << (colLast - x + 1)) - 1u;
            const __m256 fromFirst = _mm256_sub_ps(centresOfX, x0);
            const __m256 sNumerator = _mm256_sub_ps(_mm256_mul_ps(fromFirst, sAlong), sRow);
            const __m256 tNumerator = _mm256_sub_ps(tRow, _mm256_mul_ps(fromFirst, tAlong));
            const __m256 sAhead = _mm256_mul_ps(sNumerator, sign), tAhead = _mm256_mul_ps(tNumerator, sign);
            const __m256 ahead = _mm256_and_ps(_mm256_cmp_ps(sAhead, margin, _CMP_GE_OQ), _mm256_cmp_ps(tAhead, margin, _CMP_GE_OQ));
            const auto aheadBits = static_cast<uint32_t>(_mm256_movemask_ps(ahead)) & valid;
            if (aheadBits == 0) continue;
            // Lanes whose quotients the bounds decide without dividing (see MaskRowEdges).
            const __m256 bothAhead = _mm256_and_ps(_mm256_cmp_ps(sAhead, zero, _CMP_GE_OQ), _mm256_cmp_ps(tAhead, zero, _CMP_GE_OQ));
            const __m256 sum = _mm256_add_ps(sAhead, tAhead);
            const auto insideBits = static_cast<uint32_t>(_mm256_movemask_ps(
                _mm256_and_ps(bothAhead, _mm256_cmp_ps(sum, insideBelow, _CMP_LE_OQ))));
            const auto outsideBits = static_cast<uint32_t>(_mm256_movemask_ps(
                _mm256_and_ps(bothAhead, _mm256_cmp_ps(sum, outsideAbove, _CMP_GT_OQ))));
            uint32_t covered = insideBits & valid;
            if (((insideBits | outsideBits) & aheadBits) != aheadBits) {
                const __m256 s = _mm256_div_ps(sNumerator, divisor);
                const __m256 t = _mm256_div_ps(tNumerator, divisor);
                const __m256 inside = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(s, zero, _CMP_GE_OQ), _mm256_cmp_ps(t, zero, _CMP_GE_OQ)),
                                                    _mm256_cmp_ps(_mm256_add_ps(s, t), one, _CMP_LE_OQ));
                covered = static_cast<uint32_t>(_mm256_movemask_ps(inside)) & valid;
            }
            if (covered == 0) continue;
            if (x + 8 > static_cast<int32_t>(kMaskSide)) {
                for (; covered != 0; covered &= covered - 1) maskRow[x + __builtin_ctz(covered)] = 1;
                continue;
            }
            // The eight texels at once: covered ones set to 1, the others kept.
            const uint64_t lanesOf = uint64_t{lanes::laneBytes(covered & 0xFu)} | uint64_t{lanes::laneBytes(covered >> 4)} << 32;
            uint64_t texels;
            std::memcpy(&texels, maskRow + x, 8);
            texels = (texels & ~lanesOf) | (0x0101010101010101ull & lanesOf);
            std::memcpy(maskRow + x, &texels, 8);
        }
    }
}
#endif

} // namespace

QM_LAYER_CLONES bool sortIntoStrips(ShadowMaskJob& job, FrameArena& arena)
{
    const std::span<const ShadowTriangle> tris = job.target->shadowTris;
    // The counts, at most 16 a triangle in all, stay within a lane of 32 bits.
    if (tris.size() > 0x7FFFFFFFu / kMaskStrips) return false;
    bool ok = false;
    const std::span<uint32_t> starts = arena.makeUnfilled<uint32_t>(kMaskStrips + 1, ok);
    if (!ok) return false;
    const std::span<uint16_t> ranges = arena.makeUnfilled<uint16_t>(tris.size(), ok);
    if (!ok) return false;
    std::array<lanes::Int4, kMaskStrips> laneCounts{};
    size_t i = 0;
    for (; i + 4 <= tris.size(); i += 4) {
        const lanes::Int4 four = stripRangesOfFour(&tris[i], lanes::Int4{-1, -1, -1, -1}, laneCounts);
        for (size_t j = 0; j < 4; ++j) ranges[i + j] = static_cast<uint16_t>(four[j]);
    }
    if (i < tris.size()) {
        std::array<ShadowTriangle, 4> rest{};
        std::copy(tris.begin() + static_cast<ptrdiff_t>(i), tris.end(), rest.begin());
        const auto left = static_cast<int32_t>(tris.size() - i);
        const lanes::Int4 valid = lanes::Int4{0, 1, 2, 3} < lanes::Int4{left, left, left, left};
        const lanes::Int4 four = stripRangesOfFour(rest.data(), valid, laneCounts);
        for (size_t j = 0; i + j < tris.size(); ++j) ranges[i + j] = static_cast<uint16_t>(four[j]);
    }
    // The strips' starts, then each strip's triangles in list order, its
    // next free place moved along while filling.
    std::array<uint32_t, kMaskStrips> next{};
    uint32_t total = 0;
    starts[0] = 0;
    for (uint32_t k = 0; k < kMaskStrips; ++k) {
        const lanes::Int4 c = laneCounts[k];
        next[k] = total;
        total += static_cast<uint32_t>(c[0] + c[1] + c[2] + c[3]);
        starts[k + 1] = total;
    }
    const std::span<uint32_t> items = arena.makeUnfilled<uint32_t>(std::max<uint32_t>(total, 1), ok);
    if (!ok) return false;
    for (size_t t = 0; t < tris.size(); ++t) {
        const uint32_t range = ranges[t];
        if (range == 0) continue;
        const uint32_t first = (range - 1u) / kMaskStrips, last = (range - 1u) % kMaskStrips;
        for (uint32_t k = first; k <= last; ++k) items[next[k]++] = static_cast<uint32_t>(t);
    }
    job.stripTris = items.data();
    job.stripStarts = starts.data();
    return true;
}

void shadowMaskJob(void* record)
{
    auto& job = *static_cast<ShadowMaskJob*>(record);
    LayerTarget& target = *job.target;
    for (;;) {
        const int32_t start = job.nextRow.fetch_add(32, std::memory_order_relaxed);
        if (start >= static_cast<int32_t>(kMaskSide)) return;
        const float top = static_cast<float>(start);
        const bool wide = wideLanes();
        const bool sorted = job.stripTris != nullptr;
        const uint32_t strip = static_cast<uint32_t>(start) / kMaskStripRows;
        const uint64_t first = sorted ? job.stripStarts[strip] : 0;
        const uint64_t end = sorted ? job.stripStarts[strip + 1] : target.shadowTris.size();
        for (uint64_t at = first; at < end; ++at) {
            const ShadowTriangle& tri = target.shadowTris[sorted ? job.stripTris[at] : at];
            const auto& p = tri.points;
            if (!sorted && !finitePoints(tri)) continue;
            const float minY = std::min({p[1], p[3], p[5]});
            const float maxY = std::max({p[1], p[3], p[5]});
            if (!sorted && !rowsReachStrip(minY, maxY, top)) continue;
            const float minX = std::min({p[0], p[2], p[4]});
            const float maxX = std::max({p[0], p[2], p[4]});
            const int32_t colFirst = static_cast<int32_t>(std::clamp(std::floor(minX), 0.0f, 512.0f));
            const int32_t colLast = static_cast<int32_t>(std::clamp(std::ceil(maxX), -1.0f, 511.0f));
            const int32_t rowFirst = std::max(static_cast<int32_t>(std::clamp(std::floor(minY), 0.0f, 512.0f)), start);
            const int32_t rowLast = std::min(static_cast<int32_t>(std::clamp(std::ceil(maxY), -1.0f, 511.0f)), start + 31);
            const float d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
            if (!(std::fabs(d) >= 1e-6f)) continue;
            const MaskRowEdges e = maskEdges(tri, d);
#if defined(QM_LAYER_WIDE)
            if (wide) {
                maskTriangleWide(target.mask.data, rowFirst, rowLast, colFirst, colLast, tri, e);
                continue;
            }
#endif
            // Four texels at a time, each lane with the one-texel formula's
            // operations; lanes the edges' bounds decide go without dividing.
            using lanes::Float4;
            using lanes::splat;
            const Float4 divisor = splat(d), sign = splat(e.sign), margin = splat(e.margin);
            const Float4 insideBelow = splat(e.insideBelow), outsideAbove = splat(e.outsideAbove);
            const Float4 x0 = splat(p[0]), sAlong = splat(e.sAlong), tAlong = splat(e.tAlong);
            const Float4 zero = splat(0.0f), one = splat(1.0f);
            const Float4 centres{0.5f, 1.5f, 2.5f, 3.5f};
            for (int32_t y = rowFirst; y <= rowLast; ++y) {
                const float py = static_cast<float>(y) + 0.5f;
                const Float4 sRow = splat((py - p[1]) * (p[4] - p[0]));
                const Float4 tRow = splat((py - p[1]) * (p[2] - p[0]));
                uint8_t* maskRow = target.mask.data + y * kMaskSide;
                for (int32_t x = colFirst; x <= colLast; x += 4) {
                    const uint32_t valid = lanes::firstLanes(static_cast<uint32_t>(colLast - x + 1));
                    const Float4 fromFirst = (splat(static_cast<float>(x)) + centres) - x0;
                    const Float4 sNumerator = fromFirst * sAlong - sRow;
                    const Float4 tNumerator = tRow - fromFirst * tAlong;
                    const Float4 sAhead = sNumerator * sign, tAhead = tNumerator * sign;
                    const uint32_t aheadBits = lanes::laneBits((sAhead >= margin) & (tAhead >= margin)) & valid;
                    if (aheadBits == 0) continue;
                    const lanes::Int4 bothAhead = (sAhead >= zero) & (tAhead >= zero);
                    const Float4 sum = sAhead + tAhead;
                    const uint32_t insideBits = lanes::laneBits(bothAhead & (sum <= insideBelow));
                    const uint32_t outsideBits = lanes::laneBits(bothAhead & (sum > outsideAbove));
                    uint32_t covered = insideBits & valid;
                    if (((insideBits | outsideBits) & aheadBits) != aheadBits) {
                        const Float4 s = sNumerator / divisor;
                        const Float4 t = tNumerator / divisor;
                        covered = lanes::laneBits((s >= zero) & (t >= zero) & (s + t <= one)) & valid;
                    }
                    if (x + 4 <= static_cast<int32_t>(kMaskSide)) {
                        // The four texels at once: covered ones set to 1, the others kept.
                        uint32_t texels;
                        std::memcpy(&texels, maskRow + x, 4);
                        const uint32_t lanesOf = lanes::laneBytes(covered);
                        texels = (texels & ~lanesOf) | (0x01010101u & lanesOf);
                        std::memcpy(maskRow + x, &texels, 4);
                        continue;
                    }
                    for (; covered != 0; covered &= covered - 1) maskRow[x + __builtin_ctz(covered)] = 1;
                }
            }
        }
    }
}

namespace {

// Bit i set where counts[i] is not 0, of 64.
uint64_t occupiedBits(const uint8_t* counts)
{
#if defined(__SSE2__)
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 64; i += 16) {
        const __m128i zero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i)), _mm_setzero_si128());
        bits |= uint64_t{static_cast<uint16_t>(~_mm_movemask_epi8(zero))} << i;
    }
    return bits;
#else
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 64; ++i) bits |= uint64_t{counts[i] != 0} << i;
    return bits;
#endif
}

} // namespace

void ShadowJob::reset(LayerTarget& layer, const uint8_t* counts)
{
    target = &layer;
    countMap = counts;
    const uint32_t cell = std::max(layer.scale, 1u);
    const uint64_t cellsWide = layer.width / cell;
    const uint64_t cellsHigh = layer.height / cell;
    stripCount = (cellsHigh + 7) / 8;
    nextStrip.store(0);
    for (size_t g = 0; g < 64; ++g) {
        groupMinX[g].store(cellsWide);
        groupMinY[g].store(cellsHigh);
        groupMaxX[g].store(0);
        groupMaxY[g].store(0);
    }
    tested.store(0);
    hiddenLow.store(0);
    for (uint32_t r = 0; r < kShadowCells; ++r)
        for (uint32_t w = 0; w < kShadowCells / 64; ++w) occupied[r][w] = counts == nullptr ? ~uint64_t{0} : occupiedBits(counts + r * kShadowCells + w * 64);
}

namespace {

// One thread's blends of count-map rows along the columns (the horizontal
// half of the bilinear lookup): two lines, each of one map row, kept while
// pixel rows read them, so that the next pair of map rows, which shares one
// with the last pair, fills only its new line. Valid within one shadow job
// call, per group.
struct CountLines {
    static constexpr uint32_t kColumns = 4096;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    float values[2][kColumns];
    uint32_t mapRow[2] = {kNone, kNone};
    // Per line and group, the columns filled so far: filledFrom .. filledEnd − 1.
    uint32_t filledFrom[2][8] = {};
    uint32_t filledEnd[2][8] = {};

    void clear()
    {
        mapRow[0] = mapRow[1] = kNone;
        emptyLine(0);
        emptyLine(1);
    }

    void emptyLine(uint32_t line)
    {
        std::fill_n(filledFrom[line], 8, 0u);
        std::fill_n(filledEnd[line], 8, 0u);
    }

    // The line holding map row r; when none does, the one other than `keep`
    // (2: either) is taken for it, empty.
    uint32_t lineFor(uint32_t r, uint32_t keep)
    {
        if (mapRow[0] == r) return 0;
        if (mapRow[1] == r) return 1;
        const uint32_t taken = keep == 0 ? 1 : 0;
        mapRow[taken] = r;
        emptyLine(taken);
        return taken;
    }

    // Group j's columns x0 .. x1 − 1 of the line filled where they are not yet
    // (kept as one run: a gap between runs is filled too).
    void fillRun(uint32_t line, uint32_t j, const uint8_t* map, uint32_t mapRowIndex, const GridEntry* columns, uint32_t x0,
                 uint32_t x1)
    {
        uint32_t& from = filledFrom[line][j];
        uint32_t& end = filledEnd[line][j];
        if (from >= end) {
            fill(line, map, mapRowIndex, columns, x0, x1);
            from = x0;
            end = x1;
            return;
        }
        if (x0 < from) {
            fill(line, map, mapRowIndex, columns, x0, from);
            from = x0;
        }
        if (x1 > end) {
            fill(line, map, mapRowIndex, columns, end, x1);
            end = x1;
        }
    }

    // The column table's fields apart, for the eight-column fill; none
    // (count 0) without AVX2. Taken afresh by each shadow job call.
    float fracs[kColumns];
    int32_t firstCells[kColumns];
    int32_t secondCells[kColumns];
    uint32_t splitCount = 0;

    void split(const GridEntry* columns, uint32_t count, bool wide)
    {
        splitCount = wide ? std::min(count, kColumns) : 0;
        for (uint32_t x = 0; x < splitCount; ++x) {
            fracs[x] = columns[x].frac;
            firstCells[x] = static_cast<int32_t>(columns[x].c0);
            secondCells[x] = static_cast<int32_t>(columns[x].c1);
        }
    }

    // The group's columns x0 .. x1 − 1 of line `line` from the map row `map`
    // (row `mapRowIndex` of the 256 × 256 count map), eight or four at a time
    // with the one-column operations.
    void fill(uint32_t line, const uint8_t* map, uint32_t mapRowIndex, const GridEntry* columns, uint32_t x0, uint32_t x1)
    {
        using lanes::Float4;
        using lanes::Int4;
        float* out = values[line];
        uint32_t x = x0;
#if defined(QM_LAYER_WIDE)
        // The wide fill reads eight bytes from a column's first cell: short of
        // the map's last row every such read stays inside the map.
        if (mapRowIndex + 1 < kShadowCells && x1 <= splitCount) x = fillWide(out, map, x0, x1);
#else
        (void)mapRowIndex;
#endif
        for (; x + 4 <= x1; x += 4) {
            const GridEntry* c = columns + x;
            const Float4 frac{c[0].frac, c[1].frac, c[2].frac, c[3].frac};
            const Float4 left = lanes::splat(1.0f) - frac;
            const Float4 first = lanes::toFloats(Int4{map[c[0].c0], map[c[1].c0], map[c[2].c0], map[c[3].c0]});
            const Float4 second = lanes::toFloats(Int4{map[c[0].c1], map[c[1].c1], map[c[2].c1], map[c[3].c1]});
            const Float4 value = left * first + frac * second;
            std::memcpy(out + x, &value, sizeof value);
        }
        for (; x < x1; ++x) {
            const GridEntry& col = columns[x];
            out[x] = (1.0f - col.frac) * map[col.c0] + col.frac * map[col.c1];
        }
    }

#if defined(QM_LAYER_WIDE)
    // fill's columns eight at a time from the split table while the eight
    // reach at most eight cells (each lane picks its two counts out of eight
    // read at once); returns the first column it left.
    QM_LAYER_AVX2 uint32_t fillWide(float* out, const uint8_t* map, uint32_t x, uint32_t x1) const
    {
        const __m256 one = _mm256_set1_ps(1.0f);
        for (; x + 8 <= x1; x += 8) {
            const int32_t base = firstCells[x];
            if (secondCells[x + 7] - base > 7) break;
            const __m256i first = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstCells + x)),
                                                   _mm256_set1_epi32(base));
            const __m256i second = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondCells + x)),
                                                    _mm256_set1_epi32(base));
            const __m256 counts = _mm256_cvtepi32_ps(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(map + base))));
            const __m256 frac = _mm256_loadu_ps(fracs + x);
            const __m256 value = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, frac), _mm256_permutevar8x32_ps(counts, first)),
                                               _mm256_mul_ps(frac, _mm256_permutevar8x32_ps(counts, second)));
            _mm256_storeu_ps(out + x, value);
        }
        return x;
    }
#endif
};


// Which pixel columns read which count-map columns, for a column table
// whose cells never fall from one column to the next: pixels from
// firstPixel[m] read map column m or a later one, and those before
// endPixel[m] read it or an earlier one. Without such a table (`ordered`
// clear) every pixel is looked at.
struct MapColumnPixels {
    uint32_t firstPixel[kShadowCells];
    uint32_t endPixel[kShadowCells];
    bool ordered = false;

    void build(const GridEntry* columns, uint32_t count)
    {
        ordered = true;
        uint32_t first = 0, end = 0;
        for (uint32_t x = 0; x < count; ++x) {
            const GridEntry& c = columns[x];
            if (c.c0 > c.c1 || c.c1 >= kShadowCells || (x > 0 && (c.c0 < columns[x - 1].c0 || c.c1 < columns[x - 1].c1))) {
                ordered = false;
                return;
            }
            for (; first <= c.c1; ++first) firstPixel[first] = x;
            for (; end < c.c0; ++end) endPixel[end] = x;
        }
        for (; first < kShadowCells; ++first) firstPixel[first] = count;
        for (; end < kShadowCells; ++end) endPixel[end] = count;
    }

    // The part of pixels x0 .. x1 − 1 (x1 > x0) that may read a count not 0
    // of the map rows whose occupied columns are `bits`; false for none.
    bool occupiedRun(const uint64_t (&bits)[kShadowCells / 64], const GridEntry* columns, uint32_t& x0, uint32_t& x1) const
    {
        if (!ordered) return true;
        const uint32_t from = columns[x0].c0, last = columns[x1 - 1].c1;
        uint32_t m0 = kShadowCells;
        for (uint32_t w = from / 64; w <= last / 64 && m0 == kShadowCells; ++w) {
            uint64_t word = bits[w];
            if (w == from / 64) word &= ~uint64_t{0} << (from % 64);
            if (word != 0) m0 = w * 64 + static_cast<uint32_t>(std::countr_zero(word));
        }
        if (m0 > last) return false;
        uint32_t m1 = m0;
        for (uint32_t w = last / 64 + 1; w-- > m0 / 64;) {
            uint64_t word = bits[w];
            if (w == last / 64 && last % 64 != 63) word &= (uint64_t{1} << (last % 64 + 1)) - 1;
            if (word != 0) {
                m1 = w * 64 + 63 - static_cast<uint32_t>(std::countl_zero(word));
                break;
            }
        }
        x0 = std::max(x0, firstPixel[m0]);
        x1 = std::min(x1, endPixel[m1]);
        return x0 < x1;
    }
};

} // namespace

namespace {

// One pixel row of one active group: its place, the row's blends and map
// rows, the group's shadow plane, and the kept count lines (null without).
struct ShadowSpan {
    uint32_t y = 0;
    uint32_t xFirst = 0;
    uint32_t xEnd = 0;
    float rowLeft = 0.0f;
    float rowFrac = 0.0f;
    const uint8_t* map0 = nullptr;
    const uint8_t* map1 = nullptr;
    const float* top = nullptr;
    const float* bottom = nullptr;
    float flatPlane = 0.0f;
    float planeAbove = 0.0f;
    float upTerm = 0.0f;
    uint32_t* colour = nullptr;
    const float* depth = nullptr;
};

// What one group's spans on a cell row count: tested and hidden pixels, and
// the first and last shadowed column.
struct ShadowTally {
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    uint32_t touchedFirst = 0xFFFFFFFFu;
    uint32_t touchedLast = 0;
};

#if defined(QM_LAYER_WIDE)
// Eight lanes of the shadow job's four-lane steps below, each lane with the
// same IEEE operations in the same order (the module has no fused multiply-add).
using shading::laneSelect;
using shading::wideBytes;

QM_LAYER_AVX2 inline __m256i wideDarken(__m256i pixels, int shift, __m256 keep, bool plain)
{
    // The channel's byte of each pixel alone in its lane.
    const char at = static_cast<char>(shift / 8), none = static_cast<char>(0x80);
    const __m256i channel = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(at, none, none, none, static_cast<char>(at + 4), none, none, none, static_cast<char>(at + 8), none,
                                 none, none, static_cast<char>(at + 12), none, none, none, at, none, none, none,
                                 static_cast<char>(at + 4), none, none, none, static_cast<char>(at + 8), none, none, none,
                                 static_cast<char>(at + 12), none, none, none));
    return _mm256_slli_epi32(wideBytes(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), keep), plain), shift);
}

// shadeShadowSpan's pixels eight at a time, for a span with kept count lines
// in the fixed view; returns the first column it left to the narrower steps.
// With kFiniteStrength (the job's strength finite) every lane's clamped
// strength lies in 0..1, coverage being finite: the bytes need no clamping.
template <bool kFiniteStrength>
QM_LAYER_AVX2 uint32_t shadeShadowSpanWide(const ShadowJob& job, LayerTarget& target, uint32_t cell,
                                           const ShadowSpan& span, ShadowTally& tally)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 rowLeft = _mm256_set1_ps(span.rowLeft), rowFrac = _mm256_set1_ps(span.rowFrac);
    const __m256 planeLessBias = _mm256_sub_ps(_mm256_set1_ps(span.flatPlane), _mm256_set1_ps(job.bias));
    const __m256 strengthOf = _mm256_set1_ps(job.strength), quarter = _mm256_set1_ps(0.25f);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i red = _mm256_set1_epi32(static_cast<int32_t>(0xFF0000FFu));
    const bool debugShadow = target.debugShadow, countLow = cell >= 2;
    // The tally kept in registers (the colour stores could otherwise reach it).
    uint32_t tested = tally.tested, hiddenLow = tally.hiddenLow;
    // The steps go left to right: the first shadowed pixel is the first
    // block's, the last the last block's.
    uint32_t firstShadowed = 0xFFFFFFFFu, lastBlock = 0, lastBits = 0;
    uint32_t x = span.xFirst;
    for (; x + 8 <= span.xEnd; x += 8) {
        const __m256 coverage = _mm256_add_ps(_mm256_mul_ps(rowLeft, _mm256_loadu_ps(span.top + x)),
                                              _mm256_mul_ps(rowFrac, _mm256_loadu_ps(span.bottom + x)));
        const __m256 shadowed = _mm256_cmp_ps(coverage, zero, _CMP_GT_OQ);
        const auto shadowedBits = static_cast<uint32_t>(_mm256_movemask_ps(shadowed));
        if (shadowedBits == 0) continue;
        if (firstShadowed == 0xFFFFFFFFu) firstShadowed = x + static_cast<uint32_t>(__builtin_ctz(shadowedBits));
        lastBlock = x;
        lastBits = shadowedBits;
        __m256 stored = _mm256_loadu_ps(span.depth + x);
        const auto lowBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(stored, stored, _CMP_UNORD_Q)));
        if ((lowBits & shadowedBits) != 0) {
            alignas(32) float values[8];
            _mm256_store_ps(values, stored);
            for (uint32_t low = lowBits & shadowedBits; low != 0; low &= low - 1) {
                const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
                values[lane] = shading::storedDepth(target, x + lane, span.y);
            }
            stored = _mm256_load_ps(values);
        }
        tested += static_cast<uint32_t>(__builtin_popcount(shadowedBits));
        const __m256 hidden = _mm256_and_ps(_mm256_cmp_ps(planeLessBias, stored, _CMP_GT_OQ), shadowed);
        const auto hiddenBits = static_cast<uint32_t>(_mm256_movemask_ps(hidden));
        if (countLow) hiddenLow += static_cast<uint32_t>(__builtin_popcount(hiddenBits & lowBits));
        __m256 strength = _mm256_mul_ps(_mm256_mul_ps(coverage, strengthOf), quarter);
        if constexpr (kFiniteStrength) {
            // No lane is NaN: the least and greatest give the clamp (a −0
            // may become 0, the same once kept or scaled to a byte).
            strength = _mm256_min_ps(_mm256_max_ps(strength, zero), one);
        } else {
            strength = _mm256_blendv_ps(strength, zero, _mm256_cmp_ps(strength, zero, _CMP_LT_OQ));
            strength = _mm256_blendv_ps(strength, one, _mm256_cmp_ps(one, strength, _CMP_LT_OQ));
        }
        const __m256 keep = _mm256_sub_ps(one, strength);
        const bool plain = kFiniteStrength || _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(strength, zero, _CMP_GE_OQ),
                                                                               _mm256_cmp_ps(strength, one, _CMP_LE_OQ))) == 0xFF;
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span.colour + x));
        const __m256i empty = _mm256_cmpeq_epi32(_mm256_srli_epi32(pixels, 24), _mm256_setzero_si256());
        // Only what some lane shows: darkened pixels, or the shadow's own on empty ones.
        const auto emptyBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(empty)));
        __m256i shaded;
        if (emptyBits == 0) {
            shaded = _mm256_or_si256(_mm256_or_si256(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 8, keep, plain)),
                                     _mm256_or_si256(wideDarken(pixels, 16, keep, plain), _mm256_and_si256(pixels, alpha)));
        } else {
            shaded = _mm256_slli_epi32(wideBytes(_mm256_mul_ps(strength, _mm256_set1_ps(255.0f)), plain), 24);
            if (emptyBits != 0xFF) {
                const __m256i darkened = _mm256_or_si256(
                    _mm256_or_si256(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 8, keep, plain)),
                    _mm256_or_si256(wideDarken(pixels, 16, keep, plain), _mm256_and_si256(pixels, alpha)));
                shaded = laneSelect(empty, shaded, darkened);
            }
        }
        const __m256i lit = _mm256_castps_si256(_mm256_andnot_ps(hidden, shadowed));
        __m256i out = laneSelect(lit, shaded, pixels);
        if (debugShadow) out = laneSelect(_mm256_castps_si256(hidden), red, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(span.colour + x), out);
    }
    if (firstShadowed != 0xFFFFFFFFu) {
        tally.touchedFirst = std::min(tally.touchedFirst, firstShadowed);
        tally.touchedLast = std::max(tally.touchedLast, lastBlock + 31 - static_cast<uint32_t>(__builtin_clz(lastBits)));
    }
    tally.tested = tested;
    tally.hiddenLow = hiddenLow;
    return x;
}
#endif

// Darkens the span's shadowed pixels (eight or four at a time, then one by
// one), each lane with the one-pixel formulas' operations.
void shadeShadowSpan(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowSpan& span, ShadowTally& tally)
{
    using lanes::Float4;
    using lanes::Int4;
    using lanes::splat;
    using lanes::UInt4;
    const ShadowCamera& cam = job.camera;
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    uint32_t x = span.xFirst;
#if defined(QM_LAYER_WIDE)
    if (span.top != nullptr && !cam.on && wideLanes())
        x = std::isfinite(job.strength) ? shadeShadowSpanWide<true>(job, target, cell, span, tally)
                                        : shadeShadowSpanWide<false>(job, target, cell, span, tally);
#endif
    for (; x + 4 <= span.xEnd; x += 4) {
        const GridEntry* cols = target.columns.data + x;
        Float4 coverage;
        if (span.top != nullptr) {
            Float4 top, bottom;
            std::memcpy(&top, span.top + x, sizeof top);
            std::memcpy(&bottom, span.bottom + x, sizeof bottom);
            coverage = splat(span.rowLeft) * top + splat(span.rowFrac) * bottom;
        } else {
            const Float4 colFrac{cols[0].frac, cols[1].frac, cols[2].frac, cols[3].frac};
            const Float4 colLeft = one - colFrac;
            const auto counts = [&](const uint8_t* map, uint32_t GridEntry::*cellOf) {
                return __builtin_convertvector((Int4{map[cols[0].*cellOf], map[cols[1].*cellOf],
                                                     map[cols[2].*cellOf], map[cols[3].*cellOf]}),
                                               Float4);
            };
            const Float4 counts00 = counts(span.map0, &GridEntry::c0), counts01 = counts(span.map0, &GridEntry::c1);
            const Float4 counts10 = counts(span.map1, &GridEntry::c0), counts11 = counts(span.map1, &GridEntry::c1);
            coverage = splat(span.rowLeft) * (colLeft * counts00 + colFrac * counts01) +
                       splat(span.rowFrac) * (colLeft * counts10 + colFrac * counts11);
        }
        const Int4 shadowed = coverage > zero;
        const uint32_t shadowedBits = lanes::laneBits(shadowed);
        if (shadowedBits == 0) continue;
        tally.touchedFirst = std::min(tally.touchedFirst, x + static_cast<uint32_t>(__builtin_ctz(shadowedBits)));
        tally.touchedLast = std::max(tally.touchedLast, x + 31 - static_cast<uint32_t>(__builtin_clz(shadowedBits)));
        Float4 plane = splat(span.flatPlane);
        if (cam.on) {
            const Float4 worldX =
                splat(target.scrollX) + Float4{cols[0].base, cols[1].base, cols[2].base, cols[3].base};
            const Float4 rate = splat(cam.forwardHeight) +
                                splat(cam.rightHeight) * (worldX - splat(cam.centreX)) / splat(cam.focalX) +
                                splat(span.upTerm);
            const Int4 level = std::bit_cast<Float4>(std::bit_cast<Int4>(rate) & 0x7FFFFFFF) < splat(1e-6f);
            plane = lanes::select(level, splat(INFINITY), splat(span.planeAbove) / rate);
        }
        Float4 stored;
        std::memcpy(&stored, span.depth + x, sizeof stored);
        const Int4 lowKey = stored != stored;
        for (uint32_t low = lanes::laneBits(lowKey & shadowed); low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            stored[lane] = shading::storedDepth(target, x + lane, span.y);
        }
        tally.tested += lanes::laneCount(shadowedBits);
        const Int4 hidden = (plane - splat(job.bias) > stored) & shadowed;
        if (cell >= 2) tally.hiddenLow += lanes::laneCount(lanes::laneBits(hidden & lowKey));
        Float4 strength = coverage * splat(job.strength) * splat(0.25f);
        strength = lanes::select(strength < zero, zero, strength);
        strength = lanes::select(one < strength, one, strength);
        UInt4 pixels;
        std::memcpy(&pixels, span.colour + x, sizeof pixels);
        const Float4 keep = one - strength;
        // With the strength in 0..1 (no NaN) every product below lies in
        // 0..255, where clamping to a byte is truncating.
        const bool plainBytes = lanes::laneBits((strength >= zero) & (strength <= one)) == 0xFu;
        const auto toBytes = [&](Float4 value) {
            return std::bit_cast<UInt4>(plainBytes ? __builtin_convertvector(value, Int4) : shading::clampBytes(value));
        };
        const auto darken = [&](int shift) {
            return toBytes(lanes::toFloats(std::bit_cast<Int4>((pixels >> shift) & 0xFFu)) * keep) << shift;
        };
        const UInt4 darkened = darken(0) | darken(8) | darken(16) | (pixels & 0xFF000000u);
        const UInt4 onEmpty = toBytes(strength * splat(255.0f)) << 24;
        const Int4 opaque = std::bit_cast<Int4>(pixels >> 24) != 0;
        UInt4 out = lanes::select(shadowed & ~hidden, lanes::select(opaque, darkened, onEmpty), pixels);
        if (target.debugShadow) out = lanes::select(hidden, UInt4{} + 0xFF0000FFu, out);
        std::memcpy(span.colour + x, &out, sizeof out);
    }
    for (; x < span.xEnd; ++x) {
        const GridEntry& col = target.columns.data[x];
        const float colLeft = 1.0f - col.frac;
        const float coverage =
            span.top != nullptr ? span.rowLeft * span.top[x] + span.rowFrac * span.bottom[x]
                                : span.rowLeft * (colLeft * span.map0[col.c0] + col.frac * span.map0[col.c1]) +
                                      span.rowFrac * (colLeft * span.map1[col.c0] + col.frac * span.map1[col.c1]);
        if (!(coverage > 0.0f)) continue;
        tally.touchedFirst = std::min(tally.touchedFirst, x);
        tally.touchedLast = std::max(tally.touchedLast, x);
        float plane = span.flatPlane;
        if (cam.on) {
            const float worldX = target.scrollX + col.base;
            const float rate =
                cam.forwardHeight + cam.rightHeight * (worldX - cam.centreX) / cam.focalX + span.upTerm;
            plane = std::fabs(rate) < 1e-6f ? INFINITY : span.planeAbove / rate;
        }
        float stored = span.depth[x];
        const bool lowKey = std::isnan(stored);
        if (lowKey) stored = shading::storedDepth(target, x, span.y);
        ++tally.tested;
        if (plane - job.bias > stored) {
            if (lowKey && cell >= 2) ++tally.hiddenLow;
            if (target.debugShadow) span.colour[x] = 0xFF0000FFu;
            continue;
        }
        const float s = std::clamp(coverage * job.strength * 0.25f, 0.0f, 1.0f);
        const uint32_t pixel = span.colour[x];
        if ((pixel >> 24) != 0) {
            const float keep = 1.0f - s;
            span.colour[x] = shading::clampByte(static_cast<float>(pixel & 0xFFu) * keep) |
                             shading::clampByte(static_cast<float>((pixel >> 8) & 0xFFu) * keep) << 8 |
                             shading::clampByte(static_cast<float>((pixel >> 16) & 0xFFu) * keep) << 16 |
                             (pixel & 0xFF000000u);
        } else {
            span.colour[x] = shading::clampByte(s * 255.0f) << 24;
        }
    }
}

} // namespace

void allowWideLanes(bool allowed) { wideLanesAllowed.store(allowed, std::memory_order_relaxed); }

void shadowJob(void* record)
{
    auto& job = *static_cast<ShadowJob*>(record);
    LayerTarget& target = *job.target;
    const uint32_t cell = std::max(target.scale, 1u);
    const uint32_t cellsWide = target.width / cell;
    const uint32_t cellsHigh = target.height / cell;
    const uint32_t groupHeight = std::max(1u, cellsHigh / 8);
    const uint32_t groupWidth = std::max(1u, cellsWide / 8);
    const ShadowCamera& cam = job.camera;
    // A wider target goes without the lines and blends every pixel afresh.
    const bool lined = uint64_t{cellsWide} * cell <= CountLines::kColumns;
    CountLines& lines = platform::threadScratch<CountLines>();
    lines.clear();
    MapColumnPixels& mapColumns = platform::threadScratch<MapColumnPixels>();
    mapColumns.build(target.columns.data, static_cast<uint32_t>(std::min<uint64_t>(target.columns.count, uint64_t{cellsWide} * cell)));
    lines.split(target.columns.data, lined ? static_cast<uint32_t>(std::min<uint64_t>(target.columns.count, CountLines::kColumns)) : 0,
                wideLanes());
    // What this thread's strips touched and counted, handed to the job once
    // when no strip is left (each handing is a locked operation).
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    PixelRect touched[64];
    for (;;) {
        const uint64_t strip = job.nextStrip.fetch_add(1, std::memory_order_relaxed);
        if (strip >= job.stripCount) break;
        PixelRect* local = nullptr;
        const uint32_t rowFirst = static_cast<uint32_t>(strip * 8);
        const uint32_t rowEnd = std::min(rowFirst + 8, cellsHigh);
        uint32_t groupRow = 0;
        for (uint32_t r = rowFirst; r < rowEnd; ++r) {
            groupRow = std::min(r / groupHeight, 7u);
            local = touched + groupRow * 8;
            const ShadowGroup* groups = &target.shadowGroups[groupRow * 8];
            if (std::none_of(groups, groups + 8, [](const ShadowGroup& g) { return g.active != 0; })) continue;
            // Row by row across the active groups, so that what depends on the
            // row or the group alone is worked out once; the touched cells of
            // each group on this cell row lie between its first and last
            // shadowed column.
            ShadowTally tallies[8];
            for (uint32_t y = r * cell; y < (r + 1) * cell; ++y) {
                const GridEntry row = target.rows.data[y];
                const float rowLeft = 1.0f - row.frac;
                const uint8_t* map0 = job.countMap + row.c0 * 256;
                const uint8_t* map1 = job.countMap + row.c1 * 256;
                const float worldY = target.scrollY + row.base;
                const float upTerm = cam.upHeight * (cam.centreY - worldY) / cam.focalY;
                uint32_t* colourRow = target.colour.data + uint64_t{y} * target.width;
                const float* depthRow = target.depth.data + uint64_t{y} * target.width;
                uint32_t topLine = 0, bottomLine = 0;
                if (lined) {
                    // The top line goes where it keeps the bottom's map row, if held.
                    topLine = lines.lineFor(row.c0, lines.mapRow[0] == row.c1 ? 0 : lines.mapRow[1] == row.c1 ? 1 : 2);
                    bottomLine = lines.lineFor(row.c1, topLine);
                }
                uint64_t occupied[kShadowCells / 64];
                uint64_t everyColumn = ~uint64_t{0};
                for (uint32_t w = 0; w < kShadowCells / 64; ++w) {
                    occupied[w] = job.occupied[row.c0][w] | job.occupied[row.c1][w];
                    everyColumn &= occupied[w];
                }
                for (uint32_t j = 0; j < 8; ++j) {
                    if (groups[j].active == 0) continue;
                    const uint32_t cellFirst = j * groupWidth;
                    const uint32_t cellEnd = j == 7 ? cellsWide : std::min((j + 1) * groupWidth, cellsWide);
                    const float height = groups[j].floorHeight;
                    uint32_t xFirst = cellFirst * cell;
                    uint32_t xEnd = cellEnd * cell;
                    // Only the pixels that may read a count other than 0.
                    if (xFirst >= xEnd) continue;
                    if (~everyColumn != 0) {
                        const uint32_t groupFirst = xFirst, groupEnd = xEnd;
                        if (!mapColumns.occupiedRun(occupied, target.columns.data, xFirst, xEnd)) continue;
                        // Whole eights of pixels where the group has room, so
                        // that the eight-pixel steps take the run to its end.
                        const uint32_t width = std::min((xEnd - xFirst + 7) / 8 * 8, groupEnd - groupFirst);
                        xEnd = std::min(xFirst + width, groupEnd);
                        xFirst = xEnd - width;
                    }
                    if (lined) {
                        lines.fillRun(topLine, j, map0, row.c0, target.columns.data, xFirst, xEnd);
                        if (bottomLine != topLine) lines.fillRun(bottomLine, j, map1, row.c1, target.columns.data, xFirst, xEnd);
                    }
                    ShadowSpan span;
                    span.y = y;
                    span.xFirst = xFirst;
                    span.xEnd = xEnd;
                    span.rowLeft = rowLeft;
                    span.rowFrac = row.frac;
                    span.map0 = map0;
                    span.map1 = map1;
                    span.top = lined ? lines.values[topLine] : nullptr;
                    span.bottom = lined ? lines.values[bottomLine] : nullptr;
                    span.flatPlane = -(worldY + 2.0f * height / 1.4121f);
                    span.planeAbove = height * cam.worldScale - cam.eyeHeight;
                    span.upTerm = upTerm;
                    span.colour = colourRow;
                    span.depth = depthRow;
                    shadeShadowSpan(job, target, cell, span, tallies[j]);
                }
            }
            for (uint32_t j = 0; j < 8; ++j) {
                const ShadowTally& tally = tallies[j];
                tested += tally.tested;
                hiddenLow += tally.hiddenLow;
                if (tally.touchedFirst <= tally.touchedLast)
                    local[j].widen(tally.touchedFirst / cell, r, tally.touchedLast / cell + 1, r + 1);
            }
        }
    }
    for (size_t g = 0; g < 64; ++g) {
        if (touched[g].empty()) continue;
        atomicMin(job.groupMinX[g], uint64_t{touched[g].minX});
        atomicMin(job.groupMinY[g], uint64_t{touched[g].minY});
        atomicMax(job.groupMaxX[g], uint64_t{touched[g].maxX});
        atomicMax(job.groupMaxY[g], uint64_t{touched[g].maxY});
    }
    if (tested != 0) job.tested.fetch_add(tested, std::memory_order_relaxed);
    if (hiddenLow != 0) job.hiddenLow.fetch_add(hiddenLow, std::memory_order_relaxed);
}

} // namespace qm::layer
