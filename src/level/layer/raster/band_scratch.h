// A band job thread's visibility buffer, the opaque items drawn into it and
// the shading of what they left there. Inside this module only.
#pragma once

#include "level/layer/raster/raster_jobs.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace qm::layer {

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

// Draws an opaque item's pixels of rows y0 .. y1 − 1 that pass the depth
// test into the scratch: their depths stored, their entries taken.
void drawOpaqueIntoScratch(LayerTarget& target, const RasterItem& queued, uint32_t index, BandScratch& scratch,
                           uint32_t y0, uint32_t y1);

// Shades every pixel the band's opaque items left in the buffer, once each.
void resolveBand(LayerTarget& target, const RasterItem* items, BandScratch& scratch, uint32_t y0);

} // namespace qm::layer
