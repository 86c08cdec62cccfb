// The render walk and its shapes on a canvas that records the calls.
#include "launcher/render_walk.h"
#include "launcher/shapes.h"

#include "launcher/text/faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qm::launcher {
namespace {

// Runs lists of layout commands through drawCommands onto a canvas that draws nothing and records
// the calls it gets, then compares the records with those expected. One record type serves the
// different canvas methods, and values a method does not have stay empty or zero. A walk records a
// clear and a clip removal first and another clip removal last, so the call of a single shape is
// the third. The font atlas that the walk needs is baked once and shared. The test of corner radii
// calls the outline function directly and needs no canvas.
struct Call {
    std::string what;
    std::vector<layout::Box> boxes;
    size_t vertices = 0;
    size_t indices = 0;
    std::optional<platform::Rect> clip;
    layout::Colour colour;
};

class RecordingCanvas final : public Canvas {
public:
    std::vector<Call> calls;

    void clear(layout::Colour colour) override { calls.push_back({"clear", {}, 0, 0, {}, colour}); }
    void fillRects(std::span<const layout::Box> boxes, layout::Colour colour) override
    {
        // The boxes are copied, because a span does not keep its elements alive after the call.
        calls.push_back({"rects", {boxes.begin(), boxes.end()}, 0, 0, {}, colour});
    }
    void triangles(std::span<const platform::Vertex> vertices, std::span<const int> indices) override
    {
        calls.push_back({"triangles", {}, vertices.size(), indices.size(), {}, {}});
    }
    // The first box is not recorded, so a test can compare where a glyph goes but not which part
    // of the atlas it shows.
    void glyph(const layout::Box&, const layout::Box& destination, layout::Colour colour) override
    {
        calls.push_back({"glyph", {destination}, 0, 0, {}, colour});
    }
    void picture(const void*, const layout::Box& destination, layout::Colour tint, float) override
    {
        calls.push_back({"picture", {destination}, 0, 0, {}, tint});
    }
    // A question, not a drawing call, so it leaves no record and does not disturb the counts. Any
    // picture that is not null is 48 by 48, which keeps the fitted sizes easy to work out.
    layout::Dimensions pictureSize(const void* picture) const override
    {
        return picture != nullptr ? layout::Dimensions{48.0f, 48.0f} : layout::Dimensions{};
    }
    // An empty rectangle is recorded as such and means that clipping is off.
    void clip(const std::optional<platform::Rect>& rect) override { calls.push_back({"clip", {}, 0, 0, rect, {}}); }

    // Keeps the order of the calls, so an index counts within one kind. The result is a copy and
    // does not follow later calls.
    std::vector<Call> of(std::string_view what) const
    {
        std::vector<Call> out;
        for (const Call& call : calls)
            if (call.what == what) out.push_back(call);
        return out;
    }
};

const text::FontAtlas& fonts()
{
    // A local static, so the atlas is baked at scale 1 on the first call and reused by the later
    // ones.
    static const std::unique_ptr<text::FontAtlas> atlas = [] {
        auto baked = text::FontAtlas::bake(text::embeddedFaces(), 1.0f, text::atlasSideFor(1.0f));
        return baked ? std::move(*baked) : nullptr;
    }();
    return *atlas;
}

layout::RenderCommand command(layout::CommandKind kind, layout::Box box)
{
    layout::RenderCommand c;
    c.kind = kind;
    c.box = box;
    // A colour unlike white, so that a test can tell a command's own colour from an untinted
    // picture's.
    c.colour = {10, 20, 30, 255};
    return c;
}

TEST(LauncherShapes, ACornerRadiusIsCappedAtHalfTheShorterSide)
{
    const layout::Box box{0, 0, 24, 24};
    // The sides are 24, so half of the shorter one is 12. At that radius the corners meet and the
    // outline is a circle around (12, 12). Radius 20 has to be cut to 12 and give the very same
    // points.
    const auto circle = roundedOutline(box, layout::CornerRadius::all(12.0f), 0.0f);
    EXPECT_EQ(roundedOutline(box, layout::CornerRadius::all(20.0f), 0.0f), circle);
    for (const platform::FPoint& p : circle)
        EXPECT_NEAR(std::hypot(p.x - 12.0f, p.y - 12.0f), 12.0f, 1e-4f);
    // Grown outwards by 0.6 it is still a circle, of radius 12.6.
    for (const platform::FPoint& p : roundedOutline(box, layout::CornerRadius::all(12.0f), 0.6f))
        EXPECT_NEAR(std::hypot(p.x - 12.0f, p.y - 12.0f), 12.6f, 1e-4f);
    // A corner without radius stays square when grown.
    const auto square = roundedOutline({10, 10, 20, 20}, {}, 1.0f);
    // The corner at (10, 10) moves by 1 on both axes, to (9, 9), instead of being rounded to stay
    // 1 away from where it was.
    EXPECT_EQ(square.front(), (platform::FPoint{9.0f, 9.0f}));
}

TEST(LauncherRenderWalk, ShapesBecomeTheirCalls)
{
    layout::RenderCommand rounded = command(layout::CommandKind::Rectangle, {0, 0, 40, 20});
    rounded.cornerRadius = layout::CornerRadius::all(4.0f);
    layout::RenderCommand ring = command(layout::CommandKind::Border, {0, 0, 40, 20});
    ring.cornerRadius = layout::CornerRadius::all(4.0f);
    ring.borderWidth = layout::BorderWidth::outside(1.0f);
    layout::RenderCommand uneven = ring;
    // The fourth width, the bottom one, is 2 where the other sides have 1. With no single width
    // the border is drawn as four plain rectangles, although the corner radius is still set.
    uneven.borderWidth = {1.0f, 1.0f, 1.0f, 2.0f, 0.0f};
    struct Case {
        const char* name;
        layout::RenderCommand command;
        std::string call;
        size_t vertices;
        size_t indices;
        size_t boxes;
    };
    // Square shapes become rectangles and round ones triangles. Indices come in threes, so 324 are
    // 108 triangles over 73 vertices and 648 are 216 over 144. The counts are exact, so a change
    // in how the outlines are divided shows up here.
    const Case cases[] = {
        {"square rectangle", command(layout::CommandKind::Rectangle, {1, 2, 3, 4}), "rects", 0, 0, 1},
        {"rounded rectangle", rounded, "triangles", 73, 324, 0},
        {"rounded even border", ring, "triangles", 144, 648, 0},
        {"rounded uneven border", uneven, "rects", 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas canvas;
        drawCommands(canvas, fonts(), {&c.command, 1}, {}, nullptr);
        ASSERT_EQ(canvas.calls.size(), 4u); // clear, no clip, the shape, no clip
        const Call& call = canvas.calls[2];
        EXPECT_EQ(call.what, c.call);
        EXPECT_EQ(call.vertices, c.vertices);
        EXPECT_EQ(call.indices, c.indices);
        EXPECT_EQ(call.boxes.size(), c.boxes);
    }
    RecordingCanvas canvas;
    drawCommands(canvas, fonts(), {&uneven, 1}, {}, nullptr);
    // The box is 20 high and its bottom side 2, so that side starts at 20 - 2 = 18. It runs the
    // full width of 40, corners included.
    EXPECT_EQ(canvas.calls[2].boxes[1], (layout::Box{0, 18, 40, 2})); // the bottom side, 2 wide
}

TEST(LauncherRenderWalk, ClipsNestWithinTheOuterOne)
{
    struct Case {
        const char* name;
        layout::Box inner;
        platform::Rect expected;
    };
    // The position is rounded down and the size up, each by itself: 10.5 becomes 10, 20.2 becomes
    // 21 and 5 stays 5. A clip across the edge is cut to what is left, 100 - 90 = 10. One wholly
    // outside keeps its position and gets size 0, not a negative one.
    const Case cases[] = {
        {"inside", {10.5f, 10.5f, 20.2f, 5.0f}, {10, 10, 21, 5}},
        {"across the edge", {90, 90, 50, 50}, {90, 90, 10, 10}},
        {"outside", {200, 200, 10, 10}, {200, 200, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout::RenderCommand commands[] = {
            command(layout::CommandKind::ScissorStart, {0, 0, 100, 100}),
            command(layout::CommandKind::ScissorStart, c.inner),
            command(layout::CommandKind::ScissorEnd, {}),
            command(layout::CommandKind::ScissorEnd, {}),
        };
        RecordingCanvas canvas;
        drawCommands(canvas, fonts(), commands, {}, nullptr);
        const std::vector<Call> clips = canvas.of("clip");
        // In order: none at the start, the outer clip, the inner one, the outer again when the
        // inner ends, none when the outer ends, and none once more after the walk.
        ASSERT_EQ(clips.size(), 6u);
        EXPECT_EQ(clips[1].clip, (platform::Rect{0, 0, 100, 100}));
        EXPECT_EQ(clips[2].clip, c.expected);
        EXPECT_EQ(clips[3].clip, (platform::Rect{0, 0, 100, 100}));
        EXPECT_FALSE(clips[4].clip.has_value());
    }
}

TEST(LauncherRenderWalk, BarsAreDrawnWhenTheirContainersClipEnds)
{
    layout::RenderCommand start = command(layout::CommandKind::ScissorStart, {0, 0, 100, 100});
    start.id = 7;
    layout::RenderCommand end = command(layout::CommandKind::ScissorEnd, {});
    end.id = 7;
    const layout::RenderCommand commands[] = {start, end};
    // A bar finds its container by the id that the clip commands carry. No command here has id 8,
    // so the second bar is not drawn.
    const ScrollBar bars[] = {
        {{.id = 7}, {{92, 2, 6, 96}, {92, 2, 6, 30}, true}, true},
        {{.id = 8}, {{2, 92, 96, 6}, {2, 92, 30, 6}, false}, false},
    };
    RecordingCanvas canvas;
    drawCommands(canvas, fonts(), commands, bars, nullptr);
    // The track and the thumb of container 7 only.
    EXPECT_EQ(canvas.of("triangles").size(), 2u);
}

TEST(LauncherRenderWalk, IconsAreTintedAndFitTheirBox)
{
    // The canvas does not read through this pointer. It needs an address that is not null, so that
    // the picture has a size.
    static const int picture = 0;
    layout::RenderCommand icon = command(layout::CommandKind::Image, {10, 10, 24, 12});
    icon.data = &picture;
    icon.colour = {1, 2, 3, 255};
    layout::RenderCommand tinted = icon;
    // The address itself is the sign to tint. Without it the picture is drawn in white, whatever
    // colour the command has.
    tinted.userData = &kTintMarker;
    const layout::RenderCommand commands[] = {icon, tinted};
    RecordingCanvas canvas;
    drawCommands(canvas, fonts(), commands, {}, nullptr);
    const std::vector<Call> pictures = canvas.of("picture");
    ASSERT_EQ(pictures.size(), 2u);
    // The picture is square and the box 24 by 12, so the height limits it to 12 by 12. Centred, it
    // starts at 10 + (24 - 12) / 2 = 16.
    EXPECT_EQ(pictures[0].boxes[0], (layout::Box{16, 10, 12, 12}));
    EXPECT_EQ(pictures[0].colour, (layout::Colour{255, 255, 255, 255}));
    EXPECT_EQ(pictures[1].colour, (layout::Colour{1, 2, 3, 255}));
}

TEST(LauncherRenderWalk, BrokenTextDrawsItsPiecesAsQuestionMarks)
{
    layout::RenderCommand broken = command(layout::CommandKind::Text, {0, 0, 100, 20});
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    broken.text = "a\xFF" "b";
    broken.fontSize = 13;
    layout::RenderCommand plain = broken;
    plain.text = "a?b";
    RecordingCanvas a, b;
    drawCommands(a, fonts(), {&broken, 1}, {}, nullptr);
    drawCommands(b, fonts(), {&plain, 1}, {}, nullptr);
    ASSERT_EQ(a.of("glyph").size(), 3u);
    // Equal destinations mean that the broken byte takes up the same space as a question mark and
    // that the b behind it lands in the same place.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a.of("glyph")[i].boxes, b.of("glyph")[i].boxes);
}

} // namespace
} // namespace qm::launcher
