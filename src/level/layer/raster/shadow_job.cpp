#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/job_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_shading.h"
#include "level/layer/raster/raster_shading_eight.h"
#include "level/layer/raster/shadow_shade.h"
#include "platform/thread_scratch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qm::layer {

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
