#include "launcher/layout/layout.h"

#include "launcher/layout/layout_state.h"
#include "platform/log.h"

#include <algorithm>
#include <string>

namespace qm::launcher::layout {

void warn(std::string_view what) { log::warn(std::string("layout: ").append(what)); }

std::string nameOf(const ElementId& id)
{
    std::string name(id.name);
    if (id.index != 0 || name.empty()) name.append(" ").append(std::to_string(id.index));
    return name;
}

Layout::State::State(const TextMeasure& measureUsed, std::pmr::memory_resource* memory, Limits limitsUsed)
    : measure(&measureUsed), limits(limitsUsed), nodes(memory), texts(memory), words(memory), lines(memory),
      roots(memory), drawOrder(memory), ids(memory), commands(memory), boxes(memory), hovered(memory),
      scrolls(memory), scratch(memory), stack(memory), clips(memory)
{
    scrolls.resize(limits.maxScrollContainers);
}

ScrollRecord* Layout::State::scrollRecord(uint32_t id)
{
    if (id == 0) return nullptr;
    for (ScrollRecord& record : scrolls)
        if (record.id == id) return &record;
    return nullptr;
}

Layout::Layout(const TextMeasure& measure, std::pmr::memory_resource* memory, Limits limits)
    : state_(std::make_unique<State>(measure, memory, limits))
{
}

Layout::~Layout() = default;

void Layout::setMeasure(const TextMeasure& measure) { state_->measure = &measure; }
void Layout::setDimensions(Dimensions dimensions) { state_->dimensions = dimensions; }
Dimensions Layout::dimensions() const { return state_->dimensions; }

void Layout::setPointer(Vec2 position, bool down)
{
    state_->pointer = position;
    state_->pointerDown = down;
    if (!state_->declaring) findHovered(*state_);
}

Vec2 Layout::pointer() const { return state_->pointer; }
bool Layout::pointerDown() const { return state_->pointerDown; }

void Layout::updateScroll(Vec2 delta)
{
    State& state = *state_;
    // The innermost scroll container in the topmost tree under the pointer.
    ScrollRecord* target = nullptr;
    uint32_t targetRank = 0;
    for (const Hovered& hovered : state.hovered) {
        if (target && hovered.rank != targetRank) break;
        if (ScrollRecord* record = state.scrollRecord(hovered.id)) {
            target = record;
            targetRank = hovered.rank;
        }
    }
    if (target) {
        if (target->horizontal && target->content.width > target->visible.width) target->position.x += delta.x;
        if (target->vertical && target->content.height > target->visible.height) target->position.y += delta.y;
    }
    for (ScrollRecord& record : state.scrolls) {
        if (record.id == 0) continue;
        const float furthestX = std::max(0.0f, record.content.width - record.visible.width);
        const float furthestY = std::max(0.0f, record.content.height - record.visible.height);
        record.position.x = record.horizontal ? std::clamp(record.position.x, -furthestX, 0.0f) : 0.0f;
        record.position.y = record.vertical ? std::clamp(record.position.y, -furthestY, 0.0f) : 0.0f;
    }
}

void Layout::begin()
{
    State& state = *state_;
    if (state.declaring) warn("a frame begun before the last one ended");
    state.nodes.clear();
    state.texts.clear();
    state.words.clear();
    state.lines.clear();
    state.roots.clear();
    state.ids.clear();
    state.commands.clear();
    state.dropped = 0;
    state.overLimitWarned = false;
    state.declaring = true;

    Node root;
    root.declaration.layout.sizing = {fixed(state.dimensions.width), fixed(state.dimensions.height)};
    root.size[0] = root.minSize[0] = state.dimensions.width;
    root.size[1] = root.minSize[1] = state.dimensions.height;
    state.nodes.push_back(root);
    state.roots.push_back(0);
    state.open = 0;
}

namespace {

// A new node inside the open element; false when the frame has no room left.
bool roomForNode(Layout::State& state)
{
    if (state.nodes.size() < state.limits.maxElements) return true;
    if (!state.overLimitWarned) {
        warn("more than " + std::to_string(state.limits.maxElements) + " elements in a frame; the rest are left out");
        state.overLimitWarned = true;
    }
    return false;
}

void linkChild(Layout::State& state, uint32_t parentIndex, uint32_t childIndex)
{
    Node& parent = state.nodes[parentIndex];
    if (parent.lastChild == kNoNode) {
        parent.firstChild = childIndex;
    } else {
        state.nodes[parent.lastChild].nextSibling = childIndex;
    }
    parent.lastChild = childIndex;
    ++parent.childCount;
}

} // namespace

void Layout::open(const ElementDeclaration& declaration)
{
    State& state = *state_;
    if (!state.declaring || state.dropped > 0 || !roomForNode(state)) {
        if (!state.declaring && state.dropped == 0) warn("an element declared outside a frame");
        ++state.dropped;
        return;
    }
    const uint32_t index = static_cast<uint32_t>(state.nodes.size());
    Node node;
    node.declaration = declaration;
    node.parent = state.open;
    if (node.floats()) {
        node.root = index;
        state.roots.push_back(index);
    } else {
        node.root = state.nodes[state.open].root;
    }
    state.nodes.push_back(node);
    if (!state.nodes.back().floats()) linkChild(state, state.open, index);
    if (declaration.id.valid() && !state.ids.insert(declaration.id.id, index))
        warn("two elements share the id " + nameOf(declaration.id));
    state.open = index;
}

void Layout::close()
{
    State& state = *state_;
    if (state.dropped > 0) {
        --state.dropped;
        return;
    }
    if (!state.declaring || state.open == 0 || state.open == kNoNode) {
        warn("an element closed that was not open");
        return;
    }
    Node& node = state.nodes[state.open];
    fitToChildren(state, node, 0);
    fitToChildren(state, node, 1);
    state.open = node.parent;
}

void Layout::text(std::string_view text, const TextConfig& config)
{
    State& state = *state_;
    if (!state.declaring || state.dropped > 0 || !roomForNode(state)) {
        if (!state.declaring) warn("a text declared outside a frame");
        return;
    }
    TextElement element;
    element.text = text;
    element.config = config;
    element.firstWord = static_cast<uint32_t>(state.words.size());
    element.metrics = measureWords(text, config, *state.measure, state.words);
    element.wordCount = static_cast<uint32_t>(state.words.size()) - element.firstWord;
    uint32_t paragraphs = 0;
    for (uint32_t i = 0; i < element.wordCount; ++i)
        if (state.words[element.firstWord + i].separator != Separator::Space) ++paragraphs;

    Node node;
    node.text = static_cast<uint32_t>(state.texts.size());
    node.parent = state.open;
    node.root = state.nodes[state.open].root;
    node.size[0] = element.metrics.preferredWidth;
    node.minSize[0] = element.metrics.minWidth;
    const float lineHeight = config.lineHeight > 0.0f ? config.lineHeight : element.metrics.lineHeight;
    node.size[1] = node.minSize[1] = lineHeight * static_cast<float>(paragraphs);
    state.texts.push_back(element);
    const uint32_t index = static_cast<uint32_t>(state.nodes.size());
    state.nodes.push_back(node);
    linkChild(state, state.open, index);
}

std::span<const RenderCommand> Layout::end()
{
    State& state = *state_;
    if (!state.declaring) {
        warn("a frame ended that was not begun");
        return state.commands;
    }
    if (state.open != 0 || state.dropped > 0) {
        warn("a frame ended with elements still open");
        state.dropped = 0;
        while (state.open != 0 && state.open != kNoNode) close();
    }
    state.declaring = false;
    arrange(state);
    emitCommands(state);
    keepScrollData(state);
    state.boxes.clear();
    for (const Node& node : state.nodes)
        if (node.declaration.id.valid() && !node.isText()) state.boxes.insert(node.declaration.id.id, node.box);
    findHovered(state);
    return state.commands;
}

std::span<const RenderCommand> Layout::commands() const { return state_->commands; }

bool Layout::pointerOver(ElementId id) const
{
    if (!id.valid()) return false;
    return std::any_of(state_->hovered.begin(), state_->hovered.end(),
                       [&](const Hovered& hovered) { return hovered.id == id.id; });
}

bool Layout::hovered() const
{
    const State& state = *state_;
    if (!state.declaring || state.open == kNoNode) return false;
    return pointerOver(state.nodes[state.open].declaration.id);
}

std::optional<Box> Layout::elementBox(ElementId id) const
{
    if (const Box* box = state_->boxes.find(id.id)) return *box;
    return std::nullopt;
}

ScrollData Layout::scrollData(ElementId id)
{
    ScrollRecord* record = state_->scrollRecord(id.id);
    if (!record) return {};
    return {&record->position, record->visible, record->content, record->horizontal, record->vertical, true};
}

Vec2 Layout::scrollOffset() const
{
    State& state = *state_;
    if (!state.declaring || state.open == kNoNode) return {};
    const ScrollRecord* record = state.scrollRecord(state.nodes[state.open].declaration.id.id);
    return record ? record->position : Vec2{};
}

} // namespace qm::launcher::layout
