/*
 * Finds the straight line that turns a depth picture's 16-bit values into camera depth.
 * samplePoints makes world points from the walk map, projectSample pairs a point's camera depth
 * with the picture value it lands on, and solve fits a line through those pairs while rejecting
 * outliers. robustTolerance does no fitting: it measures how far such pairs stray from a line the
 * caller already has. Both work in one scratch block per thread and return their results by value,
 * so nothing in the block is needed after a call.
 */
#include "level/layer/raster/depth_fit.h"

#include "platform/thread_scratch.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::depthFit {
namespace {

constexpr float kFitMinimumDeterminant = 1e-12f;
// Applies to the hits collected, to the pairs still active in each round, and to the hits of
// robustTolerance.
constexpr uint32_t kFitMinimumPairs = 5;
constexpr int kFitRounds = 6;

// The pairs and scratch of one fit; kept off the stack of the caller's frame
// loop by being static per thread (the fit runs on the main thread, the fuzz
// and test programs on theirs).
struct DepthFitScratch {
    std::array<float, kMaxSamples> depths;
    std::array<float, kMaxSamples> values;
    std::array<float, kMaxSamples> residuals;
    std::array<float, kMaxSamples> sorted;
    // 1 while the pair counts towards the next round's line, 0 while it is rejected.
    std::array<uint8_t, kMaxSamples> active;
};

DepthFitScratch& depthFitScratch()
{
    return platform::threadScratch<DepthFitScratch>();
}

float depthDot(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The element at index k of the first n values in ascending order; the rest
// of the buffer is left in some order. NaN sorts as the largest.
float residualAt(float* values, uint32_t n, uint32_t k)
{
    // nth_element needs a strict weak ordering, which plain < is not once a NaN is present, so the
    // longer comparison is used only then.
    bool anyNaN = false;
    for (uint32_t i = 0; i < n; ++i) anyNaN |= std::isnan(values[i]);
    if (anyNaN) {
        const auto less = [](float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
        std::nth_element(values, values + k, values + n, less);
    } else {
        std::nth_element(values, values + k, values + n);
    }
    return values[k];
}

// Hits are packed from index 0 with no gaps for misses, so depths[i] and values[i] belong to the
// same point; hits beyond kMaxSamples are ignored.
uint32_t collectDepthPairs(const Camera& camera, std::span<const WorldPoint> points, const DepthPicture& picture,
                      DepthFitScratch& pairs)
{
    uint32_t count = 0;
    for (const WorldPoint& point : points) {
        if (count == kMaxSamples) break;
        const Sample sample = projectSample(camera, point, picture);
        if (!sample.hit) continue;
        pairs.depths[count] = sample.depth;
        pairs.values[count] = static_cast<float>(sample.value);
        ++count;
    }
    return count;
}

} // namespace

uint32_t samplePoints(const WalkMap* walkMap, const Camera& camera, std::span<WorldPoint> out)
{
    if (!walkMap || walkMap->width == 0 || walkMap->height == 0) return 0;
    if (walkMap->cells.size() < uint64_t{walkMap->width} * walkMap->height) return 0;
    const size_t limit = std::min<size_t>(out.size(), kMaxSamples);
    uint32_t written = 0;
    for (uint32_t row = 0; row < walkMap->height; row += 2) {
        for (uint32_t column = 0; column < walkMap->width; column += 2) {
            if (written >= limit) return written;
            const WalkCell& cell = walkMap->cells[uint64_t{row} * walkMap->width + column];
            if ((cell.flags & 1) == 0) continue;
            // A cell is 8 units wide and the point is its centre: column 2 gives x = 2 × 8 + 4 =
            // 20.
            const float x = static_cast<float>(uint64_t{column} * 8 + 4);
            const float y = static_cast<float>(uint64_t{row} * 8 + 4);
            const float height = projection::sampleHeight(*walkMap, x, y);
            out[written++] = projection::unproject(camera, x, y, height);
        }
    }
    return written;
}

Sample projectSample(const Camera& camera, WorldPoint point, const DepthPicture& picture)
{
    const float s = camera.scale;
    // The point's y and z change places here: the camera's second axis takes z, its third takes y.
    const std::array<float, 3> d{point.x * s - camera.eye[0], point.z * s - camera.eye[1],
                                 point.y * s - camera.eye[2]};
    const float along = depthDot(camera.forward, d);
    // std::max keeps its first argument on NaN: a NaN depth stays NaN and the
    // screen position with it, which then misses.
    const float depth = std::max(along, projection::detail::kNearestDepth);
    const float x = camera.centre[0] + camera.focalX * depthDot(camera.right, d) / depth;
    const float y = camera.centre[1] - camera.focalY * depthDot(camera.up, d) / depth;
    // Negated so that a NaN position misses too.
    if (!(x >= 0.0f && y >= 0.0f)) return {};
    // An empty picture ends here as well, so width − 1 and height − 1 below cannot wrap.
    if (!(x < static_cast<float>(picture.width) && y < static_cast<float>(picture.height))) return {};
    const uint64_t column = std::min<uint64_t>(static_cast<uint64_t>(x), picture.width - 1u);
    const uint64_t row = std::min<uint64_t>(static_cast<uint64_t>(y), picture.height - 1u);
    const uint64_t index = row * picture.width + column;
    if (index >= picture.depths.size()) return {};
    return {depth, picture.depths[index], true};
}

Fit solve(const Camera& camera, std::span<const WorldPoint> points, const DepthPicture& picture)
{
    DepthFitScratch& pairs = depthFitScratch();
    const uint32_t count = collectDepthPairs(camera, points, picture, pairs);
    if (count < kFitMinimumPairs) return {};
    std::fill_n(pairs.active.begin(), count, uint8_t{1});

    float slope = 0.0f;
    float intercept = 0.0f;
    for (int round = 0; round < kFitRounds; ++round) {
        float sv = 0.0f, svv = 0.0f, sd = 0.0f, svd = 0.0f;
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!pairs.active[i]) continue;
            const float v = pairs.values[i];
            const float d = pairs.depths[i];
            sv += v;
            svv += v * v;
            sd += d;
            svd += v * d;
            ++n;
        }
        const float fn = static_cast<float>(n);
        const float determinant = fn * svv - sv * sv;
        // The determinant is zero when all active values are equal, which leaves the slope
        // undefined; the negated comparison refuses NaN as well.
        if (n < kFitMinimumPairs || !(std::fabs(determinant) >= kFitMinimumDeterminant)) return {};
        slope = (fn * svd - sd * sv) / determinant;
        intercept = (sd - sv * slope) / fn;

        uint32_t m = 0;
        for (uint32_t i = 0; i < count; ++i) {
            pairs.residuals[i] = std::fabs(pairs.depths[i] - (pairs.values[i] * slope + intercept));
            // Residuals are taken for every pair, but only those of active pairs decide the
            // median.
            if (pairs.active[i]) pairs.sorted[m++] = pairs.residuals[i];
        }
        // The small constant keeps pairs on a near-exact line, where the median is 0 and rounding
        // alone would reject them.
        const float threshold = 3.0f * residualAt(pairs.sorted.data(), m, m / 2) + 1e-6f;
        // All pairs are judged again, so one rejected earlier returns if the new line passes near
        // it.
        for (uint32_t i = 0; i < count; ++i) pairs.active[i] = pairs.residuals[i] <= threshold ? 1 : 0;
    }
    // Larger picture values must lie nearer the camera; a flat, rising or NaN slope is no fit.
    if (!(slope < 0.0f)) return {};

    std::copy_n(pairs.residuals.begin(), count, pairs.sorted.begin());
    // Rejected pairs count here too, measured against the last round's line: of 100 pairs, index
    // 90 is taken.
    const float quantile = residualAt(pairs.sorted.data(), count, 9 * count / 10);
    const float floorTolerance = -256.0f * slope;
    const float tolerance = std::isnan(quantile) ? floorTolerance : std::max(floorTolerance, quantile);
    // A slope of −0.01 gives a span of 655.36 and a tolerance of at least 2.56, the depth of 256
    // picture steps.
    return {intercept, -65536.0f * slope, tolerance, true};
}

Tolerance robustTolerance(const Camera& camera, std::span<const WorldPoint> points, const DepthPicture& picture,
                          float offset, float span)
{
    DepthFitScratch& pairs = depthFitScratch();
    uint32_t n = 0;
    for (const WorldPoint& point : points) {
        if (n == kMaxSamples) break;
        const Sample sample = projectSample(camera, point, picture);
        if (!sample.hit) continue;
        // With offset 1000 and span 800, value 32768 predicts depth 600, so a sample at depth 610
        // has residual 10.
        pairs.sorted[n++] = std::fabs(sample.depth + static_cast<float>(sample.value) * span / 65536.0f - offset);
    }
    if (n < kFitMinimumPairs) return {};
    const auto less = [](float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
    std::sort(pairs.sorted.begin(), pairs.sorted.begin() + n, less);
    const float median = pairs.sorted[n / 2];
    const float limit = 3.0f * median + 1e-6f;
    uint32_t inliers = 0;
    while (inliers < n && pairs.sorted[inliers] <= limit) ++inliers;
    // Sorting put the inliers first, so their count also marks where they end: 20 inliers give
    // index 18. A NaN median leaves none, and index 0 is read.
    const float quantile = pairs.sorted[std::min(9 * inliers / 10, n - 1)];
    const float floorTolerance = 256.0f * span / 65536.0f;
    return {std::isnan(quantile) ? floorTolerance : std::max(floorTolerance, quantile), true};
}

// A plane the object lacks counts as 0, so `present` tells only that there was an object:
// far_plane 500 alone gives −500. The caller has to check the sign.
DepthRange depthRange(const Object* level)
{
    if (!level) return {};
    const VarSlot* nearPlane = getVar<"near_plane">(*level);
    const VarSlot* farPlane = getVar<"far_plane">(*level);
    const float nearValue = nearPlane ? nearPlane->value.toFloat() : 0.0f;
    const float farValue = farPlane ? farPlane->value.toFloat() : 0.0f;
    return {nearValue - farValue, true};
}

} // namespace qm::depthFit
