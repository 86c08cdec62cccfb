#include "level/layer/raster/band_index.h"

#include "level/layer/raster/raster_lanes.h"

#include <algorithm>
#include <thread>

namespace qm::layer {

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

} // namespace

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

namespace {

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

} // namespace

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

bool sortIntoBands(LayerTarget& target, uint64_t bandCount)
{
    if (!prepareIndex(target, bandCount)) return false;
    for (uint64_t c = 0; c < indexChunks(target.itemCount); ++c) countChunk(target, bandCount, c);
    return finishIndex(target, bandCount);
}

} // namespace qm::layer
