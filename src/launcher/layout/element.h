// What one element of a layout is declared with: its id, sizing, padding,
// children's arrangement, colours, border, clipping, floating and the image,
// custom or user data that its render commands carry back to the drawing.
#pragma once

#include "launcher/layout/geometry.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace qm::launcher::layout {

inline constexpr float kUnbounded = std::numeric_limits<float>::max();

// An element's name, hashed. Ids made from the same name (and index) are
// equal; id 0 names nothing. The name is kept, borrowed, for warnings.
struct ElementId {
    uint32_t id = 0;
    uint32_t index = 0;
    std::string_view name;

    bool valid() const { return id != 0; }
    friend bool operator==(const ElementId& a, const ElementId& b) { return a.id == b.id; }
};

ElementId makeId(std::string_view name);
// The id of the index-th of a family of elements ("tab" 0, 1, 2).
ElementId makeId(std::string_view name, uint32_t index);

enum class SizingKind : uint32_t { // as wide as a float: no padding in SizingAxis
    Fit,     // wraps the children (or the text), kept within min and max
    Grow,    // as Fit, then takes a share of the room left in the parent, up to max
    Fixed,   // exactly min (== max)
    Percent, // a fraction of the parent's inner size
};

struct SizingAxis {
    SizingKind kind = SizingKind::Fit;
    float min = 0.0f;
    float max = kUnbounded;
    float percent = 0.0f; // 0 to 1, for Percent
};

constexpr SizingAxis fit(float min = 0.0f, float max = kUnbounded) { return {SizingKind::Fit, min, max, 0.0f}; }
constexpr SizingAxis grow(float min = 0.0f, float max = kUnbounded) { return {SizingKind::Grow, min, max, 0.0f}; }
constexpr SizingAxis fixed(float size) { return {SizingKind::Fixed, size, size, 0.0f}; }
constexpr SizingAxis percent(float fraction) { return {SizingKind::Percent, 0.0f, kUnbounded, fraction}; }

struct Sizing {
    SizingAxis width;
    SizingAxis height;
};

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    static constexpr Padding all(float p) { return {p, p, p, p}; }
    // left and right `x`, top and bottom `y`
    static constexpr Padding axes(float x, float y) { return {x, x, y, y}; }
};

enum class Direction : uint16_t { LeftToRight, TopToBottom }; // fills LayoutConfig out to its alignment
enum class AlignX : uint8_t { Left, Center, Right };
enum class AlignY : uint8_t { Top, Center, Bottom };

struct ChildAlignment {
    AlignX x = AlignX::Left;
    AlignY y = AlignY::Top;
    friend bool operator==(const ChildAlignment&, const ChildAlignment&) = default;
};

struct LayoutConfig {
    Sizing sizing;
    Padding padding;
    float childGap = 0.0f;
    ChildAlignment childAlignment;
    Direction direction = Direction::LeftToRight;
};
// Without padding, so that two are alike exactly when their bytes are: the
// layout compares each element's with the last frame's that way.
static_assert(sizeof(LayoutConfig) == 2 * sizeof(SizingAxis) + sizeof(Padding) + sizeof(float) +
                                          sizeof(ChildAlignment) + sizeof(Direction));

// Border widths inside the element's box; betweenChildren draws a line of
// that width in each gap between children.
struct BorderWidth {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float betweenChildren = 0.0f;

    static constexpr BorderWidth outside(float w) { return {w, w, w, w, 0.0f}; }
    bool any() const { return left > 0.0f || right > 0.0f || top > 0.0f || bottom > 0.0f || betweenChildren > 0.0f; }
    friend bool operator==(const BorderWidth&, const BorderWidth&) = default;
};

struct Border {
    Colour colour;
    BorderWidth width;
};

// Clipping on either axis makes the element a scroll container when it has
// an id: its children move by childOffset (usually Layout::scrollOffset()),
// and its scroll data is kept between frames.
struct Clip {
    bool horizontal = false;
    bool vertical = false;
    Vec2 childOffset;
};

enum class AttachPoint : uint8_t {
    LeftTop, LeftCenter, LeftBottom,
    CenterTop, CenterCenter, CenterBottom,
    RightTop, RightCenter, RightBottom,
};

// Which point of the floating element sits on which point of its target.
struct AttachPoints {
    AttachPoint element = AttachPoint::LeftTop;
    AttachPoint parent = AttachPoint::LeftTop;
    friend bool operator==(const AttachPoints&, const AttachPoints&) = default;
};

enum class AttachTo : uint8_t {
    None,    // not floating: an ordinary child
    Parent,  // the element it is declared in
    Element, // the element named by Floating::target (from this frame)
    Root,    // the layout's whole area
};

enum class PointerCapture : uint8_t {
    Capture,     // elements beneath are not under the pointer where it is over this
    Passthrough, // the pointer reaches what lies beneath as well
};

// A floating element takes no room in its parent: it is placed over its
// target after the layout, drawn above the elements of lower z-index, and is
// clipped by nothing.
struct Floating {
    AttachTo attachTo = AttachTo::None;
    ElementId target; // for AttachTo::Element
    Vec2 offset;
    AttachPoints attach;
    int16_t zIndex = 0;
    PointerCapture pointerCapture = PointerCapture::Capture;
    friend bool operator==(const Floating&, const Floating&) = default;
};

struct ElementDeclaration {
    ElementId id;
    LayoutConfig layout;
    Colour background;
    CornerRadius cornerRadius;
    Border border;
    Clip clip;
    Floating floating;
    const void* image = nullptr;    // non-null: an Image command carrying it (tinted by background)
    const void* custom = nullptr;   // non-null: a Custom command carrying it, in place of the rectangle
    const void* userData = nullptr; // carried by every command of the element
};

enum class WrapMode : uint8_t {
    Words,    // lines break at spaces to fit the width, and at line feeds
    Newlines, // lines break only at line feeds
    None,     // one line
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct TextConfig {
    Colour colour;
    uint16_t fontId = 0;
    uint16_t fontSize = 0;
    float letterSpacing = 0.0f;
    float lineHeight = 0.0f; // 0: the measured height of a line
    WrapMode wrap = WrapMode::Words;
    TextAlign align = TextAlign::Left;
    const void* userData = nullptr;
};

} // namespace qm::launcher::layout
