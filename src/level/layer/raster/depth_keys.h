// The background's depth keys for the level layer: which depth mode a frame
// uses (none, the fixed view's keys, or a calibrated camera), and the key of
// every logical pixel, kept in a cache while the scroll and the mode stay.
// Keys are camera-depth-like: smaller is nearer, +infinity is nothing.
#pragma once

#include "core/world/camera.h"
#include "level/layer/raster/depth_fit.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/levels/bg_camera.h"
#include "loaders/levels/grid_file.h"
#include "loaders/levels/walk_map.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm {
struct Object;
struct World;
}

namespace qm::level {
class PlayState;
}

namespace qm::layer {

enum class DepthModeKind : uint8_t { None = 0, FixedView = 1, Camera = 2 };

// Fixed view: gscale, g0, g1 in the three parameters; camera: offset, span, tolerance.
struct DepthMode {
    DepthModeKind kind = DepthModeKind::None;
    float p0 = 0.0f;
    float p1 = 0.0f;
    float p2 = 0.0f;
    friend bool operator==(const DepthMode&, const DepthMode&) = default;

    static DepthMode none() { return {}; }
    static DepthMode fixedView(const DepthFit& keys) { return {DepthModeKind::FixedView, keys.gscale, keys.g0, keys.g1}; }
    static DepthMode camera(float offset, float span, float tolerance)
    {
        return {DepthModeKind::Camera, offset, span, tolerance};
    }
};

// What lives as long as the play state: the calibration of its level.
struct DepthCalibration {
    std::optional<float> bgTolerance;  // found once for the background camera
    depthFit::Fit levelFit;
    bool levelFitTried = false;
    bool warnedEqualKeys = false;  // "depth: g0 equals g1" is written once
};

// Everything the mode choice reads, borrowed for one frame.
struct DepthInputs {
    bool noDepth = false;
    const DepthPicture* picture = nullptr;
    std::optional<DepthFit> fixedKeys;
    std::optional<BackgroundCamera> backgroundCamera;
    const Camera* camera = nullptr;    // none: the fixed view
    const LevelGrid* battleGrid = nullptr;
    const WalkMap* walkMap = nullptr;  // none: no level fit
    const Object* levelObject = nullptr;
};

// The inputs of a play state and its World (none without a World).
DepthInputs depthInputs(const level::PlayState& state);

// The frame's depth mode; may run the calibration and store what it found.
DepthMode chooseDepthMode(const DepthInputs& inputs, DepthCalibration& calibration);

// The keys of the last background computed, for `backgroundKeys`.
struct BackgroundKeysCache {
    std::vector<float> keys;  // w × h, rows of w
    bool valid = false;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    DepthMode mode;
    const uint16_t* pictureData = nullptr;
    size_t pictureLength = 0;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
};

// w × h keys into rows of `stride` floats of `destination` (at least
// (h − 1) × stride + w of them). Gives whether the cache served them. The
// cache is only grown, and left invalid when growing it fails.
struct KeysTarget {
    std::span<float> keys;
    uint32_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
bool backgroundKeys(const KeysTarget& target, float scrollX, float scrollY, const DepthMode& mode,
                    const DepthPicture* picture, BackgroundKeysCache& cache);

// The key of one background value under a mode at picture row `row`.
inline float fixedViewLift(const DepthMode& mode, float value)
{
    const float heightAbove = (mode.p1 - value) / (mode.p1 - mode.p2) * mode.p0;
    return 2.0f * heightAbove / 1.4121f;
}

inline float fixedViewKey(const DepthMode& mode, float row, float value)
{
    return -(row + fixedViewLift(mode, value));
}

inline float cameraKey(const DepthMode& mode, float value)
{
    return mode.p0 - value * mode.p1 / 65536.0f + mode.p2;
}

} // namespace qm::layer
