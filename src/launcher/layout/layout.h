// The launcher's immediate-mode layout: each frame the screen is declared
// anew as a tree of elements and texts, then laid out into render commands.
// Between frames it keeps the boxes of the last layout, which answer which
// element the pointer is over, and the scroll positions of scroll containers.
#pragma once

#include "launcher/layout/element.h"
#include "launcher/layout/geometry.h"
#include "launcher/layout/render_command.h"
#include "launcher/layout/text_measure.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>

namespace qm::launcher::layout {

struct Limits {
    size_t maxElements = 8192;        // elements and texts of one frame; more are dropped with a warning
    size_t maxScrollContainers = 256; // scroll containers kept between frames
};

// A scroll container as the last layout left it. `position` is the kept
// scroll position (x and y, 0 or below), writable until the container is
// missing from a frame; `found` is false for an id that is no scroll
// container (and then `position` is null).
struct ScrollData {
    Vec2* position = nullptr;
    Dimensions visible; // the container's own size
    Dimensions content; // its children's extent, padding included
    bool horizontal = false;
    bool vertical = false;
    bool found = false;
};

// One frame:
//   setDimensions, setPointer, updateScroll   (input, answered from the last layout)
//   begin; open/close and text, nested; end   (declaration; the commands)
// Problems in a declaration (an unbalanced close, a repeated id, too many
// elements, a floating target that does not exist) write the warning
// "layout: " + what, and the layout goes on as best it can.
// Buffers keep their capacity between frames: a frame no larger than an
// earlier one allocates nothing. A text whose bytes and measuring fields
// were seen in this frame or the last is not measured again. A frame
// declared exactly as the last one (texts at the same addresses) is that
// frame again, and one declared with the same sizing keeps its sizes, so
// that a still screen costs little more than its declaration.
class Layout {
public:
    struct State; // the inside, for the layout's own files

    explicit Layout(const TextMeasure& measure, std::pmr::memory_resource* memory = std::pmr::get_default_resource(),
                    Limits limits = {});
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    void setMeasure(const TextMeasure& measure);

    // The size of the root, in logical units.
    void setDimensions(Dimensions dimensions);
    Dimensions dimensions() const;

    // The pointer (outside everything at (-1, -1)) and whether its button is
    // down. Which elements it is over is found here, from the last layout's
    // boxes, respecting clips and capturing floating elements.
    void setPointer(Vec2 position, bool down);
    Vec2 pointer() const;
    bool pointerDown() const;

    // Moves the innermost scroll container under the pointer by delta (a
    // wheel's movement times its step, positive moving content down/right),
    // then keeps every scroll position within its content.
    void updateScroll(Vec2 delta);

    void begin();
    // Opens an element inside the one open (the root after begin).
    void open(const ElementDeclaration& declaration);
    void close();
    // A text element inside the open element. The bytes are borrowed: they
    // must live until the commands of end() have been drawn.
    void text(std::string_view text, const TextConfig& config);
    // Lays the frame out; the commands stay valid until the next begin().
    std::span<const RenderCommand> end();
    std::span<const RenderCommand> commands() const;

    // Answers from the last layout (the frame before, while declaring).
    bool pointerOver(ElementId id) const;
    // Whether the pointer is over the element open now (by its id).
    bool hovered() const;
    std::optional<Box> elementBox(ElementId id) const;
    ScrollData scrollData(ElementId id);
    // The kept scroll position of the element open now, or (0, 0).
    Vec2 scrollOffset() const;

private:
    std::unique_ptr<State> state_;
};

// An element open for the scope: Element e(layout, {...}); children follow.
class Element {
public:
    Element(Layout& layout, const ElementDeclaration& declaration) : layout_(layout) { layout_.open(declaration); }
    ~Element() { layout_.close(); }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

private:
    Layout& layout_;
};

} // namespace qm::launcher::layout
