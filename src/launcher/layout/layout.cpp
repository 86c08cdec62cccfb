/*
 * Builds the node tree of each frame and decides how much of the last frame can stand in for it.
 * begin() starts either a replay, in which open(), text() and close() only compare with the last
 * frame's nodes, or a fresh build, in which they append nodes. The first difference in a replay
 * passes through stopReplay(), which turns the matched part into a fresh build. end() returns the
 * standing commands after a full replay, and otherwise runs the passes and notes what the next
 * frame may reuse. Pointer and scroll queries read what the last layout left.
 */
#include "launcher/layout/layout.h"

#include "launcher/layout/layout_state.h"
#include "platform/log.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace qm::launcher::layout {

void warn(std::string_view what) { log::warn(std::string("layout: ").append(what)); }

void warnFrame(Layout::State& state, std::string_view what)
{
    // end() reads this flag to rule out both replay and kept sizes for the next frame, so a
    // warning given through plain warn() does not have that effect.
    state.frameWarned = true;
    warn(what);
}

std::string nameOf(const ElementId& id)
{
    std::string name(id.name);
    // Index 0 is left out unless there is no name: "row" with index 3 gives "row 3", "row" with
    // index 0 stays "row".
    if (id.index != 0 || name.empty()) name.append(" ").append(std::to_string(id.index));
    return name;
}

Layout::State::State(const TextMeasure& measureUsed, std::pmr::memory_resource* memory, Limits limitsUsed)
    : measure(&measureUsed), limits(limitsUsed), nodes(memory), declarations(memory), texts(memory), lines(memory),
      lastNodes(memory), lastTexts(memory), lastDeclarations(memory),
      measuredByKey(memory), measured(memory), words(memory), roots(memory),
      drawOrder(memory), ids(memory), commands(memory), boxes(memory), pointerBoxes(memory), hovered(memory), scrolls(memory),
      scratch(memory), stack(memory), clips(memory)
{
    // All records exist from the start because scrollData() hands out pointers to their positions;
    // growing this vector later would leave those pointers dangling.
    scrolls.resize(limits.maxScrollContainers);
    // Room for what a pointer meets in a usual screen, so that the first
    // frame it moves over one allocates nothing either.
    constexpr size_t kUsualDepth = 64;
    hovered.reserve(kUsualDepth);
    clips.reserve(kUsualDepth);
    stack.reserve(kUsualDepth);
}

ScrollRecord* Layout::State::scrollRecord(uint32_t id)
{
    // Id 0 marks a free record, so looking it up would otherwise find one of those.
    if (id == 0) return nullptr;
    for (size_t i = 0; i < scrollsInUse; ++i)
        if (scrolls[i].id == id) return &scrolls[i];
    return nullptr;
}

// Returns an index, not a reference, because `measured` may move when it grows and texts keep the
// number across frames. Whatever renumbers the entries must therefore also clear lastSizesValid
// and replayable.
uint32_t Layout::State::measuredText(uint64_t key, std::string_view text, const TextConfig& config)
{
    if (const uint32_t* found = measuredByKey.find(key)) return *found;
    const uint32_t index = static_cast<uint32_t>(measured.size());
    MeasuredText& entry = measured.emplace_back();
    entry.key = key;
    // Taken before measuring, since measureWords adds to the shared list and the count is the
    // growth: with 40 words there and 3 added, firstWord is 40 and wordCount 3.
    entry.firstWord = static_cast<uint32_t>(words.size());
    entry.metrics = measureWords(text, config, *measure, words);
    entry.wordCount = static_cast<uint32_t>(words.size()) - entry.firstWord;
    measuredByKey.insert(key, index);
    return index;
}

// Compacts `measured` and `words` in place and rebuilds the key table with the new indexes. It
// must run before begin() raises `frame`, as an entry counts as used only when its lastFrame
// equals the frame just finished.
void Layout::State::dropUnusedTexts()
{
    constexpr size_t kSpareTexts = 32;
    constexpr size_t kSpareWords = 256;
    // Both lists must be within bounds to skip the work. With 10 texts declared, up to 2 * 10 + 32
    // = 52 measured texts are tolerated, so that a text that comes and goes does not cause a
    // compaction each time.
    if (measured.size() <= 2 * texts.size() + kSpareTexts && words.size() <= 2 * wordsDeclared + kSpareWords) return;
    // Words move only towards the front, in the order they were measured.
    measuredByKey.clear();
    uint32_t keptWords = 0;
    uint32_t kept = 0;
    for (const MeasuredText& entry : measured) {
        if (entry.lastFrame != frame) continue;
        MeasuredText& moved = measured[kept];
        moved = entry;
        // If words 0 to 4 are kept, 5 to 7 dropped and 8 to 9 kept, the last two move to 5 and 6,
        // and firstWord follows them.
        std::copy(words.begin() + entry.firstWord, words.begin() + entry.firstWord + entry.wordCount,
                  words.begin() + keptWords);
        moved.firstWord = keptWords;
        keptWords += moved.wordCount;
        measuredByKey.insert(moved.key, kept++);
    }
    measured.resize(kept);
    words.resize(keptWords);
    lastSizesValid = false; // the last frame's texts name measured texts by index
    replayable = false;
}

void Layout::State::forgetMeasuredTexts()
{
    // The keys say nothing of the TextMeasure used, so after a change of measure an old entry
    // would still be found and give the old widths.
    measuredByKey.clear();
    measured.clear();
    words.clear();
    lastSizesValid = false;
    replayable = false;
}

// begin() skips its swaps for a replay, so the last frame is still in the current buffers here. It
// is swapped to the last* side for later comparisons, and its first `replayed` nodes are copied
// back and put in the state that open(), text() and close() would have left them in.
void Layout::State::stopReplay()
{
    replaying = false;
    const uint32_t count = replayed;
    nodes.swap(lastNodes);
    texts.swap(lastTexts);
    declarations.swap(lastDeclarations);
    nodes.assign(lastNodes.begin(), lastNodes.begin() + count);
    uint32_t textCount = 0;
    uint32_t elementCount = 0;
    ids.clear();
    for (uint32_t index = 0; index < count; ++index) {
        Node& node = nodes[index];
        if (node.isText()) {
            // Its width as declared, before the last layout wrapped it.
            const TextMetrics& metrics = measured[lastTexts[node.text].measured].metrics;
            node.size[0] = metrics.preferredWidth;
            node.minSize[0] = metrics.minWidth;
            ++textCount;
            continue;
        }
        // The root has no declaration, so it is not counted. Elements and texts each took their
        // entries in declaration order, which is why two counts are enough to cut both lists
        // below.
        if (index > 0) ++elementCount;
        // No repeated id can turn up here: a frame with one has warned, and such a frame is not
        // replayable.
        if (node.id != 0) ids.insert(node.id, index);
        // An element that ends exactly at `count` may still be open, but all its children were
        // matched, so its child list is already right.
        if (node.subtreeEnd <= count) continue;
        // Still open: of its children, only those declared so far.
        node.childCount = 0;
        node.lastChild = kNoNode;
        // With count 5 and children at 2, 4 and 7, the walk keeps 2 and 4 and the link from 4 to 7
        // is cut below. kNoNode is the largest uint32_t, so the same test ends the walk at the end
        // of the list.
        for (uint32_t child = node.firstChild; child < count; child = nodes[child].nextSibling) {
            ++node.childCount;
            node.lastChild = child;
        }
        if (node.lastChild == kNoNode) {
            node.firstChild = kNoNode;
        } else {
            nodes[node.lastChild].nextSibling = kNoNode;
        }
    }
    texts.assign(lastTexts.begin(), lastTexts.begin() + textCount);
    declarations.assign(lastDeclarations.begin(), lastDeclarations.begin() + elementCount);
    while (roots.back() >= count) roots.pop_back();
    commands.clear();
    // Each matched node was declared alike and begin() found the same dimensions, so both hold for
    // this prefix; later nodes can only turn them false.
    sizesKept = boxesKept = true;
}

void Layout::State::refreshHovered()
{
    // Does nothing while declaring, so queries made during a frame keep the answer begin() found
    // before it started.
    if (!hoveredStale || declaring) return;
    findHovered(*this);
    hoveredStale = false;
}

Layout::Layout(const TextMeasure& measure, std::pmr::memory_resource* memory, Limits limits)
    : state_(std::make_unique<State>(measure, memory, limits))
{
}

// Defined here because the header only declares State, and unique_ptr needs the complete type to
// delete it.
Layout::~Layout() = default;

void Layout::setMeasure(const TextMeasure& measure)
{
    // Only the address is kept, so the measure must outlive the layout or its replacement by
    // another one.
    state_->measure = &measure;
    state_->forgetMeasuredTexts();
}
void Layout::setDimensions(Dimensions dimensions) { state_->dimensions = dimensions; }
Dimensions Layout::dimensions() const { return state_->dimensions; }

void Layout::setPointer(Vec2 position, bool down)
{
    state_->pointer = position;
    state_->pointerDown = down;
    state_->hoveredStale = true;
}

Vec2 Layout::pointer() const { return state_->pointer; }
bool Layout::pointerDown() const { return state_->pointerDown; }

// Moves at most one container, then clamps the position of every record in use, whether or not a
// target was found.
void Layout::updateScroll(Vec2 delta)
{
    State& state = *state_;
    state.refreshHovered();
    // The innermost scroll container in the topmost tree under the pointer.
    ScrollRecord* target = nullptr;
    uint32_t targetRank = 0;
    for (const Hovered& hovered : state.hovered) {
        // Relies on `hovered` listing the topmost tree first and outer elements before inner ones:
        // later matches of the same rank replace earlier ones, and the first entry of another rank
        // after a match ends the search.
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
    for (size_t i = 0; i < state.scrollsInUse; ++i) {
        ScrollRecord& record = state.scrolls[i];
        if (record.id == 0) continue;
        // Positions run from minus this value to 0: content 500 wide in a visible 200 gives -300
        // to 0. Content that fits gives 0, which pins the position there, and an axis that does
        // not scroll is set to 0.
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
    state.refreshHovered(); // while the last frame's boxes are there
    // A frame left unfinished cannot serve as the last one, so nothing may be reused from it and
    // its buffers are not swapped below.
    if (state.declaring) {
        state.lastSizesValid = state.replayable = false;
    } else {
        // May clear lastSizesValid and replayable, so it has to come before both are read below.
        state.dropUnusedTexts();
    }
    ++state.frame;
    state.wordsDeclared = 0;
    state.dropped = 0;
    state.overLimitWarned = false;
    state.frameWarned = false;
    const bool sameDimensions = state.dimensions == state.lastDimensions;
    // In a replay the nodes, texts, declarations and commands are left untouched, since they are
    // what the new declarations are compared with.
    if (state.replayable && sameDimensions) {
        state.replaying = true;
        state.replayed = 1; // the root
        state.open = 0;
        state.declaring = true;
        return;
    }
    state.replaying = false;
    if (!state.declaring) {
        state.nodes.swap(state.lastNodes);
        state.texts.swap(state.lastTexts);
        state.declarations.swap(state.lastDeclarations);
    }
    // Starts out true when the last sizes can be used at all; each node declared afterwards can
    // only turn it false.
    state.sizesKept = state.lastSizesValid && sameDimensions;
    state.boxesKept = state.sizesKept;
    state.lastDimensions = state.dimensions;
    state.nodes.clear();
    state.texts.clear();
    state.roots.clear();
    state.ids.clear();
    state.commands.clear();
    state.declaring = true;

    state.declarations.clear();
    // The root is node 0 with no id and no declaration. close() refuses to close it, so end() sets
    // its subtreeEnd.
    Node root;
    root.layout.sizing = {fixed(state.dimensions.width), fixed(state.dimensions.height)};
    root.size[0] = root.minSize[0] = state.dimensions.width;
    root.size[1] = root.minSize[1] = state.dimensions.height;
    state.nodes.push_back(root);
    state.roots.push_back(0);
    state.open = 0;
}

namespace {

// A new node inside the open element; false when the frame has no room left.
[[gnu::cold]] void warnOverLimit(Layout::State& state)
{
    // Reported once a frame, however many elements are left out; begin() resets the flag.
    if (!state.overLimitWarned) {
        warnFrame(state,
                  "more than " + std::to_string(state.limits.maxElements) + " elements in a frame; the rest are left out");
        state.overLimitWarned = true;
    }
}

// Whether the element just opened is sized as the one at its place in the
// last frame: the same parent, layout (alignment included, for brevity),
// clipping and floating target. Layouts compare byte for byte: a -0 beside
// a 0 only costs a fresh layout.
bool sameSizing(const Layout::State& state, uint32_t index)
{
    // Nodes are compared by index, which works because both frames number them in declaration
    // order; with equal parent indexes as well, the trees have the same shape.
    if (index >= state.lastNodes.size()) return false;
    const Node& node = state.nodes[index];
    const Node& last = state.lastNodes[index];
    return std::memcmp(&node.layout, &last.layout, sizeof(LayoutConfig)) == 0 && !last.isText() &&
           last.parent == node.parent && last.attachTo == node.attachTo && last.target == node.target &&
           last.clip.horizontal == node.clip.horizontal && last.clip.vertical == node.clip.vertical;
}

// Whether, sized the same, it is also placed the same: its id, children's
// offset and floating (offset, attachment, z-index, pointer capture).
bool samePlace(const Layout::State& state, uint32_t index)
{
    // Called only once sameSizing() has held for this index, which guarantees that lastNodes has
    // it and that it is an element with a declaration to read.
    const Node& node = state.nodes[index];
    const Node& last = state.lastNodes[index];
    return last.id == node.id && last.clip.childOffset == node.clip.childOffset &&
           (!node.floats() ||
            state.lastDeclarations[last.element].floating == state.declarations[node.element].floating);
}

template <class T>
bool sameBytes(const T& a, const T& b)
{
    // Differs from == on floats: 0 and -0 count as different, and a NaN equals another with the
    // same bits.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

static_assert(sizeof(ElementId) == 2 * sizeof(uint32_t) + sizeof(std::string_view));
static_assert(sizeof(Border) == sizeof(Colour) + sizeof(BorderWidth));
// The block comparison in sameDeclaration() stops at `clip`. A field added before it, or a gap
// between fields, breaks this sum and fails the build; a field added after it has to be compared
// by hand there.
static_assert(offsetof(ElementDeclaration, clip) ==
              sizeof(ElementId) + sizeof(LayoutConfig) + sizeof(Colour) + sizeof(CornerRadius) + sizeof(Border));

// Whether two declarations are alike to the byte (names included, whose
// views a later warning may read); the fields up to the clip have no padding
// between them and compare as one block.
bool sameDeclaration(const ElementDeclaration& a, const ElementDeclaration& b)
{
    return std::memcmp(&a, &b, offsetof(ElementDeclaration, clip)) == 0 && a.clip.horizontal == b.clip.horizontal &&
           a.clip.vertical == b.clip.vertical && sameBytes(a.clip.childOffset, b.clip.childOffset) &&
           a.floating.attachTo == b.floating.attachTo && sameBytes(a.floating.target, b.floating.target) &&
           sameBytes(a.floating.offset, b.floating.offset) && a.floating.attach == b.floating.attach &&
           a.floating.zIndex == b.floating.zIndex && a.floating.pointerCapture == b.floating.pointerCapture &&
           a.image == b.image && a.custom == b.custom && a.userData == b.userData;
}

static_assert(offsetof(TextConfig, wrap) == sizeof(Colour) + 2 * sizeof(uint16_t) + 2 * sizeof(float));

bool sameTextConfig(const TextConfig& a, const TextConfig& b)
{
    return std::memcmp(&a, &b, offsetof(TextConfig, wrap)) == 0 && a.wrap == b.wrap && a.align == b.align &&
           a.userData == b.userData;
}

bool roomForNode(Layout::State& state)
{
    // Texts count as well as elements, and so does the root: a limit of 8192 leaves 8191 nodes to
    // declare.
    if (state.nodes.size() < state.limits.maxElements) [[likely]]
        return true;
    warnOverLimit(state);
    return false;
}

void linkChild(Layout::State& state, uint32_t parentIndex, uint32_t childIndex)
{
    // Appends through lastChild, so no walk along the siblings is needed. Floating elements are
    // not linked here, which keeps them out of childCount.
    Node& parent = state.nodes[parentIndex];
    if (parent.lastChild == kNoNode) {
        parent.firstChild = childIndex;
    } else {
        state.nodes[parent.lastChild].nextSibling = childIndex;
    }
    parent.lastChild = childIndex;
    ++parent.childCount;
}

// The hash of what a text's words depend on: its bytes, font, size,
// spacing and wrap mode.
uint64_t measuringKey(std::string_view text, const TextConfig& config)
{
    // measuredText() compares nothing but this key, so any setting that changes how words are
    // measured has to be mixed in here. Line height is not, and declareText() checks it
    // separately.
    constexpr uint64_t kMix1 = 0xbf58476d1ce4e5b9ull;
    constexpr uint64_t kMix2 = 0x94d049bb133111ebull;
    uint32_t spacing = 0;
    std::memcpy(&spacing, &config.letterSpacing, sizeof spacing);
    // Font, size and spacing take separate bits: font 2, size 16 and spacing 0 give
    // 0x0002001000000000 before the wrap mode and length are mixed in.
    uint64_t hash = (static_cast<uint64_t>(config.fontId) << 48 | static_cast<uint64_t>(config.fontSize) << 32 |
                     spacing) ^
                    (static_cast<uint64_t>(config.wrap) << 8 | text.size()) * kMix2;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, text.data() + at, 8);
        hash = (hash ^ chunk) * kMix1;
        hash ^= hash >> 31;
    }
    uint64_t tail = 0; // the bytes after the last whole chunk, little-endian
    const size_t rest = text.size() - at;
    if (rest > 0 && text.size() >= 8) {
        // One load of the last eight bytes, the ones hashed already shifted out.
        std::memcpy(&tail, text.data() + text.size() - 8, 8);
        // For 11 bytes, 8 are hashed and rest is 3: the load covers bytes 3 to 10, and a shift by
        // 40 bits leaves bytes 8 to 10 in the low end.
        tail >>= 8 * (8 - rest);
    } else {
        for (size_t i = at; i < text.size(); ++i)
            tail |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * (i - at));
    }
    hash = (hash ^ tail) * kMix2;
    hash ^= hash >> 29;
    hash = (hash ^ (hash >> 32)) * kMix1;
    hash ^= hash >> 31;
    return hash == 0 ? 1 : hash;
}

// An element declared as usual, after any replay.
[[gnu::noinline]] void openElement(Layout::State& state, const ElementDeclaration& declaration)
{
    // Once one open is dropped, all opens inside it are dropped too, and the count says how many
    // closes to swallow: a dropped element with two nested in it makes 3, and three closes bring
    // it back to 0.
    if (!state.declaring || state.dropped > 0 || !roomForNode(state)) {
        if (!state.declaring && state.dropped == 0) warn("an element declared outside a frame");
        ++state.dropped;
        return;
    }
    const uint32_t index = static_cast<uint32_t>(state.nodes.size());
    const uint32_t parentRoot = state.nodes[state.open].root;
    Node& node = state.nodes.emplace_back(declaration.layout, declaration.clip);
    node.id = declaration.id.id;
    node.element = static_cast<uint32_t>(state.declarations.size());
    node.attachTo = declaration.floating.attachTo;
    node.paint = static_cast<uint8_t>(
        (declaration.image || declaration.custom || declaration.background.a > 0 ? kPaintFill : 0) |
        (declaration.border.width.any() ? kPaintBorder : 0) |
        (declaration.clip.horizontal || declaration.clip.vertical ? kPaintClip : 0));
    node.target = declaration.floating.target.id;
    state.declarations.push_back(declaration);
    // Has to be set before the comparisons below, which read the parent and the target of the new
    // node.
    node.parent = state.open;
    if (state.sizesKept) state.sizesKept = sameSizing(state, index);
    if (state.boxesKept) state.boxesKept = state.sizesKept && samePlace(state, index);
    if (node.floats()) {
        // A floating element starts a tree of its own but keeps `parent`, which close() needs to
        // return to the element around it.
        node.root = index;
        state.roots.push_back(index);
    } else {
        node.root = parentRoot;
        linkChild(state, state.open, index);
    }
    if (declaration.id.valid() && !state.ids.insert(declaration.id.id, index))
        warnFrame(state, "two elements share the id " + nameOf(declaration.id));
    state.open = index;
}

} // namespace

void Layout::open(const ElementDeclaration& declaration)
{
    State& state = *state_;
    // Kept apart from the rest, so that matching the last frame stays a short call.
    if (state.replaying) {
        const uint32_t index = state.replayed;
        if (index < state.nodes.size()) {
            const Node& last = state.nodes[index];
            // The text test comes first because a text has no declaration to index.
            if (!last.isText() && last.parent == state.open &&
                sameDeclaration(declaration, state.declarations[last.element])) {
                state.open = index;
                ++state.replayed;
                return;
            }
        }
        state.stopReplay();
    }
    openElement(state, declaration);
}

void Layout::close()
{
    State& state = *state_;
    // Dropped elements are the innermost ones, so their closes come before that of the open node.
    if (state.dropped > 0) {
        --state.dropped;
        return;
    }
    if (state.replaying) {
        // The close matches only where the element ended last time. If its subtreeEnd is 7 and
        // only 5 nodes are matched, children are missing, and the close is done as usual after
        // stopReplay().
        if (state.open != 0 && state.nodes[state.open].subtreeEnd == state.replayed) {
            state.open = state.nodes[state.open].parent;
            return;
        }
        state.stopReplay();
    }
    if (!state.declaring || state.open == 0 || state.open == kNoNode) {
        warnFrame(state, "an element closed that was not open");
        return;
    }
    Node& node = state.nodes[state.open];
    node.subtreeEnd = static_cast<uint32_t>(state.nodes.size());
    state.open = node.parent;
}

namespace {

// A text declared as usual, after any replay.
[[gnu::noinline]] void declareText(Layout::State& state, std::string_view text, const TextConfig& config)
{
    // A refused text is not added to `dropped`, because no close will follow it.
    if (!state.declaring || state.dropped > 0 || !roomForNode(state)) {
        if (!state.declaring) warn("a text declared outside a frame");
        return;
    }
    const uint64_t key = measuringKey(text, config);
    const uint32_t measuredIndex = state.measuredText(key, text, config);
    MeasuredText& measured = state.measured[measuredIndex];
    // Marks the entry as used, so that dropUnusedTexts() keeps it when the next frame begins.
    measured.lastFrame = state.frame;
    state.wordsDeclared += measured.wordCount;
    const uint32_t textIndex = static_cast<uint32_t>(state.texts.size());
    state.texts.emplace_back(text, config, measuredIndex);

    const uint32_t index = static_cast<uint32_t>(state.nodes.size());
    const uint32_t parentRoot = state.nodes[state.open].root;
    Node& node = state.nodes.emplace_back();
    node.text = textIndex;
    node.parent = state.open;
    node.root = parentRoot;
    node.subtreeEnd = index + 1;
    node.size[0] = measured.metrics.preferredWidth;
    node.minSize[0] = measured.metrics.minWidth;
    linkChild(state, state.open, index);
    if (state.sizesKept) {
        const Node* last = index < state.lastNodes.size() ? &state.lastNodes[index] : nullptr;
        // Equal indexes mean equal keys, and so the same measured widths. The old index can be
        // trusted to name the same entry because renumbering clears lastSizesValid.
        state.sizesKept = last != nullptr && last->isText() && last->parent == node.parent &&
                          state.lastTexts[last->text].measured == measuredIndex &&
                          state.lastTexts[last->text].config.lineHeight == config.lineHeight;
    }
}

} // namespace

void Layout::text(std::string_view text, const TextConfig& config)
{
    State& state = *state_;
    if (state.replaying) {
        const uint32_t index = state.replayed;
        if (index < state.nodes.size()) {
            const Node& last = state.nodes[index];
            // The same bytes at the same place: the last frame's commands show them.
            if (last.isText() && last.parent == state.open) {
                const TextElement& lastText = state.texts[last.text];
                MeasuredText& measured = state.measured[lastText.measured];
                // The same address is not enough, since a buffer may have been rewritten in place;
                // the key is computed again from the present bytes.
                if (lastText.text.data() == text.data() && measured.key == measuringKey(text, config) &&
                    sameTextConfig(lastText.config, config)) {
                    // measuredText() is not called in a replay, so the use is recorded here;
                    // otherwise the entry would look unused and be dropped while still on screen.
                    measured.lastFrame = state.frame;
                    state.wordsDeclared += measured.wordCount;
                    ++state.replayed;
                    return;
                }
            }
        }
        state.stopReplay();
    }
    declareText(state, text, config);
}

std::span<const RenderCommand> Layout::end()
{
    State& state = *state_;
    if (!state.declaring) {
        warn("a frame ended that was not begun");
        return state.commands;
    }
    if (state.replaying) {
        // Both tests are needed: a frame that stops early has matched all it declared but still
        // lacks the last nodes.
        if (state.open == 0 && state.replayed == state.nodes.size()) {
            // The last frame again: its layout, commands and boxes stand.
            state.replaying = false;
            state.declaring = false;
            state.hoveredStale = true;
            return state.commands;
        }
        state.stopReplay();
    }
    if (state.open != 0 || state.dropped > 0) {
        warnFrame(state, "a frame ended with elements still open");
        // Cleared first, as close() would otherwise only count this down instead of closing nodes.
        state.dropped = 0;
        while (state.open != 0 && state.open != kNoNode) close();
    }
    state.declaring = false;
    // The next begin() swaps this frame in as the last one: room now on the
    // other side, so that a frame no larger allocates nothing.
    state.lastNodes.reserve(state.nodes.size());
    state.lastTexts.reserve(state.texts.size());
    state.lastDeclarations.reserve(state.declarations.size());
    state.nodes[0].subtreeEnd = static_cast<uint32_t>(state.nodes.size());
    // Matching node by node does not notice a shorter frame: 10 nodes may all match the first 10
    // of 12.
    state.sizesKept = state.sizesKept && state.nodes.size() == state.lastNodes.size();
    state.boxesKept = state.boxesKept && state.sizesKept;
    // The passes run before the reuse flags are set below, so that a warning raised in one of them
    // also forces a fresh layout next time.
    arrange(state);
    emitCommands(state);
    keepScrollData(state);
    // A frame that warned is laid out anew, so that its warnings come again.
    state.lastSizesValid = state.replayable = !state.frameWarned;
    // With the boxes kept, the id table and pointer boxes of the last layout still hold and are
    // not rebuilt.
    if (!state.boxesKept) {
        state.boxes.clear();
        for (const Node& node : state.nodes)
            if ((node.id != 0) && !node.isText()) state.boxes.insert(node.id, node.box);
        findPointerBoxes(state);
    }
    state.hoveredStale = true;
    return state.commands;
}

std::span<const RenderCommand> Layout::commands() const { return state_->commands; }

bool Layout::pointerOver(ElementId id) const
{
    if (!id.valid()) return false;
    state_->refreshHovered();
    return std::any_of(state_->hovered.begin(), state_->hovered.end(),
                       [&](const Hovered& hovered) { return hovered.id == id.id; });
}

bool Layout::hovered() const
{
    const State& state = *state_;
    // `hovered` is not refreshed here: begin() did so before declaring started. `open` is kept up
    // to date in a replay too, so the answer is the same in both modes.
    if (!state.declaring || state.open == kNoNode) return false;
    const uint32_t id = state.nodes[state.open].id;
    return id != 0 && std::any_of(state.hovered.begin(), state.hovered.end(),
                                  [&](const Hovered& hovered) { return hovered.id == id; });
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
    // The position is given by address, so the caller can write to it; the next updateScroll()
    // brings it back into range.
    return {&record->position, record->visible, record->content, record->horizontal, record->vertical, true};
}

Vec2 Layout::scrollOffset() const
{
    State& state = *state_;
    if (!state.declaring || state.open == kNoNode) return {};
    const ScrollRecord* record = state.scrollRecord(state.nodes[state.open].id);
    return record ? record->position : Vec2{};
}

} // namespace qm::launcher::layout
