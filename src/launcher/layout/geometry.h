// The plain values of the launcher's layout: points, sizes, boxes, colours
// and corner radii, all in logical units (window points, not pixels).
#pragma once

#include <cstdint>

namespace qm::launcher::layout {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Dimensions {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Box&, const Box&) = default;

    // Edges included: a pointer on the right or bottom edge is inside.
    bool contains(Vec2 point) const
    {
        return point.x >= x && point.y >= y && point.x <= x + width && point.y <= y + height;
    }
};

// 8-bit channels; the default is fully transparent, which draws nothing.
struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct CornerRadius {
    float topLeft = 0.0f;
    float topRight = 0.0f;
    float bottomLeft = 0.0f;
    float bottomRight = 0.0f;
    friend bool operator==(const CornerRadius&, const CornerRadius&) = default;

    static constexpr CornerRadius all(float radius) { return {radius, radius, radius, radius}; }
    bool any() const { return topLeft > 0.0f || topRight > 0.0f || bottomLeft > 0.0f || bottomRight > 0.0f; }
};

} // namespace qm::launcher::layout
