// The HUD's pictures drawn through the hidden renderer and read back: the
// side frames in the margins, the buttons' shutter frames and pressed
// pictures, the hover corners. Every frame of the fixture sets is one colour.
#include "ui/hud/button_pictures.h"
#include "ui/hud/hover_corners.h"
#include "ui/hud/side_frame.h"

#include "ui/text/text_canvas.h"

#include "solid_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

using textTests::Rgb;
using textTests::rgbOf;
using namespace solid;


// A frame has three rows of pieces, each of two corners and, where room is left, a middle: nine
// pieces or six. At a width of 10 the two corners of 11.55 do not fit, so each takes half, 5.
// Without that the middle's width would be 10 − 23.1, below zero.
TEST(SideFrame, NinePiecesNeverGoNegative)
{
    // 33 × 0.35 = 11.55 per corner, 23.1 for two.
    const struct {
        const char* what;
        float width;
        size_t pieces;
        float cornerWidth;
    } cases[] = {
        {"a wide margin has a middle", 80.0f, 9, 11.55f},
        {"exactly two corners", 23.1f, 6, 11.55f},
        {"a narrow margin shares itself between the corners", 10.0f, 6, 5.0f},
        {"one pixel", 1.0f, 6, 0.5f},
    };
    for (const auto& c : cases) {
        const FramePieces frame = ninePieces(100.0f, 120.0f, {5.0f, 428.0f, c.width, 52.0f});
        // Stops the test on a wrong count, because the loop and the checks on piece 0 below go by
        // it.
        ASSERT_EQ(frame.count, c.pieces) << c.what;
        float covered = 0.0f;
        for (size_t i = 0; i < frame.count; ++i) {
            const FramePiece& piece = frame.pieces[i];
            EXPECT_GT(piece.to.w, 0.0f) << c.what;
            EXPECT_GT(piece.to.h, 0.0f) << c.what;
            EXPECT_GE(piece.to.x, 5.0f) << c.what;
            EXPECT_LE(piece.to.x + piece.to.w, 5.0f + c.width + 1e-4f) << c.what;
            // Only the top row's pieces start exactly at the target's y, so their widths must add
            // up to the margin: 11.55 + 56.9 + 11.55 = 80 for the wide case.
            if (piece.to.y == 428.0f) covered += piece.to.w;
        }
        EXPECT_NEAR(frame.pieces[0].to.w, c.cornerWidth, 1e-4f) << c.what;
        // The part taken from the texture stays 33 wide even when the corner drawn is narrower: a
        // tight margin squeezes the corner and does not crop it.
        EXPECT_NEAR(frame.pieces[0].from.w, 33.0f, 1e-4f) << c.what;
        EXPECT_NEAR(covered, c.width, 1e-3f) << c.what << ": the top row spans the margin";
    }
    const FramePieces frame = ninePieces(100.0f, 120.0f, {0.0f, 0.0f, 80.0f, 52.0f});
    // Piece 4 of nine is the centre. It takes what the corners leave of the 100 × 120 texture: 100
    // − 2 × 33 = 34 wide and 120 − 2 × 45 = 30 high.
    EXPECT_NEAR(frame.pieces[4].from.x, 33.0f, 1e-4f);
    EXPECT_NEAR(frame.pieces[4].from.w, 34.0f, 1e-4f) << "the middle of the texture";
    EXPECT_NEAR(frame.pieces[4].from.h, 30.0f, 1e-4f);
    // The drawn corners are 45 × 0.35 = 15.75 high, so the centre gets 52 − 31.5 = 20.5.
    EXPECT_NEAR(frame.pieces[4].to.h, 52.0f - 2.0f * 45.0f * 0.35f, 1e-4f);
}

class HudPictures : public textTests::TextCanvas {
protected:
    // Makes a texture of one opaque colour, so that a pixel read back tells at once whether the
    // texture was drawn there.
    platform::Texture solidTexture(int width, int height, Rgb colour)
    {
        // Four bytes a pixel, all 255 at first. The loop writes the three colours and leaves the
        // fourth byte, alpha, fully opaque.
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = colour[0];
            pixels[i + 1] = colour[1];
            pixels[i + 2] = colour[2];
        }
        Result<platform::Texture> texture = platform::Texture::fromRgba(renderer(), width, height, pixels);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
        // returns a texture cannot do.
        EXPECT_TRUE(texture.ok());
        return std::move(texture).value();
    }
};

// The frame's place and the viewport both count the vertical margin twice: with −200 the
// viewport's y is −400 and the frame goes from 428 to 28. The horizontal margin counts once, as
// the frame's width and the viewport's x.
TEST_F(HudPictures, SideFramesFillTheMargins)
{
    const platform::Texture plate = solidTexture(100, 120, {200, 100, 50});
    const struct {
        const char* what;
        platform::FPoint margins;
        std::optional<platform::Rect> inked;  // the left frame: the right one lies past the 640-wide target
        std::optional<platform::Rect> viewport;  // none: left as the test set it
    } cases[] = {
        {"no margins, nothing and the viewport untouched", {}, std::nullopt, std::nullopt},
        {"a narrow margin", {6.0f, 0.0f}, platform::Rect{0, 428, 6, 52}, platform::Rect{6, 0, 640, 480}},
        {"a vertical margin lowers them", {30.0f, -200.0f}, platform::Rect{0, 28, 30, 52},
         platform::Rect{30, -400, 640, 480}},
    };
    for (const auto& c : cases) {
        platform::Rect after{};
        const textTests::Picture shown = draw([&] {
            // An odd little rectangle that no margin here would produce, so a viewport left alone
            // can be told from one that was set.
            const platform::Rect start{1, 2, 3, 4};
            ASSERT_TRUE(renderer().setViewport(&start).ok());
            ASSERT_TRUE(drawSideFrames(renderer(), &plate, c.margins).ok()) << c.what;
            // Read inside the callback, straight after the call, so that it is the viewport
            // drawSideFrames left behind.
            after = renderer().viewport();
        });
        EXPECT_EQ(shown.inked(), c.inked) << c.what;
        EXPECT_EQ(after, c.viewport.value_or(platform::Rect{1, 2, 3, 4})) << c.what;
        if (c.inked) {
            // The first sample lies in the frame's second line at the left edge; the second lies
            // 320 pixels past the margin, inside the interface, and must stay black.
            EXPECT_EQ(shown.at(0, c.inked->y + 1), (Rgb{200, 100, 50})) << c.what;
            EXPECT_EQ(shown.at(static_cast<int>(c.margins.x) + 320, c.inked->y + 1), (Rgb{0, 0, 0}))
                << c.what << ": the interface between the frames is left alone";
        }
    }
    // Without a texture the call still reports success, though there are margins to fill.
    const textTests::Picture none = draw([&] { ASSERT_TRUE(drawSideFrames(renderer(), nullptr, {20.0f, 0.0f}).ok()); });
    EXPECT_EQ(none.inked(), std::nullopt) << "no texture, no frames";
}

// The shutter and the pressed look are separate options: a row may have one and lack the other, as
// the rows of the next test do.
rows::PanelPlaceRow buttonRow(uint8_t button, rows::PanelRect rect, std::optional<rows::Vec2> shutter,
                              std::optional<rows::PressedLook> pressed = std::nullopt)
{
    rows::PanelPlaceRow row;
    row.button = button;
    row.rect = rect;
    row.shutter = shutter;
    row.pressed = pressed;
    return row;
}

// Panel y 5 appears at screen y 417, an offset of 412. The shutter's position is cut down to a
// frame number, so 1.9 still shows frame 1 and only 2.0 shows frame 2.
TEST_F(HudPictures, ButtonsShowTheirShutterFrames)
{
    // Frames 0 red 10 × 10, 1 green 8 × 6, 2 blue 4 × 4, 3 white 5 × 5.
    TextureSet& hud = solidSet({{10, 10, kRed}, {8, 6, kGreen}, {4, 4, kBlue}, {5, 5, kWhite}});
    // Row 1 has no shutter and so shows nothing until it is pressed; its pressed look is frame 3,
    // the white one.
    const std::vector<rows::PanelPlaceRow> rows{
        buttonRow(0, {20, 5, 40, 30}, rows::Vec2{1, 2}),
        buttonRow(1, {100, 5, 140, 30}, std::nullopt, rows::PressedLook{3, 4}),
        buttonRow(2, {200, 10, 240, 30}, rows::Vec2{7, 9}),  // past the set: skipped
    };
    const struct {
        const char* what;
        float shutter;
        std::optional<uint8_t> pressed, hovered;
        std::vector<std::pair<platform::Rect, Rgb>> shown;
    } cases[] = {
        {"open", 1.0f, {}, {}, {{{20, 417, 8, 6}, rgbOf(kGreen)}}},
        {"half way still shows the open frame", 1.9f, {}, {}, {{{20, 417, 8, 6}, rgbOf(kGreen)}}},
        {"closed", 2.0f, {}, {}, {{{20, 417, 4, 4}, rgbOf(kBlue)}}},
        {"held and hovered", 1.0f, 1, 1, {{{20, 417, 8, 6}, rgbOf(kGreen)}, {{104, 418, 5, 5}, rgbOf(kWhite)}}},
        {"held elsewhere", 1.0f, 1, 0, {{{20, 417, 8, 6}, rgbOf(kGreen)}}},
    };
    for (const auto& c : cases) {
        HudBarState bar;
        // Marks the positions as filled, so that drawButtons keeps those set below and does not
        // replace them with the open frames, as it does for the unfilled bar at the end.
        bar.shuttersFilled = true;
        bar.shutters[0] = c.shutter;
        // Frame 7 does not exist in a set of four. The row has to be passed over without making
        // the call fail or stopping the others.
        bar.shutters[2] = 7.0f;
        // The pressed picture needs the same button both held and hovered; with button 1 held and
        // button 0 hovered it stays away.
        bar.pressedButton = c.pressed;
        bar.hoveredButton = c.hovered;
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawButtons(bar, rows, hud, renderer()).ok());
            ASSERT_TRUE(drawPressedButton(bar, rows, hud, renderer()).ok());
        });
        for (const auto& [rect, colour] : c.shown) {
            EXPECT_EQ(shown.inked(colour), rect) << c.what;
        }
        // Builds the smallest rectangle round all expected pictures and compares it with
        // everything drawn. For the held case {20, 417, 8, 6} and {104, 418, 5, 5} join to {20,
        // 417, 89, 6}.
        std::optional<platform::Rect> all;
        for (const auto& [rect, colour] : c.shown) {
            if (!all) all = rect;
            // The right and bottom edges are worked out before x and y move, because the old width
            // and height count from the old corner.
            const int right = std::max(all->x + all->w, rect.x + rect.w);
            const int bottom = std::max(all->y + all->h, rect.y + rect.h);
            all->x = std::min(all->x, rect.x);
            all->y = std::min(all->y, rect.y);
            all->w = right - all->x;
            all->h = bottom - all->y;
        }
        EXPECT_EQ(shown.inked(), all) << c.what << ": nothing else";
    }
    // A bar never filled: the first draw has to fill it, show row 0 at its open frame, 1, and set
    // the flag so that later draws keep the positions.
    HudBarState unfilled;
    const textTests::Picture first = draw([&] { ASSERT_TRUE(drawButtons(unfilled, rows, hud, renderer()).ok()); });
    EXPECT_EQ(first.inked(rgbOf(kGreen)), (platform::Rect{20, 417, 8, 6})) << "filled with the open frames";
    EXPECT_TRUE(unfilled.shuttersFilled);
}

// The frames go to the corners in the order top left, bottom left, top right, bottom right. Green,
// the second, therefore belongs at the bottom left and not beside red.
TEST_F(HudPictures, HoverCornersFrameTheRectangle)
{
    TextureSet& corners = solidSet({{3, 3, kRed}, {3, 3, kGreen}, {3, 3, kBlue}, {3, 3, kWhite}});
    TextureSet& three = solidSet({{3, 3, kRed}, {3, 3, kGreen}, {3, 3, kBlue}});
    // Left, top, right and bottom edges, not a width and height. The corners sit at 200 − 7 = 193
    // across, and at 50 + 5 = 55 and 150 − 5 = 145 down.
    const HoverRect rect{100.0f, 50.0f, 200.0f, 150.0f};
    const textTests::Picture shown = draw([&] { ASSERT_TRUE(drawHoverCorners(corners, renderer(), rect).ok()); });
    EXPECT_EQ(shown.inked(rgbOf(kRed)), (platform::Rect{100, 55, 3, 3}));
    EXPECT_EQ(shown.inked(rgbOf(kBlue)), (platform::Rect{193, 55, 3, 3}));
    EXPECT_EQ(shown.inked(rgbOf(kGreen)), (platform::Rect{100, 145, 3, 3}));
    EXPECT_EQ(shown.inked(rgbOf(kWhite)), (platform::Rect{193, 145, 3, 3}));
    // All four corners are needed: with a set of three the call succeeds but does not draw even
    // the three it has.
    const textTests::Picture none = draw([&] { ASSERT_TRUE(drawHoverCorners(three, renderer(), rect).ok()); });
    EXPECT_EQ(none.inked(), std::nullopt) << "a set of three draws nothing";
}

} // namespace
} // namespace qm::ui::hud
