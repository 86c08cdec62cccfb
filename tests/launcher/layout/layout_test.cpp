/*
 * Declares small element trees, lays them out and compares the boxes, drawing commands, pointer
 * answers and scroll positions with values worked out by hand. A frame runs from begin through the
 * declarations to end, and the scope of an Element object decides what is nested inside it. Sizes
 * and pointer are set from outside the declarations, and pointer questions are answered from the
 * last finished layout. Text is measured at 7 units a code point and 14 high, so the expected
 * numbers can be checked on paper. Later tests run several frames on one Layout, because it keeps
 * sizes, scroll positions and measured words between them.
 */
#include "launcher/layout/layout.h"
#include "launcher/layout/scrollbar.h"

#include "fixtures/counting_resource.h"
#include "launcher/layout/fixed_measure.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm::launcher::layout {
namespace {

using testing::FixedMeasure;

// A Layout together with the measure it uses. The measure is declared first so that it is
// constructed before the layout receives it and destroyed after it.
struct Frame {
    FixedMeasure measure;
    Layout layout{measure};

    explicit Frame(Dimensions size = {900.0f, 620.0f}) { layout.setDimensions(size); }

    // Runs one whole frame. What comes back is a view of the commands and not a copy.
    std::span<const RenderCommand> run(const std::function<void(Layout&)>& declare)
    {
        layout.begin();
        declare(layout);
        return layout.end();
    }

    // A missing element fails the test and gives a box of -1s, so the caller can go on comparing
    // without touching an empty optional.
    Box box(std::string_view name) const
    {
        const std::optional<Box> found = layout.elementBox(makeId(name));
        EXPECT_TRUE(found.has_value()) << name;
        return found.value_or(Box{-1, -1, -1, -1});
    }
};

// The id comes from the name, which is how a test finds the box again after the frame.
ElementDeclaration sized(std::string_view name, SizingAxis width, SizingAxis height)
{
    ElementDeclaration declaration;
    declaration.id = makeId(name);
    declaration.layout.sizing = {width, height};
    return declaration;
}

// The Element closes when this body ends, so what is declared next becomes a sibling and not a
// child.
void leaf(Layout& layout, const ElementDeclaration& declaration) { Element element(layout, declaration); }

TextConfig plainText(WrapMode wrap = WrapMode::None)
{
    TextConfig config;
    config.wrap = wrap;
    return config;
}

// The table of hand-computed layouts: each case declares a frame and names
// the boxes it must give.
struct Expected {
    std::string name;
    Box box;
};

struct LayoutCase {
    std::string what;
    std::function<void(Layout&)> declare;
    std::vector<Expected> boxes;
};

// Ties a point of the element to the same point of its parent, so an offset of zero puts corner on
// corner. At a right or bottom corner a negative offset therefore moves the element inwards.
ElementDeclaration floatingGroup(std::string_view name, AttachPoint point, Vec2 offset)
{
    ElementDeclaration declaration;
    declaration.id = makeId(name);
    declaration.floating.attachTo = AttachTo::Parent;
    declaration.floating.attach = {point, point};
    declaration.floating.offset = offset;
    return declaration;
}

// Fills the frame, 900 by 620 unless a test asks for another size, which gives floating children a
// parent with known corners.
ElementDeclaration screen()
{
    ElementDeclaration declaration = sized("screen", grow(), grow());
    declaration.layout.direction = Direction::TopToBottom;
    return declaration;
}

// The button is 6 * 7 + 28 = 70 wide and 14 + 20 = 34 high. In a row of 600 the path stops at its
// maximum of 430 and the button starts at 438. In a row of 400 the path gets 400 - 8 - 70 = 322
// and the button starts at 330.
void browseRow(Layout& layout, float width)
{
    ElementDeclaration row = sized("row", fixed(width), fit());
    row.layout.childGap = 8;
    Element rowElement(layout, row);
    leaf(layout, sized("path", grow(0, 430), fixed(37)));
    ElementDeclaration button;
    button.id = makeId("browse");
    button.layout.padding = Padding::axes(14, 10);
    Element buttonElement(layout, button);
    layout.text("Browse", plainText());
}

std::vector<LayoutCase> layoutCases()
{
    return {
        {"a padded column: fixed, width-growing and growing children",
         [](Layout& layout) {
             ElementDeclaration column = sized("column", fixed(900), fixed(620));
             // The order is left, right, top, bottom. Growing widths come to 900 - 62 = 838, and
             // the last child takes the height left over: 620 - 40 - 20 - 30 = 530.
             column.layout.padding = {31, 31, 22, 18};
             column.layout.direction = Direction::TopToBottom;
             Element element(layout, column);
             leaf(layout, sized("a", fixed(100), fixed(20)));
             leaf(layout, sized("b", grow(), fixed(30)));
             leaf(layout, sized("c", grow(), grow()));
         },
         {{"a", {31, 22, 100, 20}}, {"b", {31, 42, 838, 30}}, {"c", {31, 72, 838, 530}}}},
        {"a bottom-aligned row with a gap",
         [](Layout& layout) {
             ElementDeclaration outer = sized("outer", grow(), grow());
             outer.layout.padding = {40, 0, 30, 0};
             Element outerElement(layout, outer);
             ElementDeclaration row = sized("row", fit(), fit());
             row.layout.childGap = 18;
             // The row is as high as its tallest child, 80, so the 54-high one moves down by 26 to
             // y 56. The gap puts the second child at 40 + 196 + 18 = 254.
             row.layout.childAlignment.y = AlignY::Bottom;
             Element rowElement(layout, row);
             leaf(layout, sized("play", fixed(196), fixed(54)));
             leaf(layout, sized("games", fixed(120), fixed(80)));
         },
         {{"row", {40, 30, 334, 80}}, {"play", {40, 56, 196, 54}}, {"games", {254, 30, 120, 80}}}},
        {"a floating group at the top-right corner",
         [](Layout& layout) {
             Element root(layout, screen());
             // Two icons and their gap make 79, so the group starts at 900 - 24 - 79 = 797 and the
             // second icon at 797 + 35 + 9 = 841.
             ElementDeclaration group = floatingGroup("icons", AttachPoint::RightTop, {-24, 20});
             group.layout.childGap = 9;
             Element groupElement(layout, group);
             leaf(layout, sized("gear", fixed(35), fixed(35)));
             leaf(layout, sized("about", fixed(35), fixed(35)));
         },
         {{"gear", {797, 20, 35, 35}}, {"about", {841, 20, 35, 35}}}},
        {"a floating toast at the bottom-right corner",
         [](Layout& layout) {
             Element root(layout, screen());
             // The toast is 5 * 7 + 30 = 65 wide and 34 high, which puts it at x 900 - 24 - 65 =
             // 811 and y 620 - 55 - 34 = 531.
             ElementDeclaration toast = floatingGroup("toast", AttachPoint::RightBottom, {-24, -55});
             toast.layout.padding = Padding::axes(15, 10);
             Element toastElement(layout, toast);
             layout.text("Saved", plainText());
         },
         {{"toast", {811, 531, 65, 34}}}},
        {"a tooltip under its box",
         [](Layout& layout) {
             ElementDeclaration box = sized("box", fixed(430), fixed(37));
             box.floating.attachTo = AttachTo::Root;
             box.floating.offset = {100, 200};
             Element boxElement(layout, box);
             ElementDeclaration tip;
             tip.id = makeId("tip");
             tip.floating.attachTo = AttachTo::Parent;
             // The first point belongs to the tip and the second to its parent: the tip's top left
             // hangs from the box's bottom left, at y 200 + 37 + 4 = 241.
             tip.floating.attach = {AttachPoint::LeftTop, AttachPoint::LeftBottom};
             tip.floating.offset = {0, 4};
             Element tipElement(layout, tip);
             layout.text("the whole path", plainText());
         },
         {{"box", {100, 200, 430, 37}}, {"tip", {100, 241, 98, 14}}}},
        {"a box growing up to 430 beside a button, in a row of 600",
         [](Layout& layout) { browseRow(layout, 600); },
         {{"path", {0, 0, 430, 37}}, {"browse", {438, 0, 70, 34}}}},
        {"the same box in a row of 400",
         [](Layout& layout) { browseRow(layout, 400); },
         {{"path", {0, 0, 322, 37}}, {"browse", {330, 0, 70, 34}}}},
        {"centred children and percentages",
         [](Layout& layout) {
             ElementDeclaration centre = sized("centre", fixed(300), fixed(100));
             centre.layout.childAlignment = {AlignX::Center, AlignY::Center};
             Element element(layout, centre);
             // Half of 300 is 150, which leaves 75 on either side, and a height of 20 leaves 40
             // above and below.
             leaf(layout, sized("half", percent(0.5f), fixed(20)));
         },
         {{"half", {75, 40, 150, 20}}}},
        {"overflowing children shrink, largest first, not below their content",
         [](Layout& layout) {
             // The children want 300, 63 and 100 in a row of 200, which is 263 too much. The
             // widest gives up 237 until it matches the 63 of the text, then the two share the
             // remaining 26 and end at 50 each, while the fixed child keeps its 100. Clipping lets
             // the first go below its content of 300. The text stops fitting on one line at 50 and
             // becomes 28 high.
             Element row(layout, sized("row", fixed(200), fit()));
             {
                 ElementDeclaration scroller = sized("wide", grow(), fixed(10));
                 scroller.clip.horizontal = true;
                 Element element(layout, scroller);
                 leaf(layout, sized("inside", fixed(300), fixed(10)));
             }
             {
                 Element holder(layout, sized("holder", fit(), fit()));
                 layout.text("aaaa bbbb", plainText(WrapMode::Words));
             }
             leaf(layout, sized("fixed", fixed(100), fixed(10)));
         },
         {{"wide", {0, 0, 50, 10}}, {"holder", {50, 0, 50, 28}}, {"fixed", {100, 0, 100, 10}}}},
    };
}

TEST(Layout, HandComputedBoxes)
{
    for (const LayoutCase& testCase : layoutCases()) {
        SCOPED_TRACE(testCase.what);
        // A new Layout for every case keeps sizes and ids of one case out of the next.
        Frame frame;
        frame.run(testCase.declare);
        for (const Expected& expected : testCase.boxes) EXPECT_EQ(frame.box(expected.name), expected.box) << expected.name;
    }
}

// A word is 63 units wide and a space 7, so n words on a line take 70n - 7. The letter changes
// from word to word and starts again after 26.
std::string nineLetterWords(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(9, static_cast<char>('a' + i % 26));
    return text;
}

size_t wordsIn(std::string_view line)
{
    size_t words = 0;
    // A word starts at a character that is not a space and has a space or nothing before it, so a
    // run of spaces does not count extra words.
    for (size_t i = 0; i < line.size(); ++i) words += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
    return words;
}

// What a frame leaves for the drawing and the pointer, to compare frames.
struct FrameResult {
    std::vector<std::string> commands;
    std::vector<std::string> hovered;
};

// Writes a command out as text, so that it can be kept after the frame's own data has changed and
// a mismatch can be read in the test output. Colour is not part of it; the test compares the ink
// of texts on the commands themselves.
std::string describe(const RenderCommand& command)
{
    const Box& box = command.box;
    return std::to_string(static_cast<int>(command.kind)) + " " + std::to_string(command.id) + " (" +
           std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.width) + ", " +
           std::to_string(box.height) + ") z" + std::to_string(command.zIndex) + " '" + std::string(command.text) + "'";
}

// Describes the commands and then tries four pointer positions against the finished layout. The
// pointer stays at the last position afterwards.
FrameResult resultOf(Layout& layout, std::span<const RenderCommand> commands, std::span<const std::string> names)
{
    FrameResult result;
    for (const RenderCommand& command : commands) result.commands.push_back(describe(command));
    for (const Vec2 pointer : {Vec2{5, 5}, Vec2{60, 30}, Vec2{150, 45}, Vec2{300, 300}}) {
        layout.setPointer(pointer, false);
        for (const std::string& name : names)
            if (layout.pointerOver(makeId(name))) result.hovered.push_back(name);
        // Marks the end of one pointer position, so the same names found under another position do
        // not compare equal.
        result.hovered.push_back("|");
    }
    return result;
}

// One small screen, each of whose sizing and placing inputs a case changes.
struct Variant {
    Dimensions size{400, 300};
    float padding = 10;
    float gap = 5;
    SizingAxis width = fit();
    Direction direction = Direction::LeftToRight;
    bool clip = false;
    Vec2 childOffset;
    std::string text = "one two three";
    float lineHeight = 0;
    WrapMode wrap = WrapMode::Words;
    // The default text is 13 * 7 = 91 wide, so it wraps at 60 and fits on one line when a case
    // raises the room to 100.
    float textRoom = 60;
    Vec2 floatOffset{0, 40};
    int16_t zIndex = 0;
    AttachTo attachTo = AttachTo::Parent;
    AlignY align = AlignY::Top;
    std::string_view id = "b"; // names from literals, at one place in every frame
    bool extraChild = false;
    bool innerChild = true;
    Colour fill{2, 2, 2, 255};
    Colour ink;
    bool textElsewhere = false; // the same bytes from another buffer
    float sibling = 0;          // a fixed sibling after the text's box, when above 0
};

// Lets the test check after the frame that the text commands point into these bytes. It views a
// static buffer, so it holds until the next declaration writes to that buffer.
std::string_view declaredText; // the bytes of the last text declareVariant declared

// Declares the same tree for every variant: a root holding a filled box, a bordered box with a
// text, and a floating layer, with the sibling and the extra child as options. A Variant field
// must be used here for a case that changes it to test anything.
void declareVariant(Layout& layout, const Variant& v)
{
    ElementDeclaration root = sized("root", grow(), grow());
    root.layout.padding = Padding::all(v.padding);
    root.layout.childGap = v.gap;
    root.layout.direction = v.direction;
    root.layout.childAlignment.y = v.align;
    root.clip.vertical = v.clip;
    root.clip.childOffset = v.childOffset;
    root.background = {1, 1, 1, 255};
    Element element(layout, root);
    ElementDeclaration a = sized("a", v.width, fit());
    a.background = v.fill;
    {
        Element aElement(layout, a);
        if (v.innerChild) leaf(layout, sized("a_inner", fixed(50), fixed(20)));
    }
    {
        ElementDeclaration b = sized(v.id, fit(0, v.textRoom), fit());
        b.border = {{3, 3, 3, 255}, BorderWidth::outside(1)};
        Element bElement(layout, b);
        TextConfig config = plainText(v.wrap);
        config.lineHeight = v.lineHeight;
        config.colour = v.ink;
        // Frames declare their text from one buffer, as a screen does.
        static std::string usual;
        static std::string elsewhere;
        std::string& buffer = v.textElsewhere ? elsewhere : usual;
        buffer = v.text;
        // The view is taken after the assignment, which may move the string's storage.
        declaredText = buffer;
        layout.text(declaredText, config);
    }
    if (v.sibling > 0) leaf(layout, sized("sibling", fixed(v.sibling), fixed(10)));
    ElementDeclaration layer = sized("layer", fixed(30), fixed(30));
    layer.floating.attachTo = v.attachTo;
    // Set in all variants, though it matters when the layer attaches to a named element; by
    // default the layer attaches to its parent, the root.
    layer.floating.target = makeId("a");
    layer.floating.offset = v.floatOffset;
    layer.floating.zIndex = v.zIndex;
    layer.background = {4, 4, 4, 255};
    leaf(layout, layer);
    if (v.extraChild) leaf(layout, sized("extra", fixed(40), fixed(40)));
}

// Lays out the changed variant twice, once in a new Layout and once in a Layout that has already
// shown two frames of the old variant. Both must agree on commands, pointer hits and boxes, or
// something kept from the old frames has leaked into the new one.
TEST(Layout, AFrameLaysOutAsIfItWereTheFirst)
{
    // Frames declared the same keep the last one's sizes and boxes: every
    // change between two frames must still show in the second.
    struct Case {
        std::string what;
        std::function<void(Variant&)> change;
        // Cases that leave this out start from the default Variant. The two that remove something
        // need it to put that thing in first.
        std::function<void(Variant&)> before = [](Variant&) {}; // the frames before
    };
    const std::vector<Case> cases = {
        {"nothing", [](Variant&) {}},
        {"the window size", [](Variant& v) { v.size = {500, 200}; }},
        {"padding", [](Variant& v) { v.padding = 3; }},
        {"the gap", [](Variant& v) { v.gap = 12; }},
        {"a sizing", [](Variant& v) { v.width = grow(0, 120); }},
        {"the direction", [](Variant& v) { v.direction = Direction::TopToBottom; }},
        {"clipping", [](Variant& v) { v.clip = true; }},
        {"the children's offset", [](Variant& v) { v.childOffset = {0, -15}; }},
        {"a text's bytes", [](Variant& v) { v.text = "one two three four five"; }},
        {"a text's line height", [](Variant& v) { v.lineHeight = 30; }},
        {"a text's wrapping", [](Variant& v) { v.wrap = WrapMode::None; }},
        {"the room of a text", [](Variant& v) { v.textRoom = 100; }},
        {"a floating offset", [](Variant& v) { v.floatOffset = {20, 0}; }},
        {"a z-index", [](Variant& v) { v.zIndex = -1; }},
        {"what floats attach to", [](Variant& v) { v.attachTo = AttachTo::Element; }},
        {"an alignment", [](Variant& v) { v.align = AlignY::Bottom; }},
        {"an id", [](Variant& v) { v.id = "c"; }},
        {"another child", [](Variant& v) { v.extraChild = true; }},
        {"a child fewer", [](Variant& v) { v.innerChild = false; }},
        {"a colour", [](Variant& v) { v.fill = {9, 9, 9, 255}; }},
        {"a text's colour", [](Variant& v) { v.ink = {9, 9, 9, 255}; }},
        {"the same text from elsewhere", [](Variant& v) { v.textElsewhere = true; }},
        {"a sibling that squeezed a text gone", [](Variant& v) { v.sibling = 0; },
         [](Variant& v) { v.sibling = 300; }},
        {"the last child gone", [](Variant& v) { v.extraChild = false; }, [](Variant& v) { v.extraChild = true; }},
    };
    const std::vector<std::string> names = {"root", "a", "a_inner", "b", "c", "layer", "extra", "sibling"};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // With a sibling of 300 the row needs 50 + 60 + 300 and two gaps of 5, which is 420 in the
        // 380 inside the padding. The text's box is squeezed, and it must widen again when the
        // sibling goes.
        Variant before;
        testCase.before(before);
        Variant changed = before;
        testCase.change(changed);
        Frame fresh(changed.size);
        const FrameResult expected = resultOf(fresh.layout, fresh.run([&](Layout& l) { declareVariant(l, changed); }),
                                              names);
        Frame twice(before.size);
        twice.run([&](Layout& l) { declareVariant(l, before); });
        // The second frame is the same as the first, so the layout has had the chance to reuse
        // kept results before the change arrives.
        twice.run([&](Layout& l) { declareVariant(l, before); });
        twice.layout.setDimensions(changed.size);
        const std::span<const RenderCommand> commands = twice.run([&](Layout& l) { declareVariant(l, changed); });
        for (const RenderCommand& command : commands) {
            if (command.kind != CommandKind::Text) continue;
            // Ink and bytes do not alter a box, so a reused line could keep the old ones while its
            // place is right. This check covers the case where the same text comes from another
            // buffer.
            EXPECT_EQ(command.colour, changed.ink);
            EXPECT_TRUE(command.text.data() >= declaredText.data() &&
                        command.text.data() + command.text.size() <= declaredText.data() + declaredText.size())
                << "a line shows the bytes declared in this frame";
        }
        const FrameResult got = resultOf(twice.layout, commands, names);
        EXPECT_EQ(got.commands, expected.commands);
        EXPECT_EQ(got.hovered, expected.hovered);
        // A name the variant does not declare gives an empty optional on both sides, so an element
        // left over from the earlier frames shows up as a difference.
        for (const std::string& name : names)
            EXPECT_EQ(twice.layout.elementBox(makeId(name)), fresh.layout.elementBox(makeId(name))) << name;
    }
}

// At 560 a line holds eight nine-letter words, 8 * 70 - 7 = 553, and a ninth would need 623, so
// twenty words fall into 8, 8 and 4. Spaces at a break are dropped. Opening spaces stay when they
// fit with the word: "  ab" takes 28 of 50, but six spaces and "abcd" would take 70, so the spaces
// go.
TEST(Layout, WrapsWordsToTheWidth)
{
    struct Case {
        std::string what;
        std::string text;
        float width;
        std::vector<size_t> wordsPerLine;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {"twenty nine-letter words at 560", nineLetterWords(20), 560, {8, 8, 4}, nineLetterWords(8)},
        {"a line feed breaks the line", "abc def\nghi", 560, {2, 1}, "abc def"},
        {"a word wider than the room keeps its own line", "abcdefghijklmnop q", 70, {1, 1}, "abcdefghijklmnop"},
        {"spaces at a break are dropped", "abcd    efgh", 50, {1, 1}, "abcd"},
        {"spaces opening a paragraph stay while the word fits", "  ab", 50, {1}, "  ab"},
        {"and give way when it does not", "      abcd", 50, {1}, "abcd"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Frame frame;
        TextConfig config = plainText(WrapMode::Words);
        config.lineHeight = 17;
        const auto commands = frame.run([&](Layout& layout) {
            ElementDeclaration box = sized("box", grow(0, testCase.width), fit());
            Element element(layout, box);
            layout.text(testCase.text, config);
        });
        std::vector<size_t> words;
        for (const RenderCommand& command : commands) {
            // The box has no background or border, so every command must be a line of text.
            ASSERT_EQ(command.kind, CommandKind::Text);
            // A line with a space in it holds something that could have been broken, so it must
            // fit. A single word may be wider than the room.
            if (command.text.find(' ') != std::string_view::npos) {
                EXPECT_LE(command.box.width, testCase.width + 0.01f);
            }
            // The box is as wide as the text it shows, so spaces dropped at a break must not be
            // left in the width.
            EXPECT_EQ(command.box.width, frame.measure.measure(command.text, config).width) << command.text;
            words.push_back(wordsIn(command.text));
        }
        EXPECT_EQ(words, testCase.wordsPerLine);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front().text, testCase.firstLine);
        // The configured line height of 17 counts here and not the measured 14.
        EXPECT_EQ(frame.box("box").height, 17.0f * static_cast<float>(testCase.wordsPerLine.size()));
    }
}

// Measures twice as wide as FixedMeasure.
class WideMeasure final : public TextMeasure {
public:
    Dimensions measure(std::string_view text, const TextConfig& config) const override
    {
        const Dimensions narrow = FixedMeasure{}.measure(text, config);
        return {narrow.width * 2, narrow.height};
    }
};

// Seven characters give 49 and ten give 70, so the kept width must follow the bytes and not the
// address of the buffer. The wide measure then gives 140 for an unchanged text, so a new measure
// must also put the kept widths out of use.
TEST(Layout, TextsAreMeasuredAgainWhenTheirBytesOrMeasureChange)
{
    Frame frame;
    std::string buffer = "abc def";
    auto declare = [&](Layout& layout) {
        Element element(layout, sized("box", fit(), fit()));
        layout.text(buffer, plainText(WrapMode::Words));
    };
    frame.run(declare);
    EXPECT_EQ(frame.box("box").width, 49);
    buffer.replace(0, 3, "abcdef"); // the same buffer, other bytes
    frame.run(declare);
    EXPECT_EQ(frame.box("box").width, 70);
    const WideMeasure wide;
    frame.layout.setMeasure(wide);
    frame.run(declare);
    EXPECT_EQ(frame.box("box").width, 140);
}

TEST(Layout, LinesSitInTheirLineHeightAndAlign)
{
    Frame frame;
    TextConfig config = plainText(WrapMode::Newlines);
    // A line is 14 high and sits in the middle of its 20, so there are 3 units above it: the lines
    // start at 3 and 20 + 3 = 23.
    config.lineHeight = 20;
    // Alignment works within the text's own width, 28 for "abcd", and not within the 100 of the
    // box. "ab" is 14 wide and therefore starts at 14.
    config.align = TextAlign::Right;
    const auto commands = frame.run([&](Layout& layout) {
        Element element(layout, sized("box", fixed(100), fit()));
        layout.text("ab\nabcd", config);
    });
    ASSERT_EQ(commands.size(), 2u);
    // A text grows to its widest line; each line sits centred in its 20.
    EXPECT_EQ(commands[0].box, (Box{14, 3, 14, 14}));
    EXPECT_EQ(commands[1].box, (Box{0, 23, 28, 14}));
}

TEST(Layout, CommandsComeInDrawingOrder)
{
    Frame frame;
    // These serve as addresses to recognise in the commands; their values are not used.
    int image = 0, custom = 0, user = 0;
    const auto commands = frame.run([&](Layout& layout) {
        ElementDeclaration pane = sized("pane", fixed(200), fixed(100));
        pane.background = {1, 2, 3, 255};
        pane.cornerRadius = CornerRadius::all(4);
        pane.border = {{9, 9, 9, 255}, BorderWidth::outside(1)};
        pane.clip.vertical = true;
        pane.userData = &user;
        Element element(layout, pane);
        ElementDeclaration icon = sized("icon", fixed(16), fixed(16));
        icon.image = &image;
        // On an element with an image the background travels as the colour of the image command
        // and gives no rectangle of its own.
        icon.background = {5, 5, 5, 255};
        leaf(layout, icon);
        ElementDeclaration panel = sized("panel", fixed(10), fixed(10));
        panel.custom = &custom;
        leaf(layout, panel);
        ElementDeclaration hidden = sized("hidden", fixed(10), fixed(10));
        leaf(layout, hidden); // transparent: draws nothing
        ElementDeclaration top = sized("top", fixed(10), fixed(10));
        // Although declared inside the pane, this element attaches to the root. It is drawn after
        // the pane's scissor has ended and is not clipped by it.
        top.floating.attachTo = AttachTo::Root;
        top.floating.zIndex = 5;
        top.background = {7, 7, 7, 255};
        leaf(layout, top);
    });
    std::vector<CommandKind> kinds;
    for (const RenderCommand& command : commands) kinds.push_back(command.kind);
    // The pane's background comes before its scissor and its border after the children, still
    // inside the scissor. The layer with z-index 5 comes last.
    EXPECT_EQ(kinds, (std::vector<CommandKind>{CommandKind::Rectangle, CommandKind::ScissorStart, CommandKind::Image,
                                               CommandKind::Custom, CommandKind::Border, CommandKind::ScissorEnd,
                                               CommandKind::Rectangle}));
    EXPECT_EQ(commands[0].userData, &user);
    EXPECT_EQ(commands[0].cornerRadius, CornerRadius::all(4));
    EXPECT_EQ(commands[2].data, &image);
    EXPECT_EQ(commands[2].colour, (Colour{5, 5, 5, 255}));
    EXPECT_EQ(commands[3].data, &custom);
    // The end of the scissor carries the pane's id, so it can be traced to the element that clips.
    EXPECT_EQ(commands[5].id, makeId("pane").id);
    EXPECT_EQ(commands[6].zIndex, 5);
}

// Content of 1000 in a pane of 300 can move to -700 at most. The changes add up and are then held
// in range: -150, then -3150 held at -700, then 2300 held at 0. Content of 301 has one unit to
// move.
TEST(Layout, ScrollsTheContainerUnderThePointerWithinItsContent)
{
    struct Case {
        float contentHeight;
        std::vector<float> deltas;
        std::vector<float> positions;
        std::optional<float> thumbHeight;
    };
    const std::vector<Case> cases = {
        {1000, {-150, -3000, 3000}, {-150, -700, 0}, 88.8f},
        {301, {-150}, {-1}, std::nullopt}, // scrolls its one unit, yet shows no bar
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.contentHeight);
        Frame frame;
        auto declare = [&](Layout& layout) {
            ElementDeclaration pane = sized("pane", fixed(200), fixed(300));
            pane.clip.vertical = true;
            pane.layout.direction = Direction::TopToBottom;
            Element element(layout, pane);
            layout.open(sized("content", fixed(100), fixed(testCase.contentHeight)));
            layout.close();
        };
        // The child offset is set after open, from the pane's kept position.
        auto declareScrolled = [&](Layout& layout) {
            ElementDeclaration pane = sized("pane", fixed(200), fixed(300));
            pane.clip.vertical = true;
            // The position is read through its pointer when the pane was found; otherwise the pane
            // starts unscrolled.
            pane.clip.childOffset = layout.scrollData(makeId("pane")).found
                                        ? *layout.scrollData(makeId("pane")).position
                                        : Vec2{};
            Element element(layout, pane);
            leaf(layout, sized("content", fixed(100), fixed(testCase.contentHeight)));
        };
        // The first frame makes the pane and its content size known, without which the layout
        // would have nothing to scroll.
        frame.run(declare);
        // The wheel moves the container under the pointer, so the pointer has to be inside the
        // pane.
        frame.layout.setPointer({50, 50}, false);
        for (size_t i = 0; i < testCase.deltas.size(); ++i) {
            // Scrolling comes before the frame, so the new position is already in the boxes of the
            // frame that follows.
            frame.layout.updateScroll({0, testCase.deltas[i]});
            frame.run(declareScrolled);
            const ScrollData data = frame.layout.scrollData(makeId("pane"));
            ASSERT_TRUE(data.found);
            EXPECT_EQ(data.position->y, testCase.positions[i]);
            EXPECT_EQ(frame.box("content").y, testCase.positions[i]);
        }
        const ScrollData data = frame.layout.scrollData(makeId("pane"));
        *data.position = {0, 0};
        // The position was set back to the top through the pointer, so the thumb must start where
        // the track does. The track leaves 2 units free at the top, bottom and right: 300 - 4 =
        // 296 high, and x 200 - 2 - 6 = 192. The thumb takes the visible share of it, 296 * 300 /
        // 1000 = 88.8.
        const std::optional<Scrollbar> bar = scrollbarOf(frame.box("pane"), data, true);
        EXPECT_EQ(bar.has_value(), testCase.thumbHeight.has_value());
        if (bar && testCase.thumbHeight) {
            EXPECT_EQ(bar->track, (Box{192, 2, 6, 296}));
            EXPECT_FLOAT_EQ(bar->thumb.height, *testCase.thumbHeight);
            EXPECT_EQ(bar->thumb.y, 2);
        }
        // The same pane gives no bar when the last argument is false, whatever its content.
        EXPECT_FALSE(scrollbarOf(frame.box("pane"), data, false).has_value());
    }
}

// The track starts at 102 and is 296 high, and the thumb of 88.8 leaves 207.2 to travel. The
// pointer holds the thumb 44.4 below its top, so 102 + 44.4 means position 0 and half the travel
// further down means -350, half of the 700 that can scroll. Pointers beyond either end stay at 0
// or -700.
TEST(Layout, DraggingTheThumbPinsAtEitherEnd)
{
    ScrollData data;
    Vec2 position;
    // ScrollData points at a position kept elsewhere, so the test has to supply one that lives as
    // long as the data.
    data.position = &position;
    data.visible = {200, 300};
    data.content = {200, 1000};
    data.vertical = data.found = true;
    const Box pane{0, 100, 200, 300};
    struct Case {
        float pointer;
        float expected;
    };
    for (const Case& c : {Case{0, 0}, Case{102 + 44.4f, 0}, Case{2000, -700}, Case{102 + 44.4f + 207.2f / 2, -350}})
        EXPECT_NEAR(draggedScrollPosition(pane, data, true, c.pointer, 44.4f), c.expected, 0.01f) << c.pointer;
}

TEST(Layout, PointerOverAnswersFromThePreviousLayout)
{
    Frame frame;
    auto button = [](float x) {
        return [x](Layout& layout) {
            ElementDeclaration outer = sized("outer", grow(), grow());
            outer.layout.padding.left = x;
            Element element(layout, outer);
            leaf(layout, sized("button", fixed(100), fixed(50)));
        };
    };
    frame.run(button(0));
    frame.layout.setPointer({10, 10}, true);
    bool overWhileDeclaring = false;
    frame.run([&](Layout& layout) {
        // The frame has begun and the button is not yet declared in it, so this answer has to come
        // from the frame before, where the button lay at 0.
        overWhileDeclaring = layout.pointerOver(makeId("button"));
        button(200)(layout);
    });
    EXPECT_TRUE(overWhileDeclaring);
    // The pointer was not set again: the finished frame alone moved the button to 200, away from
    // the pointer at 10. The outer element still fills the frame beneath it.
    EXPECT_FALSE(frame.layout.pointerOver(makeId("button")));
    EXPECT_TRUE(frame.layout.pointerOver(makeId("outer")));
}

// The layer covers y 50 to 70 over the button, so a pointer at 60 is inside both and the capture
// setting decides whether the button counts. The hidden row lies at y 100 to 200, below the pane's
// clip, so a pointer at 150 is inside its box and still not over it.
TEST(Layout, PointerRespectsClipsAndCapturingLayers)
{
    struct Case {
        std::string what;
        Vec2 pointer;
        PointerCapture capture;
        bool overButton;
        bool overLayer;
    };
    const std::vector<Case> cases = {
        {"over the button", {10, 10}, PointerCapture::Capture, true, false},
        {"a capturing layer hides what lies beneath", {10, 60}, PointerCapture::Capture, false, true},
        {"a passing-through layer does not", {10, 60}, PointerCapture::Passthrough, true, true},
        {"a row scrolled out of its clip is under nothing", {10, 150}, PointerCapture::Capture, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Frame frame;
        frame.run([&](Layout& layout) {
            ElementDeclaration pane = sized("pane", fixed(100), fixed(100));
            pane.clip.vertical = true;
            pane.layout.direction = Direction::TopToBottom;
            Element element(layout, pane);
            leaf(layout, sized("button", fixed(100), fixed(100)));
            leaf(layout, sized("hidden", fixed(100), fixed(100)));
            ElementDeclaration layer = sized("layer", fixed(50), fixed(20));
            layer.floating.attachTo = AttachTo::Root;
            layer.floating.offset = {0, 50};
            layer.floating.pointerCapture = testCase.capture;
            leaf(layout, layer);
        });
        frame.layout.setPointer(testCase.pointer, false);
        EXPECT_EQ(frame.layout.pointerOver(makeId("button")), testCase.overButton);
        EXPECT_EQ(frame.layout.pointerOver(makeId("layer")), testCase.overLayer);
        EXPECT_FALSE(frame.layout.pointerOver(makeId("hidden")));
    }
}

TEST(Layout, DeclarationFaultsWarnAndTheLayoutGoesOn)
{
    struct Case {
        std::string what;
        std::function<void(Layout&)> declare;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"a close too many", [](Layout& layout) { layout.close(); }, "layout: an element closed that was not open"},
        {"a repeated id",
         [](Layout& layout) {
             leaf(layout, sized("twin", fixed(1), fixed(1)));
             leaf(layout, sized("twin", fixed(1), fixed(1)));
         },
         "layout: two elements share the id twin"},
        {"an element left open", [](Layout& layout) { layout.open(sized("open", fixed(1), fixed(1))); },
         "layout: a frame ended with elements still open"},
        {"a floating element on a missing one",
         [](Layout& layout) {
             ElementDeclaration lost = sized("lost", fixed(1), fixed(1));
             lost.floating.attachTo = AttachTo::Element;
             lost.floating.target = makeId("nowhere");
             leaf(layout, lost);
         },
         "layout: a floating element attached to a missing element nowhere"},
        {"too many elements",
         [](Layout& layout) {
             for (uint32_t i = 0; i < 20; ++i) {
                 ElementDeclaration many = sized("many", fixed(1), fixed(1));
                 // The ids differ by their index; otherwise the warning about a shared id would
                 // come before the one about the limit.
                 many.id = makeId("many", i);
                 leaf(layout, many);
             }
         },
         "layout: more than 8 elements in a frame; the rest are left out"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        FixedMeasure measure;
        // A limit of 8 elements lets the last case pass it with 20.
        Layout layout(measure, std::pmr::get_default_resource(), {8, 4});
        layout.setDimensions({100, 100});
        // The capture starts before the frame, so warnings given while declaring and at the end
        // both land in it.
        log::Capture capture;
        layout.begin();
        testCase.declare(layout);
        layout.end();
        // Ends the test when nothing was logged, since front() needs at least one line.
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(capture.lines().front(), "warning: " + testCase.warning);
        // The same frame again warns again.
        const size_t firstFrame = capture.lines().size();
        layout.begin();
        testCase.declare(layout);
        layout.end();
        // Twice the lines means that the layout neither stays silent about a fault it has already
        // reported nor carries the first frame's fault into the second.
        ASSERT_EQ(capture.lines().size(), 2 * firstFrame);
        EXPECT_EQ(capture.lines()[firstFrame], "warning: " + testCase.warning);
        // The next frame lays out as usual.
        layout.begin();
        leaf(layout, sized("after", fixed(10), fixed(10)));
        layout.end();
        // Elements left open or left out earlier must not shift this one: it is the first of its
        // frame and lies at the origin.
        EXPECT_EQ(layout.elementBox(makeId("after")), (Box{0, 0, 10, 10}));
    }
}

// The first frame may allocate from the counting resource, and the three like it must manage with
// what that left. At 900 wide a line holds 12 of the 30 words, so each row's text has three lines
// to keep.
TEST(Layout, LaterFramesAllocateNothing)
{
    fixtures::CountingResource counting;
    FixedMeasure measure;
    Layout layout(measure, &counting);
    layout.setDimensions({900, 620});
    const std::string description = nineLetterWords(30);
    auto frame = [&] {
        layout.setPointer({40, 40}, false);
        layout.updateScroll({0, -30});
        layout.begin();
        {
            ElementDeclaration pane = sized("pane", grow(), grow());
            pane.clip.vertical = true;
            pane.clip.childOffset = layout.scrollOffset();
            pane.layout.direction = Direction::TopToBottom;
            Element element(layout, pane);
            for (uint32_t row = 0; row < 40; ++row) {
                ElementDeclaration declaration;
                // The row number goes into the id, so forty rows of the same name do not count as
                // repeated.
                declaration.id = makeId("row", row);
                declaration.layout.sizing.width = grow();
                declaration.background = {1, 1, 1, 255};
                Element rowElement(layout, declaration);
                layout.text(description, plainText(WrapMode::Words));
            }
        }
        layout.end();
    };
    frame();
    const size_t afterFirst = counting.allocations;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(counting.allocations, afterFirst);
    // Guards against a frame that drew next to nothing and for that reason allocated nothing.
    EXPECT_GT(layout.commands().size(), 40u);
}

TEST(Layout, TextsChangingEveryFrameSettleWithoutAllocating)
{
    // Words of texts no longer declared are dropped now and then, so a
    // counter shown in every frame stops needing room after a while.
    fixtures::CountingResource counting;
    FixedMeasure measure;
    Layout layout(measure, &counting);
    layout.setDimensions({900, 620});
    std::string counter;
    const std::string description = nineLetterWords(30);
    size_t settled = 0;
    for (int i = 0; i < 400; ++i) {
        // Taken before frame 200 is laid out, so the last 200 of the 400 frames must not allocate
        // at all.
        if (i == 200) settled = counting.allocations;
        // This string uses the ordinary heap and not the layout's resource, so its own growth is
        // not counted.
        counter = "frame " + std::to_string(i) + " of many words";
        layout.begin();
        {
            ElementDeclaration box = sized("box", fixed(100), fit());
            box.layout.direction = Direction::TopToBottom;
            Element element(layout, box);
            layout.text(description, plainText(WrapMode::Words));
            layout.text(counter, plainText(WrapMode::Words));
        }
        const std::span<const RenderCommand> commands = layout.end();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back().text, "many words");
        // "frame 0 of many" would need 105 units in a box of 100, while even "frame 399 of" needs
        // just 84, so the line breaks after "of" whatever the number. The counter is declared
        // last, so its two lines are the last two commands.
        EXPECT_EQ(commands[commands.size() - 2].text, "frame " + std::to_string(i) + " of");
    }
    EXPECT_EQ(counting.allocations, settled);
}

} // namespace
} // namespace qm::launcher::layout
