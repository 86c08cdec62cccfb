/*
 * Projects a model's first frame onto the screen as textured triangles. drawRing works out the
 * pose once as a Placement, passes each triangle corner through it into world space, and asks
 * affineOver whether the triangle can stay whole or must be cut. The lattice points are then
 * projected, shifted by the scroll and collected with their indices, one batch per mesh. The
 * view's memory resource must be set, as the positions and both buffers come from it.
 */
#include "level/view/view_rings.h"

#include "level/models/model_cache.h"
#include "level/models/model_frames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace qm::view {
namespace {

// Under a perspective camera a triangle is cut along each side into 8 (45
// lattice points, 64 triangles), so that its texture follows the depth. Where
// the projection is affine over the triangle (the fixed view, or corners at
// one depth) the cut pieces would lie exactly on the whole triangle: it is
// drawn whole, which costs the renderer a 64th of the triangles.
constexpr int kCuts = 8;
// 9 + 8 + ... + 1 points, for the 9 rows that 8 cuts make.
constexpr size_t kLatticePoints = 45;
constexpr size_t kLatticeIndices = 64 * 3;
// Relative to the larger depth: at a depth of 2 the corners may differ by 0.00002.
constexpr float kSameDepth = 1e-5f;

// The index of a row's first point. Row i holds cuts + 1 - i points, so with 8 cuts the rows start
// at 0, 9, 17, 24 and so on, up to 44 for the single point of the last row.
int rowStart(int i, int cuts) { return (cuts + 1) * i - i * (i - 1) / 2; }

bool affineOver(const Camera& camera, const std::array<WorldPoint, 3>& corners)
{
    if (!(camera.on & 1)) return true;
    std::array<float, 3> depth{};
    for (int k = 0; k < 3; ++k) depth[k] = projection::project(camera, corners[k]).nearness;
    const float low = std::min({depth[0], depth[1], depth[2]});
    const float high = std::max({depth[0], depth[1], depth[2]});
    return high - low <= kSameDepth * std::max(std::fabs(low), std::fabs(high));
}

// The sines and cosines are kept here because they are the same for each vertex of the ring. The
// order in place matters: tilt about the x axis, height factor, the model's own rotation and
// offset, lean, turn, and only then the scale and the move to the point.
struct Placement {
    std::array<float, 9> rotation{};
    std::array<float, 3> offset{};
    float sinAngle = 0, cosAngle = 0, sinLean = 0, cosLean = 0, sinTurn = 0, cosTurn = 0;
    float scale = 0, heightFactor = 1;
    WorldPoint point;

    WorldPoint place(const modelFrames::Position& p) const
    {
        const float r1 = (p[1] * cosAngle - p[2] * sinAngle) * heightFactor;
        const float r2 = p[1] * sinAngle + p[2] * cosAngle;
        const float x = rotation[0] * p[0] + rotation[1] * r1 + rotation[2] * r2 + offset[0];
        const float y = rotation[3] * p[0] + rotation[4] * r1 + rotation[5] * r2 + offset[1];
        const float z = rotation[6] * p[0] + rotation[7] * r1 + rotation[8] * r2 + offset[2];
        // The model's y becomes world height and its z the horizontal reach; without a lean, h is
        // y and d is z.
        const float h = y * cosLean + z * sinLean;
        const float d = z * cosLean - y * sinLean;
        return {point.x + scale * x * cosTurn - scale * d * sinTurn, point.y + scale * x * sinTurn + scale * d * cosTurn,
                point.z + scale * h};
    }
};

} // namespace

Status drawRing(ModelCache& models, platform::Renderer& renderer, const RingView& view, std::string_view modelName,
                const platform::Texture* texture, WorldPoint point, const RingPose& pose, platform::FColour colour)
{
    const CachedModel* model = models.get(modelName);
    if (!model) return success();
    return catchOutOfMemory([&]() -> Status {
        std::pmr::memory_resource& memory = *view.memory;
        QM_TRY_ASSIGN(const auto positions, modelFrames::framePositions(memory, *model, 0));

        const auto& direction = pose.direction;
        const float lean = std::atan2(direction[2], std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]));
        // The quarter turn is taken off because an unturned model faces along world y: direction
        // (0, 1, 0) gives a turn of 0, and (1, 0, 0) gives minus a quarter turn, which sends d
        // along world x. The direction's length has no effect.
        const float turn = std::atan2(direction[1], direction[0]) - 1.5707964f;
        Placement placement{model->rotation, model->offset(), std::sin(pose.angle), std::cos(pose.angle),
                            std::sin(lean), std::cos(lean), std::sin(turn), std::cos(turn),
                            pose.size * model->scaleOr24(), pose.heightFactor, point};

        const std::vector<ModelPart>& meshes = model->model.parts;
        for (size_t m = 0; m < meshes.size() && m < positions.size(); ++m) {
            const ModelPart& mesh = meshes[m];
            const auto& meshPositions = positions[m];
            std::pmr::vector<platform::Vertex> vertices(&memory);
            std::pmr::vector<int> indices(&memory);
            // Room for the worst case, each triangle cut, so that neither buffer has to grow while
            // it is filled; a whole triangle needs only 3 points and 3 indices.
            vertices.reserve(mesh.triangles.size() * kLatticePoints);
            indices.reserve(mesh.triangles.size() * kLatticeIndices);
            for (const auto& triangle : mesh.triangles) {
                // One index reads both the positions and the mesh's vertices, so it must fit both
                // lists. A bad triangle is dropped before it adds any points.
                if (triangle[0] >= meshPositions.size() || triangle[1] >= meshPositions.size() ||
                    triangle[2] >= meshPositions.size() || triangle[0] >= mesh.vertices.size() ||
                    triangle[1] >= mesh.vertices.size() || triangle[2] >= mesh.vertices.size())
                    continue;
                std::array<WorldPoint, 3> corners{};
                std::array<platform::FPoint, 3> uv{};
                for (int k = 0; k < 3; ++k) {
                    corners[k] = placement.place(meshPositions[triangle[k]]);
                    const auto& vertex = mesh.vertices[triangle[k]];
                    // These two words hold the bit patterns of floats, so a numeric conversion
                    // would give wrong coordinates.
                    uv[k] = {std::bit_cast<float>(vertex[3]), std::bit_cast<float>(vertex[4])};
                }
                const int base = static_cast<int>(vertices.size());
                const int cuts = affineOver(view.camera, corners) ? 1 : kCuts;
                for (int i = 0; i <= cuts; ++i)
                    for (int j = 0; j <= cuts - i; ++j) {
                        const float a = static_cast<float>(i) / static_cast<float>(cuts);
                        const float b = static_cast<float>(j) / static_cast<float>(cuts);
                        const float c = 1.0f - a - b;
                        // The weights are applied in world space, before the projection; mixing
                        // projected corners instead would lose the depth that the cuts are there
                        // to follow. With 8 cuts, i = 2 and j = 4 weigh the corners 0.25, 0.25 and
                        // 0.5.
                        const WorldPoint at{c * corners[0].x + a * corners[1].x + b * corners[2].x,
                                            c * corners[0].y + a * corners[1].y + b * corners[2].y,
                                            c * corners[0].z + a * corners[1].z + b * corners[2].z};
                        const ProjectedPoint on = projection::project(view.camera, at);
                        vertices.push_back({{on.x - view.scroll.x, on.y - view.scroll.y},
                                            colour,
                                            {c * uv[0].x + a * uv[1].x + b * uv[2].x,
                                             c * uv[0].y + a * uv[1].y + b * uv[2].y}});
                    }
                // Each strip between two lattice rows alternates two kinds of triangle. With 8
                // cuts the first strip begins 0-9-1, 1-9-10 and has 15 triangles, the next 13,
                // down to 1, which makes 64.
                for (int i = 0; i < cuts; ++i) {
                    const int count = cuts + 1 - i;
                    const int row = base + rowStart(i, cuts);
                    const int next = base + rowStart(i + 1, cuts);
                    for (int k = 0; k <= count - 2; ++k) {
                        indices.insert(indices.end(), {row + k, next + k, row + k + 1});
                        // The next row is one point shorter, so at the strip's end this triangle
                        // would reach past that row.
                        if (k <= count - 3) indices.insert(indices.end(), {row + k + 1, next + k, next + k + 1});
                    }
                }
            }
            if (!indices.empty()) (void)renderer.geometry(texture, vertices, indices);
        }
        return success();
    });
}

} // namespace qm::view
