/*
 * Turns rounded boxes into triangle lists and hands each shape to Canvas::triangles in one call. A
 * fill or a ring is made of several outlines of the same box at different offsets, each with one
 * alpha, and the strips between them let the alpha ramp across the edge. This rests on
 * roundedOutline giving the same number of points in the same order at any offset, so point i of
 * one outline pairs with point i of the next.
 */
#include "launcher/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm::launcher {
namespace {

// Nine points at steps of pi/16 span a quarter turn with both ends included. Four corners of them
// must make exactly kOutlinePoints.
constexpr int kPointsPerCorner = 9;
constexpr float kFade = 0.6f;

// Strips between consecutive outlines, each point joined to its neighbour.
template <size_t N>
void stripBetween(std::array<int, N>& indices, size_t& at, int inner, int outer)
{
    // The modulo joins the last point back to the first. Each call appends 6 × 36 = 216 indices,
    // which the array sizes of the callers count on.
    for (int i = 0; i < kOutlinePoints; ++i) {
        const int next = (i + 1) % kOutlinePoints;
        const int quad[6] = {inner + i, outer + i, outer + next, inner + i, outer + next, inner + next};
        for (const int index : quad) indices[at++] = index;
    }
}

void addOutline(std::span<platform::Vertex> out, const layout::Box& box, const layout::CornerRadius& radius,
                float offset, const platform::FColour& colour)
{
    const auto points = roundedOutline(box, radius, offset);
    for (size_t i = 0; i < points.size(); ++i) out[i] = {points[i], colour, {}};
}

} // namespace

// The alpha of `colour` itself is ignored, so one colour can serve both the solid and the clear
// side of a fade.
platform::FColour floatColour(layout::Colour colour, float alpha)
{
    return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, alpha};
}

std::array<platform::FPoint, kOutlinePoints> roundedOutline(const layout::Box& box, const layout::CornerRadius& radius,
                                                            float offset)
{
    const float x = box.x - offset, y = box.y - offset;
    const float w = box.width + 2.0f * offset, h = box.height + 2.0f * offset;
    // A box shrunk past nothing has a negative side; the 0 keeps its radii from going negative
    // too. A 100 × 20 box at offset 0 has cap 10, so a radius of 15 becomes 10.
    const float cap = std::max(0.0f, std::min(w, h) / 2.0f);
    // A square corner stays square when grown. Its nine points then coincide, which keeps the
    // point count the same.
    const auto grown = [&](float r) { return std::min(r > 0.0f && r + offset > 0.0f ? r + offset : 0.0f, cap); };
    const float radii[4] = {grown(radius.topLeft), grown(radius.topRight), grown(radius.bottomRight),
                            grown(radius.bottomLeft)};
    const platform::FPoint centres[4] = {{x + radii[0], y + radii[0]},
                                         {x + w - radii[1], y + radii[1]},
                                         {x + w - radii[2], y + h - radii[2]},
                                         {x + radii[3], y + h - radii[3]}};
    std::array<platform::FPoint, kOutlinePoints> points{};
    for (int corner = 0; corner < 4; ++corner)
        for (int j = 0; j < kPointsPerCorner; ++j) {
            // With y growing downwards, the top-left corner runs from pi (its left end) to 1.5 pi
            // (its top end), where the top-right corner begins. The division must be by a float:
            // corner 1 needs 1.5, not 1.
            const float angle = (1.0f + corner / 2.0f) * std::numbers::pi_v<float> +
                                static_cast<float>(j) * std::numbers::pi_v<float> / 16.0f;
            points[static_cast<size_t>(corner * kPointsPerCorner + j)] = {
                centres[corner].x + radii[corner] * std::cos(angle), centres[corner].y + radii[corner] * std::sin(angle)};
        }
    return points;
}

void fillRoundedRect(Canvas& canvas, const layout::Box& box, const layout::CornerRadius& radius,
                     layout::Colour colour)
{
    // Vertices 0 to 35 are the solid outline, 36 to 71 the clear one outside it, and 72 the
    // centre.
    std::array<platform::Vertex, 2 * kOutlinePoints + 1> vertices{};
    addOutline(std::span(vertices).subspan(0, kOutlinePoints), box, radius, 0.0f, floatColour(colour, colour.a / 255.0f));
    addOutline(std::span(vertices).subspan(kOutlinePoints, kOutlinePoints), box, radius, kFade,
               floatColour(colour, 0.0f));
    constexpr int kCentre = 2 * kOutlinePoints;
    vertices[kCentre] = {{box.x + box.width / 2.0f, box.y + box.height / 2.0f}, floatColour(colour, colour.a / 255.0f), {}};

    // Per outline point, 3 indices for the fan and 6 for the strip.
    std::array<int, 9 * kOutlinePoints> indices{};
    size_t at = 0;
    // A fan from the centre covers the inside because a rounded rectangle is convex.
    for (int i = 0; i < kOutlinePoints; ++i) {
        indices[at++] = kCentre;
        indices[at++] = i;
        indices[at++] = (i + 1) % kOutlinePoints;
    }
    stripBetween(indices, at, 0, kOutlinePoints);
    canvas.triangles(vertices, indices);
}

void drawRing(Canvas& canvas, const layout::Box& box, const layout::CornerRadius& radius, float width,
              layout::Colour colour)
{
    const float full = colour.a / 255.0f;
    // Each fade is centred on its edge. Width 1 gives offsets 0.3, -0.3, -0.7 and -1.3, with alpha
    // 0 at the two ends and full in the middle.
    const float offsets[4] = {kFade / 2.0f, -kFade / 2.0f, kFade / 2.0f - width, -kFade / 2.0f - width};
    const float alphas[4] = {0.0f, full, full, 0.0f};
    std::array<platform::Vertex, 4 * kOutlinePoints> vertices{};
    for (int ring = 0; ring < 4; ++ring)
        addOutline(std::span(vertices).subspan(static_cast<size_t>(ring * kOutlinePoints), kOutlinePoints), box, radius,
                   offsets[ring], floatColour(colour, alphas[ring]));
    std::array<int, 18 * kOutlinePoints> indices{};
    size_t at = 0;
    for (int ring = 0; ring < 3; ++ring) stripBetween(indices, at, ring * kOutlinePoints, (ring + 1) * kOutlinePoints);
    canvas.triangles(vertices, indices);
}

void fillQuad(Canvas& canvas, const layout::Box& box, const std::array<platform::FColour, 4>& colours)
{
    const platform::Vertex vertices[4] = {
        {{box.x, box.y}, colours[0], {}},
        {{box.x + box.width, box.y}, colours[1], {}},
        {{box.x + box.width, box.y + box.height}, colours[2], {}},
        {{box.x, box.y + box.height}, colours[3], {}},
    };
    // Both triangles share the diagonal from top-left to bottom-right, so colours blend along it.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    canvas.triangles(vertices, indices);
}

} // namespace qm::launcher
