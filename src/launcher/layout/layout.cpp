#include "launcher/layout/layout.h"

namespace qm::launcher::layout {

struct Layout::State {
    const TextMeasure* measure;
    Dimensions dimensions;
    Vec2 pointer{-1.0f, -1.0f};
    bool down = false;
};

Layout::Layout(const TextMeasure& measure, std::pmr::memory_resource*, Limits)
    : state_(std::make_unique<State>(State{&measure, {}, {-1.0f, -1.0f}, false}))
{
}
Layout::~Layout() = default;
void Layout::setMeasure(const TextMeasure& measure) { state_->measure = &measure; }
void Layout::setDimensions(Dimensions dimensions) { state_->dimensions = dimensions; }
Dimensions Layout::dimensions() const { return state_->dimensions; }
void Layout::setPointer(Vec2 position, bool down)
{
    state_->pointer = position;
    state_->down = down;
}
Vec2 Layout::pointer() const { return state_->pointer; }
bool Layout::pointerDown() const { return state_->down; }
void Layout::updateScroll(Vec2) {}
void Layout::begin() {}
void Layout::open(const ElementDeclaration&) {}
void Layout::close() {}
void Layout::text(std::string_view, const TextConfig&) {}
std::span<const RenderCommand> Layout::end() { return {}; }
std::span<const RenderCommand> Layout::commands() const { return {}; }
bool Layout::pointerOver(ElementId) const { return false; }
bool Layout::hovered() const { return false; }
std::optional<Box> Layout::elementBox(ElementId) const { return std::nullopt; }
ScrollData Layout::scrollData(ElementId) { return {}; }
Vec2 Layout::scrollOffset() const { return {}; }

} // namespace qm::launcher::layout
