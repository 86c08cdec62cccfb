/*
 * Draws one frame's shadows in a fixed sequence that rasterShadows drives: a mask pass, the
 * summing of the mask into a smaller count map, a shading pass, and the collecting of dirty
 * rectangles. Each step reads what the one before left in the target or the job, so their order
 * matters. The depth bias is worked out apart, by shadowResidual from sample points and then
 * shadowBias, and comes in as an argument. Each pass is first sized by a cheap estimate that
 * decides whether sleeping workers are woken for it.
 */
#include "level/layer/raster/shadow_raster.h"

#include "level/layer/raster/raster_pool.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace qm::layer {

namespace {

// A pass shorter than about a hundred microseconds on one thread goes caller
// first, waking no sleeping worker: waking workers and their taking over the
// mask's and the colour's lines cost more than they share. On the machines
// measured a mask pass of 8,000 strip entries took 53 µs alone and 80 µs on
// eight threads, a shadow job over 1,200 occupied cells' pixels 53 µs alone
// and 100 µs on eight.
constexpr uint64_t kSharedMaskEntries = 16384;
constexpr uint64_t kSharedShadowPixels = 4096;  // occupied count cells × scale²

// The strips' triangles the mask job will look at.
uint64_t maskEntries(const ShadowMaskJob& job)
{
    // The start one past the last strip is the total of the sorted entries. Without a sorted list
    // each strip looks at all triangles, hence the product below.
    if (job.stripTris != nullptr) return job.stripStarts[kMaskStrips];
    return uint64_t{job.target->shadowTris.size()} * kMaskStrips;
}

// The count map's occupied cells, each as many pixels as the scale squared.
uint64_t shadowPixels(const ShadowJob& job)
{
    uint64_t cells = 0;
    for (const auto& row : job.occupied)
        for (const uint64_t word : row) cells += static_cast<uint64_t>(std::popcount(word));
    // A scale of 0 counts as 1, as in addShadowRect. At scale 2 a cell is 4 pixels, so 1,024
    // occupied cells reach the 4,096 that wake the workers.
    const uint64_t scale = std::max(job.target->scale, 1u);
    return cells * scale * scale;
}

} // namespace

ShadowCamera shadowCamera(const Camera& camera)
{
    ShadowCamera out;
    out.on = (camera.on & 1) != 0;
    out.forwardHeight = camera.forward[1];
    out.rightHeight = camera.right[1];
    out.upHeight = camera.up[1];
    out.focalX = camera.focalX;
    out.focalY = camera.focalY;
    out.centreX = camera.centre[0];
    out.centreY = camera.centre[1];
    out.worldScale = camera.scale;
    out.eyeHeight = camera.eye[1];
    return out;
}

float shadowResidual(const DepthInputs& inputs, const DepthMode& mode)
{
    if (inputs.camera == nullptr || (inputs.camera->on & 1) == 0 || inputs.picture == nullptr) return 0.0f;
    const Camera& camera = *inputs.camera;
    const auto points = std::make_unique<std::array<WorldPoint, depthFit::kMaxSamples>>();
    uint32_t count = 0;
    if (inputs.battleGrid != nullptr) {
        const LevelGrid& grid = *inputs.battleGrid;
        // A grid with fewer cells than its width and height promise gives no samples, so the
        // residual is 0. The product is taken in 64 bits so that it cannot wrap.
        if (grid.cells.size() >= uint64_t{grid.width} * grid.height)
            for (uint32_t row = 0; row < grid.height && count < points->size(); ++row)
                for (uint32_t column = 0; column < grid.width && count < points->size(); ++column)
                    if ((grid.cells[uint64_t{row} * grid.width + column] & 1) == 0)
                        (*points)[count++] = projection::gridPoint(grid, static_cast<float>(column) + 0.5f,
                                                                   static_cast<float>(row) + 0.5f);
    } else {
        count = depthFit::samplePoints(inputs.walkMap, camera, *points);
    }
    const float offset = mode.p0, span = mode.p1, tolerance = mode.p2;
    float largest = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const depthFit::Sample sample = depthFit::projectSample(camera, (*points)[i], *inputs.picture);
        if (!sample.hit) continue;
        // With a span of 100 a picture value of 32768 adds 50, so a depth of 60 against an offset
        // of 110 leaves no residual.
        const float residual = std::fabs(sample.depth + static_cast<float>(sample.value) * span / 65536.0f - offset);
        // Outliers are dropped, not capped: at a tolerance of 0.5 a residual of 0.9 counts and one
        // of 1.1 does not. A NaN fails the test too.
        if (residual <= 2.0f * tolerance) largest = std::max(largest, residual);
    }
    return largest;
}

float shadowBias(const DepthMode& mode, float residual, const DepthInputs& inputs)
{
    // Span 100, tolerance 0.5 and residual 0.8 give 0.2 + 0.3 = 0.5.
    if (mode.kind == DepthModeKind::Camera) return 0.002f * mode.p1 + std::max(residual - mode.p2, 0.0f);
    const depthFit::DepthRange range = depthFit::depthRange(inputs.levelObject);
    return range.present ? std::fabs(range.value) * 0.002f : 0.0f;
}

void addShadowRect(LayerTarget& target, const PixelRect& cells)
{
    const uint32_t cell = std::max(target.scale, 1u);
    const PixelRect pixels{cells.minX * cell, cells.minY * cell, cells.maxX * cell, cells.maxY * cell};
    target.rects[0].widen(pixels.minX, pixels.minY, pixels.maxX, pixels.maxY);
    // A new rectangle is opened only once the current one holds something. When kBatchRects are in
    // use, later groups widen the last one instead.
    if (target.rectCount == 0 || (target.rectCount < kBatchRects && !target.rects[target.rectCount].empty())) {
        ++target.rectCount;
        target.rects[target.rectCount] = PixelRect{};
    }
    target.rects[std::min<uint64_t>(target.rectCount, kBatchRects)].widen(pixels.minX, pixels.minY, pixels.maxX,
                                                                          pixels.maxY);
}

Status rasterShadows(LayerTarget& target, FrameArena& arena, const RasterPool& pool, const Camera& camera,
                     float strength, float bias)
{
    ShadowMaskJob mask;
    mask.target = &target;
    (void)sortIntoStrips(mask, arena);
    using Sharing = RasterPool::Sharing;
    pool.runPass(shadowMaskJob, &mask, maskEntries(mask) >= kSharedMaskEntries ? Sharing::WakeWorkers : Sharing::CallerFirst);
    // Emptied only now, because the estimate and the mask pass read the list; it is empty on the
    // OutOfMemory return as well.
    target.shadowTris = {};

    bool ok = false;
    // Every cell is written below.
    const std::span<uint8_t> counts = arena.makeUnfilled<uint8_t>(size_t{kShadowCells} * kShadowCells, ok);
    if (!ok) return Error::OutOfMemory;
    const uint8_t* m = target.mask.data;
    for (uint32_t y = 0; y < kShadowCells; ++y)
        for (uint32_t x = 0; x < kShadowCells; ++x) {
            // Cell (3, 1) sums the mask's columns 6 and 7 on rows 2 and 3.
            const uint32_t top = 2 * y * kMaskSide + 2 * x, bottom = top + kMaskSide;
            // The shading multiplies by 0.25 again, so a count of 4 stands for the whole strength.
            counts[y * kShadowCells + x] = static_cast<uint8_t>(m[top] + m[top + 1] + m[bottom] + m[bottom + 1]);
        }

    ShadowJob job;
    job.reset(target, counts.data());
    job.camera = shadowCamera(camera);
    job.strength = strength;
    job.bias = bias;
    pool.runPass(shadowJob, &job, shadowPixels(job) >= kSharedShadowPixels ? Sharing::WakeWorkers : Sharing::CallerFirst);
    // The tallies and group bounds are atomics that the pass's threads share, so they are read
    // after runPass.
    target.shadowTested = job.tested.load();
    target.shadowHidden = job.hiddenLow.load();

    for (size_t g = 0; g < 64; ++g) {
        const PixelRect cells{static_cast<uint32_t>(job.groupMinX[g].load()), static_cast<uint32_t>(job.groupMinY[g].load()),
                              static_cast<uint32_t>(job.groupMaxX[g].load()), static_cast<uint32_t>(job.groupMaxY[g].load())};
        if (!cells.empty()) addShadowRect(target, cells);
    }
    return success();
}

} // namespace qm::layer
