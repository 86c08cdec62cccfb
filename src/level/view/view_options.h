// The App's view options, copied whole into the play state every frame: the
// model scale and the layer pass's four switch bytes.
#pragma once

#include <cstdint>

namespace qm::view {

struct ViewOptions {
    float modelScale = 1.0f;
    uint8_t reuseFrames = 1;
    uint8_t noDepth = 0;
    uint8_t shadowDebug = 0;
    uint8_t layerSwitch = 0;
};
static_assert(sizeof(ViewOptions) == 8);

} // namespace qm::view
