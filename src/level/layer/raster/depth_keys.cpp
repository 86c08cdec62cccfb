/*
 * Turns the background's depth picture into one depth key per target pixel. depthInputs borrows
 * what a frame needs from the play state, chooseDepthMode settles how picture values become keys,
 * and backgroundKeys writes the rows, or copies them when nothing they depend on has changed. Two
 * objects owned by the caller carry state between frames: the calibration, which spares the
 * walk-map fits from being repeated, and the keys cache. The calibration holds results for one
 * level's picture and walk map, so it must not be carried over to another level.
 */
#include "level/layer/raster/depth_keys.h"

#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/play/play_state.h"
#include "platform/log.h"
#include "platform/thread_scratch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace qm::layer {
namespace {

constexpr float kNoDepthKey = std::numeric_limits<float>::infinity();

// One buffer per thread serves every sampling, so a new sampling overwrites the points of the
// last; use them up before sampling again.
std::span<WorldPoint> depthPointBuffer()
{
    return platform::threadScratch<std::array<WorldPoint, depthFit::kMaxSamples>>();
}

// The free cells' centres of the battle grid at its height, row-major.
uint32_t battleGridSamples(const LevelGrid& grid, std::span<WorldPoint> out)
{
    // A grid with fewer cells than its dimensions claim gives no points, which the fit then
    // refuses as too few.
    if (grid.cells.size() < uint64_t{grid.width} * grid.height) return 0;
    uint32_t written = 0;
    for (uint32_t row = 0; row < grid.height; ++row) {
        for (uint32_t column = 0; column < grid.width; ++column) {
            if (written == out.size()) return written;
            // Bit 0 set excludes a cell here, the reverse of the walk map, where samplePoints
            // keeps the cells that have it set.
            if (grid.cells[uint64_t{row} * grid.width + column] & 1) continue;
            out[written++] = projection::gridPoint(grid, static_cast<float>(column) + 0.5f,
                                                   static_cast<float>(row) + 0.5f);
        }
    }
    return written;
}

// Tries the sources in order: a fit over the battle grid, the background camera, the stored level
// fit, then the level's near and far planes. The battle-grid fit is solved anew on each call and
// never stored; if it fails, the later sources still get their turn. Camera and picture must not
// be null, which chooseDepthMode checks first.
DepthMode cameraDepthMode(const DepthInputs& inputs, DepthCalibration& calibration)
{
    const Camera& camera = *inputs.camera;
    const DepthPicture& picture = *inputs.picture;
    const std::span<WorldPoint> buffer = depthPointBuffer();

    if (inputs.battleGrid) {
        const uint32_t count = battleGridSamples(*inputs.battleGrid, buffer);
        const depthFit::Fit fit = depthFit::solve(camera, buffer.first(count), picture);
        if (fit.valid) return DepthMode::camera(fit.offset, fit.span, fit.tolerance);
    }

    if (inputs.backgroundCamera) {
        const BackgroundCamera& bg = *inputs.backgroundCamera;
        const float dx = bg.vx - bg.tx, dy = bg.vy - bg.ty, dz = bg.vz - bg.tz;
        // With v = (300, 400, 0), t at the origin and tl = 200, the offset is 500 + 200 = 700 and
        // the span 200, so depths run from 700 at value 0 down to almost 500 at 65535.
        const float offset = std::sqrt(dx * dx + dy * dy + dz * dz) + bg.tl;
        const float span = bg.tl;
        if (!calibration.bgTolerance) {
            const uint32_t count = depthFit::samplePoints(inputs.walkMap, camera, buffer);
            const depthFit::Tolerance found =
                depthFit::robustTolerance(camera, buffer.first(count), picture, offset, span);
            // Too few hits are stored as 0 rather than left empty, so that the search is not
            // repeated every frame.
            calibration.bgTolerance = found.present ? found.value : 0.0f;
        }
        return DepthMode::camera(offset, span, *calibration.bgTolerance);
    }

    const depthFit::DepthRange range = depthFit::depthRange(inputs.levelObject);
    const bool rangeUsable = range.present && range.value > 0.0f;
    if (!calibration.levelFitTried) {
        // Set before the attempt and even without a walk map: a failed fit is not tried again with
        // this calibration.
        calibration.levelFitTried = true;
        if (inputs.walkMap) {
            const uint32_t count = depthFit::samplePoints(inputs.walkMap, camera, buffer);
            calibration.levelFit = depthFit::solve(camera, buffer.first(count), picture);
            if (rangeUsable && count > 0) {
                const float s = range.value;
                // Offset and span are both s, so value 0 lies at depth s and 65535 almost at 0.
                const depthFit::Tolerance t = depthFit::robustTolerance(camera, buffer.first(count), picture, s, s);
                // The level's own planes replace the fitted line when they match the samples at
                // least as closely, or when there is no valid fit.
                if (t.present && (!calibration.levelFit.valid || t.value <= calibration.levelFit.tolerance))
                    calibration.levelFit = {s, s, t.value, true};
            }
        }
    }
    if (calibration.levelFit.valid)
        return DepthMode::camera(calibration.levelFit.offset, calibration.levelFit.span,
                                 calibration.levelFit.tolerance);
    // Reached when neither a fit nor a measured tolerance was stored, for instance without a walk
    // map; the planes are then used with no tolerance.
    if (rangeUsable) return DepthMode::camera(range.value, range.value, 0.0f);
    return DepthMode::none();
}

// trunc(scroll) as a whole number; a scroll beyond ±2^40 or not a number
// puts every pixel outside any picture.
int64_t keysScrollOrigin(float scroll)
{
    constexpr float kFar = 1099511627776.0f;  // 2^40
    // Converting a float beyond the range of int64_t is undefined, so such scrolls stop here. 2^40
    // exceeds any 32-bit width or height, and adding a row or column to it cannot overflow.
    if (!(std::fabs(scroll) < kFar)) return std::signbit(scroll) && !std::isnan(scroll) ? -int64_t{1} << 40 : int64_t{1} << 40;
    return static_cast<int64_t>(scroll);
}

// The fixed view's two divisions a pixel dominate a missed frame: wider
// vectors where the processor has them, the same bytes either way (exact
// division, no contraction).
#if defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
void fixedViewKeyRow(float* out, const uint16_t* values, int64_t count, float gscale, float g0, float g1, float rowY)
{
    // For example, with gscale 141.21, g0 40000 and g1 20000, value 30000 is half way: 70.605
    // above, a lift of 100, and at picture row 50 a key of −150.
    const DepthMode local{DepthModeKind::FixedView, gscale, g0, g1};
    for (int64_t i = 0; i < count; ++i) out[i] = fixedViewKey(local, rowY, static_cast<float>(values[i]));
}

// Fills the row in three stretches: left of the picture, on it, and right of it. Indexing the
// picture relies on backgroundKeys having dropped one whose values are too few.
void computeKeyRow(float* row, uint32_t w, int64_t originX, int64_t pictureY, const DepthMode& mode,
                const DepthPicture* picture)
{
    if (mode.kind == DepthModeKind::None || !picture) {
        std::fill_n(row, w, kNoDepthKey);
        return;
    }
    const float rowY = static_cast<float>(pictureY);
    // In the fixed view a pixel off the picture gets the key of a value equal to g0, with no lift;
    // for a camera it holds nothing.
    const float outside = mode.kind == DepthModeKind::FixedView ? -rowY : kNoDepthKey;
    const bool rowInside = pictureY >= 0 && pictureY < int64_t{picture->height};
    // The columns x in [first, last) fall on the picture.
    const int64_t first = std::clamp<int64_t>(-originX, 0, w);
    // Clamped from `first`, so the count is never negative. With w 320, originX −10 and a picture
    // 200 wide, the picture covers columns 10 to 209.
    const int64_t last = std::clamp<int64_t>(int64_t{picture->width} - originX, first, w);
    if (!rowInside || first == last) {
        std::fill_n(row, w, outside);
        return;
    }
    std::fill(row, row + first, outside);
    std::fill(row + last, row + w, outside);
    // originX + first cannot be negative here: a row lying wholly left of the picture has already
    // returned.
    const uint16_t* values = picture->depths.data() + static_cast<uint64_t>(pictureY) * picture->width +
                             static_cast<uint64_t>(originX + first);
    float* out = row + first;
    const int64_t count = last - first;
    // Copies of the parameters, kept in registers: the keys cannot alias them.
    const DepthMode local = mode;
    if (mode.kind == DepthModeKind::FixedView) {
        fixedViewKeyRow(out, values, count, local.p0, local.p1, local.p2, rowY);
    } else {
        for (int64_t i = 0; i < count; ++i) out[i] = cameraKey(local, static_cast<float>(values[i]));
    }
}

bool keysCacheMatches(const BackgroundKeysCache& cache, const KeysTarget& target, float scrollX, float scrollY,
                  const DepthMode& mode, const DepthPicture* picture)
{
    if (!cache.valid || cache.width != target.width || cache.height != target.height) return false;
    // A NaN scroll equals nothing, itself included, so its keys are computed afresh each time.
    if (!(cache.scrollX == scrollX && cache.scrollY == scrollY)) return false;
    if (cache.mode.kind != mode.kind) return false;
    // Without a depth mode every key is infinity, whatever the picture.
    if (mode.kind == DepthModeKind::None) return true;
    if (!picture) return cache.pictureData == nullptr && cache.mode == mode;
    // The picture is recognised by the address and size of its values; the values themselves are
    // not compared.
    return cache.mode == mode && cache.pictureData == picture->depths.data() &&
           cache.pictureLength == picture->depths.size() && cache.pictureWidth == picture->width &&
           cache.pictureHeight == picture->height;
}

// Tightly packed rows go in one copy; otherwise each row is copied alone, leaving the floats
// between w and the stride untouched.
void copyKeyRows(float* to, uint32_t toStride, const float* from, uint32_t fromStride, uint32_t w, uint32_t h)
{
    if (toStride == w && fromStride == w) {
        std::memcpy(to, from, sizeof(float) * w * h);
        return;
    }
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(to + uint64_t{y} * toStride, from + uint64_t{y} * fromStride, sizeof(float) * w);
}

} // namespace

DepthInputs depthInputs(const level::PlayState& state)
{
    DepthInputs inputs;
    inputs.noDepth = state.noDepth != 0;
    const LevelBackground& background = state.backgroundRecord;
    inputs.picture = background.depth ? &*background.depth : nullptr;
    inputs.fixedKeys = background.depthFit;
    inputs.backgroundCamera = background.camera;
    if (const World* world = state.world) {
        // A camera that is switched off is left null, which sends chooseDepthMode to the fixed
        // keys.
        if (world->camera.on & 1) inputs.camera = &world->camera;
        if (world->geometry.grid) inputs.battleGrid = &*world->geometry.grid;
        if (world->geometry.walk) inputs.walkMap = &*world->geometry.walk;
        inputs.levelObject = world->currentLevel;
    }
    return inputs;
}

DepthMode chooseDepthMode(const DepthInputs& inputs, DepthCalibration& calibration)
{
    if (inputs.noDepth || !inputs.picture) return DepthMode::none();
    if (inputs.camera && (inputs.camera->on & 1)) return cameraDepthMode(inputs, calibration);
    if (!inputs.fixedKeys) return DepthMode::none();
    // Equal keys would make fixedViewLift divide by zero.
    if (inputs.fixedKeys->g0 == inputs.fixedKeys->g1) {
        if (!calibration.warnedEqualKeys) {
            calibration.warnedEqualKeys = true;
            log::warn("depth: g0 equals g1");
        }
        return DepthMode::none();
    }
    return DepthMode::fixedView(*inputs.fixedKeys);
}

// False does not mean failure: it is returned both after computing fresh keys and for an empty or
// too small target, which is left unwritten.
bool backgroundKeys(const KeysTarget& target, float scrollX, float scrollY, const DepthMode& mode,
                    const DepthPicture* picture, BackgroundKeysCache& cache)
{
    const uint64_t cells = uint64_t{target.width} * target.height;
    if (target.width == 0 || target.height == 0) return false;
    // The last row needs only its width, not a full stride: 320 × 200 with stride 384 needs 199 ×
    // 384 + 320 = 76736 floats.
    if (target.stride < target.width ||
        uint64_t{target.height - 1} * target.stride + target.width > target.keys.size())
        return false;
    // A picture with too few values counts as none, so the rows come out as infinity and the cache
    // records a null picture.
    if (picture && picture->depths.size() < uint64_t{picture->width} * picture->height) picture = nullptr;

    if (keysCacheMatches(cache, target, scrollX, scrollY, mode, picture)) {
        copyKeyRows(target.keys.data(), target.stride, cache.keys.data(), target.width, target.width, target.height);
        return true;
    }
    // Invalid until every row is stored, since the old keys are overwritten on the way.
    cache.valid = false;
    bool keep = true;
    if (cache.keys.size() < cells) {
        try {
            cache.keys.resize(cells);
        } catch (const std::bad_alloc&) {
            // The target still gets all its keys; only the cached copy is given up.
            keep = false;
        }
    }
    // Each row goes into the cache while it is still in the first-level cache.
    const int64_t originX = keysScrollOrigin(scrollX);
    const int64_t originY = keysScrollOrigin(scrollY);
    for (uint32_t y = 0; y < target.height; ++y) {
        float* row = target.keys.data() + uint64_t{y} * target.stride;
        computeKeyRow(row, target.width, originX, originY + y, mode, picture);
        if (keep) std::memcpy(cache.keys.data() + uint64_t{y} * target.width, row, sizeof(float) * target.width);
    }
    if (!keep) return false;
    // What is recorded from here on is what keysCacheMatches compares: anything new that the keys
    // come to depend on has to be added in both places.
    cache.valid = true;
    cache.scrollX = scrollX;
    cache.scrollY = scrollY;
    cache.width = target.width;
    cache.height = target.height;
    cache.mode = mode;
    cache.pictureData = picture ? picture->depths.data() : nullptr;
    cache.pictureLength = picture ? picture->depths.size() : 0;
    cache.pictureWidth = picture ? picture->width : 0;
    cache.pictureHeight = picture ? picture->height : 0;
    return false;
}

} // namespace qm::layer
