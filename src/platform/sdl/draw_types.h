// The plain values that drawing passes around: rectangles and points in
// integer and float form, colours, geometry vertices, blend and scale modes.
#pragma once

#include <array>
#include <cstdint>

namespace qm::platform {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct FPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const FPoint&, const FPoint&) = default;
};

struct FRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    friend bool operator==(const FRect&, const FRect&) = default;
};

struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// Channels from 0.0 to 1.0, as geometry vertices carry them.
struct FColour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const FColour&, const FColour&) = default;
};

// One corner of a drawn triangle: position in render coordinates, colour,
// and texture coordinate (0..1 across the texture; ignored without texture).
struct Vertex {
    FPoint position;
    FColour colour;
    FPoint texCoord;
};

// How a drawn pixel combines with the one below. The last four keep the
// destination's alpha and change only its colour:
//   Additive  source + destination
//   Darken    destination × (1 − source)
//   Screen    source + destination × (1 − source)
//   Multiply  source × destination
enum class BlendMode : uint8_t {
    None,
    Blend,
    Add,
    Additive,
    Darken,
    Screen,
    Multiply,
};

// The four modes composed from custom factors, in the order the drawing
// records keep them.
inline constexpr std::array<BlendMode, 4> kCustomBlendModes{BlendMode::Additive, BlendMode::Darken, BlendMode::Screen,
                                                            BlendMode::Multiply};

// How a texture is sampled when it is drawn at another size. PixelArt keeps
// texels sharp while smoothing their edges when the scale is not whole.
enum class ScaleMode : uint8_t {
    Nearest,
    Linear,
    PixelArt,
};

enum class Flip : uint8_t {
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Both = 3,
};

} // namespace qm::platform
