// The layer's triangle rasteriser and shadow jobs as plain loops over pixels:
// one division per weight at every pixel centre, one texel at a time. The
// jobs are tuned (edges evaluated four pixels at a time, rows stepped); this
// is what they must still give byte for byte.
#pragma once

#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"

#include <cstdint>

namespace qm::layer::plain {

// Draws the item over every row, as LayerTarget::drawTriangle does.
void drawTriangle(LayerTarget& target, const RasterItem& item);

// The mask rows the shadow triangles cover, set to 1.
void shadowMask(LayerTarget& target);

// Whether the triangle (points finite, d its doubled signed area, at least
// 1e-6 in size) covers the mask texel (x, y), as shadowMask decides it.
bool shadowCovers(const ShadowTriangle& tri, float d, int32_t x, int32_t y);

// The shadow job over every strip on one thread; the tested and hidden
// counts and the group corners land in the job as the real one leaves them.
void shadow(ShadowJob& job);

} // namespace qm::layer::plain
