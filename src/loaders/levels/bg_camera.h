// The classic background camera file ("background.cfg"): either the depth
// mapping parameters of the background's depth picture, or the camera that
// rendered it (a view point, a target and a lens distance "tl").
#pragma once

#include <optional>
#include <string_view>

namespace qm {

struct DepthFit {
    float gscale = 200.0f;
    float g0 = 57088.0f;
    float g1 = 27904.0f;
};

struct BackgroundCamera {
    float vx = 0, vy = 0, vz = 0;
    float tx = 0, ty = 0, tz = 0;
    float tl = -1.0f;
};

// At most one of the two is present: the camera when the file has a numeric
// "tl" line and the last one is above 0; the depth fit when it has no such
// line; neither when the last "tl" is 0, negative or NaN.
struct CameraFile {
    std::optional<DepthFit> depthFit;
    std::optional<BackgroundCamera> camera;
};

namespace levelFiles {

// Never fails: lines that are not "key number" pairs are skipped.
CameraFile parseCameraFile(std::string_view text);

} // namespace levelFiles
} // namespace qm
