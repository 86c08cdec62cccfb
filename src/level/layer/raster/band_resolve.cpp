/*
 * Turns the entries a band holds in its scratch, an item index and three weights per pixel, into
 * colours in the target, and empties them on the way so the scratch can take more. resolveBand
 * picks the walk: eight pixels at a time where wideLanes() allows it, else four. Both walks visit
 * only the columns the scratch noted for each row, and address scratch and colours by one offset
 * counted from the band's first row. In the wide walk, full eights are shaded in place and the
 * rest are collected for resolveEight.
 */
#include "level/layer/raster/band_scratch.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading.h"
#include "level/layer/raster/raster_shading_eight.h"

#include <algorithm>
#include <cstring>

namespace qm::layer {

namespace {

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
                    // Columns from xEnd on count as empty: with a run of 10 to 16, the group at 14
                    // reads two entries and live becomes at most 0b0011.
                    index[lane] = x + lane < xEnd ? entryItems[local + lane] : BandScratch::kEmpty;
                    live |= uint32_t{index[lane] != BandScratch::kEmpty} << lane;
                }
                if (live == 0) continue;
                // __builtin_ctz is undefined for zero, hence the test above. Empty lanes borrow
                // the first live lane's index, since kEmpty names no item: with live 0b1010, lanes
                // 0 and 2 take index[1].
                const uint32_t firstIndex = index[__builtin_ctz(live)];
                for (uint32_t lane = 0; lane < 4; ++lane)
                    if ((live >> lane & 1u) == 0) index[lane] = firstIndex;
                const RasterItem* const fourItems[4] = {&items[index[0]], &items[index[1]], &items[index[2]], &items[index[3]]};
                uint32_t colours[4] = {};
                if (shading::shadeFourAtOnce(fourItems)) {
                    const auto weightsOf = [&](const float* list) {
                        lanes::Float4 weights = lanes::splat(0.0f);
                        // Lanes without an entry keep weight zero; their place may lie past the
                        // run's end or hold a weight from earlier drawing.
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
                    // The colour's top byte is replaced by 0xFF: 0x12345678 is stored as
                    // 0xFF345678.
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
    // All eight indices are read before any entry is emptied below, so a place listed twice still
    // finds its item both times.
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
        // Each index becomes the item's distance from the queue's start in 32-bit words; were an
        // item 160 bytes, index 3 would give 120.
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
    // This has to follow the reading of alike, which rests on the sampling noted so far.
    scratch.forgetSampling();
    // Sixteen places are enough: at most seven wait from before, and a group that is not full adds
    // at most seven, which makes fourteen.
    uint32_t pending[16];
    uint32_t pendingCount = 0;
    for (uint32_t r = 0; r < kBandRows; ++r) {
        uint32_t xFirst = 0, xEnd = 0;
        while (scratch.nextRun(r, xFirst, xEnd)) {
            for (uint32_t x = xFirst; x < xEnd; x += 8) {
                const uint32_t local = r * target.width + x;
                // Entries past the row's end may be the next row's: only the row's count.
                const uint32_t inRow = xEnd - x >= 8 ? 0xFFu : (1u << (xEnd - x)) - 1u;
                // The load takes eight entries whatever the run's length, so near the end of the
                // band's last row it can read beyond the last pixel, and the scratch needs room
                // there.
                const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entryItems + local));
                // The mask has a bit for each entry that is not empty, then loses the columns past
                // the run: with three columns left, inRow is 0b111.
                uint32_t live =
                    ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(index, empty)))) & inRow;
                if (live != 0xFFu) {
                    // Clearing the lowest set bit each time adds the places from left to right.
                    // They are offsets within the band, so one eight may mix pixels of several
                    // rows.
                    for (; live != 0; live &= live - 1) pending[pendingCount++] = local + static_cast<uint32_t>(__builtin_ctz(live));
                    if (pendingCount >= 8) {
                        resolveEight(target, items, scratch, base, alike, reinterpret_cast<const uint32_t(&)[8]>(pending));
                        pendingCount -= 8;
                        // The places left over move to the front: seven waiting and five new make
                        // twelve, eight are shaded and four stay.
                        for (uint32_t i = 0; i < pendingCount; ++i) pending[i] = pending[8 + i];
                    }
                    continue;
                }
                alignas(32) uint32_t indices[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(indices), index);
                const bool one = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(index, _mm256_set1_epi32(static_cast<int32_t>(indices[0]))))) == 0xFF;
                // A full eight whose items do not sample alike goes to resolveEight with its
                // places side by side, which asks the same question again and shades them one by
                // one.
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
                // live was 0xFF, so all eight pixels lie in the run and hold entries; whole
                // vectors can be stored without touching a neighbour.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(base + local), _mm256_or_si256(_mm256_and_si256(colours, low), alpha));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(entryItems + local), empty);
            }
        }
    }
    if (pendingCount != 0) {
        uint32_t at[8];
        // Fewer than eight remain. Three places p0, p1, p2 are filled up as p0, p1, p2, p0, p0,
        // p0, p0, p0, so each lane has a real entry to read.
        for (uint32_t lane = 0; lane < 8; ++lane) at[lane] = pending[lane < pendingCount ? lane : 0];
        resolveEight(target, items, scratch, base, alike, at);
    }
}
#endif

} // namespace

// y0 must be the first row of the band the entries were drawn for, as their places count from the
// band's start and not the target's.
void resolveBand(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0)
{
#if defined(QM_LAYER_WIDE)
    // QM_LAYER_WIDE only says that the wide walk was built; whether to enter it is asked at run
    // time.
    if (wideLanes()) {
        resolveAvx2(target, items, scratch, y0);
        return;
    }
#endif
    resolvePlain(target, items, scratch, y0);
}

} // namespace qm::layer
