// The three parallel jobs of the layer pass: the band job (the frame's queued
// triangles in bands of 32 rows, opaque ones through a per-thread visibility
// buffer), the shadow mask job and the shadow job. Each job record lives on
// the caller's stack for one pass; every thread takes items from its counter
// and writes only inside the rows of the items it took.
#pragma once

#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qm::layer {

class RasterPool;

inline constexpr uint32_t kBandRows = 32;

// Where a thread's band scratch comes from: straight from the system
// (anonymous mappings) unless a test hands in one that refuses. A thread
// keeps its scratch while the jobs it takes name the same mapper.
class ScratchMapper {
public:
    virtual ~ScratchMapper() = default;
    virtual void* map(size_t bytes) noexcept = 0;  // null when refused
    virtual void unmap(void* memory, size_t bytes) noexcept = 0;
};

ScratchMapper& systemScratchMapper();

struct BandJob {
    LayerTarget* target = nullptr;
    const RasterItem* items = nullptr;
    uint64_t itemCount = 0;
    uint64_t bandCount = 0;  // ceil(height / 32)
    // The items by band (see LayerTarget::bandItems); none: every band looks at every item.
    const uint32_t* bandItems = nullptr;
    const uint32_t* bandStarts = nullptr;
    // The order the counter hands bands out in: the value k taken from it
    // means band bandOrder[k], while k is below orderCount (the bands left
    // out hold no items). None: band k, while k is below the band count.
    const uint32_t* bandOrder = nullptr;
    uint64_t orderCount = 0;
    std::atomic<uint64_t> nextBand{0};
    // Set when the pass sorts the items into the target's band index itself
    // (runBands does, the index's room made): before taking a band, every
    // thread counts chunks of the queue taken from `nextChunk`; the one that
    // counts the last finishes the index and fills in the fields above (none
    // when the index cannot grow), and the others wait for it.
    bool indexInPass = false;
    uint64_t chunkCount = 0;
    std::atomic<uint64_t> nextChunk{0};
    std::atomic<uint64_t> chunksCounted{0};
    std::atomic<bool> indexReady{false};
    // Draw every item directly, as a thread whose scratch could not be mapped
    // does (tests compare the two).
    bool withoutScratch = false;
    ScratchMapper* mapper = nullptr;  // none: the system's
};

inline constexpr uint32_t kMaskStripRows = 32;
inline constexpr uint32_t kMaskStrips = kMaskSide / kMaskStripRows;

// The texels of the mask a shadow triangle is tested on: columns colFirst ..
// colLast of rows rowFirst .. rowLast, all within the mask.
struct MaskWindow {
    int16_t colFirst = 0;
    int16_t colLast = -1;
    int16_t rowFirst = 0;
    int16_t rowLast = -1;
};

struct ShadowMaskJob {
    LayerTarget* target = nullptr;
    std::atomic<int32_t> nextRow{0};
    // The shadow triangles by strip of 32 mask rows: strip k looks at
    // target.shadowTris[stripTris[stripStarts[k] .. stripStarts[k + 1] − 1]],
    // each within its window windows[t]. None: every strip looks at every
    // triangle, each within its bounding texels.
    const uint32_t* stripTris = nullptr;
    const uint32_t* stripStarts = nullptr;
    const MaskWindow* windows = nullptr;
};

// The view ray's height rate for the shadow planes under a 3D camera.
struct ShadowCamera {
    bool on = false;
    float forwardHeight = 0.0f;
    float rightHeight = 0.0f;
    float upHeight = 0.0f;
    float focalX = 1.0f;
    float focalY = 1.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float worldScale = 1.0f;
    float eyeHeight = 0.0f;
};

struct ShadowJob {
    LayerTarget* target = nullptr;
    const uint8_t* countMap = nullptr;  // 256 × 256 shadow counts, row-major
    uint64_t stripCount = 0;            // ceil(cell rows / 8)
    std::atomic<uint64_t> nextStrip{0};
    // Per group, in cells: the caller starts the minima at (W′, H′) and the maxima at 0.
    std::atomic<uint64_t> groupMinX[64];
    std::atomic<uint64_t> groupMinY[64];
    std::atomic<uint64_t> groupMaxX[64];
    std::atomic<uint64_t> groupMaxY[64];
    ShadowCamera camera;
    float strength = 1.0f;
    float bias = 0.0f;
    std::atomic<uint32_t> tested{0};
    std::atomic<uint32_t> hiddenLow{0};
    // Per count-map row, the columns whose count is not 0 (column c is bit
    // c % 64 of word c / 64): pixels whose four counts are all 0 go unshaded.
    uint64_t occupied[kShadowCells][kShadowCells / 64];

    // Counters and group corners for the target's size in cells, and the
    // count map's occupied columns.
    void reset(LayerTarget& layer, const uint8_t* counts);
};

// Whether the jobs may take eight pixels at a time where the processor has
// AVX2 (the default); tests turn it off to check the narrower steps too. The
// bytes are the same either way.
void allowWideLanes(bool allowed);

// Whether the shadow job may take sixteen pixels at a time where the
// processor has AVX-512 and eight are allowed (the default); the bytes are
// the same either way.
void allowSixteenLanes(bool allowed);

void bandJob(void* job);
void shadowMaskJob(void* job);
void shadowJob(void* job);

// Sorts the target's queued items into the bands they may reach, and the
// bands that hold items by their item counts, most first (all kept in the
// target); false when the index cannot grow, and then the job goes without.
bool sortIntoBands(LayerTarget& target, uint64_t bandCount);

// Sorts the target's shadow triangles into the mask strips they may cover a
// texel of, each with the window of texels it may cover, in the arena; false
// when it cannot, and then the job goes without. The windows leave out only
// texels the triangle cannot cover: the mask is the same either way.
bool sortIntoStrips(ShadowMaskJob& job, FrameArena& arena);

// Runs the band job over the target's queued items on the pool.
void runBands(const RasterPool& pool, LayerTarget& target, bool withoutScratch = false,
              ScratchMapper* mapper = nullptr);

} // namespace qm::layer
