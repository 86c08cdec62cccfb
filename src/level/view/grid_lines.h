// The battle grid's revealed lines as triangles: each listed side of level
// above 0 a six-point strip along the side, as wide as "grid_width" tile
// widths, on the grid's own floor height, shaded by its level.
#pragma once

#include "core/world/camera.h"
#include "core/camera/projection.h"
#include "level/play/view_records.h"
#include "loaders/levels/grid_file.h"
#include "platform/sdl/draw_types.h"
#include "rules/tunables/tunables_lookup.h"

#include <memory_resource>
#include <span>
#include <vector>

namespace qm::view {

struct GridLineStyle {
    float width = 0.2f;  // half the line's width, in tile widths
    tunables::Rgb colour{32, 48, 32};  // at level 16
};

// Appends six vertices and twelve indices for every edge above level 0.
void appendGridLines(std::span<const level::GridEdge> edges, const LevelGrid& grid, const Camera& camera,
                     platform::FPoint scroll, const GridLineStyle& style, std::pmr::vector<platform::Vertex>& vertices,
                     std::pmr::vector<int>& indices);

} // namespace qm::view
