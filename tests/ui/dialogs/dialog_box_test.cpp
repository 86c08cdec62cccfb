// The scene overlay: the cinematic bars and fade over the whole target, the
// dialog box with its text picture built once per line (and again after a
// failed build), the marker of more lines, and the debug-text box drawn
// without the dialog font.
#include "ui/dialogs/dialog_box.h"

#include "../text/text_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qm::ui {
namespace {

using textTests::Picture;
using textTests::Rgb;
using textTests::SolidFont;

// Tests the scene overlay in two layers. The first tests call the helpers for labels, rows, pixels
// and cropping on plain buffers; the later ones draw whole scenes over white and look for ink by
// its colour, so these colours must stay different from each other. The DialogPicture carries the
// built text and its key from one draw to the next, and the tests pass in their own texture makers
// to count builds or make them fail. Tests that build a text picture release it themselves.
constexpr Rgb kDialogWhite{255, 255, 255};
constexpr Rgb kDialogLineColour{181, 181, 181};
constexpr Rgb kDialogSpeakerColour{3, 167, 175};
constexpr uint16_t kDialogMarkerColour = 0x07E0;  // green

TEST(DialogPicture, TheSpeakerLabelFitsItsBuffer)
{
    // A label holds 63 bytes at most and the colon is the first thing to go: 62 letters and a
    // colon fill it, 63 letters leave no room for the colon, and 70 are cut to 63. An empty name
    // still gets its colon.
    const struct {
        std::string name;
        std::string label;
    } cases[] = {
        {"Warden", "Warden:"},
        {std::string(62, 'a'), std::string(62, 'a') + ":"},
        {std::string(63, 'b'), std::string(63, 'b')},
        {std::string(70, 'c'), std::string(63, 'c')},
        {"", ":"},
    };
    for (const auto& c : cases) EXPECT_EQ(speakerLabel(c.name), c.label) << c.name.size();
}

TEST(DialogPicture, TheBoxSitsLowerInCinematicScenes)
{
    // y grows downwards, so 388 is lower than 348. The cinematic place wins when both flags are
    // set.
    const struct {
        bool cinematic;
        bool dialogScene;
        float top;
    } cases[] = {{false, false, 348.0f}, {false, true, 338.0f}, {true, false, 388.0f}, {true, true, 388.0f}};
    for (const auto& c : cases) EXPECT_EQ(dialogBoxTop(c.cinematic, c.dialogScene), c.top) << c.cinematic << c.dialogScene;
}

TEST(DialogPicture, DebugRowsBreakAtBlanksWithin76Bytes)
{
    const std::string word76(76, 'w');
    const std::string x70(70, 'x');
    const std::string y10(10, 'y');
    // With no blank to break at, 77 letters are cut after 76. In the fourth case 70 + 1 + 10 bytes
    // pass 76, so the row ends at the blank, which is dropped. In the last the blanks are bytes 70
    // to 74; the cut falls on byte 74 and the row keeps 74 bytes, four blanks among them.
    const struct {
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {"short line", {"short line"}},
        {word76, {word76}},
        {word76 + "z", {word76, "z"}},
        {x70 + " " + y10 + "   tail", {x70, y10 + "   tail"}},
        // Cut at the last blank: the blanks before it stay on the row.
        {x70 + "     " + y10 + y10, {x70 + "    ", y10 + y10}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string_view> rows = debugDialogRows(c.text);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end()), c.rows) << c.text;
    }
    // Each piece is 75 letters and a blank, so the text would need twelve rows; what lies past the
    // eighth is left out.
    std::string many;
    for (int row = 0; row < 12; ++row) many += std::string(75, 'm') + " ";
    EXPECT_EQ(debugDialogRows(many).size(), 8u);
}

TEST(DialogPicture, RowsPastThePictureAreClippedAtItsEdges)
{
    const SolidFont font = SolidFont::make({{'W', {40, 50}}, {':', {3, 50}}});
    // The buffer is exactly as large as the picture, so a pixel written past the right edge would
    // land in the next row, and one past the bottom would be outside the vector.
    std::vector<uint8_t> pixels(size_t{kDialogPictureWidth} * kDialogPictureHeight * 4, 0);
    const PixelView view{pixels, kDialogPictureWidth, kDialogPictureHeight};
    const std::string text(20, 'W');  // 20 × 39 pixels from x 110: far past 530
    // Both rows show the same twenty letters; the second starts lower, so its tall glyphs run over
    // the bottom edge as well.
    const LineRow rows[] = {{0, 20}, {0, 20}};
    rasteriseDialogText(font.font, view, "W:", text, rows);
    const auto at = [&](uint32_t x, uint32_t y) {
        const size_t offset = (size_t{y} * kDialogPictureWidth + x) * 4;
        return Rgb{pixels[offset], pixels[offset + 1], pixels[offset + 2]};
    };
    EXPECT_EQ(at(529, 30), kDialogLineColour);  // the row runs to the right edge
    EXPECT_EQ(at(529, 62), kDialogLineColour);  // and to the bottom
    EXPECT_EQ(at(80, 10), kDialogSpeakerColour);
}

TEST(DialogPicture, TheInkedAreaHoldsEveryPixelWithInk)
{
    struct Case {
        const char* name;
        std::vector<std::array<uint32_t, 2>> inked;  // pixels of alpha 255
        InkedArea area;
    };
    // Far edges count as inside: for (2, 3) and (9, 1) the area starts at 2, 1 and is 9 - 2 + 1 =
    // 8 wide and 3 - 1 + 1 = 3 high. A picture without ink gives one pixel and not an empty area,
    // so there is still something to make a texture of.
    const Case cases[] = {
        {"none: the corner pixel", {}, {0, 0, 1, 1}},
        {"one pixel", {{5, 7}}, {5, 7, 1, 1}},
        {"two apart", {{2, 3}, {9, 1}}, {2, 1, 8, 3}},
        {"the corners", {{0, 0}, {11, 8}}, {0, 0, 12, 9}},
    };
    for (const Case& c : cases) {
        constexpr uint32_t kWidth = 12;
        constexpr uint32_t kHeight = 9;
        std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4, 0);
        pixels[(size_t{4} * kWidth + 4) * 4] = 200;  // colour without alpha is no ink
        for (const auto& [x, y] : c.inked) {
            // The green byte marks where the pixel came from, such as 57 for (5, 7), so it can be
            // recognised after the crop has moved it.
            pixels[(size_t{y} * kWidth + x) * 4 + 1] = static_cast<uint8_t>(10 * x + y);
            pixels[(size_t{y} * kWidth + x) * 4 + 3] = 255;
        }
        const PixelView view{pixels, kWidth, kHeight};
        const InkedArea area = inkedArea(view);
        EXPECT_EQ((std::array{area.x, area.y, area.width, area.height}),
                  (std::array{c.area.x, c.area.y, c.area.width, c.area.height}))
            << c.name;
        // The area's rows one after the other at the front.
        const PixelView cropped = cropToArea(view, area);
        ASSERT_EQ(cropped.pixels.size(), size_t{area.width} * area.height * 4) << c.name;
        for (const auto& [x, y] : c.inked) {
            // Cropped rows are area.width apart and no longer kWidth. In the area 2, 1, 8, 3 the
            // pixel (9, 1) is found at (0 * 8 + 7) * 4 = 28.
            const size_t at = (size_t{y - area.y} * area.width + (x - area.x)) * 4;
            EXPECT_EQ(cropped.pixels[at + 1], 10 * x + y) << c.name;
            EXPECT_EQ(cropped.pixels[at + 3], 255) << c.name;
        }
    }
}

class DialogBox : public textTests::TextCanvas {
protected:
    // Makes a scene whose one row spans the whole text. lines and index only say where this line
    // stands in the dialog, which decides whether the marker is shown.
    SceneView oneLine(std::string_view text, uint32_t lines, uint32_t index)
    {
        SceneView scene;
        scene.dialogShown = true;
        scene.speaker = "Warden";
        scene.text = text;
        scene.rows[0] = {0, static_cast<uint32_t>(text.size())};
        scene.rowCount = 1;
        scene.lineCount = lines;
        scene.lineIndex = index;
        return scene;
    }

    // The picture drawn is the return value, so the status comes back through result. Passing the
    // same DialogPicture again is what lets a test see whether the text is kept.
    Picture drawScene(const SceneView& scene, const SceneLook& look, DialogPicture& picture, Status& result,
                      const DialogTextureMaker& maker = makeDialogTexture)
    {
        return draw([&] { result = drawSceneOverlay(renderer(), scene, look, picture, maker); }, kDialogWhite);
    }

    SolidFont font = SolidFont::make({{'W', {6, 8}}, {'a', {5, 8}}, {':', {3, 8}}, {'h', {5, 8}}});
};

TEST_F(DialogBox, ThePictureIsBuiltAgainAfterAFailedBuild)
{
    DialogPicture picture;
    const SceneView scene = oneLine("ah ha", 1, 0);
    const SceneLook look{.font = &font.font};
    int calls = 0;
    const DialogTextureMaker failing = [&](platform::Renderer&, PixelView) -> Result<platform::Texture> {
        ++calls;
        return Error::Sdl;
    };
    Status result;
    drawScene(scene, look, picture, result, failing);
    EXPECT_EQ(result.error(), Error::Sdl);
    // A key stored in spite of the failure would make the next draw take the line as built, and
    // its text would stay missing.
    EXPECT_FALSE(picture.keyStored);

    const Picture shown = drawScene(scene, look, picture, result);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(shown.inked(kDialogLineColour).has_value());
    // The box starts at 55, 348 and the line's text at 110, 24 within it.
    EXPECT_EQ(shown.inked(kDialogLineColour)->x, 55 + 110);
    EXPECT_EQ(shown.inked(kDialogLineColour)->y, 348 + 24);

    // The same line again keeps its picture: the maker is not asked.
    drawScene(scene, look, picture, result, failing);
    // The maker passed here can only fail, so success, with the count still at 1, shows that the
    // kept picture was used.
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(calls, 1);
    picture.release();
}

// Only the picture's inked part is kept and drawn: the box looks as with
// the whole picture drawn over it.
TEST_F(DialogBox, TheKeptPartDrawsAsTheWholePicture)
{
    SceneView scene = oneLine("ah ha Wah", 1, 0);
    // A row is a start and an end offset with the end left out: 0 to 5 is "ah ha", 6 to 9 is
    // "Wah", and the blank at 5 belongs to neither.
    scene.rows = {LineRow{0, 5}, LineRow{6, 9}};
    scene.rowCount = 2;
    DialogPicture picture;
    Status result;
    const Picture shown = drawScene(scene, SceneLook{.font = &font.font}, picture, result);
    ASSERT_TRUE(result.ok());
    EXPECT_LT(picture.area.width * picture.area.height, kDialogPictureWidth * kDialogPictureHeight / 4);

    std::vector<uint8_t> pixels(size_t{kDialogPictureWidth} * kDialogPictureHeight * 4, 0);
    const PixelView whole{pixels, kDialogPictureWidth, kDialogPictureHeight};
    // The expected side is drawn by hand from the whole picture without any crop. The dark box has
    // to be filled before the copy, or it would dim the text too.
    rasteriseDialogText(font.font, whole, speakerLabel(scene.speaker), scene.text, scene.rows);
    const Picture expected = draw(
        [&] {
            const platform::FRect box{kDialogBoxX, 348.0f, kDialogPictureWidth, kDialogPictureHeight};
            ASSERT_TRUE(renderer().setDrawBlendMode(platform::BlendMode::Blend).ok());
            ASSERT_TRUE(renderer().setDrawColour({0, 0, 0, 180}).ok());
            ASSERT_TRUE(renderer().fillRect(box).ok());
            Result<platform::Texture> texture = makeDialogTexture(renderer(), whole);
            ASSERT_TRUE(texture.ok());
            ASSERT_TRUE(renderer().copy(*texture, nullptr, &box).ok());
        },
        kDialogWhite);
    // Makes sure that text was drawn at all; the comparison of all pixels that follows then
    // catches a cropped part placed even one pixel off.
    EXPECT_TRUE(shown.inked(kDialogSpeakerColour).has_value());
    EXPECT_EQ(shown.read.rgba, expected.read.rgba);
    picture.release();
}

TEST_F(DialogBox, AnotherWorldsLineIsBuiltAgain)
{
    DialogPicture picture;
    SceneView scene = oneLine("ah ha", 1, 0);
    scene.worldGeneration = 7;
    const SceneLook look{.font = &font.font};
    int calls = 0;
    const DialogTextureMaker counting = [&](platform::Renderer& renderer, PixelView pixels) {
        ++calls;
        return makeDialogTexture(renderer, pixels);
    };
    Status result;
    drawScene(scene, look, picture, result, counting);
    drawScene(scene, look, picture, result, counting);
    EXPECT_EQ(calls, 1);
    // Speaker, text and line index stay the same, so the new generation alone must bring about the
    // second build.
    scene.worldGeneration = 8;
    const Picture shown = drawScene(scene, look, picture, result, counting);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(shown.inked(kDialogLineColour).has_value());
    picture.release();
}

TEST_F(DialogBox, ALineIndexPastTheEndShowsTheLastLineWithoutAMarker)
{
    // The frames differ in colour and the test looks for the second one's green, so drawing the
    // first would not pass for the marker.
    TextureSet& marker = solidSet({{4, 4, 0xF800}, {6, 6, kDialogMarkerColour}});
    const Rgb markerRgb = textTests::rgbOf(kDialogMarkerColour);
    const SceneLook look{.font = &font.font, .marker = &marker};
    // Of three lines, indexes 0 and 1 have another line after them. Index 2 is the last, and 9 is
    // treated like it: text but no marker.
    const struct {
        uint32_t lines;
        uint32_t index;
        bool marker;
    } cases[] = {{3, 0, true}, {3, 1, true}, {3, 2, false}, {3, 9, false}};
    for (const auto& c : cases) {
        DialogPicture picture;
        Status result;
        const Picture shown = drawScene(oneLine("ah", c.lines, c.index), look, picture, result);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(shown.at(566, 348 + 43) == markerRgb, c.marker) << c.index;
        EXPECT_TRUE(shown.inked(kDialogLineColour).has_value()) << c.index;
        picture.release();
    }
}

TEST_F(DialogBox, BarsFadeAndTheBoxPlace)
{
    const struct {
        const char* name;
        bool cinematic;
        bool dialogScene;
        float fade;
        int boxTop;
        Rgb corner;
        uint8_t under;  // the level under the box
    } cases[] = {
        {"plain", false, false, 0.0f, 348, kDialogWhite, 255},
        {"dialog scene", false, true, 0.0f, 338, kDialogWhite, 255},
        {"bars win over the dialog scene", true, true, 0.0f, 388, Rgb{0, 0, 0}, 255},
        {"half faded", false, false, 0.5f, 348, Rgb{128, 128, 128}, 128},
    };
    for (const auto& c : cases) {
        SceneView scene = oneLine("ah", 1, 0);
        scene.cinematic = c.cinematic;
        // Set in every case, though only the cinematic one may show black corners; in the others
        // the height must have no effect. The half fade takes white to 255 * 0.5, rounded to 128.
        scene.barHeight = 30.0f;
        scene.dialogScene = c.dialogScene;
        scene.fade = c.fade;
        DialogPicture picture;
        Status result;
        const Picture shown = drawScene(scene, SceneLook{.font = &font.font}, picture, result);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(shown.at(0, 0), c.corner) << c.name;
        EXPECT_EQ(shown.at(639, 479), c.corner) << c.name;
        // The box darkens the picture under it by 180 / 255; the row above it stays.
        EXPECT_LT(shown.at(60, c.boxTop)[0], c.under) << c.name;
        EXPECT_EQ(shown.at(60, c.boxTop - 1)[0], c.under) << c.name;
        picture.release();
    }
}

TEST_F(DialogBox, WithoutTheDialogFontTheLineIsDebugText)
{
    const std::string text = std::string(70, 'x') + " " + std::string(30, 'y');  // two rows
    SceneView scene = oneLine(text, 1, 0);
    DialogPicture picture;
    Status result;
    const Picture shown = drawScene(scene, SceneLook{}, picture, result);
    ASSERT_TRUE(result.ok());
    // The 101 bytes break at the blank into two rows, and the speaker's row makes three. At 10
    // pixels each, ending at 470, they start at 440; the box reaches 4 pixels higher, so 436 is
    // dimmed and 435 is still white.
    const int top = 470 - 10 * 3;
    EXPECT_EQ(shown.at(630, top - 5), kDialogWhite);
    EXPECT_EQ(shown.at(630, top - 4), (Rgb{85, 85, 85}));
    EXPECT_TRUE(shown.inked(Rgb{255, 210, 120}).has_value());
    EXPECT_EQ(shown.inked(Rgb{255, 210, 120})->y, top);
    // Debug text leaves no key behind, so the line would still be built once a dialog font is
    // there.
    EXPECT_FALSE(picture.keyStored);
}

TEST_F(DialogBox, NothingForAnEmptyLineOrNoLines)
{
    // Either lack is enough to draw nothing: an empty text in a dialog of one line, or a text in a
    // dialog of no lines. The point at 60, 350 would be inside the box if it were drawn.
    for (const auto& [text, lines] : {std::pair{std::string_view{}, 1u}, std::pair{std::string_view{"ah"}, 0u}}) {
        DialogPicture picture;
        Status result;
        const Picture shown = drawScene(oneLine(text, lines, 0), SceneLook{.font = &font.font}, picture, result);
        ASSERT_TRUE(result.ok());
        EXPECT_FALSE(shown.inked(Rgb{0, 0, 0}).has_value());
        EXPECT_EQ(shown.at(60, 350), kDialogWhite);
    }
}

} // namespace
} // namespace qm::ui
