/*
 * Turns lit grid sides into flat six-point strips: each side is shaded by its level, laid out in
 * grid coordinates, projected, and appended with its indices to the caller's shared vertex and
 * index lists.
 */
#include "level/view/grid_lines.h"

#include <array>
#include <cmath>

namespace qm::view {

void appendGridLines(std::span<const level::GridEdge> edges, const LevelGrid& grid, const Camera& camera,
                     platform::FPoint scroll, const GridLineStyle& style, std::pmr::vector<platform::Vertex>& vertices,
                     std::pmr::vector<int>& indices)
{
    static constexpr std::array<platform::FPoint, 6> kTexture{{{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0}}};
    // Points 0 and 3 are the pointed ends; the four triangles fill the hexagon on both sides of
    // the line between them.
    static constexpr std::array<int, 12> kStrip{0, 1, 3, 1, 2, 3, 3, 4, 5, 0, 3, 5};
    const float w = style.width;
    // Half the width measured in rows, so that lines look equally thick both ways: with tiles 32
    // by 16 and w = 0.2, t is 0.4.
    const float t = grid.xSize * w / grid.ySize;
    if (!std::isfinite(t)) return;  // a grid without height draws no lines
    for (const level::GridEdge& edge : edges) {
        if (edge.level <= 0) continue;
        const float level = static_cast<float>(edge.level) * 0.0625f;
        const platform::FColour colour{std::trunc(style.colour.red * level) / 255.0f,
                                       std::trunc(style.colour.green * level) / 255.0f,
                                       std::trunc(style.colour.blue * level) / 255.0f, 1.0f};
        const float c = edge.column;
        const float r = edge.row;
        std::array<std::array<float, 2>, 6> points{};
        // Sides 1 and 3 run along a row boundary, 4 and 2 along a column boundary. The slanted
        // ends let two lines meeting at a tile corner join without overlapping.
        if (edge.side == 1 || edge.side == 3) {
            const float b = edge.side == 1 ? r : r + 1.0f;
            points = {{{c, b}, {c + w, b - t}, {c + 1 - w, b - t}, {c + 1, b}, {c + 1 - w, b + t}, {c + w, b + t}}};
        } else {
            const float a = edge.side == 4 ? c : c + 1.0f;
            points = {{{a, r}, {a + w, r + t}, {a + w, r + 1 - t}, {a, r + 1}, {a - w, r + 1 - t}, {a - w, r + t}}};
        }
        // Indices count from the vertices already present, so earlier contents of the lists stay
        // valid.
        const int base = static_cast<int>(vertices.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const ProjectedPoint at = projection::project(camera, projection::gridPoint(grid, points[i][0], points[i][1]));
            vertices.push_back({{at.x - scroll.x, at.y - scroll.y}, colour, kTexture[i]});
        }
        for (const int index : kStrip) indices.push_back(base + index);
    }
}

} // namespace qm::view
