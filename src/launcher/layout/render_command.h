// What a finished layout hands to the drawing: one command per thing to
// draw, in drawing order (floating elements by z-index after the rest).
#pragma once

#include "launcher/layout/element.h"
#include "launcher/layout/geometry.h"

#include <cstdint>
#include <string_view>

namespace qm::launcher::layout {

enum class CommandKind : uint8_t {
    Rectangle,    // box filled with colour, corners rounded by cornerRadius
    Border,       // borderWidth inside the box in colour, cornerRadius
    Text,         // one line: text in colour with the font fields
    Image,        // data is the element's image; colour its background (a tint)
    ScissorStart, // clip to the box until the matching ScissorEnd
    ScissorEnd,   // its id is the clipping element's
    Custom,       // data is the element's custom data; colour its background
};

// One command; only the fields its kind names are meaningful.
struct RenderCommand {
    // Each field from its own initializer: a vector growing by one command
    // then writes just these, where value-initializing an aggregate this size
    // zeroes the whole record first.
    RenderCommand() {}

    Box box;
    CommandKind kind = CommandKind::Rectangle;
    uint32_t id = 0; // the element's id (0 for an element without one)
    int16_t zIndex = 0;
    const void* userData = nullptr;

    Colour colour;
    CornerRadius cornerRadius;
    BorderWidth borderWidth;

    // Text: borrowed from the text given to Layout::text, which must live
    // until the commands are drawn.
    std::string_view text;
    uint16_t fontId = 0;
    uint16_t fontSize = 0;
    float letterSpacing = 0.0f;
    float lineHeight = 0.0f;

    const void* data = nullptr;

    bool clipHorizontal = false;
    bool clipVertical = false;
};

} // namespace qm::launcher::layout
