// The frame's lights: the level's lights file (or the default ambient and
// directional colours), then the World's flashes, then the shocked actors,
// each lit by the shocker's blue light. The list lives in the frame arena.
#pragma once

#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "loaders/levels/lights_file.h"
#include "platform/result.h"

#include <optional>

namespace qm {
struct World;
}

namespace qm::layer {

inline constexpr float kDefaultAmbient = 0.3f;
inline constexpr float kDefaultDirectional = 0.5f;

// Fills the target's lights, ambient and directional colour. Errors: OutOfMemory.
Status frameLights(LayerTarget& target, FrameArena& arena, const std::optional<LevelLights>& level, const World& world);

} // namespace qm::layer
