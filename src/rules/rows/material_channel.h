// The animated value of materials and effect meshes.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace qm::rows {

// One animated channel of a material: starts at v, changes by rate a step,
// kept within [min, max], taken modulo wrap when that is not 0.
struct MaterialChannel {
    float v = 0.0f;
    float rate = 0.0f;
    float min = -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
    float wrap = 0.0f;
    uint32_t flipAt = 0;
    std::optional<float> killBelow;
};

constexpr MaterialChannel channelStartingAt(float v)
{
    MaterialChannel channel;
    channel.v = v;
    return channel;
}

} // namespace qm::rows
