// The layer pass's steps that draw the level's models: the frame's lights,
// the actors' shadow geometry, the items, actors, free models and additive
// meshes, the shadow raster, and a combat level's effects.
// What lasts between frames lives in the play state's layer; the steps keep
// only the names of the models every mesh of which casts a shadow.
#pragma once

#include "level/layer/pass/layer_steps.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::layer {

class ModelSteps final : public LayerSteps {
public:
    ModelSteps();
    // The classic table's names and these: every mesh of their models casts a shadow.
    void setEveryMeshCasts(std::span<const std::string> names);

    Status lights(LayerFrame& frame) override;
    Status shadowGeometry(LayerFrame& frame) override;
    Result<bool> models(LayerFrame& frame) override;
    Result<bool> shadowRaster(LayerFrame& frame) override;
    Result<bool> effects(LayerFrame& frame) override;

private:
    std::vector<std::string> everyMeshNames_;
    std::vector<std::string_view> everyMesh_;
};

} // namespace qm::layer
