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
std::atomic<bool> sixteenLanesAllowed{true};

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

// Whether the shadow job may also take sixteen pixels at a time (AVX-512
// with its byte and word operations), where it takes eight.
bool sixteenLanes()
{
#if defined(QM_LAYER_WIDE)
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return avx512 && wideLanes() && sixteenLanesAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

#if defined(QM_LAYER_WIDE)
#define QM_LAYER_AVX512 __attribute__((target("avx512f,avx512bw")))

// Every lane: sixteen-lane operations take the zero-masking forms with it, as
// the plain forms' headers leave their unused source undefined, which GCC
// warns of once they are inline.
constexpr __mmask16 kEveryLane = 0xFFFFu;
#endif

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
// read and written at once. Each band row notes the runs of columns whose
// entries may be taken, so that the resolve walks the band row by row
// through those alone.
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
        // The item indices, then the three weight lists.
        void* indices = mapper.map(indexBytes(pixels));
        if (indices == nullptr) return false;
        void* weights = mapper.map(weightBytes(pixels));
        if (weights == nullptr) {
            mapper.unmap(indices, indexBytes(pixels));
            return false;
        }
        items_ = static_cast<uint32_t*>(indices);
        for (int k = 0; k < 3; ++k) weights_[k] = static_cast<float*>(weights) + pixels * static_cast<uint64_t>(k);
        capacity_ = pixels;
        mapper_ = &mapper;
        std::fill_n(items_, static_cast<size_t>(pixels), kEmpty);
        std::fill_n(chunks_, kBandRows, uint64_t{0});
        ready_ = true;
        return true;
    }

    uint32_t* items() { return items_; }
    float* weights(int k) { return weights_[k]; }

    // The notes are kept by chunk of 2^chunkShift columns, at most 64 a row,
    // for a target `width` pixels wide: set before the band's first note.
    void fitColumns(uint32_t width)
    {
        if (width == width_) return;
        width_ = width;
        chunkShift_ = 3;
        while ((uint64_t{width} + (uint64_t{1} << chunkShift_) - 1) >> chunkShift_ > 64) ++chunkShift_;
    }

    // Entries of band row `row` in columns first .. end − 1 (first < end) may be taken.
    void noteTaken(uint32_t row, uint32_t first, uint32_t end)
    {
        const uint32_t low = first >> chunkShift_, high = (end - 1) >> chunkShift_;
        chunks_[row] |= (~uint64_t{0} >> (63 - high)) & (~uint64_t{0} << low);
    }

    // The sampling key (see eightSampling) of an item drawn into the band;
    // samplingAlike: every item drawn since the last forgetSampling gave the
    // same key, `sampling`.
    void noteSampling(uint32_t key)
    {
        if (sampling_ == kNoSampling) sampling_ = key;
        alike_ = alike_ && key == sampling_;
    }
    bool samplingAlike() const { return alike_; }
    uint32_t sampling() const { return sampling_; }
    void forgetSampling()
    {
        sampling_ = kNoSampling;
        alike_ = true;
    }

    // The next run of noted columns of band row `row`, first .. end − 1 (end
    // at most the row's width), its note cleared; false when none is left.
    bool nextRun(uint32_t row, uint32_t& first, uint32_t& end)
    {
        const uint64_t chunks = chunks_[row];
        if (chunks == 0) return false;
        const uint32_t from = static_cast<uint32_t>(std::countr_zero(chunks));
        const uint32_t count = static_cast<uint32_t>(std::countr_one(chunks >> from));
        chunks_[row] = count + from >= 64 ? 0 : chunks & (~uint64_t{0} << (from + count));
        first = from << chunkShift_;
        end = std::min((from + count) << chunkShift_, width_);
        return true;
    }

private:
    // Each mapping has room for eight entries past its end, which the
    // resolve's last eight-entry reads of a band may reach (and ignore).
    static size_t indexBytes(uint64_t pixels) { return static_cast<size_t>(pixels) * 4 + 32; }
    static size_t weightBytes(uint64_t pixels) { return static_cast<size_t>(pixels) * 12 + 32; }

    void release()
    {
        if (!ready_) return;
        mapper_->unmap(items_, indexBytes(capacity_));
        mapper_->unmap(weights_[0], weightBytes(capacity_));
        ready_ = false;
        capacity_ = 0;
        mapper_ = nullptr;
    }

    uint32_t* items_ = nullptr;
    float* weights_[3] = {nullptr, nullptr, nullptr};
    uint64_t capacity_ = 0;
    ScratchMapper* mapper_ = nullptr;
    bool ready_ = false;
    static constexpr uint32_t kNoSampling = 0xFFFFFFFEu;

    uint64_t chunks_[kBandRows] = {};
    uint32_t width_ = 0;
    uint32_t chunkShift_ = 3;
    uint32_t sampling_ = kNoSampling;
    bool alike_ = true;
};

thread_local BandScratch bandScratch;

// Band row r's entries, from its first noted column to its last, four at a
// time: the pixels holding an entry shaded together where their items
// sample alike (a lane without one shades its neighbour's item and is not
// kept), else one by one; each taken entry left empty.
void resolvePlain(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0)
{
    uint32_t* entryItems = scratch.items();
    const float* w0 = scratch.weights(0);
    const float* w1 = scratch.weights(1);
    const float* w2 = scratch.weights(2);
    uint32_t* base = target.colour.data + uint64_t{y0} * target.width;
    scratch.forgetSampling();
    for (uint32_t r = 0; r < kBandRows; ++r) {
        uint32_t xFirst = 0, xEnd = 0;
        while (scratch.nextRun(r, xFirst, xEnd)) {
            for (uint32_t x = xFirst; x < xEnd; x += 4) {
                const uint32_t local = r * target.width + x;
                uint32_t index[4];
                uint32_t live = 0;
                for (uint32_t lane = 0; lane < 4; ++lane) {
                    index[lane] = x + lane < xEnd ? entryItems[local + lane] : BandScratch::kEmpty;
                    live |= uint32_t{index[lane] != BandScratch::kEmpty} << lane;
                }
                if (live == 0) continue;
                const uint32_t firstIndex = index[__builtin_ctz(live)];
                for (uint32_t lane = 0; lane < 4; ++lane)
                    if ((live >> lane & 1u) == 0) index[lane] = firstIndex;
                const RasterItem* const fourItems[4] = {&items[index[0]], &items[index[1]], &items[index[2]], &items[index[3]]};
                uint32_t colours[4] = {};
                if (shading::shadeFourAtOnce(fourItems)) {
                    const auto weightsOf = [&](const float* list) {
                        lanes::Float4 weights = lanes::splat(0.0f);
                        for (uint32_t lane = 0; lane < 4; ++lane)
                            if (live >> lane & 1u) weights[lane] = list[local + lane];
                        return weights;
                    };
                    const bool same = index[0] == index[1] && index[0] == index[2] && index[0] == index[3];
                    const lanes::Float4 a = weightsOf(w0), b = weightsOf(w1), c = weightsOf(w2);
                    const lanes::UInt4 shaded = same ? shading::shadeFour<true>(fourItems, a, b, c)
                                                     : shading::shadeFour<false>(fourItems, a, b, c);
                    for (uint32_t lane = 0; lane < 4; ++lane) colours[lane] = shaded[lane];
                } else {
                    for (uint32_t lane = 0; lane < 4; ++lane) {
                        const uint32_t at = local + lane;
                        if (live >> lane & 1u)
                            colours[lane] = shading::shade(*fourItems[lane], shading::Weights{w0[at], w1[at], w2[at]});
                    }
                }
                for (uint32_t lane = 0; lane < 4; ++lane) {
                    if ((live >> lane & 1u) == 0) continue;
                    entryItems[local + lane] = BandScratch::kEmpty;
                    base[local + lane] = (colours[lane] & 0x00FFFFFFu) | 0xFF000000u;
                }
            }
        }
    }
}

#if defined(QM_LAYER_WIDE)
// Eight pixels of the band at the places `at` (within their rows), each with
// an entry: shaded at once where their items sample alike (shadeEight), else
// one by one; their colours stored and their entries left empty.
QM_LAYER_AVX2 void resolveEight(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t* base,
                                bool alike, const uint32_t (&at)[8])
{
    uint32_t* entryItems = scratch.items();
    uint32_t index[8];
    for (int lane = 0; lane < 8; ++lane) index[lane] = entryItems[at[lane]];
    bool one = true;
    for (int lane = 1; lane < 8; ++lane) one = one && index[lane] == index[0];
    alignas(32) uint32_t colours[8];
    if (alike || shading::shadeEightAtOnce(items, index, one)) {
        const __m256i places = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        shading::EightItems eight;
        eight.queue = items;
        eight.first = &items[index[0]];
        eight.one = one;
        eight.words = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index)),
                                         _mm256_set1_epi32(static_cast<int32_t>(sizeof(RasterItem) / 4)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(colours),
                           shading::shadeEight(eight, _mm256_i32gather_ps(scratch.weights(0), places, 4),
                                               _mm256_i32gather_ps(scratch.weights(1), places, 4),
                                               _mm256_i32gather_ps(scratch.weights(2), places, 4)));
    } else {
        for (int lane = 0; lane < 8; ++lane)
            colours[lane] = shading::shade(items[index[lane]], shading::Weights{scratch.weights(0)[at[lane]], scratch.weights(1)[at[lane]],
                                                                                scratch.weights(2)[at[lane]]});
    }
    for (int lane = 0; lane < 8; ++lane) {
        entryItems[at[lane]] = BandScratch::kEmpty;
        base[at[lane]] = (colours[lane] & 0x00FFFFFFu) | 0xFF000000u;
    }
}

// resolvePlain's walk eight entries at a time on processors with AVX2: eight
// pixels that all hold an entry are shaded from the entries read in place;
// the pixels of the other eights are put together eight at a time, in the
// order met, and shaded by resolveEight (the last few with one of them
// repeated, which shades it twice alike).
QM_LAYER_AVX2 void resolveAvx2(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0)
{
    uint32_t* entryItems = scratch.items();
    uint32_t* base = target.colour.data + uint64_t{y0} * target.width;
    const __m256i empty = _mm256_set1_epi32(static_cast<int32_t>(BandScratch::kEmpty));
    const __m256i low = _mm256_set1_epi32(0x00FFFFFF), alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i itemWords = _mm256_set1_epi32(static_cast<int32_t>(sizeof(RasterItem) / 4));
    // Items that all sample alike go without asking of each eight.
    const bool alike = scratch.samplingAlike() && scratch.sampling() != shading::kShadedAlone;
    scratch.forgetSampling();
    uint32_t pending[16];
    uint32_t pendingCount = 0;
    for (uint32_t r = 0; r < kBandRows; ++r) {
        uint32_t xFirst = 0, xEnd = 0;
        while (scratch.nextRun(r, xFirst, xEnd)) {
            for (uint32_t x = xFirst; x < xEnd; x += 8) {
                const uint32_t local = r * target.width + x;
                // Entries past the row's end may be the next row's: only the row's count.
                const uint32_t inRow = xEnd - x >= 8 ? 0xFFu : (1u << (xEnd - x)) - 1u;
                const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entryItems + local));
                uint32_t live =
                    ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(index, empty)))) & inRow;
                if (live != 0xFFu) {
                    for (; live != 0; live &= live - 1) pending[pendingCount++] = local + static_cast<uint32_t>(__builtin_ctz(live));
                    if (pendingCount >= 8) {
                        resolveEight(target, items, scratch, base, alike, reinterpret_cast<const uint32_t(&)[8]>(pending));
                        pendingCount -= 8;
                        for (uint32_t i = 0; i < pendingCount; ++i) pending[i] = pending[8 + i];
                    }
                    continue;
                }
                alignas(32) uint32_t indices[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(indices), index);
                const bool one = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(index, _mm256_set1_epi32(static_cast<int32_t>(indices[0]))))) == 0xFF;
                if (!alike && !shading::shadeEightAtOnce(items, indices, one)) {
                    uint32_t at[8];
                    for (uint32_t lane = 0; lane < 8; ++lane) at[lane] = local + lane;
                    resolveEight(target, items, scratch, base, alike, at);
                    continue;
                }
                shading::EightItems eight;
                eight.queue = items;
                eight.first = &items[indices[0]];
                eight.one = one;
                eight.words = _mm256_mullo_epi32(index, itemWords);
                const __m256i colours = shading::shadeEight(eight, _mm256_loadu_ps(scratch.weights(0) + local),
                                                            _mm256_loadu_ps(scratch.weights(1) + local),
                                                            _mm256_loadu_ps(scratch.weights(2) + local));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(base + local), _mm256_or_si256(_mm256_and_si256(colours, low), alpha));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(entryItems + local), empty);
            }
        }
    }
    if (pendingCount != 0) {
        uint32_t at[8];
        for (uint32_t lane = 0; lane < 8; ++lane) at[lane] = pending[lane < pendingCount ? lane : 0];
        resolveEight(target, items, scratch, base, alike, at);
    }
}
#endif

// Shades every pixel the band's opaque items left in the buffer, once each.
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

// What the opaque steps read of an item, copied where the buffers they
// write cannot alias it: its corners stay in registers while depth is
// written (the same arithmetic, so the same bytes).
struct OpaqueCorners {
    std::array<ScreenVertex, 3> vertices;
    float depthBias = 0.0f;
    bool writeDepth = true;
};

// Where an opaque item's pixel passes the depth test: its depth stored, the
// overlay cleared, the visibility entry taken.
inline void takePixel(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth, uint32_t x, uint32_t y,
                      uint32_t y0, float z, shading::Weights weights)
{
    const uint64_t at = uint64_t{y} * target.width + x;
    if (writeDepth) target.depth.data[at] = z;
    if (target.overlay != nullptr && (target.overlay[at] >> 24) != 0) target.overlay[at] = 0;
    const uint32_t local = (y - y0) * target.width + x;
    scratch.items()[local] = index;
    scratch.weights(0)[local] = weights.w0;
    scratch.weights(1)[local] = weights.w1;
    scratch.weights(2)[local] = weights.w2;
    scratch.noteTaken(y - y0, x, x + 1);
}

#if defined(QM_LAYER_WIDE)
// takePixel for the passing lanes of eight pixels x .. x + 7 of band row
// `row` that lie within the target's row, from the target's place `at` and
// the band's place `local`: each of the eight places is read and written back
// whole, the others as they were (the row, and the band's scratch, belong to
// this thread).
QM_LAYER_AVX2 inline void takeEight(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth,
                                    uint32_t passing, uint64_t at, uint32_t row, uint32_t x, uint32_t local, __m256 z,
                                    __m256 w0, __m256 w1, __m256 w2)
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
    _mm256_storeu_si256(items, _mm256_blendv_epi8(_mm256_loadu_si256(items), _mm256_set1_epi32(static_cast<int32_t>(index)), on));
    const __m256 weights[3] = {w0, w1, w2};
    for (int k = 0; k < 3; ++k) {
        float* list = scratch.weights(k) + local;
        _mm256_storeu_ps(list, _mm256_blendv_ps(_mm256_loadu_ps(list), weights[k], onLanes));
    }
    scratch.noteTaken(row, x, x + 8);
}

// The depth test of the run lanes of eight pixels x .. x + 7 of row y at
// their keys `z` (`biased` with the item's bias), as depthAt and passesMain
// weigh one, and takePixel for those that pass.
QM_LAYER_AVX2 inline void depthTestEight(LayerTarget& target, BandScratch& scratch, uint32_t index, bool writeDepth,
                                         uint32_t x, uint32_t y, uint32_t y0, uint32_t runBits, __m256 z, __m256 biased,
                                         __m256 w0, __m256 w1, __m256 w2)
{
    const uint64_t rowStart = uint64_t{y} * target.width;
    const bool whole = x + 8 <= target.width;
    __m256 stored;
    if (whole) {
        stored = _mm256_loadu_ps(target.depth.data + rowStart + x);
    } else {
        alignas(32) float some[8] = {};
        for (uint32_t lanesLeft = runBits; lanesLeft != 0; lanesLeft &= lanesLeft - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(lanesLeft));
            some[lane] = target.depth.data[rowStart + x + lane];
        }
        stored = _mm256_load_ps(some);
    }
    uint32_t low = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(stored, stored, _CMP_UNORD_Q))) & runBits;
    if (low != 0) {
        alignas(32) float keys[8];
        _mm256_store_ps(keys, stored);
        for (; low != 0; low &= low - 1) {
            const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
            keys[lane] = shading::storedDepth(target, x + lane, y);
        }
        stored = _mm256_load_ps(keys);
    }
    uint32_t passing = ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(biased, stored, _CMP_GE_OQ))) & runBits;
    const uint32_t bandRow = y - y0;
    if (whole) {
        // Taken whatever passes: with none, every place is written back as it was.
        takeEight(target, scratch, index, writeDepth, passing, rowStart + x, bandRow, x, bandRow * target.width + x, z, w0, w1,
                  w2);
        return;
    }
    alignas(32) float zs[8], ws0[8], ws1[8], ws2[8];
    _mm256_store_ps(zs, z);
    _mm256_store_ps(ws0, w0);
    _mm256_store_ps(ws1, w1);
    _mm256_store_ps(ws2, w2);
    for (; passing != 0; passing &= passing - 1) {
        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(passing));
        takePixel(target, scratch, index, writeDepth, x + lane, y, y0, zs[lane], shading::Weights{ws0[lane], ws1[lane], ws2[lane]});
    }
}

// drawOpaqueIntoScratch eight pixels at a time: forEachCoveredRun's weights
// and runs and the depth test, each lane with the four-lane steps'
// operations. For spans whose columns stay below 2^22 (exact lane centres).
QM_LAYER_AVX2 void drawOpaqueWide(LayerTarget& target, const OpaqueCorners& item, uint32_t index, BandScratch& scratch,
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
    const __m256 bias = _mm256_set1_ps(item.depthBias);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const bool writeDepth = item.writeDepth;
    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const __m256 rowTerm[3] = {_mm256_set1_ps(alongX[0] * (py - fromY[0])), _mm256_set1_ps(alongX[1] * (py - fromY[1])),
                                   _mm256_set1_ps(alongX[2] * (py - fromY[2]))};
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
                depthTestEight(target, scratch, index, writeDepth, x, y, y0, runBits, z, biased, w0, w1, w2);
            }
            inside = true;
            if (first + run < std::min(left, 8u)) break;
        }
    }
}

// drawOpaqueWide for an item whose span is at most kBlocks eight-pixel
// blocks wide (a model's triangles mostly are), with the same bytes. A
// weight e / area is at least 0 wherever e · sign(area) is (a quotient that
// rounds to −0 counts too): only lanes with some e · sign(area) in
// [margin, 0) must divide to know, and those with one below the margin are
// outside, the margin being exact for |area| ≥ 2^-20. So the rows' covered
// runs are found first without dividing, each lane's product of its edge's
// y step and its distance from the edge's start worked out once for all
// rows; then each block of a run divides, depth-tests and takes its pixels,
// in a loop whose length is the count of those blocks.
template <uint32_t kBlocks>
QM_LAYER_AVX2 void drawOpaqueNarrow(LayerTarget& target, const OpaqueCorners& item, uint32_t index, BandScratch& scratch,
                                    uint32_t y0, const shading::Span& span)
{
    const auto& v = item.vertices;
    const __m256 area = _mm256_set1_ps(span.area);
    const __m256 signs = _mm256_set1_ps(span.area > 0.0f ? 1.0f : -1.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 margin = _mm256_set1_ps(-std::fabs(span.area) * 0x1p-100f);
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const float fromX[3] = {v[1].x, v[2].x, v[0].x};
    const float fromY[3] = {v[1].y, v[2].y, v[0].y};
    const float alongX[3] = {v[2].x - v[1].x, v[0].x - v[2].x, v[1].x - v[0].x};
    const float alongY[3] = {v[2].y - v[1].y, v[0].y - v[2].y, v[1].y - v[0].y};
    // alongY · (px − fromX) of each edge and block, rounded as the row loop rounds it.
    __m256 columnTerms[3][kBlocks];
    uint32_t valid[kBlocks];
    for (uint32_t j = 0; j < kBlocks; ++j) {
        const uint32_t x = span.colFirst + 8 * j;
        const __m256 px = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x)), centres);
        for (int k = 0; k < 3; ++k)
            columnTerms[k][j] = _mm256_mul_ps(_mm256_set1_ps(alongY[k]), _mm256_sub_ps(px, _mm256_set1_ps(fromX[k])));
        const uint32_t left = span.colEnd - x;
        valid[j] = left >= 8 ? 0xFFu : (1u << left) - 1u;
    }
    // Each row's alongX · (py − fromY), and its blocks holding a run:
    // band row, block and covered lanes, packed.
    float rowTerms[3][kBandRows];
    uint32_t blocks[kBandRows * kBlocks];
    uint32_t blockCount = 0;
    for (uint32_t y = span.rowFirst; y < span.rowEnd; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const uint32_t row = y - span.rowFirst;
        __m256 rowTerm[3];
        for (int k = 0; k < 3; ++k) {
            rowTerms[k][row] = alongX[k] * (py - fromY[k]);
            rowTerm[k] = _mm256_set1_ps(rowTerms[k][row]);
        }
        uint64_t covered = 0;
        for (uint32_t j = 0; j < kBlocks; ++j) {
            const __m256 e0 = _mm256_sub_ps(rowTerm[0], columnTerms[0][j]);
            const __m256 e1 = _mm256_sub_ps(rowTerm[1], columnTerms[1][j]);
            const __m256 e2 = _mm256_sub_ps(rowTerm[2], columnTerms[2][j]);
            const __m256 ahead0 = _mm256_mul_ps(e0, signs), ahead1 = _mm256_mul_ps(e1, signs), ahead2 = _mm256_mul_ps(e2, signs);
            uint32_t inside = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(
                                  _mm256_and_ps(_mm256_cmp_ps(ahead0, zero, _CMP_GE_OQ), _mm256_cmp_ps(ahead1, zero, _CMP_GE_OQ)),
                                  _mm256_cmp_ps(ahead2, zero, _CMP_GE_OQ)))) &
                              valid[j];
            // The least of the three is at least the margin where all are; a
            // NaN the minimum passes over only sends its lane to the division.
            const __m256 least = _mm256_min_ps(_mm256_min_ps(ahead0, ahead1), ahead2);
            const uint32_t near =
                static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(least, margin, _CMP_GE_OQ))) & valid[j] & ~inside;
            if (near != 0) [[unlikely]] {
                const __m256 w0 = _mm256_div_ps(e0, area), w1 = _mm256_div_ps(e1, area), w2 = _mm256_div_ps(e2, area);
                inside |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(
                              _mm256_and_ps(_mm256_cmp_ps(w0, zero, _CMP_GE_OQ), _mm256_cmp_ps(w1, zero, _CMP_GE_OQ)),
                              _mm256_cmp_ps(w2, zero, _CMP_GE_OQ)))) &
                          near;
            }
            covered |= uint64_t{inside} << (8 * j);
        }
        // The run from the first covered pixel, ended by the first one not covered.
        const uint32_t first = static_cast<uint32_t>(__builtin_ctzll(covered | uint64_t{1} << 63));
        const uint32_t run = static_cast<uint32_t>(__builtin_ctzll(~(covered >> first)));
        const uint64_t runBits = ((uint64_t{1} << run) - 1u) << first;
        for (uint32_t j = 0; j < kBlocks; ++j) {
            const uint32_t lanesOfBlock = static_cast<uint32_t>(runBits >> (8 * j)) & 0xFFu;
            blocks[blockCount] = row << 16 | j << 8 | lanesOfBlock;
            blockCount += lanesOfBlock != 0 ? 1u : 0u;
        }
    }
    const __m256 z0 = _mm256_set1_ps(v[0].z), z1 = _mm256_set1_ps(v[1].z), z2 = _mm256_set1_ps(v[2].z);
    const __m256 bias = _mm256_set1_ps(item.depthBias);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const bool writeDepth = item.writeDepth;
    for (uint32_t b = 0; b < blockCount; ++b) {
        const uint32_t row = blocks[b] >> 16, j = (blocks[b] >> 8) & 0xFFu, runBits = blocks[b] & 0xFFu;
        const uint32_t x = span.colFirst + 8 * j, y = span.rowFirst + row;
        const __m256 w0 = _mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(rowTerms[0][row]), columnTerms[0][j]), area);
        const __m256 w1 = _mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(rowTerms[1][row]), columnTerms[1][j]), area);
        const __m256 w2 = _mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(rowTerms[2][row]), columnTerms[2][j]), area);
        const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, z0), _mm256_mul_ps(w1, z1)), _mm256_mul_ps(w2, z2));
        const __m256 biased = _mm256_sub_ps(z, _mm256_mul_ps(_mm256_and_ps(z, magnitude), bias));
        depthTestEight(target, scratch, index, writeDepth, x, y, y0, runBits, z, biased, w0, w1, w2);
    }
}
#endif

void drawOpaqueIntoScratch(LayerTarget& target, const RasterItem& queued, uint32_t index, BandScratch& scratch,
                           uint32_t y0, uint32_t y1)
{
    using namespace shading;
    const OpaqueCorners corners{queued.vertices, queued.style.depthBias, queued.style.writeDepth};
    Span span;
    if (!spanOf(target, corners.vertices, y0, y1, span)) return;
    scratch.fitColumns(target.width);
#if defined(QM_LAYER_WIDE)
    scratch.noteSampling(eightSampling(queued, index));
    if (span.colEnd < (1u << 22) - 8 && wideLanes()) {
        const bool narrowable = std::fabs(span.area) >= 0x1p-20f && span.rowEnd - span.rowFirst <= kBandRows;
        switch (narrowable ? (span.colEnd - span.colFirst + 7) / 8 : 0) {
        case 1: drawOpaqueNarrow<1>(target, corners, index, scratch, y0, span); return;
        case 2: drawOpaqueNarrow<2>(target, corners, index, scratch, y0, span); return;
        case 3: drawOpaqueNarrow<3>(target, corners, index, scratch, y0, span); return;
        case 4: drawOpaqueNarrow<4>(target, corners, index, scratch, y0, span); return;
        default: drawOpaqueWide(target, corners, index, scratch, y0, span); return;
        }
    }
#endif
    using lanes::Float4;
    using lanes::splat;
    // forEachCoveredRun reads an item's corners: the copy's.
    RasterItem item;
    item.vertices = corners.vertices;
    const Float4 bias = splat(corners.depthBias);
    const bool writeDepth = corners.writeDepth;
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

// The windows of four triangles (lanes of `valid` only; the others, those
// with a point not finite and those with |d| below 1e-6 are empty). A window
// holds the texels whose centres the floor and ceiling of the triangle's
// bounds enclose, within the mask, as the job takes them without windows.
//
// A triangle at most 8 texels wide and high with |d| at least 2^-10 then
// loses the texels whose centres lie more than 2^-8 / |d| + 2^-10 outside
// its bounds, which it cannot cover: with every operand within 9.5 of its
// corners, rounding moves the numerators by at most 610 and d by at most
// 514 units of 2^-24, so s and t each by at most 1123 · 2^-24 / |d|. A
// covered centre x0 + s (x1 − x0) + t (x2 − x0), with s, t ≥ 0 and
// s + t ≤ 1, so lies within 2 · 8 · 1123 · 2^-24 / |d| < 2^-9 / |d| of the
// bounds, and likewise in y; the margin is twice that, and 2^-10 more for
// the rounding of the window's own sums.
// What a window's strip code says: the strip it lies in (0 to 15), none
// (kEmptyWindow), or kSeveralStrips plus its first of several.
inline constexpr uint8_t kEmptyWindow = 16;
inline constexpr uint8_t kSeveralStrips = 32;

inline void maskWindowsOfFour(const ShadowTriangle* four, lanes::Int4 valid, MaskWindow* out, uint8_t* codes)
{
    using namespace lanes;
    std::array<Float4, 6> p;
    for (size_t i = 0; i < 6; ++i)
        p[i] = Float4{four[0].points[i], four[1].points[i], four[2].points[i], four[3].points[i]};
    // A finite value times zero is zero; an infinity or NaN gives NaN.
    const Float4 zero = splat(0.0f), half = splat(0.5f);
    Float4 nonFinite = zero;
    for (const Float4& value : p) nonFinite = nonFinite + value * zero;
    const Int4 kept = valid & (nonFinite == zero);
    // The lanes left out work on zeros, so that every lane below stays finite.
    for (Float4& value : p) value = select(kept, value, zero);
    const Float4 minX = least(least(p[0], p[2]), p[4]), maxX = most(most(p[0], p[2]), p[4]);
    const Float4 minY = least(least(p[1], p[3]), p[5]), maxY = most(most(p[1], p[3]), p[5]);
    const Float4 d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
    const Float4 absD = std::bit_cast<Float4>(std::bit_cast<Int4>(d) & 0x7FFFFFFF);
    const Int4 drawn = kept & (absD >= splat(1e-6f));
    const Int4 small = drawn & (absD >= splat(0x1p-10f)) & (maxX - minX <= splat(8.0f)) & (maxY - minY <= splat(8.0f));
    const Float4 margin = select(small, splat(0x1p-8f) / select(small, absD, splat(1.0f)) + splat(0x1p-10f), zero);
    // Whole numbers within low .. high, as lanes of integers.
    const auto whole = [](Float4 value, float low, float high) {
        return __builtin_convertvector(least(most(value, splat(low)), splat(high)), Int4);
    };
    const auto ceilingOf = [](Float4 value) { return -floorOf(-value); };
    const auto largest = [](Int4 a, Int4 b) { return select(a > b, a, b); };
    const auto smallest = [](Int4 a, Int4 b) { return select(a < b, a, b); };
    Int4 colFirst = whole(floorOf(minX), 0.0f, 512.0f), colLast = whole(ceilingOf(maxX), -1.0f, 511.0f);
    Int4 rowFirst = whole(floorOf(minY), 0.0f, 512.0f), rowLast = whole(ceilingOf(maxY), -1.0f, 511.0f);
    colFirst = select(small, largest(colFirst, whole(ceilingOf(minX - margin - half), -1.0f, 512.0f)), colFirst);
    colLast = select(small, smallest(colLast, whole(floorOf(maxX + margin - half), -1.0f, 512.0f)), colLast);
    rowFirst = select(small, largest(rowFirst, whole(ceilingOf(minY - margin - half), -1.0f, 512.0f)), rowFirst);
    rowLast = select(small, smallest(rowLast, whole(floorOf(maxY + margin - half), -1.0f, 512.0f)), rowLast);
    const Int4 inside = drawn & (colFirst <= colLast) & (rowFirst <= rowLast);
    colFirst &= inside;
    rowFirst &= inside;
    colLast = select(inside, colLast, Int4{-1, -1, -1, -1});
    rowLast = select(inside, rowLast, Int4{-1, -1, -1, -1});
    const Int4 firstStrip = rowFirst >> 5, lastStrip = rowLast >> 5;
    const Int4 code = select(inside, select(firstStrip == lastStrip, firstStrip, firstStrip + kSeveralStrips), Int4{} + kEmptyWindow);
    for (size_t j = 0; j < 4; ++j) {
        out[j] = {static_cast<int16_t>(colFirst[j]), static_cast<int16_t>(colLast[j]), static_cast<int16_t>(rowFirst[j]),
                  static_cast<int16_t>(rowLast[j])};
        codes[j] = static_cast<uint8_t>(code[j]);
    }
}

// The rows of a window within the strip of 32 rows from `start`.
struct StripRows {
    int32_t first = 0;
    int32_t last = -1;
};

StripRows stripRows(const MaskWindow& window, int32_t start)
{
    return {std::max<int32_t>(window.rowFirst, start), std::min<int32_t>(window.rowLast, start + 31)};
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
// MaskRowEdges' divisor, sign and bounds as eight lanes, each lane's own.
struct EdgeLanes {
    __m256 divisor, sign, margin, insideBelow, outsideAbove;
};

// The lanes of `valid` whose texels are covered, from their edge numerators.
QM_LAYER_AVX2 inline uint32_t coveredLanes(__m256 sNumerator, __m256 tNumerator, const EdgeLanes& e, uint32_t valid)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 sAhead = _mm256_mul_ps(sNumerator, e.sign), tAhead = _mm256_mul_ps(tNumerator, e.sign);
    const __m256 ahead = _mm256_and_ps(_mm256_cmp_ps(sAhead, e.margin, _CMP_GE_OQ), _mm256_cmp_ps(tAhead, e.margin, _CMP_GE_OQ));
    const auto aheadBits = static_cast<uint32_t>(_mm256_movemask_ps(ahead)) & valid;
    if (aheadBits == 0) return 0;
    // Lanes whose quotients the bounds decide without dividing (see MaskRowEdges).
    const __m256 bothAhead = _mm256_and_ps(_mm256_cmp_ps(sAhead, zero, _CMP_GE_OQ), _mm256_cmp_ps(tAhead, zero, _CMP_GE_OQ));
    const __m256 sum = _mm256_add_ps(sAhead, tAhead);
    const auto insideBits =
        static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(bothAhead, _mm256_cmp_ps(sum, e.insideBelow, _CMP_LE_OQ))));
    const auto outsideBits =
        static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(bothAhead, _mm256_cmp_ps(sum, e.outsideAbove, _CMP_GT_OQ))));
    if (((insideBits | outsideBits) & aheadBits) == aheadBits) return insideBits & valid;
    const __m256 s = _mm256_div_ps(sNumerator, e.divisor);
    const __m256 t = _mm256_div_ps(tNumerator, e.divisor);
    const __m256 inside = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(s, zero, _CMP_GE_OQ), _mm256_cmp_ps(t, zero, _CMP_GE_OQ)),
                                        _mm256_cmp_ps(_mm256_add_ps(s, t), _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    return static_cast<uint32_t>(_mm256_movemask_ps(inside)) & valid;
}

// One triangle's texels on mask rows rowFirst .. rowLast, columns colFirst ..
// colLast, eight at a time, each lane with the four-lane steps' operations.
QM_LAYER_AVX2 void maskTriangleWide(uint8_t* mask, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast,
                                    const ShadowTriangle& tri, const MaskRowEdges& e)
{
    const auto& p = tri.points;
    const __m256 centres = _mm256_setr_ps(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f);
    const __m256 x0 = _mm256_set1_ps(e.x0), sAlong = _mm256_set1_ps(e.sAlong), tAlong = _mm256_set1_ps(e.tAlong);
    const EdgeLanes edges{_mm256_set1_ps(e.divisor), _mm256_set1_ps(e.sign), _mm256_set1_ps(e.margin),
                          _mm256_set1_ps(e.insideBelow), _mm256_set1_ps(e.outsideAbove)};
    const __m256 eight = _mm256_set1_ps(8.0f);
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
            uint32_t covered = coveredLanes(sNumerator, tNumerator, edges, valid);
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

// Eight triangles' corners, a triangle a lane.
struct CornerLanes {
    __m256 x0, y0, x1, y1, x2, y2;
};

// Row `lane` of eight in the low half, row lane + 4 in the high one.
QM_LAYER_AVX2 inline __m256 cornersByHalf(const __m128* rows, size_t lane) { return _mm256_set_m128(rows[lane + 4], rows[lane]); }

QM_LAYER_AVX2 inline CornerLanes cornerLanes(const std::array<const ShadowTriangle*, 8>& eight)
{
    __m128 corners[8];
    __m128 lastCorners[8];
    for (size_t lane = 0; lane < 8; ++lane) {
        corners[lane] = _mm_loadu_ps(eight[lane]->points.data());
        uint64_t last = 0;
        std::memcpy(&last, eight[lane]->points.data() + 4, sizeof last);
        lastCorners[lane] = _mm_castsi128_ps(_mm_cvtsi64_si128(static_cast<long long>(last)));
    }
    // Lanes 0 .. 3 in the low halves, 4 .. 7 in the high ones, then each
    // half's four corners turned into four lanes of each coordinate.
    const __m256 low01 = _mm256_unpacklo_ps(cornersByHalf(corners, 0), cornersByHalf(corners, 1));
    const __m256 high01 = _mm256_unpackhi_ps(cornersByHalf(corners, 0), cornersByHalf(corners, 1));
    const __m256 low23 = _mm256_unpacklo_ps(cornersByHalf(corners, 2), cornersByHalf(corners, 3));
    const __m256 high23 = _mm256_unpackhi_ps(cornersByHalf(corners, 2), cornersByHalf(corners, 3));
    const __m256 last01 = _mm256_unpacklo_ps(cornersByHalf(lastCorners, 0), cornersByHalf(lastCorners, 1));
    const __m256 last23 = _mm256_unpacklo_ps(cornersByHalf(lastCorners, 2), cornersByHalf(lastCorners, 3));
    return {_mm256_shuffle_ps(low01, low23, 0x44),   _mm256_shuffle_ps(low01, low23, 0xEE),
            _mm256_shuffle_ps(high01, high23, 0x44), _mm256_shuffle_ps(high01, high23, 0xEE),
            _mm256_shuffle_ps(last01, last23, 0x44), _mm256_shuffle_ps(last01, last23, 0xEE)};
}

// Whole numbers within low .. high, as lanes of integers.
QM_LAYER_AVX2 inline __m256i wholeLanes(__m256 value, float low, float high)
{
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(value, _mm256_set1_ps(low)), _mm256_set1_ps(high)));
}

// A window's first texel on one axis: the floor of the bounds' low end, and
// for the `small` lanes none whose centre lies more than `margin` below it.
QM_LAYER_AVX2 inline __m256i windowStart(__m256 low, __m256 margin, __m256i small)
{
    const __m256i bounding = wholeLanes(_mm256_floor_ps(low), 0.0f, 512.0f);
    const __m256 nearest = _mm256_ceil_ps(_mm256_sub_ps(_mm256_sub_ps(low, margin), _mm256_set1_ps(0.5f)));
    return _mm256_blendv_epi8(bounding, _mm256_max_epi32(bounding, wholeLanes(nearest, -1.0f, 512.0f)), small);
}

// A window's last texel on one axis: the ceiling of the bounds' high end,
// and for the `small` lanes none whose centre lies more than `margin` above it.
QM_LAYER_AVX2 inline __m256i windowEnd(__m256 high, __m256 margin, __m256i small)
{
    const __m256i bounding = wholeLanes(_mm256_ceil_ps(high), -1.0f, 511.0f);
    const __m256 nearest = _mm256_floor_ps(_mm256_sub_ps(_mm256_add_ps(high, margin), _mm256_set1_ps(0.5f)));
    return _mm256_blendv_epi8(bounding, _mm256_min_epi32(bounding, wholeLanes(nearest, -1.0f, 512.0f)), small);
}

// maskWindowsOfFour's windows of eight triangles, with its operations lane by lane.
QM_LAYER_AVX2 void maskWindowsOfEight(const ShadowTriangle* eight, MaskWindow* out, uint8_t* codes)
{
    std::array<const ShadowTriangle*, 8> at;
    for (size_t lane = 0; lane < 8; ++lane) at[lane] = eight + lane;
    CornerLanes c = cornerLanes(at);
    const __m256 zero = _mm256_setzero_ps();
    // A finite value times zero is zero; an infinity or NaN gives NaN.
    __m256 nonFinite = zero;
    for (const __m256 value : {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2}) nonFinite = _mm256_add_ps(nonFinite, _mm256_mul_ps(value, zero));
    const __m256 kept = _mm256_cmp_ps(nonFinite, zero, _CMP_EQ_OQ);
    for (__m256* value : {&c.x0, &c.y0, &c.x1, &c.y1, &c.x2, &c.y2}) *value = _mm256_and_ps(*value, kept);
    const __m256 minX = _mm256_min_ps(_mm256_min_ps(c.x0, c.x1), c.x2), maxX = _mm256_max_ps(_mm256_max_ps(c.x0, c.x1), c.x2);
    const __m256 minY = _mm256_min_ps(_mm256_min_ps(c.y0, c.y1), c.y2), maxY = _mm256_max_ps(_mm256_max_ps(c.y0, c.y1), c.y2);
    const __m256 d = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(c.x1, c.x0), _mm256_sub_ps(c.y2, c.y0)),
                                   _mm256_mul_ps(_mm256_sub_ps(c.x2, c.x0), _mm256_sub_ps(c.y1, c.y0)));
    const __m256 absD = _mm256_and_ps(d, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 drawn = _mm256_and_ps(kept, _mm256_cmp_ps(absD, _mm256_set1_ps(1e-6f), _CMP_GE_OQ));
    const __m256 eight8 = _mm256_set1_ps(8.0f);
    const __m256 smallEnough = _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(maxX, minX), eight8, _CMP_LE_OQ),
                                             _mm256_cmp_ps(_mm256_sub_ps(maxY, minY), eight8, _CMP_LE_OQ));
    const __m256 small = _mm256_and_ps(_mm256_and_ps(drawn, smallEnough), _mm256_cmp_ps(absD, _mm256_set1_ps(0x1p-10f), _CMP_GE_OQ));
    const __m256 margin = _mm256_and_ps(
        small, _mm256_add_ps(_mm256_div_ps(_mm256_set1_ps(0x1p-8f), _mm256_blendv_ps(_mm256_set1_ps(1.0f), absD, small)),
                             _mm256_set1_ps(0x1p-10f)));
    const __m256i smallLanes = _mm256_castps_si256(small);
    const __m256i colFirst = windowStart(minX, margin, smallLanes), colLast = windowEnd(maxX, margin, smallLanes);
    const __m256i rowFirst = windowStart(minY, margin, smallLanes), rowLast = windowEnd(maxY, margin, smallLanes);
    const __m256i inside = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(colFirst, colLast), _mm256_cmpgt_epi32(rowFirst, rowLast)), _mm256_castps_si256(drawn));
    const __m256i none = _mm256_set1_epi32(-1);
    // Each window's four numbers side by side: (colFirst, colLast, rowFirst,
    // rowLast) of lanes 0, 1 | 4, 5 and of 2, 3 | 6, 7, then in lane order.
    const __m256i firsts = _mm256_packs_epi32(_mm256_and_si256(colFirst, inside), _mm256_and_si256(rowFirst, inside));
    const __m256i lasts = _mm256_packs_epi32(_mm256_blendv_epi8(none, colLast, inside), _mm256_blendv_epi8(none, rowLast, inside));
    const __m256i columns = _mm256_unpacklo_epi16(firsts, lasts), rows = _mm256_unpackhi_epi16(firsts, lasts);
    const __m256i even = _mm256_unpacklo_epi32(columns, rows), odd = _mm256_unpackhi_epi32(columns, rows);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(even, odd, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), _mm256_permute2x128_si256(even, odd, 0x31));
    const __m256i firstStrip = _mm256_srai_epi32(rowFirst, 5);
    const __m256i code = _mm256_blendv_epi8(
        _mm256_set1_epi32(kEmptyWindow),
        _mm256_blendv_epi8(_mm256_add_epi32(firstStrip, _mm256_set1_epi32(kSeveralStrips)), firstStrip,
                           _mm256_cmpeq_epi32(firstStrip, _mm256_srai_epi32(rowLast, 5))),
        inside);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(code, code), _mm256_packs_epi32(code, code));
    const uint64_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes))) |
                            uint64_t{static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)))} << 32;
    std::memcpy(codes, &packed, sizeof packed);
}

// The most texels a triangle's window may hold in a strip for the triangle
// to be drawn beside seven others.
inline constexpr int32_t kSharedWindowTexels = 8;

// Eight of a strip's listed triangles at once, one a lane (the first `count`
// of `listed`), each stepping through the texels of its window in the strip
// row by row with the one-triangle steps' operations. Returns the lanes
// whose windows hold more than kSharedWindowTexels there, which it leaves
// for the one-triangle steps.
QM_LAYER_AVX2 uint32_t maskEightTriangles(uint8_t* mask, const ShadowTriangle* tris, const MaskWindow* windows,
                                          const uint32_t* listed, uint32_t count, int32_t start)
{
    std::array<const ShadowTriangle*, 8> at;
    __m128i boxes[8];
    for (uint32_t lane = 0; lane < 8; ++lane) {
        const uint32_t t = listed[lane < count ? lane : 0];
        at[lane] = &tris[t];
        uint64_t box = 0;
        std::memcpy(&box, &windows[t], sizeof box);
        boxes[lane] = _mm_cvtsi64_si128(static_cast<long long>(box));
    }
    const CornerLanes corners = cornerLanes(at);
    const __m256 x0 = corners.x0, y0 = corners.y0, x1 = corners.x1, y1 = corners.y1, x2 = corners.x2, y2 = corners.y2;
    // The windows' four numbers, each as eight lanes.
    const __m128i boxes0123Low = _mm_unpacklo_epi32(_mm_unpacklo_epi16(boxes[0], boxes[1]), _mm_unpacklo_epi16(boxes[2], boxes[3]));
    const __m128i boxes0123High = _mm_unpackhi_epi32(_mm_unpacklo_epi16(boxes[0], boxes[1]), _mm_unpacklo_epi16(boxes[2], boxes[3]));
    const __m128i boxes4567Low = _mm_unpacklo_epi32(_mm_unpacklo_epi16(boxes[4], boxes[5]), _mm_unpacklo_epi16(boxes[6], boxes[7]));
    const __m128i boxes4567High = _mm_unpackhi_epi32(_mm_unpacklo_epi16(boxes[4], boxes[5]), _mm_unpacklo_epi16(boxes[6], boxes[7]));
    const __m256i colFirst = _mm256_cvtepi16_epi32(_mm_unpacklo_epi64(boxes0123Low, boxes4567Low));
    const __m256i colLast = _mm256_cvtepi16_epi32(_mm_unpackhi_epi64(boxes0123Low, boxes4567Low));
    const __m256i rowFirst = _mm256_max_epi32(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(boxes0123High, boxes4567High)),
                                              _mm256_set1_epi32(start));
    const __m256i rowLast = _mm256_min_epi32(_mm256_cvtepi16_epi32(_mm_unpackhi_epi64(boxes0123High, boxes4567High)),
                                             _mm256_set1_epi32(start + 31));

    const __m256i zeroes = _mm256_setzero_si256(), ones = _mm256_set1_epi32(1);
    const __m256i cols = _mm256_max_epi32(_mm256_add_epi32(_mm256_sub_epi32(colLast, colFirst), ones), zeroes);
    const __m256i rows = _mm256_max_epi32(_mm256_add_epi32(_mm256_sub_epi32(rowLast, rowFirst), ones), zeroes);
    const __m256i inBatch = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count)),
                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i texels = _mm256_and_si256(_mm256_mullo_epi32(cols, rows), inBatch);
    const __m256i large = _mm256_cmpgt_epi32(texels, _mm256_set1_epi32(kSharedWindowTexels));

    // maskEdges, lane by lane.
    const __m256 sAlong = _mm256_sub_ps(y2, y0), tAlong = _mm256_sub_ps(y1, y0);
    const __m256 across1 = _mm256_sub_ps(x1, x0), across2 = _mm256_sub_ps(x2, x0);
    const __m256 divisor = _mm256_sub_ps(_mm256_mul_ps(across1, sAlong), _mm256_mul_ps(across2, tAlong));
    const __m256 magnitude = _mm256_and_ps(divisor, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 drawn = _mm256_cmp_ps(magnitude, _mm256_set1_ps(1e-6f), _CMP_GE_OQ);
    texels = _mm256_andnot_si256(large, _mm256_and_si256(texels, _mm256_castps_si256(drawn)));
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f);
    const __m256 bounded = _mm256_cmp_ps(magnitude, _mm256_set1_ps(0x1p100f), _CMP_LE_OQ);
    const __m256 notANumber = _mm256_set1_ps(NAN);
    const EdgeLanes edges{
        divisor, _mm256_blendv_ps(_mm256_set1_ps(-1.0f), _mm256_set1_ps(1.0f), _mm256_cmp_ps(divisor, zero, _CMP_GT_OQ)),
        _mm256_mul_ps(_mm256_sub_ps(zero, magnitude), _mm256_set1_ps(0x1p-100f)),
        _mm256_blendv_ps(notANumber, _mm256_mul_ps(magnitude, _mm256_set1_ps(1.0f - 0x1p-20f)), bounded),
        _mm256_blendv_ps(notANumber, _mm256_mul_ps(magnitude, _mm256_set1_ps(1.0f + 0x1p-20f)), bounded)};

    const __m256i spare = _mm256_add_epi32(_mm256_set1_epi32(start * static_cast<int32_t>(kMaskSide)),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i column = colFirst, row = rowFirst;
    for (int32_t step = 0;; ++step) {
        const auto active =
            static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(texels, _mm256_set1_epi32(step)))));
        if (active == 0) break;
        const __m256 fromFirst = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(column), half), x0);
        const __m256 down = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(row), half), y0);
        const __m256 sRow = _mm256_mul_ps(down, across2), tRow = _mm256_mul_ps(down, across1);
        const __m256 sNumerator = _mm256_sub_ps(_mm256_mul_ps(fromFirst, sAlong), sRow);
        const __m256 tNumerator = _mm256_sub_ps(tRow, _mm256_mul_ps(fromFirst, tAlong));
        const uint32_t covered = coveredLanes(sNumerator, tNumerator, edges, active);
        if (covered != 0) {
            // Every lane ORs its bit into its texel, without a branch on the
            // lanes: one past its window's texels takes a byte of the strip's
            // first row, which only this thread writes, and ORs 0 into it.
            alignas(32) std::array<int32_t, 8> texel;
            const __m256i inWindow = _mm256_cmpgt_epi32(texels, _mm256_set1_epi32(step));
            _mm256_store_si256(reinterpret_cast<__m256i*>(texel.data()),
                               _mm256_blendv_epi8(spare, _mm256_add_epi32(_mm256_slli_epi32(row, 9), column), inWindow));
            for (size_t lane = 0; lane < 8; ++lane) mask[texel[lane]] |= static_cast<uint8_t>((covered >> lane) & 1u);
        }
        // The next texel of each window, row by row.
        column = _mm256_add_epi32(column, ones);
        const __m256i wrapped = _mm256_cmpeq_epi32(_mm256_sub_epi32(column, colFirst), cols);
        column = _mm256_blendv_epi8(column, colFirst, wrapped);
        row = _mm256_sub_epi32(row, wrapped);
    }
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(large)));
}
#endif

// One triangle's texels on rows rowFirst .. rowLast, columns colFirst .. colLast.
void maskTriangle(uint8_t* mask, const ShadowTriangle& tri, StripRows rows, int32_t colFirst, int32_t colLast, bool wide)
{
    const auto& p = tri.points;
    const float d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
    if (!(std::fabs(d) >= 1e-6f)) return;
    const MaskRowEdges e = maskEdges(tri, d);
#if defined(QM_LAYER_WIDE)
    if (wide) {
        maskTriangleWide(mask, rows.first, rows.last, colFirst, colLast, tri, e);
        return;
    }
#else
    (void)wide;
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
    for (int32_t y = rows.first; y <= rows.last; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const Float4 sRow = splat((py - p[1]) * (p[4] - p[0]));
        const Float4 tRow = splat((py - p[1]) * (p[2] - p[0]));
        uint8_t* maskRow = mask + y * kMaskSide;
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

// A listed triangle within its window and the strip's rows.
void maskListed(const ShadowMaskJob& job, uint32_t t, int32_t start, bool wide)
{
    const MaskWindow& window = job.windows[t];
    maskTriangle(job.target->mask.data, job.target->shadowTris[t], stripRows(window, start), window.colFirst,
                 window.colLast, wide);
}

// The strip of 32 rows from `start` over the triangles sorted into it.
void maskSortedStrip(const ShadowMaskJob& job, int32_t start, bool wide)
{
    const uint32_t strip = static_cast<uint32_t>(start) / kMaskStripRows;
    const uint32_t* listed = job.stripTris + job.stripStarts[strip];
    const uint32_t count = job.stripStarts[strip + 1] - job.stripStarts[strip];
#if defined(QM_LAYER_WIDE)
    if (wide) {
        const LayerTarget& target = *job.target;
        for (uint32_t at = 0; at < count; at += 8) {
            uint32_t large = maskEightTriangles(target.mask.data, target.shadowTris.data(), job.windows, listed + at,
                                                std::min(count - at, 8u), start);
            for (; large != 0; large &= large - 1) maskListed(job, listed[at + static_cast<uint32_t>(__builtin_ctz(large))], start, true);
        }
        return;
    }
#endif
    for (uint32_t at = 0; at < count; ++at) maskListed(job, listed[at], start, wide);
}

// Walks the strip codes in list order: sixteen at a time, those whose codes
// are all `strip` or kEmptyWindow go to `sixteen` (their first index and a
// bit per code that is `strip`); the others one by one to `one`, which may
// change `strip`.
template <class Sixteen, class One>
void forSixteenCodes(std::span<const uint8_t> codes, const uint32_t& strip, Sixteen sixteen, One one)
{
    size_t t = 0;
#if defined(__SSE2__)
    const __m128i empty = _mm_set1_epi8(static_cast<char>(kEmptyWindow));
    for (; t + 16 <= codes.size(); t += 16) {
        const __m128i some = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.data() + t));
        const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(some, _mm_set1_epi8(static_cast<char>(strip)))));
        const auto none = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(some, empty)));
        if ((same | none) == 0xFFFFu) {
            sixteen(t, same);
            continue;
        }
        for (size_t j = 0; j < 16; ++j) one(t + j);
    }
#endif
    for (; t < codes.size(); ++t) one(t);
}

} // namespace

bool sortIntoStrips(ShadowMaskJob& job, FrameArena& arena)
{
    const std::span<const ShadowTriangle> tris = job.target->shadowTris;
    // A triangle is listed in at most 16 strips: the lists' length stays within 32 bits.
    if (tris.size() > 0xFFFFFFFFu / kMaskStrips) return false;
    bool ok = false;
    const std::span<uint32_t> starts = arena.makeUnfilled<uint32_t>(kMaskStrips + 1, ok);
    if (!ok) return false;
    const std::span<MaskWindow> windows = arena.makeUnfilled<MaskWindow>(tris.size(), ok);
    if (!ok) return false;
    const std::span<uint8_t> codes = arena.makeUnfilled<uint8_t>(tris.size(), ok);
    if (!ok) return false;
    // The windows a group at a time, the last group's missing triangles
    // made up of zeros, whose windows are empty.
    const size_t group = wideLanes() ? 8 : 4;
    const auto windowsOf = [&](const ShadowTriangle* first, MaskWindow* out, uint8_t* outCodes) {
#if defined(QM_LAYER_WIDE)
        if (group == 8) {
            maskWindowsOfEight(first, out, outCodes);
            return;
        }
#endif
        maskWindowsOfFour(first, lanes::Int4{-1, -1, -1, -1}, out, outCodes);
    };
    size_t i = 0;
    for (; i + group <= tris.size(); i += group) windowsOf(&tris[i], &windows[i], &codes[i]);
    if (i < tris.size()) {
        std::array<ShadowTriangle, 8> rest{};
        std::array<MaskWindow, 8> restWindows;
        std::array<uint8_t, 8> restCodes;
        std::copy(tris.begin() + static_cast<ptrdiff_t>(i), tris.end(), rest.begin());
        windowsOf(rest.data(), restWindows.data(), restCodes.data());
        std::copy_n(restWindows.begin(), tris.size() - i, windows.begin() + static_cast<ptrdiff_t>(i));
        std::copy_n(restCodes.begin(), tris.size() - i, codes.begin() + static_cast<ptrdiff_t>(i));
    }
    // Each strip's count, its start, then its triangles in list order, its
    // next free place moved along while filling. Neighbours in the list
    // mostly lie in one strip or have empty windows: while they do, the
    // strip's count or place stays in a register, and sixteen whose codes
    // all say so are taken at once.
    std::array<uint32_t, kMaskStrips> next{};
    uint32_t strip = 0, run = 0;
    const auto countOne = [&](size_t t) {
        const uint32_t code = codes[t];
        if (code == kEmptyWindow) return;
        if (code == strip) {
            ++run;
            return;
        }
        next[strip] += run;
        run = 0;
        const uint32_t first = static_cast<uint32_t>(windows[t].rowFirst) / 32, last = static_cast<uint32_t>(windows[t].rowLast) / 32;
        strip = first;
        for (uint32_t k = first; k <= last; ++k) ++next[k];
    };
    forSixteenCodes(codes, strip, [&](size_t, uint32_t same) { run += static_cast<uint32_t>(std::popcount(same)); }, countOne);
    next[strip] += run;
    uint32_t total = 0;
    starts[0] = 0;
    for (uint32_t k = 0; k < kMaskStrips; ++k) {
        const uint32_t count = next[k];
        next[k] = total;
        total += count;
        starts[k + 1] = total;
    }
    const std::span<uint32_t> items = arena.makeUnfilled<uint32_t>(std::max<uint32_t>(total, 1), ok);
    if (!ok) return false;
    strip = 0;
    uint32_t place = next[0];
    const auto fillOne = [&](size_t t) {
        const uint32_t code = codes[t];
        if (code == kEmptyWindow) return;
        if (code != strip) {
            next[strip] = place;
            const uint32_t first = static_cast<uint32_t>(windows[t].rowFirst) / 32;
            const uint32_t last = static_cast<uint32_t>(windows[t].rowLast) / 32;
            for (uint32_t k = first + 1; k <= last; ++k) items[next[k]++] = static_cast<uint32_t>(t);
            strip = first;
            place = next[strip];
        }
        items[place++] = static_cast<uint32_t>(t);
    };
    forSixteenCodes(codes, strip, [&](size_t t, uint32_t same) {
        for (; same != 0; same &= same - 1) items[place++] = static_cast<uint32_t>(t) + static_cast<uint32_t>(std::countr_zero(same));
    }, fillOne);
    job.stripTris = items.data();
    job.stripStarts = starts.data();
    job.windows = windows.data();
    return true;
}

void shadowMaskJob(void* record)
{
    auto& job = *static_cast<ShadowMaskJob*>(record);
    LayerTarget& target = *job.target;
    const bool wide = wideLanes();
    for (;;) {
        const int32_t start = job.nextRow.fetch_add(32, std::memory_order_relaxed);
        if (start >= static_cast<int32_t>(kMaskSide)) return;
        if (job.stripTris != nullptr) {
            maskSortedStrip(job, start, wide);
            continue;
        }
        const float top = static_cast<float>(start);
        for (const ShadowTriangle& tri : target.shadowTris) {
            const auto& p = tri.points;
            if (!finitePoints(tri)) continue;
            const float minY = std::min({p[1], p[3], p[5]});
            const float maxY = std::max({p[1], p[3], p[5]});
            if (!rowsReachStrip(minY, maxY, top)) continue;
            const float minX = std::min({p[0], p[2], p[4]});
            const float maxX = std::max({p[0], p[2], p[4]});
            const int32_t colFirst = static_cast<int32_t>(std::clamp(std::floor(minX), 0.0f, 512.0f));
            const int32_t colLast = static_cast<int32_t>(std::clamp(std::ceil(maxX), -1.0f, 511.0f));
            const int32_t rowFirst = std::max(static_cast<int32_t>(std::clamp(std::floor(minY), 0.0f, 512.0f)), start);
            const int32_t rowLast = std::min(static_cast<int32_t>(std::clamp(std::ceil(maxY), -1.0f, 511.0f)), start + 31);
            maskTriangle(target.mask.data, tri, {rowFirst, rowLast}, colFirst, colLast, wide);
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

    bool sixteen = false;  // the fill may take sixteen columns at a time

    void split(const GridEntry* columns, uint32_t count, bool wide, bool sixteenWide)
    {
        sixteen = sixteenWide;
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
        // The wide fills read eight or sixteen bytes from a column's first
        // cell: short of the map's last row every such read stays inside the map.
        if (mapRowIndex + 1 < kShadowCells && x1 <= splitCount) {
            if (sixteen) x = fillSixteen(out, map, x, x1);
            x = fillWide(out, map, x, x1);
        }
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
    // fillWide's steps sixteen columns at a time while the sixteen reach at
    // most sixteen cells.
    QM_LAYER_AVX512 uint32_t fillSixteen(float* out, const uint8_t* map, uint32_t x, uint32_t x1) const
    {
        const __m512 one = _mm512_set1_ps(1.0f);
        for (; x + 16 <= x1; x += 16) {
            const int32_t base = firstCells[x];
            if (secondCells[x + 15] - base > 15) break;
            const __m512i first = _mm512_sub_epi32(_mm512_loadu_si512(firstCells + x), _mm512_set1_epi32(base));
            const __m512i second = _mm512_sub_epi32(_mm512_loadu_si512(secondCells + x), _mm512_set1_epi32(base));
            const __m512 counts = _mm512_maskz_cvtepi32_ps(
                kEveryLane, _mm512_maskz_cvtepu8_epi32(kEveryLane, _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + base))));
            const __m512 frac = _mm512_loadu_ps(fracs + x);
            const __m512 value =
                _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(one, frac), _mm512_maskz_permutexvar_ps(kEveryLane, first, counts)),
                              _mm512_mul_ps(frac, _mm512_maskz_permutexvar_ps(kEveryLane, second, counts)));
            _mm512_storeu_ps(out + x, value);
        }
        return x;
    }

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

// One pixel row's spans of its active groups in the fixed view, with kept
// count lines: what the eight- or sixteen-pixel steps take in one call.
struct ShadowRow {
    struct Span {
        uint32_t xFirst = 0;
        uint32_t xEnd = 0;
        float flatPlane = 0.0f;
        uint32_t group = 0;
    };
    ShadowSpan common;  // the row's place, blends, lines and buffers
    Span spans[8];
    uint32_t count = 0;
};

#if defined(QM_LAYER_WIDE)
// Eight lanes of the shadow job's four-lane steps below, each lane with the
// same IEEE operations in the same order (the module has no fused multiply-add).
using shading::laneSelect;
using shading::wideBytes;

// What a row's wide steps read once: its lines and buffers, and whether
// there is a next row, whose depths and colours the steps ask for ahead, a
// cache line at a time, over the columns they shade (the next row's spans
// most often lie over the same): the rows of a large target lie pages
// apart, where the processor's own look-ahead stops. Kept apart from the
// target so that the colour stores cannot reach them.
struct RowSteps {
    const float* top;
    const float* bottom;
    const float* depth;
    uint32_t* colour;
    uint64_t width;
    uint32_t y;
    float bias;
    bool ahead;
    bool debugShadow;
    bool countLow;

    RowSteps(const ShadowJob& job, const LayerTarget& target, uint32_t cell, const ShadowSpan& span)
        : top(span.top), bottom(span.bottom), depth(span.depth), colour(span.colour), width(target.width), y(span.y),
          bias(job.bias), ahead(span.y + 1 < target.height), debugShadow(target.debugShadow), countLow(cell >= 2)
    {
    }
};

// A span's tally kept in registers while the wide steps take it, left to
// right: the first shadowed pixel is the first shadowed block's, the last
// the last one's.
struct SpanSteps {
    ShadowTally& tally;
    uint32_t tested;
    uint32_t hiddenLow;
    uint32_t firstShadowed = 0xFFFFFFFFu;
    uint32_t lastBlock = 0;
    uint32_t lastBits = 0;

    explicit SpanSteps(ShadowTally& kept) : tally(kept), tested(kept.tested), hiddenLow(kept.hiddenLow) {}

    // A block from column x with these lanes shadowed (not none).
    void shadowed(uint32_t x, uint32_t bits)
    {
        if (firstShadowed == 0xFFFFFFFFu) firstShadowed = x + static_cast<uint32_t>(__builtin_ctz(bits));
        lastBlock = x;
        lastBits = bits;
        tested += static_cast<uint32_t>(__builtin_popcount(bits));
    }

    void finish()
    {
        if (firstShadowed != 0xFFFFFFFFu) {
            tally.touchedFirst = std::min(tally.touchedFirst, firstShadowed);
            tally.touchedLast = std::max(tally.touchedLast, lastBlock + 31 - static_cast<uint32_t>(__builtin_clz(lastBits)));
        }
        tally.tested = tested;
        tally.hiddenLow = hiddenLow;
    }
};

// The stored depths of the lanes in `low` (whose depth is NaN) from the
// low-resolution depth.
inline void lowDepths(const LayerTarget& target, float* values, uint32_t low, uint32_t x, uint32_t y)
{
    for (; low != 0; low &= low - 1) {
        const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(low));
        values[lane] = shading::storedDepth(target, x + lane, y);
    }
}

// The channel's byte (0 red, 1 green, 2 blue) of each of eight pixels, each
// scaled by its lane of `keep` and made a byte again, in 32-bit lanes.
QM_LAYER_AVX2 inline __m256i wideDarken(__m256i pixels, int at, __m256 keep, bool plain)
{
    const char none = static_cast<char>(0x80);
    const auto c = static_cast<char>(at);
    const __m256i channel = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(c, none, none, none, static_cast<char>(c + 4), none, none, none, static_cast<char>(c + 8), none,
                                 none, none, static_cast<char>(c + 12), none, none, none, c, none, none, none,
                                 static_cast<char>(c + 4), none, none, none, static_cast<char>(c + 8), none, none, none,
                                 static_cast<char>(c + 12), none, none, none));
    return wideBytes(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), keep), plain);
}

// Eight pixels from their red, green, blue and alpha bytes, each in a
// 32-bit lane of its own: the packs give each 128-bit half's four pixels
// channel by channel, which the shuffle puts pixel by pixel.
QM_LAYER_AVX2 inline __m256i widePixels(__m256i red, __m256i green, __m256i blue, __m256i alpha)
{
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(red, green), _mm256_packus_epi32(blue, alpha));
    return _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                                       9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// The row's spans eight pixels at a time, each as shadeShadowSpan's steps
// would shade it; returns in `ends` the first column of each span left to
// the narrower steps. With kFiniteStrength (the job's strength finite) every
// lane's clamped strength lies in 0..1, coverage being finite: the bytes
// need no clamping.
template <bool kFiniteStrength>
QM_LAYER_AVX2 void shadeShadowRowWide(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row,
                                      ShadowTally* tallies, uint32_t* ends)
{
    const ShadowSpan& span = row.common;
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 rowLeft = _mm256_set1_ps(span.rowLeft), rowFrac = _mm256_set1_ps(span.rowFrac);
    const __m256 strengthOf = _mm256_set1_ps(job.strength), quarter = _mm256_set1_ps(0.25f);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i red = _mm256_set1_epi32(static_cast<int32_t>(0xFF0000FFu));
    const RowSteps rs(job, target, cell, span);
    const bool debugShadow = rs.debugShadow;
    uint32_t* const colour = rs.colour;
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        SpanSteps steps(tallies[part.group]);
        const __m256 planeLessBias = _mm256_sub_ps(_mm256_set1_ps(part.flatPlane), _mm256_set1_ps(rs.bias));
        const uint32_t xEnd = part.xEnd;
        uint32_t x = part.xFirst;
        for (; x + 8 <= xEnd; x += 8) {
            const __m256 coverage = _mm256_add_ps(_mm256_mul_ps(rowLeft, _mm256_loadu_ps(rs.top + x)),
                                                  _mm256_mul_ps(rowFrac, _mm256_loadu_ps(rs.bottom + x)));
            const __m256 shadowed = _mm256_cmp_ps(coverage, zero, _CMP_GT_OQ);
            // (Written out in the steps: GCC drops the calls of a function
            // that only asks for memory, as if it did nothing.)
            if (rs.ahead && (x & 15) == 0) {
                __builtin_prefetch(rs.depth + rs.width + x, 0);
                __builtin_prefetch(rs.colour + rs.width + x, 1);
            }
            const auto shadowedBits = static_cast<uint32_t>(_mm256_movemask_ps(shadowed));
            if (shadowedBits == 0) continue;
            steps.shadowed(x, shadowedBits);
            __m256 stored = _mm256_loadu_ps(rs.depth + x);
            const auto lowBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(stored, stored, _CMP_UNORD_Q)));
            if ((lowBits & shadowedBits) != 0) {
                alignas(32) float values[8];
                _mm256_store_ps(values, stored);
                lowDepths(target, values, lowBits & shadowedBits, x, rs.y);
                stored = _mm256_load_ps(values);
            }
            const __m256 hidden = _mm256_and_ps(_mm256_cmp_ps(planeLessBias, stored, _CMP_GT_OQ), shadowed);
            const auto hiddenBits = static_cast<uint32_t>(_mm256_movemask_ps(hidden));
            if (rs.countLow) steps.hiddenLow += static_cast<uint32_t>(__builtin_popcount(hiddenBits & lowBits));
            const uint32_t litBits = shadowedBits & ~hiddenBits;
            if (litBits == 0 && !(debugShadow && hiddenBits != 0)) continue;
            __m256 strength = _mm256_mul_ps(_mm256_mul_ps(coverage, strengthOf), quarter);
            if constexpr (kFiniteStrength) {
                // No lane is NaN: the least and greatest give the clamp (a −0
                // may become 0, the same once kept or scaled to a byte).
                strength = _mm256_min_ps(_mm256_max_ps(strength, zero), one);
            } else {
                strength = _mm256_blendv_ps(strength, zero, _mm256_cmp_ps(strength, zero, _CMP_LT_OQ));
                strength = _mm256_blendv_ps(strength, one, _mm256_cmp_ps(one, strength, _CMP_LT_OQ));
            }
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x));
            const __m256i alphas = _mm256_srli_epi32(pixels, 24);
            const __m256i empty = _mm256_cmpeq_epi32(alphas, _mm256_setzero_si256());
            const auto fullBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(strength, one, _CMP_EQ_OQ)));
            __m256i shaded;
            if ((litBits & ~fullBits) == 0) {
                // Every lit pixel takes the whole strength: its colour goes to
                // black under its own alpha, and an empty one takes alpha 255.
                shaded = _mm256_and_si256(_mm256_or_si256(pixels, empty), alpha);
            } else {
                const __m256 keep = _mm256_sub_ps(one, strength);
                const bool plain =
                    kFiniteStrength || _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(strength, zero, _CMP_GE_OQ),
                                                                        _mm256_cmp_ps(strength, one, _CMP_LE_OQ))) == 0xFF;
                // Only what some lane shows: darkened pixels, or the shadow's own on empty ones.
                const auto emptyBits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(empty)));
                if (emptyBits == 0) {
                    shaded = widePixels(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 1, keep, plain),
                                        wideDarken(pixels, 2, keep, plain), alphas);
                } else {
                    shaded = _mm256_slli_epi32(wideBytes(_mm256_mul_ps(strength, _mm256_set1_ps(255.0f)), plain), 24);
                    if (emptyBits != 0xFF) {
                        const __m256i darkened = widePixels(wideDarken(pixels, 0, keep, plain), wideDarken(pixels, 1, keep, plain),
                                                            wideDarken(pixels, 2, keep, plain), alphas);
                        shaded = laneSelect(empty, shaded, darkened);
                    }
                }
            }
            const __m256i lit = _mm256_castps_si256(_mm256_andnot_ps(hidden, shadowed));
            __m256i out = laneSelect(lit, shaded, pixels);
            if (debugShadow) out = laneSelect(_mm256_castps_si256(hidden), red, out);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour + x), out);
        }
        steps.finish();
        ends[k] = x;
    }
}

// clampBytes sixteen lanes at a time, or truncation where every lane is known to lie in 0..255.
QM_LAYER_AVX512 inline __m512i sixteenBytes(__m512 value, bool plain)
{
    if (plain) return _mm512_maskz_cvttps_epi32(kEveryLane, value);
    const __mmask16 nan = _mm512_cmp_ps_mask(value, value, _CMP_UNORD_Q);
    const __mmask16 high = _mm512_cmp_ps_mask(value, _mm512_set1_ps(255.0f), _CMP_GE_OQ);
    const __mmask16 between = static_cast<__mmask16>(_mm512_cmp_ps_mask(value, _mm512_setzero_ps(), _CMP_GT_OQ) & ~high);
    const __m512i truncated = _mm512_maskz_cvttps_epi32(kEveryLane, _mm512_maskz_mov_ps(between, value));
    return _mm512_mask_mov_epi32(truncated, static_cast<__mmask16>(nan | high), _mm512_set1_epi32(255));
}

// wideDarken for sixteen pixels.
QM_LAYER_AVX512 inline __m512i sixteenDarken(__m512i pixels, int at, __m512 keep, bool plain)
{
    const char none = static_cast<char>(0x80);
    const auto c = static_cast<char>(at);
    const auto c4 = static_cast<char>(at + 4), c8 = static_cast<char>(at + 8), c12 = static_cast<char>(at + 12);
    const __m512i pick = _mm512_maskz_broadcast_i32x4(
        kEveryLane, _mm_setr_epi8(c, none, none, none, c4, none, none, none, c8, none, none, none, c12, none, none, none));
    const __m512i channel = _mm512_shuffle_epi8(pixels, pick);
    return sixteenBytes(_mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kEveryLane, channel), keep), plain);
}

// widePixels for sixteen pixels: the packs and the shuffle work within each 128-bit quarter alike.
QM_LAYER_AVX512 inline __m512i sixteenPixels(__m512i red, __m512i green, __m512i blue, __m512i alpha)
{
    const __m512i bytes = _mm512_packus_epi16(_mm512_packus_epi32(red, green), _mm512_packus_epi32(blue, alpha));
    const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm512_shuffle_epi8(bytes, _mm512_maskz_broadcast_i32x4(kEveryLane, order));
}

// shadeShadowRowWide's steps sixteen pixels at a time, each lane with the
// same operations; a span's last pixels take lanes masked to the span, so
// every span is shaded to its end.
template <bool kFiniteStrength>
QM_LAYER_AVX512 void shadeShadowRowSixteen(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row,
                                           ShadowTally* tallies, uint32_t* ends)
{
    const ShadowSpan& span = row.common;
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    const __m512 rowLeft = _mm512_set1_ps(span.rowLeft), rowFrac = _mm512_set1_ps(span.rowFrac);
    const __m512 strengthOf = _mm512_set1_ps(job.strength), quarter = _mm512_set1_ps(0.25f);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i red = _mm512_set1_epi32(static_cast<int32_t>(0xFF0000FFu));
    const RowSteps rs(job, target, cell, span);
    const bool debugShadow = rs.debugShadow;
    uint32_t* const colour = rs.colour;
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        SpanSteps steps(tallies[part.group]);
        const __m512 planeLessBias = _mm512_sub_ps(_mm512_set1_ps(part.flatPlane), _mm512_set1_ps(rs.bias));
        const uint32_t xEnd = part.xEnd;
        for (uint32_t x = part.xFirst; x < xEnd; x += 16) {
            const auto inSpan = static_cast<__mmask16>(xEnd - x >= 16 ? 0xFFFFu : (1u << (xEnd - x)) - 1);
            const __m512 coverage = _mm512_add_ps(_mm512_mul_ps(rowLeft, _mm512_maskz_loadu_ps(inSpan, rs.top + x)),
                                                  _mm512_mul_ps(rowFrac, _mm512_maskz_loadu_ps(inSpan, rs.bottom + x)));
            if (rs.ahead) {
                __builtin_prefetch(rs.depth + rs.width + x, 0);
                __builtin_prefetch(rs.colour + rs.width + x, 1);
            }
            const uint32_t shadowedBits = _mm512_mask_cmp_ps_mask(inSpan, coverage, zero, _CMP_GT_OQ);
            if (shadowedBits == 0) continue;
            steps.shadowed(x, shadowedBits);
            __m512 stored = _mm512_maskz_loadu_ps(inSpan, rs.depth + x);
            const uint32_t lowBits = _mm512_mask_cmp_ps_mask(inSpan, stored, stored, _CMP_UNORD_Q);
            if ((lowBits & shadowedBits) != 0) {
                alignas(64) float values[16];
                _mm512_store_ps(values, stored);
                lowDepths(target, values, lowBits & shadowedBits, x, rs.y);
                stored = _mm512_load_ps(values);
            }
            const uint32_t hiddenBits =
                _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(shadowedBits), planeLessBias, stored, _CMP_GT_OQ);
            if (rs.countLow) steps.hiddenLow += static_cast<uint32_t>(__builtin_popcount(hiddenBits & lowBits));
            const uint32_t litBits = shadowedBits & ~hiddenBits;
            if (litBits == 0 && !(debugShadow && hiddenBits != 0)) continue;
            __m512 strength = _mm512_mul_ps(_mm512_mul_ps(coverage, strengthOf), quarter);
            if constexpr (kFiniteStrength) {
                strength = _mm512_maskz_min_ps(kEveryLane, _mm512_maskz_max_ps(kEveryLane, strength, zero), one);
            } else {
                strength = _mm512_mask_mov_ps(strength, _mm512_cmp_ps_mask(strength, zero, _CMP_LT_OQ), zero);
                strength = _mm512_mask_mov_ps(strength, _mm512_cmp_ps_mask(one, strength, _CMP_LT_OQ), one);
            }
            const __m512i pixels = _mm512_maskz_loadu_epi32(inSpan, colour + x);
            const __m512i alphas = _mm512_maskz_srli_epi32(kEveryLane, pixels, 24);
            const __mmask16 empty = _mm512_cmpeq_epi32_mask(alphas, _mm512_setzero_si512());
            const uint32_t fullBits = _mm512_cmp_ps_mask(strength, one, _CMP_EQ_OQ);
            __m512i shaded;
            if ((litBits & ~fullBits) == 0) {
                shaded = _mm512_mask_mov_epi32(_mm512_and_si512(pixels, alpha), empty, alpha);
            } else {
                const __m512 keep = _mm512_sub_ps(one, strength);
                const bool plain =
                    kFiniteStrength || static_cast<uint16_t>(_mm512_cmp_ps_mask(strength, zero, _CMP_GE_OQ) &
                                                             _mm512_cmp_ps_mask(strength, one, _CMP_LE_OQ)) == 0xFFFFu;
                if (empty == 0) {
                    shaded = sixteenPixels(sixteenDarken(pixels, 0, keep, plain), sixteenDarken(pixels, 1, keep, plain),
                                           sixteenDarken(pixels, 2, keep, plain), alphas);
                } else {
                    shaded = _mm512_maskz_slli_epi32(
                        kEveryLane, sixteenBytes(_mm512_mul_ps(strength, _mm512_set1_ps(255.0f)), plain), 24);
                    if (empty != 0xFFFFu) {
                        const __m512i darkened =
                            sixteenPixels(sixteenDarken(pixels, 0, keep, plain), sixteenDarken(pixels, 1, keep, plain),
                                          sixteenDarken(pixels, 2, keep, plain), alphas);
                        shaded = _mm512_mask_mov_epi32(darkened, empty, shaded);
                    }
                }
            }
            __m512i out = _mm512_mask_mov_epi32(pixels, static_cast<__mmask16>(litBits), shaded);
            if (debugShadow) out = _mm512_mask_mov_epi32(out, static_cast<__mmask16>(hiddenBits), red);
            _mm512_mask_storeu_epi32(colour + x, inSpan, out);
        }
        steps.finish();
        ends[k] = xEnd;
    }
}
#endif

// Darkens the span's shadowed pixels from column `from` on (four at a time,
// then one by one), each lane with the one-pixel formulas' operations.
void shadeShadowSpan(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowSpan& span, ShadowTally& tally,
                     uint32_t from)
{
    using lanes::Float4;
    using lanes::Int4;
    using lanes::splat;
    using lanes::UInt4;
    const ShadowCamera& cam = job.camera;
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    uint32_t x = from;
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

// Shades the row's spans eight pixels at a time (the processor having
// AVX2), and what each leaves with shadeShadowSpan's steps.
void shadeShadowRow(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row, ShadowTally* tallies)
{
    uint32_t ends[8];
    for (uint32_t k = 0; k < row.count; ++k) ends[k] = row.spans[k].xFirst;
#if defined(QM_LAYER_WIDE)
    const bool finite = std::isfinite(job.strength);
    if (sixteenLanes()) {
        if (finite) shadeShadowRowSixteen<true>(job, target, cell, row, tallies, ends);
        else shadeShadowRowSixteen<false>(job, target, cell, row, tallies, ends);
    } else {
        if (finite) shadeShadowRowWide<true>(job, target, cell, row, tallies, ends);
        else shadeShadowRowWide<false>(job, target, cell, row, tallies, ends);
    }
#endif
    for (uint32_t k = 0; k < row.count; ++k) {
        const ShadowRow::Span& part = row.spans[k];
        if (ends[k] >= part.xEnd) continue;
        ShadowSpan span = row.common;
        span.xFirst = part.xFirst;
        span.xEnd = part.xEnd;
        span.flatPlane = part.flatPlane;
        shadeShadowSpan(job, target, cell, span, tallies[part.group], ends[k]);
    }
}

// The occupied run of each group on rows that read one pair of map rows.
struct GroupRuns {
    uint32_t mapRow0 = 0xFFFFFFFFu;
    uint32_t mapRow1 = 0xFFFFFFFFu;
    uint32_t known = 0;  // bit j: group j's run is worked out
    bool everyColumn = false;
    uint64_t occupied[kShadowCells / 64] = {};
    uint32_t first[8] = {};
    uint32_t end[8] = {};
};

} // namespace

void allowWideLanes(bool allowed) { wideLanesAllowed.store(allowed, std::memory_order_relaxed); }
void allowSixteenLanes(bool allowed) { sixteenLanesAllowed.store(allowed, std::memory_order_relaxed); }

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
    // In the fixed view, rows with kept count lines take the eight-pixel steps where the processor has them.
    const bool wideRows = lined && !cam.on && wideLanes();
    CountLines& lines = platform::threadScratch<CountLines>();
    lines.clear();
    MapColumnPixels& mapColumns = platform::threadScratch<MapColumnPixels>();
    mapColumns.build(target.columns.data, static_cast<uint32_t>(std::min<uint64_t>(target.columns.count, uint64_t{cellsWide} * cell)));
    lines.split(target.columns.data, lined ? static_cast<uint32_t>(std::min<uint64_t>(target.columns.count, CountLines::kColumns)) : 0,
                wideLanes(), sixteenLanes());
    // What this thread's strips touched and counted, handed to the job once
    // when no strip is left (each handing is a locked operation).
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    PixelRect touched[64];
    GroupRuns runs;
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
                ShadowRow shadowRow;
                ShadowSpan& common = shadowRow.common;
                common.y = y;
                common.rowLeft = rowLeft;
                common.rowFrac = row.frac;
                common.map0 = map0;
                common.map1 = map1;
                common.top = lined ? lines.values[topLine] : nullptr;
                common.bottom = lined ? lines.values[bottomLine] : nullptr;
                common.upTerm = upTerm;
                common.colour = colourRow;
                common.depth = depthRow;
                // The groups' occupied runs hold while the row reads the same
                // two map rows, as the next few rows do; a group's run is
                // worked out, and its count lines filled, when first asked for.
                if (row.c0 != runs.mapRow0 || row.c1 != runs.mapRow1) {
                    runs.mapRow0 = row.c0;
                    runs.mapRow1 = row.c1;
                    runs.known = 0;
                    uint64_t everyColumn = ~uint64_t{0};
                    for (uint32_t w = 0; w < kShadowCells / 64; ++w) {
                        runs.occupied[w] = job.occupied[row.c0][w] | job.occupied[row.c1][w];
                        everyColumn &= runs.occupied[w];
                    }
                    runs.everyColumn = ~everyColumn == 0;
                }
                for (uint32_t j = 0; j < 8; ++j) {
                    if (groups[j].active == 0) continue;
                    if ((runs.known & (1u << j)) == 0) {
                        runs.known |= 1u << j;
                        const uint32_t cellFirst = j * groupWidth;
                        const uint32_t cellEnd = j == 7 ? cellsWide : std::min((j + 1) * groupWidth, cellsWide);
                        uint32_t xFirst = cellFirst * cell;
                        uint32_t xEnd = cellEnd * cell;
                        // Only the pixels that may read a count other than 0.
                        if (xFirst < xEnd && !runs.everyColumn) {
                            const uint32_t groupFirst = xFirst, groupEnd = xEnd;
                            if (!mapColumns.occupiedRun(runs.occupied, target.columns.data, xFirst, xEnd)) {
                                xFirst = xEnd = 0;
                            } else {
                                // Whole eights of pixels where the group has room, so
                                // that the eight-pixel steps take the run to its end.
                                const uint32_t width = std::min((xEnd - xFirst + 7) / 8 * 8, groupEnd - groupFirst);
                                xEnd = std::min(xFirst + width, groupEnd);
                                xFirst = xEnd - width;
                            }
                        }
                        runs.first[j] = xFirst;
                        runs.end[j] = xEnd;
                        if (lined && xFirst < xEnd) {
                            lines.fillRun(topLine, j, map0, row.c0, target.columns.data, xFirst, xEnd);
                            if (bottomLine != topLine)
                                lines.fillRun(bottomLine, j, map1, row.c1, target.columns.data, xFirst, xEnd);
                        }
                    }
                    const uint32_t xFirst = runs.first[j], xEnd = runs.end[j];
                    if (xFirst >= xEnd) continue;
                    const float height = groups[j].floorHeight;
                    const float flatPlane = -(worldY + 2.0f * height / 1.4121f);
                    if (wideRows) {
                        shadowRow.spans[shadowRow.count++] = {xFirst, xEnd, flatPlane, j};
                        continue;
                    }
                    ShadowSpan span = shadowRow.common;
                    span.xFirst = xFirst;
                    span.xEnd = xEnd;
                    span.flatPlane = flatPlane;
                    span.planeAbove = height * cam.worldScale - cam.eyeHeight;
                    shadeShadowSpan(job, target, cell, span, tallies[j], xFirst);
                }
                if (shadowRow.count != 0) shadeShadowRow(job, target, cell, shadowRow, tallies);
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
