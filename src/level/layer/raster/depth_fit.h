// Depth calibration: how the 16-bit values of a level's depth picture relate
// to the camera depth of its 3D camera, found by a robust line fit over floor
// points of the walk map, and the level's own near and far planes.
#pragma once

#include "core/camera/projection.h"
#include "core/world/camera.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/levels/walk_map.h"

#include <cstdint>
#include <span>

namespace qm {
struct Object;
}

namespace qm::depthFit {

// At most this many sample points, pairs and residuals: fixed arrays, no allocation.
inline constexpr uint32_t kMaxSamples = 4096;

// camera depth ≈ offset − span × value / 65536. An invalid fit has every field 0.
struct Fit {
    float offset = 0.0f;
    float span = 0.0f;
    float tolerance = 0.0f;
    bool valid = false;
    friend bool operator==(const Fit&, const Fit&) = default;
};

struct Sample {
    float depth = 0.0f;   // along the camera's forward axis, at least 1e-4
    uint16_t value = 0;   // the picture's value under the point
    bool hit = false;
};

struct DepthRange {
    float value = 0.0f;
    bool present = false;
};

// Floor points under every other walk-map cell in both directions whose bit 0
// is set, in row-major order; gives how many were written (at most out.size()
// and kMaxSamples). None without a map.
uint32_t samplePoints(const WalkMap* walkMap, const Camera& camera, std::span<WorldPoint> out);

// The point through the perspective camera and the picture value under it.
Sample projectSample(const Camera& camera, WorldPoint point, const DepthPicture& picture);

// Least squares of camera depth over picture value with six rounds of
// rejecting pairs beyond three times the median residual.
Fit solve(const Camera& camera, std::span<const WorldPoint> points, const DepthPicture& picture);

// The depth noise of the picture under the offset and span: the 90th
// percentile of the inlying residuals, at least 256 × span / 65536. None with
// fewer than 5 hits.
struct Tolerance {
    float value = 0.0f;
    bool present = false;
};
Tolerance robustTolerance(const Camera& camera, std::span<const WorldPoint> points, const DepthPicture& picture,
                          float offset, float span);

// The level object's near_plane minus its far_plane; absent without an object.
DepthRange depthRange(const Object* level);

} // namespace qm::depthFit
