// A model drawn flat on the floor as a ring (selection trail, click marker,
// the dialog speaker's ring): every triangle of every mesh cut into 64,
// projected with the camera, one geometry call per mesh.
#pragma once

#include "core/world/camera.h"
#include "core/camera/projection.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>
#include <memory_resource>
#include <string_view>

namespace qm {
class ModelCache;
}

namespace qm::view {

// What a ring is drawn through: the memory for its buffers, the camera and
// the scroll.
struct RingView {
    std::pmr::memory_resource* memory = nullptr;
    Camera camera;
    platform::FPoint scroll;
};

// How the model lies: turned by `angle` about its x axis, its height scaled,
// leaned toward `direction`, `size` times its own scale (24 when it has none).
struct RingPose {
    float angle = 1.5707964f;
    float size = 1.0f;
    float heightFactor = 1.0f;
    std::array<float, 3> direction{0.0f, 1.0f, 0.0f};
};

// The ring model every ring of the view uses.
inline constexpr std::string_view kRingModel = "kwadrat";

// Nothing for a model that is not there (success); a failed geometry call
// is skipped. Errors: OutOfMemory.
Status drawRing(ModelCache& models, platform::Renderer& renderer, const RingView& view, std::string_view modelName,
                const platform::Texture* texture, WorldPoint point, const RingPose& pose, platform::FColour colour);

} // namespace qm::view
