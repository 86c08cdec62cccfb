/*
 * Draws a target's queued items band by band, kBandRows rows to a band, on the threads of a pool.
 * runBands fills one BandJob for the pass; bandJob, run by each thread, first helps sort the queue
 * and then takes bands from a shared counter until they run out. Opaque items go into the thread's
 * own scratch and become colours only when another kind of item, or the band's end, calls for it.
 */
#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/band_index.h"
#include "level/layer/raster/band_scratch.h"
#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/raster_shading.h"

#include <sys/mman.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>

namespace qm::layer {

namespace {

class SystemScratchMapper final : public ScratchMapper {
public:
    void* map(size_t bytes) noexcept override
    {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : memory;
    }
    void unmap(void* memory, size_t bytes) noexcept override { ::munmap(memory, bytes); }
};

// One scratch per thread, kept from band to band, so drawing into it needs no lock.
thread_local BandScratch bandScratch;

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

} // namespace

void bandJob(void* record)
{
    auto& job = *static_cast<BandJob*>(record);
    LayerTarget& target = *job.target;
    if (job.indexInPass) takeIndexShare(job);
    // With bandOrder null, bands are taken by number and each walks the whole queue, leaving the
    // choice of items to the row test below.
    const uint64_t toTake = job.bandOrder != nullptr ? job.orderCount : job.bandCount;
    for (;;) {
        const uint64_t taken = job.nextBand.fetch_add(1, std::memory_order_relaxed);
        if (taken >= toTake) return;
        const uint64_t band = job.bandOrder != nullptr ? job.bandOrder[taken] : taken;
        const uint32_t y0 = static_cast<uint32_t>(band * kBandRows);
        // The last band may be cut short: at height 100 with 32 rows a band, y0 is 96 and y1 is
        // 100.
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
            // A row of slack each way: for rows 32 to 64 an item ending at 31 stays and one ending
            // at 30.5 is skipped. The negated tests also skip an item whose bound is NaN.
            if (!(maxY >= static_cast<float>(y0) - 1.0f) || !(minY <= static_cast<float>(y1) + 1.0f)) continue;
            if (scratch != nullptr && shading::isOpaque(item)) {
                drawOpaqueIntoScratch(target, item, static_cast<uint32_t>(i), *scratch, y0, y1);
                continue;
            }
            // This item draws straight into the target, so opaque entries queued before it must
            // land there first, or they would later be written over it.
            if (scratch != nullptr) resolveBand(target, job.items, *scratch, y0);
            target.drawTriangle(item, y0, y1);
        }
        // The next band reuses this scratch from its first row, so no entry may outlive its band.
        if (scratch != nullptr) resolveBand(target, job.items, *scratch, y0);
    }
}

ScratchMapper& systemScratchMapper()
{
    static SystemScratchMapper mapper;
    return mapper;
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
    // takeIndexShare waits until someone counts the last chunk; with no items there would be no
    // chunk and nobody to end the wait.
    if (job.itemCount == 0) return;
    if (prepareIndex(target, job.bandCount)) {
        job.indexInPass = true;
        job.chunkCount = indexChunks(job.itemCount);
    }
#if defined(__SSE__)
    // Queued items streamed past the caches reach memory before any
    // other thread reads them.
    _mm_sfence();
#endif
    target.sharedFrom = 0;
    target.sharedItems = pool.workers() > 0 ? target.itemCount : 0;
    pool.runPass(bandJob, &job);
}

} // namespace qm::layer
