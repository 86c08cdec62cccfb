// Smoothed rounded shapes for the launcher: the outline of a rounded
// rectangle, and the triangles of a filled one and of a ring border, their
// edges faded over 0.6 units.
#pragma once

#include "launcher/canvas.h"
#include "launcher/layout/geometry.h"

#include <array>

namespace qm::launcher {

inline constexpr int kOutlinePoints = 36; // nine a corner

// The rectangle grown by `offset` on every side (shrunk when negative), its
// corners from top-left clockwise; each radius r becomes r + offset when both
// are above 0, else 0, then at most half the grown width and height.
std::array<platform::FPoint, kOutlinePoints> roundedOutline(const layout::Box& box, const layout::CornerRadius& radius,
                                                            float offset);

// One call of 73 vertices and 324 indices.
void fillRoundedRect(Canvas& canvas, const layout::Box& box, const layout::CornerRadius& radius,
                     layout::Colour colour);

// A border of `width` inside the box, all sides alike: 144 vertices, 648 indices.
void drawRing(Canvas& canvas, const layout::Box& box, const layout::CornerRadius& radius, float width,
              layout::Colour colour);

// Two triangles with a colour per corner (top-left, top-right, bottom-right, bottom-left).
void fillQuad(Canvas& canvas, const layout::Box& box, const std::array<platform::FColour, 4>& colours);

platform::FColour floatColour(layout::Colour colour, float alpha);

} // namespace qm::launcher
