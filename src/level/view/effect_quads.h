// Camera-facing quads of the effects and of the layer's fire points: the
// corners of a billboard, and one textured quad projected and drawn with
// the renderer's geometry call.
#pragma once

#include "core/world/effect_records.h"
#include "level/view/effect_view.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/texture.h"

#include <array>
#include <optional>

namespace qm::level {

// Corners in the order p - R - U, p + R - U, p + R + U, p - R + U, where R
// is the half-width toward screen right and U the half-height toward screen down.
using QuadCorners = std::array<EffectPoint, 4>;
using QuadCoordinates = std::array<platform::FPoint, 4>;

inline constexpr QuadCoordinates kWholeTexture{{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};

// A quad of half-size `size` at `centre` facing the eye. In the fixed view it
// lies in the ground plane (R = size (0.8660254, -0.5, 0), U = size (0.5,
// 0.8660254, 0)); under the perspective camera R and U come from the
// direction to the eye, and a point straight below or above the eye gets the
// zero quad (all four corners at the centre).
QuadCorners billboard(const EffectView& view, const EffectPoint& centre, float size);

// The point on the logical frame: projected as the quads are, scroll taken off.
platform::FPoint projectEffectPoint(const EffectView& view, const EffectPoint& point);

// Whether every coordinate of the corners is a finite number.
bool finiteCorners(const QuadCorners& corners);

// The quad's vertices: each corner projected (the perspective camera with
// its depth kept at least 1e-4, or the fixed view), the scroll taken off,
// with its texture coordinates and the colour. None when a corner or its
// projection is not finite.
std::optional<std::array<platform::Vertex, 4>> projectQuad(const EffectView& view, const QuadCorners& corners,
                                                           const QuadCoordinates& coordinates,
                                                           platform::FColour colour);

// Projects the corners (the perspective camera with its depth kept at least
// 1e-4, or the fixed view), takes the scroll off and draws the triangles
// 0 1 2 and 0 2 3 in the texture's current blend mode, every vertex in the
// colour. Corners that are not all finite draw nothing. Errors: Sdl when the
// renderer refuses the call (not logged here).
Status texturedQuad(const RenderContext& context, const EffectView& view, const platform::Texture& texture,
                    const QuadCorners& corners, const QuadCoordinates& coordinates, platform::FColour colour);

} // namespace qm::level
