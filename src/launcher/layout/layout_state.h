// The inside of Layout, shared by its files: the declared tree of one frame
// (nodes in declaration order, so a parent always comes before its
// children), the measured texts, and what is kept between frames.
#pragma once

#include "launcher/layout/id_table.h"
#include "launcher/layout/layout.h"
#include "launcher/layout/text_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

namespace qm::launcher::layout {

inline constexpr uint32_t kNoNode = UINT32_MAX;

// What an element draws besides its children, found as it is declared so
// that the drawing pass looks at declarations only for elements that draw.
inline constexpr uint8_t kPaintFill = 1;   // a rectangle, image or custom command
inline constexpr uint8_t kPaintBorder = 2; // a border
inline constexpr uint8_t kPaintClip = 4;   // a scissor around its children

// An element or a text of the frame. What an element was declared with is
// kept apart (State::declarations), so the passes run over small records.
struct Node {
    Node() {} // fields from their initializers alone, as with RenderCommand
    Node(const LayoutConfig& declaredLayout, const Clip& declaredClip) : layout(declaredLayout), clip(declaredClip) {}

    LayoutConfig layout; // copied from the declaration: what the passes read
    Clip clip;
    uint32_t id = 0;            // its element id's, 0 for none
    uint32_t element = kNoNode; // its declaration, for an element
    uint32_t parent = kNoNode;  // the element declared around it (for floating ones too)
    uint32_t firstChild = kNoNode;
    uint32_t lastChild = kNoNode;
    uint32_t nextSibling = kNoNode;
    uint32_t childCount = 0; // floating children are roots of their own, not counted
    uint32_t root = 0;       // the root whose tree holds it
    uint32_t subtreeEnd = 0; // one past its last descendant
    uint32_t text = kNoNode; // its TextElement for a text
    float size[2] = {0.0f, 0.0f};
    float minSize[2] = {0.0f, 0.0f};
    Box box;
    uint32_t target = 0; // the id a floating element is attached to, for AttachTo::Element
    AttachTo attachTo = AttachTo::None;
    uint8_t paint = 0; // the kPaint flags of what it draws


    bool isText() const { return text != kNoNode; }
    bool floats() const { return attachTo != AttachTo::None; }
};

// A text's words as measured, kept while some frame declares it: a text
// seen again takes them from here, neither measured nor copied.
struct MeasuredText {
    uint64_t key = 0; // the hash of its bytes and measuring fields
    TextMetrics metrics;
    uint32_t firstWord = 0; // in State::words
    uint32_t wordCount = 0;
    uint32_t lastFrame = 0; // the last frame that declared it
};

struct TextElement {
    TextElement(std::string_view declaredText, const TextConfig& declaredConfig, uint32_t measuredText)
        : text(declaredText), config(declaredConfig), measured(measuredText)
    {
    }

    std::string_view text;
    TextConfig config;
    uint32_t measured = 0; // its MeasuredText
    uint32_t firstLine = 0;
    uint32_t lineCount = 0;
};

struct ScrollRecord {
    uint32_t id = 0; // 0: a free record
    Vec2 position;
    Dimensions visible;
    Dimensions content;
    bool horizontal = false;
    bool vertical = false;
    bool seen = false; // declared in the frame being laid out
};

// An element's box as the pointer meets it: cut by the clips around it,
// empty ones left out; by roots from the topmost down, each in tree order.
struct PointerBox {
    Box visible;
    uint32_t id = 0;
    uint32_t rank = 0;    // of its root, 0 the topmost
    bool capture = false; // its root is floating and takes the pointer from those beneath
};

struct Hovered {
    uint32_t id = 0;
    uint32_t rank = 0; // of its root, 0 the topmost
};

struct Layout::State {
    State(const TextMeasure& measure, std::pmr::memory_resource* memory, Limits limits);

    const TextMeasure* measure;
    Limits limits;
    Dimensions dimensions;
    Vec2 pointer{-1.0f, -1.0f};
    bool pointerDown = false;

    // The frame being declared (or the last laid out).
    bool declaring = false;
    uint32_t open = kNoNode;   // the innermost open element
    uint32_t dropped = 0;      // opens over the element limit, closed without a node
    bool overLimitWarned = false;
    std::pmr::vector<Node> nodes;
    std::pmr::vector<ElementDeclaration> declarations;
    std::pmr::vector<TextElement> texts;
    std::pmr::vector<Line> lines;
    // The last frame laid out, whose sizes this one keeps while every node
    // is declared with the same sizing as there (the usual case: a pointer
    // moving over a screen changes colours, not sizes).
    std::pmr::vector<Node> lastNodes;
    std::pmr::vector<TextElement> lastTexts;
    std::pmr::vector<ElementDeclaration> lastDeclarations;
    Dimensions lastDimensions;
    bool lastSizesValid = false; // lastNodes holds a laid-out frame that its texts still match
    bool sizesKept = false;      // the frame so far declared with the last one's sizing
    bool boxesKept = false;      // and with its ids, alignments, offsets and floating
    // A frame declared exactly as the last one (the usual case while nothing
    // changes on screen) is that frame again: while it is, nodes, texts and
    // declarations still hold the last frame, `replayed` of its nodes matched
    // so far; at the first difference they become the start of a new frame.
    bool replayable = false; // the last frame can be replayed
    bool replaying = false;
    uint32_t replayed = 0;
    bool frameWarned = false; // a frame that warned is laid out anew, so that its warnings come again
    // The measured texts by their keys, and their words. Texts no frame
    // declares any more are dropped once they are as many as the rest.
    uint32_t frame = 0;
    IdTable<uint32_t, uint64_t> measuredByKey;
    std::pmr::vector<MeasuredText> measured;
    std::pmr::vector<Word> words;
    size_t wordsDeclared = 0; // the words of this frame's texts, repeats counted
    std::pmr::vector<uint32_t> roots;     // node indexes: the root, then floating roots as declared
    std::pmr::vector<uint32_t> drawOrder; // roots sorted by z-index
    IdTable<uint32_t> ids;                // id -> node, this frame
    std::pmr::vector<RenderCommand> commands;

    // Kept from the last layout.
    IdTable<Box> boxes;
    std::pmr::vector<PointerBox> pointerBoxes;
    std::pmr::vector<Hovered> hovered;
    bool hoveredStale = false;              // the pointer or the boxes changed since it was found
    std::pmr::vector<ScrollRecord> scrolls; // fixed capacity: the addresses of positions stay put
    size_t scrollsInUse = 0;                // records past this one are all free

    // Scratch of the passes.
    std::pmr::vector<uint32_t> scratch;
    std::pmr::vector<uint32_t> stack;
    std::pmr::vector<Box> clips;

    ScrollRecord* scrollRecord(uint32_t id);
    // The measured text with this key, measured now if it is new.
    uint32_t measuredText(uint64_t key, std::string_view text, const TextConfig& config);
    // Drops the measured texts the last frame did not declare, when they
    // take more room than those it did.
    void dropUnusedTexts();
    void forgetMeasuredTexts();
    // Ends a replay at its first difference: the nodes matched so far start
    // a frame declared as usual.
    void stopReplay();
    // What the node was declared with; a text's is the empty declaration.
    const ElementDeclaration& declared(const Node& node) const
    {
        return node.element == kNoNode ? kTextDeclaration : declarations[node.element];
    }
    static constexpr ElementDeclaration kTextDeclaration{};
    // Finds the elements under the pointer when the last layout's boxes are
    // still there and something changed.
    void refreshHovered();
};

void warn(std::string_view what);
// A warning about the frame being declared or laid out.
void warnFrame(Layout::State& state, std::string_view what);
std::string nameOf(const ElementId& id);

// The sizes an element has from its children alone (its fit size), kept
// within its sizing's bounds; and its children's extent, padding included.
void fitToChildren(Layout::State& state, Node& node, int axis);
float contentExtent(const Layout::State& state, const Node& node, int axis);

// The passes of end(), in order.
void arrange(Layout::State& state);        // sizes and boxes
void emitCommands(Layout::State& state);   // render commands
void keepScrollData(Layout::State& state); // scroll records for the next frame
void findPointerBoxes(Layout::State& state); // what the pointer can meet

// The elements under the pointer, from the last layout's pointer boxes.
void findHovered(Layout::State& state);

// Visits a tree depth first, in declaration order: enter(node) before its
// children (a false answer skips them and the leave), leave(node) after
// them. Floating elements inside are roots of their own, and are skipped.
template <class Enter, class Leave>
void walkTree(Layout::State& state, uint32_t root, Enter&& enter, Leave&& leave)
{
    std::pmr::vector<uint32_t>& open = state.stack;
    open.clear();
    const uint32_t end = state.nodes[root].subtreeEnd;
    for (uint32_t index = root; index < end;) {
        while (!open.empty() && index >= state.nodes[open.back()].subtreeEnd) {
            leave(open.back());
            open.pop_back();
        }
        const Node& node = state.nodes[index];
        if ((index != root && node.floats()) || !enter(index)) {
            index = std::max(node.subtreeEnd, index + 1);
            continue;
        }
        open.push_back(index);
        ++index;
    }
    while (!open.empty()) {
        leave(open.back());
        open.pop_back();
    }
}

} // namespace qm::launcher::layout
