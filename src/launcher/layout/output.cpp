// What a laid-out frame leaves: its render commands, its scroll containers'
// data for the next frame, and the elements under the pointer.
#include "launcher/layout/layout_state.h"

#include <algorithm>
#include <string>

namespace qm::launcher::layout {

namespace {

// Root 0 sits at z-index 0 and its declaration is not read; the other roots take theirs from their
// floating settings. The value is signed, so a root with a negative z-index is drawn before root
// 0.
int16_t zIndexOf(const Layout::State& state, uint32_t root)
{
    return root == 0 ? int16_t{0} : state.declared(state.nodes[root]).floating.zIndex;
}

// Appends a command filled from the node and its declaration; callers then overwrite what their
// kind needs. The reference points into state.commands, so finish with it before appending another
// command, which may move the storage.
RenderCommand& commandOf(Layout::State& state, const Node& node, CommandKind kind, int16_t zIndex)
{
    RenderCommand& command = state.commands.emplace_back();
    command.box = node.box;
    command.kind = kind;
    command.id = node.id;
    command.zIndex = zIndex;
    const ElementDeclaration& declaration = state.declared(node);
    command.userData = declaration.userData;
    command.colour = declaration.background;
    command.cornerRadius = declaration.cornerRadius;
    return command;
}

// Emits one command for each line that has text. Lines are spaced by the configured height, or by
// the measured one when that is not above 0, and the glyph box is centred in that space: with a
// height of 20 and a measured 16, the first box starts 2 below the node's top and the next 20
// further down.
void emitText(Layout::State& state, const Node& node, int16_t zIndex)
{
    const TextElement& text = state.texts[node.text];
    const float natural = state.measured[text.measured].metrics.lineHeight;
    const float lineHeight = text.config.lineHeight > 0.0f ? text.config.lineHeight : natural;
    float y = node.box.y + (lineHeight - natural) / 2.0f;
    for (uint32_t i = 0; i < text.lineCount; ++i, y += lineHeight) {
        const Line& line = state.lines[text.firstLine + i];
        // A blank line draws nothing, but the loop header still moves y past it.
        if (line.length == 0) continue;
        // Negative when the line is wider than the box: centred text then sticks out on both sides
        // and right-aligned text on the left.
        const float extra = node.box.width - line.width;
        const float x = node.box.x + (text.config.align == TextAlign::Left     ? 0.0f
                                      : text.config.align == TextAlign::Center ? extra / 2.0f
                                                                               : extra);
        RenderCommand& command = state.commands.emplace_back();
        command.box = {x, y, line.width, natural};
        command.kind = CommandKind::Text;
        command.zIndex = zIndex;
        command.userData = text.config.userData;
        command.colour = text.config.colour;
        command.text = text.text.substr(line.offset, line.length);
        command.fontId = text.config.fontId;
        command.fontSize = text.config.fontSize;
        command.letterSpacing = text.config.letterSpacing;
        // The configured value is passed on as it is, so it can be 0 here although the spacing
        // above fell back to the measured height.
        command.lineHeight = text.config.lineHeight;
    }
}

// Emits the border, then the lines between children as plain rectangles that carry the element's
// own id and user data.
void emitBorder(Layout::State& state, const Node& node, int16_t zIndex)
{
    const Border& border = state.declared(node).border;
    RenderCommand& command = commandOf(state, node, CommandKind::Border, zIndex);
    command.colour = border.colour;
    command.borderWidth = border.width;
    if (border.width.betweenChildren <= 0.0f || node.childCount < 2) return;
    // A line in the middle of each gap between children, across the element.
    const bool row = node.layout.direction == Direction::LeftToRight;
    const float gap = node.layout.childGap;
    const float width = border.width.betweenChildren;
    // Starts at the second child, because each line belongs to the gap before a child. The check
    // for two children above is what makes firstChild usable here.
    for (uint32_t child = state.nodes[node.firstChild].nextSibling; child != kNoNode;
         child = state.nodes[child].nextSibling) {
        const Box& box = state.nodes[child].box;
        RenderCommand& line = commandOf(state, node, CommandKind::Rectangle, zIndex);
        line.colour = border.colour;
        line.cornerRadius = {};
        // With a gap of 10, a width of 2 and a child at x 50, the line starts at 50 - 6 = 44 and
        // covers 44 to 46, the middle of the gap from 40 to 50.
        line.box = row ? Box{box.x - (gap + width) / 2.0f, node.box.y, width, node.box.height}
                       : Box{node.box.x, box.y - (gap + width) / 2.0f, node.box.width, width};
    }
}

// Boxes that do not overlap give a width or height of 0, not a negative one, so callers can test
// for an empty result by size.
Box intersection(const Box& a, const Box& b)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

bool clips(const Node& node) { return node.clip.horizontal || node.clip.vertical; }

} // namespace

// Rebuilds the command list from the laid-out nodes. It also leaves state.drawOrder sorted for
// findPointerBoxes, which must therefore run afterwards.
void emitCommands(Layout::State& state)
{
    state.commands.clear();
    // Roots by z-index, in declaration order among equals: an insertion
    // sort, as there are few roots and std::stable_sort takes a buffer from
    // the heap.
    state.drawOrder.assign(state.roots.begin(), state.roots.end());
    for (size_t i = 1; i < state.drawOrder.size(); ++i) {
        const uint32_t root = state.drawOrder[i];
        const int16_t zIndex = zIndexOf(state, root);
        size_t at = i;
        // Stops at an equal z-index, which keeps declaration order: for z-indices 0, 5, 0 the
        // third root moves past the 5 and stays behind the first 0.
        for (; at > 0 && zIndexOf(state, state.drawOrder[at - 1]) > zIndex; --at)
            state.drawOrder[at] = state.drawOrder[at - 1];
        state.drawOrder[at] = root;
    }
    for (const uint32_t root : state.drawOrder) {
        const int16_t zIndex = zIndexOf(state, root);
        walkTree(
            state, root,
            [&](uint32_t index) {
                const Node& node = state.nodes[index];
                if (node.isText()) {
                    emitText(state, node, zIndex);
                    return false;
                }
                // Nothing of its own to draw, but its children may have something, so the walk
                // goes on.
                if (node.paint == 0) return true;
                const ElementDeclaration& declaration = state.declared(node);
                // At most one fill per element: an image wins over custom data, and both over a
                // plain background, whose colour still travels in the command.
                if (declaration.image) {
                    commandOf(state, node, CommandKind::Image, zIndex).data = declaration.image;
                } else if (declaration.custom) {
                    commandOf(state, node, CommandKind::Custom, zIndex).data = declaration.custom;
                } else if (declaration.background.a > 0) {
                    commandOf(state, node, CommandKind::Rectangle, zIndex);
                }
                // Opened after the element's own fill, so the scissor applies to what follows it.
                // The start depends on clips() and the end on kPaintClip; the two must agree for
                // each node or the pairs no longer match.
                if (clips(node)) {
                    RenderCommand& command = commandOf(state, node, CommandKind::ScissorStart, zIndex);
                    command.clipHorizontal = declaration.clip.horizontal;
                    command.clipVertical = declaration.clip.vertical;
                }
                return true;
            },
            [&](uint32_t index) {
                const Node& node = state.nodes[index];
                // Drawn once the children are done, so the border lies over them, and before the
                // scissor closes.
                if (node.paint & kPaintBorder) emitBorder(state, node, zIndex);
                if (node.paint & kPaintClip) commandOf(state, node, CommandKind::ScissorEnd, zIndex);
            });
    }
}

// Matches this frame's clipping elements to scroll records by id. An id of 0 marks a free record,
// which is why an element without an id cannot have one.
void keepScrollData(Layout::State& state)
{
    bool fullWarned = false;
    for (const Node& node : state.nodes) {
        if (node.isText() || !clips(node) || !(node.id != 0)) continue;
        ScrollRecord* record = state.scrollRecord(node.id);
        if (!record) {
            const auto freeRecord =
                std::find_if(state.scrolls.begin(), state.scrolls.end(), [](const ScrollRecord& r) { return r.id == 0; });
            if (freeRecord == state.scrolls.end()) {
                // One warning per call is enough. The loop continues because later containers may
                // already own a record that needs updating.
                if (!fullWarned)
                    warnFrame(state, "more than " + std::to_string(state.limits.maxScrollContainers) +
                         " scroll containers; the rest do not scroll");
                fullWarned = true;
                continue;
            }
            record = &*freeRecord;
            // scrollsInUse is one past the highest occupied slot, so taking slot 3 raises it to at
            // least 4. The clean-up below looks no further than this.
            state.scrollsInUse = std::max(state.scrollsInUse, static_cast<size_t>(freeRecord - state.scrolls.begin()) + 1);
            *record = ScrollRecord{};
            record->id = node.id;
        }
        record->visible = {node.size[0], node.size[1]};
        record->content = {contentExtent(state, node, 0), contentExtent(state, node, 1)};
        record->horizontal = node.clip.horizontal;
        record->vertical = node.clip.vertical;
        record->seen = true;
    }
    // A container missing from the frame forgets its position.
    size_t inUse = 0;
    // Frees the records not seen in this frame, clears the mark for the next one and shrinks the
    // range to the last occupied slot. Freed slots below that one stay as gaps for new containers.
    for (size_t i = 0; i < state.scrollsInUse; ++i) {
        ScrollRecord& record = state.scrolls[i];
        if (!record.seen) record.id = 0;
        if (record.id != 0) inUse = i + 1;
        record.seen = false;
    }
    state.scrollsInUse = inUse;
}

// Lists the visible part of each element's box, going through the roots from topmost to lowest, so
// rank 0 is the root drawn last.
void findPointerBoxes(Layout::State& state)
{
    state.pointerBoxes.clear();
    uint32_t rank = 0;
    for (auto root = state.drawOrder.rbegin(); root != state.drawOrder.rend(); ++root, ++rank) {
        const bool capture =
            *root != 0 && state.declared(state.nodes[*root]).floating.pointerCapture == PointerCapture::Capture;
        // Each root starts unclipped, so a floating element is not cut by the containers of
        // another root.
        state.clips.clear();
        walkTree(
            state, *root,
            [&](uint32_t index) {
                const Node& node = state.nodes[index];
                if (node.isText()) return false;
                // The last clip is already cut by those around it, so one intersection is enough:
                // a container spanning 50 to 150 inside a clip of 0 to 100 pushes 50 to 100.
                const Box visible = state.clips.empty() ? node.box : intersection(node.box, state.clips.back());
                if (visible.width > 0.0f && visible.height > 0.0f)
                    state.pointerBoxes.push_back({visible, node.id, rank, capture});
                // Pushed even when empty, so that the children come out empty too and the pop
                // below has its match.
                if (clips(node)) state.clips.push_back(visible);
                return true;
            },
            [&](uint32_t index) {
                if (clips(state.nodes[index])) state.clips.pop_back();
            });
    }
}

// Collects the ids under the pointer, topmost root first. It relies on the boxes of one rank lying
// next to each other, as findPointerBoxes leaves them.
void findHovered(Layout::State& state)
{
    state.hovered.clear();
    const std::span<const PointerBox> boxes = state.pointerBoxes;
    for (size_t at = 0; at < boxes.size();) {
        const uint32_t rank = boxes[at].rank;
        const bool capture = boxes[at].capture;
        bool found = false;
        for (; at < boxes.size() && boxes[at].rank == rank; ++at) {
            if (!boxes[at].visible.contains(state.pointer)) continue;
            found = true;
            // A box without an id is not reported, yet it counts as a hit, so a capturing root
            // blocks those below it there as well.
            if (boxes[at].id != 0) state.hovered.push_back({boxes[at].id, rank});
        }
        if (found && capture) break;
    }
}

} // namespace qm::launcher::layout
