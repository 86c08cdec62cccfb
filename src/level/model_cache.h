// The 3D models of the objects' "mesh" variables, loaded on first use and
// kept for the session. Until the level loading fills it, it holds nothing.
#pragma once

#include <string_view>

namespace qm {

struct Model {
    float scale = 0.0f;  // the model's own size; 0 or less: none given
};

class ModelCache {
public:
    // The model of that name, or none.
    const Model* get(std::string_view name) const;
};

} // namespace qm
