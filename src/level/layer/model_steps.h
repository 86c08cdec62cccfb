// The layer pass's steps that draw the level's models: the frame's lights,
// the actors' shadow geometry, the items and actors, and the shadow raster.
// Stateless: what lasts between frames lives in the play state's layer.
#pragma once

#include "level/layer/layer_steps.h"

namespace qm::layer {

class ModelSteps final : public LayerSteps {
public:
    Status lights(LayerFrame& frame) override;
    Status shadowGeometry(LayerFrame& frame) override;
    Result<bool> models(LayerFrame& frame) override;
    Result<bool> shadowRaster(LayerFrame& frame) override;
};

} // namespace qm::layer
