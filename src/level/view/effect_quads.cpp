/*
 * Builds flat quads that face the viewer and turns them into textured triangles. Corners are laid
 * out in world space around a centre, checked for finite values, projected one by one with the
 * scroll taken off, and handed to the renderer as four vertices. The fixed view and the
 * perspective camera take separate branches both in building and in projecting, chosen by
 * camera3d, so the same EffectView must serve both steps.
 */
#include "level/view/effect_quads.h"

#include "core/camera/projection.h"

#include <cmath>

namespace qm::level {
namespace {

// billboard undoes with this pair the turn that projectEffectPoint applies, so both must keep the
// same angle: R = size (0.8660254, -0.5) projects to x = size (0.75 + 0.25) = size, with no
// vertical part.
constexpr float kCos30 = 0.8660254f;
constexpr float kSin30 = 0.5f;

bool finite(const EffectPoint& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

} // namespace

QuadCorners billboard(const EffectView& view, const EffectPoint& centre, float size)
{
    EffectPoint right{size * kCos30, -size * kSin30, 0.0f};
    EffectPoint down{size * kSin30, size * kCos30, 0.0f};
    if (view.camera3d) {
        const Camera& camera = view.camera;
        const float s = camera.scale;
        // The eye in world units: the camera keeps its height second.
        float dx = camera.eye[0] / s - centre.x;
        float dy = camera.eye[2] / s - centre.y;
        float dz = camera.eye[1] / s - centre.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // With the eye exactly at the centre the division is skipped; d stays zero and the quad
        // collapses to its centre.
        if (length > 0.0f) {
            dx /= length;
            dy /= length;
            dz /= length;
        }
        // R = normalise(d × up); U = d × R: zero when d has no horizontal part.
        const float horizontal = std::sqrt(dx * dx + dy * dy);
        right = {};
        down = {};
        if (horizontal > 0.0f) {
            const float rx = dy / horizontal;
            const float ry = -dx / horizontal;
            right = {size * rx, size * ry, 0.0f};
            // d and R are perpendicular unit vectors, so U has length size without being
            // normalised. With the eye level along +x, d = (1, 0, 0) gives R = (0, -size, 0) and U
            // = (0, 0, -size): down is towards lower z.
            down = {size * (dy * 0.0f - dz * ry), size * (dz * rx - dx * 0.0f), size * (dx * ry - dy * rx)};
        }
    }
    return {{{centre.x - right.x - down.x, centre.y - right.y - down.y, centre.z - right.z - down.z},
             {centre.x + right.x - down.x, centre.y + right.y - down.y, centre.z + right.z - down.z},
             {centre.x + right.x + down.x, centre.y + right.y + down.y, centre.z + right.z + down.z},
             {centre.x - right.x + down.x, centre.y - right.y + down.y, centre.z - right.z + down.z}}};
}

bool finiteCorners(const QuadCorners& corners)
{
    for (const EffectPoint& corner : corners)
        if (!finite(corner)) return false;
    return true;
}

platform::FPoint projectEffectPoint(const EffectView& view, const EffectPoint& point)
{
    if (view.camera3d) {
        Camera camera = view.camera;
        camera.on = 1;
        const ProjectedPoint on = projection::project(camera, {point.x, point.y, point.z});
        return {on.x - view.scroll.x, on.y - view.scroll.y};
    }
    const float along = point.y * kCos30 + point.x * kSin30;
    return {point.x * kCos30 - point.y * kSin30 - view.scroll.x,
            (along - point.z) / projection::detail::kVerticalRatio - view.scroll.y};
}

std::optional<std::array<platform::Vertex, 4>> projectQuad(const EffectView& view, const QuadCorners& corners,
                                                           const QuadCoordinates& coordinates,
                                                           platform::FColour colour)
{
    if (!finiteCorners(corners)) return std::nullopt;
    std::array<platform::Vertex, 4> vertices{};
    for (size_t k = 0; k < 4; ++k) {
        const platform::FPoint at = projectEffectPoint(view, corners[k]);
        // Finite corners can still project to infinity or NaN, hence the second test; one bad
        // corner drops the whole quad.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) return std::nullopt;
        vertices[k] = {at, colour, coordinates[k]};
    }
    return vertices;
}

Status texturedQuad(const RenderContext& context, const EffectView& view, const platform::Texture& texture,
                    const QuadCorners& corners, const QuadCoordinates& coordinates, platform::FColour colour)
{
    const std::optional<std::array<platform::Vertex, 4>> vertices = projectQuad(view, corners, coordinates, colour);
    // A quad that cannot be projected counts as success, so an error from here comes from the
    // renderer.
    if (!vertices) return success();
    static constexpr std::array<int, 6> kIndices{0, 1, 2, 0, 2, 3};
    return context.renderer->geometry(&texture, *vertices, kIndices);
}

} // namespace qm::level
