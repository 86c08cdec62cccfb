// The `scaling` setting as the settings file, the command line and the
// presenter share it; what each mode means for the renderer lives with the
// presenter.
#pragma once

#include <cstdint>

namespace qm::platform {

// 0 integer, 1 sharp, 2 smooth, 3 stretch, 4 adaptive, 5 stretch-blur.
enum class ScalingMode : uint8_t {
    Integer = 0,
    Sharp = 1,
    Smooth = 2,
    Stretch = 3,
    Adaptive = 4,
    StretchBlur = 5,
};

} // namespace qm::platform
