// Sizes and boxes of a declared frame: fit sizes come up from the children
// as elements close; then, per axis, each parent hands its room down (grow
// children share what is left, smallest first; overflowing children shrink,
// largest first, to their minimum); texts wrap once their widths are known;
// last, each parent places its children.
#include "launcher/layout/layout_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::launcher::layout {

namespace {

// Sizes closer than this count as equal: distributing stops there.
constexpr float kEpsilon = 0.01f;

// Axis 0 is width and x, axis 1 is height and y; size, minSize and the local position arrays are
// indexed the same way, so 1 - axis is the other one.
int alongAxis(const Node& node) { return node.layout.direction == Direction::LeftToRight ? 0 : 1; }

const SizingAxis& sizingOf(const Node& node, int axis)
{
    // Texts are treated as Fit with no bounds. The object is static because a reference to it is
    // returned.
    static constexpr SizingAxis kTextSizing{};
    if (node.isText()) return kTextSizing;
    return axis == 0 ? node.layout.sizing.width : node.layout.sizing.height;
}

float paddingOf(const Node& node, int axis)
{
    const Padding& padding = node.layout.padding;
    return axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
}

float paddingStart(const Node& node, int axis)
{
    const Padding& padding = node.layout.padding;
    return axis == 0 ? padding.left : padding.top;
}

bool clipsOn(const Node& node, int axis)
{
    return axis == 0 ? node.clip.horizontal : node.clip.vertical;
}

float gapsOf(const Node& node)
{
    // The gaps lie between children, so three children with a gap of 8 take 16, and a single child
    // takes none.
    return node.childCount > 1 ? node.layout.childGap * static_cast<float>(node.childCount - 1) : 0.0f;
}

// The maximum is applied last, so it wins should min ever be the larger.
float bounded(float size, const SizingAxis& sizing) { return std::min(std::max(size, sizing.min), sizing.max); }

// Whether overflow may shrink the child along the axis: fit and grow
// sizes, and texts across their width when they wrap at words.
bool shrinkableOn(const Layout::State& state, const Node& child, int axis)
{
    // A text's height is never squeezed: it follows from the number of lines, which wrapTexts
    // settles.
    if (child.isText()) return axis == 0 && state.texts[child.text].config.wrap == WrapMode::Words;
    const SizingKind kind = sizingOf(child, axis).kind;
    return kind == SizingKind::Fit || kind == SizingKind::Grow;
}

template <class Visit>
void forChildren(Layout::State& state, const Node& node, Visit&& visit)
{
    for (uint32_t child = node.firstChild; child != kNoNode; child = state.nodes[child].nextSibling)
        visit(state.nodes[child]);
}

// Moves `remaining` into the pooled children (above 0: the smallest grow
// first, each up to its maximum) or out of them (below 0: the largest shrink
// first, each down to its minimum). Shrinking is growing with the sizes
// mirrored, so one rule serves both.
void distribute(Layout::State& state, int axis, float remaining)
{
    std::pmr::vector<uint32_t>& pool = state.scratch;
    // With sign -1 the largest size becomes the smallest mirrored one, and a minimum becomes an
    // upper bound. Shrinking 100 and 60 by 60 takes the first to 70, then to 60, then both to 50.
    const float sign = remaining > 0.0f ? 1.0f : -1.0f;
    auto mirrored = [&](uint32_t index) { return sign * state.nodes[index].size[axis]; };
    auto bound = [&](uint32_t index) {
        const Node& child = state.nodes[index];
        return sign * (sign > 0.0f ? sizingOf(child, axis).max : child.minSize[axis]);
    };
    float wanted = sign * remaining;
    // Ends early when every pooled child has reached its bound; what is left of the room or the
    // overflow then stays as it is.
    while (wanted > kEpsilon && !pool.empty()) {
        float smallest = std::numeric_limits<float>::max();
        float second = std::numeric_limits<float>::max();
        for (const uint32_t index : pool) {
            const float size = mirrored(index);
            if (size < smallest) {
                second = smallest;
                smallest = size;
            } else if (size > smallest) {
                second = std::min(second, size);
            }
        }
        // The smallest rise at most to the next size up, where those children join them. Dividing
        // by the whole pool, not just the smallest, keeps a round from handing out more than is
        // wanted; later rounds give the rest. Sizes 10 and 30 with 40 to share: a step of 20 makes
        // both 30, then a step of 10 makes both 40.
        const float step = std::min(second - smallest, wanted / static_cast<float>(pool.size()));
        const float before = wanted;
        const size_t poolBefore = pool.size();
        std::erase_if(pool, [&](uint32_t index) {
            // An exact comparison works because smallest was copied from these same sizes and each
            // index is in the pool once.
            if (mirrored(index) != smallest) return false;
            float& size = state.nodes[index].size[axis];
            const float previous = size;
            size += sign * step;
            const bool atBound = mirrored(index) >= bound(index);
            if (atBound) size = sign * bound(index);
            // Counts what the child really took after the clamp: at 45 with a maximum of 50, a
            // step of 10 uses up 5, and the other 5 stay for the rest of the pool.
            wanted -= sign * (size - previous);
            return atBound;
        });
        if (wanted == before && pool.size() == poolBefore) break; // the sizes are too large for the step to tell
    }
}

// Expects the parent's size on this axis to be final. Along the parent's direction the children
// compete for the room; across it each child is sized on its own.
void sizeChildren(Layout::State& state, const Node& parent, int axis)
{
    const float inner = parent.size[axis] - paddingOf(parent, axis);
    if (axis == alongAxis(parent)) {
        const float gaps = gapsOf(parent);
        float used = 0.0f;
        forChildren(state, parent, [&](Node& child) {
            const SizingAxis& sizing = sizingOf(child, axis);
            // The gaps come off first, so that shares adding up to 1 fill the parent exactly: two
            // halves of 200 with a gap of 10 are 95 each.
            if (sizing.kind == SizingKind::Percent) child.size[axis] = std::max(0.0f, inner - gaps) * sizing.percent;
            used += child.size[axis];
        });
        const float remaining = inner - gaps - used;
        std::pmr::vector<uint32_t>& pool = state.scratch;
        pool.clear();
        // A parent that clips on this axis keeps its children at full size; their overflow is what
        // can be scrolled.
        if (remaining < 0.0f && !clipsOn(parent, axis)) {
            forChildren(state, parent, [&](Node& child) {
                // The index comes from the child's place in the nodes vector, which holds because
                // forChildren passes references into it.
                if (shrinkableOn(state, child, axis)) pool.push_back(static_cast<uint32_t>(&child - state.nodes.data()));
            });
        } else if (remaining > 0.0f) {
            forChildren(state, parent, [&](Node& child) {
                if (!child.isText() && sizingOf(child, axis).kind == SizingKind::Grow &&
                    child.size[axis] < sizingOf(child, axis).max)
                    pool.push_back(static_cast<uint32_t>(&child - state.nodes.data()));
            });
        }
        // The pool was cleared above, so when nothing can shrink or grow this changes no size.
        distribute(state, axis, remaining);
        return;
    }
    float room = inner;
    // In a clipping parent the widest child sets the room, so content is not cut to the visible
    // part and Grow children become as wide as the widest.
    if (clipsOn(parent, axis)) forChildren(state, parent, [&](Node& child) { room = std::max(room, child.size[axis]); });
    forChildren(state, parent, [&](Node& child) {
        const SizingAxis& sizing = sizingOf(child, axis);
        if (sizing.kind == SizingKind::Percent) {
            child.size[axis] = std::max(0.0f, inner) * sizing.percent;
            return;
        }
        if (sizing.kind == SizingKind::Grow) child.size[axis] = std::min(room, sizing.max);
        // Cut to the room, but not below the least size: with a room of 100, a child of 150 whose
        // minimum is 120 ends at 120. Fixed children keep their size, as their minimum equals it.
        child.size[axis] = std::max(child.minSize[axis], std::min(child.size[axis], room));
    });
}

// The node a floating element is placed against.
uint32_t targetOf(Layout::State& state, const Node& node)
{
    const Floating& floating = state.declared(node).floating;
    switch (floating.attachTo) {
    case AttachTo::Parent:
        return node.parent;
    case AttachTo::Element:
        // The table gives a node index; a name not found in it yields kNoNode, which callers must
        // test before indexing.
        if (const uint32_t* found = state.ids.find(floating.target.id)) return *found;
        return kNoNode;
    default:
        return 0;
    }
}

void sizeAxis(Layout::State& state, int axis)
{
    // Front to back, so that a parent has its final size before sizeChildren shares it out among
    // its children.
    for (uint32_t index = 0; index < state.nodes.size(); ++index) {
        Node& node = state.nodes[index];
        if (node.isText()) continue;
        if (index != 0 && node.floats()) {
            const uint32_t target = targetOf(state, node);
            const SizingAxis& sizing = sizingOf(node, axis);
            // Without a target the size from fitToChildren stands, which is 0 for a Percent
            // element.
            if (target != kNoNode) {
                const float targetSize = state.nodes[target].size[axis];
                if (sizing.kind == SizingKind::Grow) node.size[axis] = bounded(targetSize, sizing);
                if (sizing.kind == SizingKind::Percent) node.size[axis] = targetSize * sizing.percent;
            }
        }
        if (node.childCount > 0) sizeChildren(state, node, axis);
    }
}

// Runs between the two axes: it needs the final widths, and the heights it sets are what
// fitToChildren then adds up on axis 1.
void wrapTexts(Layout::State& state)
{
    state.lines.clear();
    for (Node& node : state.nodes) {
        if (!node.isText()) continue;
        TextElement& text = state.texts[node.text];
        const MeasuredText& measured = state.measured[text.measured];
        // Taken before any of this text's lines are added, so its lines are the lineCount entries
        // from here on in the shared list.
        text.firstLine = static_cast<uint32_t>(state.lines.size());
        if (measured.wordCount == 1) {
            // One word is one line, however narrow the room.
            const Word& word = state.words[measured.firstWord];
            state.lines.push_back({word.offset, word.length, word.length > 0 ? word.width : 0.0f});
            text.lineCount = 1;
        } else {
            const std::span<const Word> words(state.words.data() + measured.firstWord, measured.wordCount);
            text.lineCount = breakLines(words, measured.metrics, text.config, node.size[0], state.lines);
        }
        const float lineHeight = text.config.lineHeight > 0.0f ? text.config.lineHeight : measured.metrics.lineHeight;
        // The least height is set to the full height as well, so that sizeChildren cannot cut
        // lines off. Three lines of 20 give 60 for both.
        node.size[1] = node.minSize[1] = lineHeight * static_cast<float>(text.lineCount);
    }
}

float alignedOffset(float extra, int alignment) // 0 start, 1 centre, 2 end
{
    return alignment == 0 ? 0.0f : alignment == 1 ? extra / 2.0f : extra;
}

int alignmentOf(const Node& node, int axis)
{
    // The casts rely on AlignX and AlignY both listing start, centre and end in that order, as
    // alignedOffset expects.
    const ChildAlignment& alignment = node.layout.childAlignment;
    return axis == 0 ? static_cast<int>(alignment.x) : static_cast<int>(alignment.y);
}

Vec2 attachPoint(const Box& box, AttachPoint point)
{
    // Relies on AttachPoint listing its values column by column. CenterBottom is 5: column 1, row
    // 2, so half the width and the full height.
    const int column = static_cast<int>(point) / 3; // left, centre, right
    const int row = static_cast<int>(point) % 3;    // top, centre, bottom
    return {box.x + box.width * static_cast<float>(column) / 2.0f, box.y + box.height * static_cast<float>(row) / 2.0f};
}

void placeFloating(Layout::State& state, Node& node)
{
    uint32_t target = targetOf(state, node);
    if (target == kNoNode) {
        warnFrame(state, "a floating element attached to a missing element " +
                             nameOf(state.declared(node).floating.target));
        // The element is still placed, against the root. Its size was settled without a target in
        // sizeAxis.
        target = 0;
    }
    const Floating& floating = state.declared(node).floating;
    const Vec2 onTarget = attachPoint(state.nodes[target].box, floating.attach.parent);
    const Vec2 onSelf = attachPoint({0.0f, 0.0f, node.size[0], node.size[1]}, floating.attach.element);
    // Puts the element's own point on the target's point. CenterTop on the CenterBottom of a
    // target at x 20 and 100 wide: an element 40 wide starts at 20 + 50 - 20 = 50, before the
    // offset.
    node.box = {onTarget.x - onSelf.x + floating.offset.x, onTarget.y - onSelf.y + floating.offset.y, node.size[0],
                node.size[1]};
}

// Reads the parent's box, so the parent must have been placed already.
void placeChildren(Layout::State& state, const Node& parent)
{
    const int along = alongAxis(parent);
    const int across = 1 - along;
    const float start[2] = {parent.box.x, parent.box.y};
    const float shift[2] = {parent.clip.childOffset.x, parent.clip.childOffset.y};
    const float gap = parent.layout.childGap;

    float content = gapsOf(parent);
    forChildren(state, parent, [&](Node& child) { content += child.size[along]; });
    // Held at 0 when the content overflows, so that it starts at the leading edge whatever the
    // alignment. With 200 inside and 140 of content, 60 is left over and centring starts 30 in.
    const float extra = std::max(0.0f, parent.size[along] - paddingOf(parent, along) - content);
    float cursor = start[along] + paddingStart(parent, along) + alignedOffset(extra, alignmentOf(parent, along)) +
                   shift[along];
    const float crossRoom = parent.size[across] - paddingOf(parent, across);
    forChildren(state, parent, [&](Node& child) {
        float position[2];
        position[along] = cursor;
        // Unlike the leftover along the direction, this one may be negative: a centred child of
        // 120 in a room of 100 sticks out by 10 on both sides.
        position[across] = start[across] + paddingStart(parent, across) +
                           alignedOffset(crossRoom - child.size[across], alignmentOf(parent, across)) + shift[across];
        child.box = {position[0], position[1], child.size[0], child.size[1]};
        cursor += child.size[along] + gap;
    });
}

} // namespace

// Padding is included but no minimum or maximum is applied, so the result may exceed the node's
// own size when its content overflows.
float contentExtent(const Layout::State& state, const Node& node, int axis)
{
    const bool along = axis == alongAxis(node);
    float total = along ? gapsOf(node) : 0.0f;
    for (uint32_t child = node.firstChild; child != kNoNode; child = state.nodes[child].nextSibling) {
        const float size = state.nodes[child].size[axis];
        total = along ? total + size : std::max(total, size);
    }
    return total + paddingOf(node, axis);
}

// The children must have been fitted on this axis first. Sets both the wanted size and the least
// size that later shrinking respects.
void fitToChildren(Layout::State& state, Node& node, int axis)
{
    if (node.isText()) return;
    const SizingAxis& sizing = sizingOf(node, axis);
    if (sizing.kind == SizingKind::Percent) {
        // A share of the parent cannot be known before the parent's size is, so it adds nothing to
        // the parent's fit; sizeAxis fills it in on the way down.
        node.size[axis] = node.minSize[axis] = 0.0f;
        return;
    }
    // The children's extent and their least extent, in one walk.
    const bool along = axis == alongAxis(node);
    const float gaps = along ? gapsOf(node) : 0.0f;
    float extent = gaps;
    float minimum = gaps;
    forChildren(state, node, [&](Node& child) {
        if (along) {
            extent += child.size[axis];
            minimum += child.minSize[axis];
        } else {
            extent = std::max(extent, child.size[axis]);
            minimum = std::max(minimum, child.minSize[axis]);
        }
    });
    if (clipsOn(node, axis)) minimum = 0.0f; // a scroll container may be smaller than its content
    node.size[axis] = bounded(extent + paddingOf(node, axis), sizing);
    // Bounding the minimum too is what makes Fixed sizes unshrinkable. A clipping node with 500 of
    // content and 20 of padding may shrink to 20, unless its own min is higher.
    node.minSize[axis] = bounded(minimum + paddingOf(node, axis), sizing);
}

// The sizes of the last frame, declared with the same sizing, and its lines
// (and its boxes, when placed the same).
void keepSizes(Layout::State& state)
{
    const bool boxes = state.boxesKept;
    for (size_t index = 0; index < state.nodes.size(); ++index) {
        Node& node = state.nodes[index];
        // Nodes are paired by index, so sizesKept requires both frames to have declared the same
        // elements in the same order.
        const Node& last = state.lastNodes[index];
        node.size[0] = last.size[0];
        node.size[1] = last.size[1];
        if (boxes) node.box = last.box;
        if (node.isText()) {
            const TextElement& lastText = state.lastTexts[last.text];
            TextElement& text = state.texts[node.text];
            // These indices remain valid because wrapTexts, which clears the list of lines, does
            // not run on this path.
            text.firstLine = lastText.firstLine;
            text.lineCount = lastText.lineCount;
        }
    }
}

void arrange(Layout::State& state)
{
    // Boxes are copied in keepSizes alone, so boxesKept must not be set without sizesKept.
    if (state.sizesKept) {
        keepSizes(state);
    } else {
        // Fit sizes come from the leaves up: children come after their
        // parents in declaration order. Heights wait for the wrapped texts.
        for (size_t index = state.nodes.size(); index-- > 1;) fitToChildren(state, state.nodes[index], 0);
        // Widths are finished before any height is begun, since wrapping depends on them. The
        // loops upward stop before node 0, the root, so its size must already be set.
        sizeAxis(state, 0);
        wrapTexts(state);
        for (size_t index = state.nodes.size(); index-- > 1;) fitToChildren(state, state.nodes[index], 1);
        sizeAxis(state, 1);
    }
    if (state.boxesKept) return;

    Node& root = state.nodes[0];
    root.box = {0.0f, 0.0f, root.size[0], root.size[1]};
    // In declaration order a parent's box is set before its children are placed from it.
    for (uint32_t index = 0; index < state.nodes.size(); ++index) {
        Node& node = state.nodes[index];
        // A floating element gets its box at its own turn, just before its children are placed
        // inside it.
        if (index != 0 && node.floats()) placeFloating(state, node);
        if (node.childCount > 0) placeChildren(state, node);
    }
}

} // namespace qm::launcher::layout
