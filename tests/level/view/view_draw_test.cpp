// The level view's drawing, read back from a 640 × 480 frame: the scrolled
// background, the anims' sprites, the hint arrows over areas, the action
// list and the debug pictures, the steps' order and the view's scratch memory.
#include "view_scene.h"

#include "fixtures/counting_resource.h"
#include "level/view/view_debug.h"
#include "level/view/view_hints.h"
#include "level/play/view_seams.h"
#include "platform/log.h"
#include "platform/png.h"
#include "support/temp_dir.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::backgroundAt;
using testing::pixelAt;

// A level point shows at its position less the scroll, so the lamp at (300, 400) appears at (100,
// 250). Both parts are whole numbers, so the casts below lose nothing.
constexpr platform::FPoint kScroll{200.0f, 150.0f};
// Each value fills one channel of a 16-bit 5-6-5 pixel completely, so it reads back as a full 255
// in the matching constant below.
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kGreen565 = 0x07E0;
constexpr uint16_t kBlue565 = 0x001F;
constexpr std::array<uint8_t, 3> kViewRed{255, 0, 0};
constexpr std::array<uint8_t, 3> kGreen{0, 255, 0};
constexpr std::array<uint8_t, 3> kViewBlue{0, 0, 255};

// The background as it shows at a frame point under kScroll.
std::array<uint8_t, 3> scrolledBackground(int x, int y)
{
    return backgroundAt(static_cast<uint32_t>(x + static_cast<int>(kScroll.x)),
                        static_cast<uint32_t>(y + static_cast<int>(kScroll.y)));
}

using ViewDraw = testing::ViewScene;

// Puts everything into one frame and samples points whose colours follow from the scroll. draw()
// returns the pixels read, while the outcome of the drawing itself is kept in drawStatus, so both
// are checked.
TEST_F(ViewDraw, SceneShowsTheScrolledBackgroundSpritesAndHintArrowInItsPicture)
{
    addBackground();
    // Makes one frame of 16 by 8 pixels for each colour given, so the lamp has two frames and the
    // torch one.
    writeSprite("lamp", testing::spriteBytes(16, 8, {kRed565, kGreen565}));
    writeSprite("torch", testing::spriteBytes(4, 4, {kBlue565}));
    mountStore();
    addAnim("lamp", "Lamp", 9, 300, 400);
    addAnim("torch", "torch", 0, 700, 200);
    addArea("well", "Well", 500.0f, 500.0f, 700.0f, 600.0f);
    // The hero stands 249 pixels from the area's centre (600, 550), just near enough for the arrow
    // to show.
    addHero("hero", 600.0f + 249.0f, 550.0f);

    Result<platform::PixelRead> read = draw(kScroll);
    ASSERT_TRUE(drawStatus.ok()) << errorName(drawStatus.error());
    ASSERT_TRUE(read.ok());
    testing::TempDir output;
    ASSERT_TRUE(png::writeFile(output.file("scene.png"), {read->rgba, static_cast<uint32_t>(read->width),
                                                          static_cast<uint32_t>(read->height)})
                    .ok());

    // These points lie away from both sprites and the arrow, so they must show bare background.
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 479}, {57, 300}, {320, 10}, {600, 470}})
        EXPECT_EQ(pixelAt(*read, x, y), scrolledBackground(x, y)) << x << "," << y;
    // Frame 9 of two shows the second frame, at pos_x, pos_y with its size.
    EXPECT_EQ(pixelAt(*read, 100, 250), kGreen);
    // The lamp covers x 100 to 115 and y 250 to 257. This is its last pixel, and the next two
    // checks step one past it to the right and below.
    EXPECT_EQ(pixelAt(*read, 115, 257), kGreen);
    EXPECT_EQ(pixelAt(*read, 116, 257), scrolledBackground(116, 257));
    EXPECT_EQ(pixelAt(*read, 115, 258), scrolledBackground(115, 258));
    // The torch at (700, 200) starts at frame point (500, 50), so this is one pixel inside it.
    EXPECT_EQ(pixelAt(*read, 501, 51), kViewBlue);
    // The arrow adds its colour at the area's centre (600, 550).
    const std::array<uint8_t, 3> centre = pixelAt(*read, 400, 400);
    // The arrow adds light and its picture is blue, so red stays as the background has it while
    // blue rises clearly.
    EXPECT_EQ(centre[0], scrolledBackground(400, 400)[0]);
    EXPECT_GT(centre[2], scrolledBackground(400, 400)[2] + 100);
}

struct SpriteCase {
    const char* label;
    std::string sprite;
    int32_t frame;
    // Changes the anim's record as it is created. Empty when the case needs no change.
    std::function<void(ClassRecord&)> host;
    uint8_t showSprites;
    std::optional<std::array<uint8_t, 3>> shown;  // none: the background shows
};

TEST_F(ViewDraw, AnAnimShowsItsClampedFrameOnlyWhenItIsDrawable)
{
    // The longest sprite name that is still drawn, and below it one a single byte longer.
    const std::string longest(108, 'k');
    const std::string tooLong(109, 'k');
    const SpriteCase cases[] = {
        {"first frame", "lamp", 0, {}, 1, kViewRed},
        {"second frame", "lamp", 1, {}, 1, kGreen},
        {"beyond the frames shows the last", "lamp", 9, {}, 1, kGreen},
        {"below the frames shows the first", "lamp", -3, {}, 1, kViewRed},
        {"the name in any case", "LaMp", 1, {}, 1, kGreen},
        {"a name of 108 bytes", longest, 0, {}, 1, kViewBlue},
        {"a name of 109 bytes", tooLong, 0, {}, 1, std::nullopt},
        {"an empty name", "", 0, {}, 1, std::nullopt},
        {"sprites switched off", "lamp", 0, {}, 0, std::nullopt},
        {"another switch bit", "lamp", 0, {}, 2, std::nullopt},
        {"hidden", "lamp", 0, [](ClassRecord& r) { r.drawn = 0; }, 1, std::nullopt},
        {"deleted", "lamp", 0, [](ClassRecord& r) { r.deleted = 1; }, 1, std::nullopt},
        {"an active anim", "lamp", 0, [](ClassRecord& r) { r.kind = HostKind::ActiveAnim; }, 1, kViewRed},
        {"an item", "lamp", 0, [](ClassRecord& r) { r.kind = HostKind::Item; }, 1, std::nullopt},
    };
    writeSprite("lamp", testing::spriteBytes(16, 8, {kRed565, kGreen565}));
    writeSprite(longest, testing::spriteBytes(16, 8, {kBlue565}));
    // This sprite exists as a file too, so the case shows that the name's length keeps it from
    // being drawn and not a missing file.
    writeSprite(tooLong, testing::spriteBytes(16, 8, {kBlue565}));
    mountStore();
    for (const SpriteCase& c : cases) {
        Object* anim = addAnim(c.label, c.sprite, c.frame, 40, 30, c.host);
        // Only the value 1 switches sprites on; the case with 2 shows that it is not a test for
        // any value other than zero.
        state.showSprites = c.showSprites;
        Result<platform::PixelRead> read = draw({0.0f, 0.0f});
        ASSERT_TRUE(drawStatus.ok()) << c.label;
        ASSERT_TRUE(read.ok());
        // The sample lies inside the lamp, which covers (40, 30) to (55, 37). No background is
        // added here, so a sprite that is not drawn leaves black.
        EXPECT_EQ(pixelAt(*read, 47, 33), c.shown.value_or(std::array<uint8_t, 3>{0, 0, 0})) << c.label;
        anim->enabled = 0;  // out of the next case's way
    }
}

// The sprite exists and its frame is valid, so the object's enabled flag alone keeps it off the
// screen. That flag is separate from the record's drawn and deleted.
TEST_F(ViewDraw, ADisabledAnimIsNotDrawn)
{
    writeSprite("lamp", testing::spriteBytes(16, 8, {kRed565}));
    mountStore();
    addAnim("lamp", "lamp", 0, 40, 30)->enabled = 0;
    Result<platform::PixelRead> read = draw({0.0f, 0.0f});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(pixelAt(*read, 47, 33), (std::array<uint8_t, 3>{0, 0, 0}));
}

// A failed load is remembered, so three frames with three anims give two warnings. "Gone" and
// "GONE" share one entry because names are looked up in lower case. The frames themselves still
// succeed.
TEST_F(ViewDraw, ASpriteThatFailsToLoadWarnsOnceAndDrawsNothing)
{
    folder.text("levels/L01/sprites/broken.spr", "spr1 but not a sprite");
    mountStore();
    addAnim("gone", "Gone", 0, 40, 30);
    addAnim("broken", "broken", 0, 40, 30);
    addAnim("gone again", "GONE", 0, 40, 30);
    log::Capture capture;
    for (int frameNumber = 0; frameNumber < 3; ++frameNumber) {
        (void)draw({0.0f, 0.0f});
        ASSERT_TRUE(drawStatus.ok());
    }
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u) << capture.text();
    EXPECT_EQ(lines[0], "warning: sprite gone.spr: NotFound");
    EXPECT_EQ(lines[1].rfind("warning: sprite broken.spr: ", 0), 0u) << lines[1];
    ASSERT_EQ(state.spriteMap.count("gone"), 1u);
    // A sprite without frames stands for the failed load. Its presence in the map is what prevents
    // another attempt and another warning.
    EXPECT_EQ(state.spriteMap.at("gone").frameCount(), 0u);
}

// mountStore() is not called here. The missing store is reported like a missing file, and the
// frame still succeeds.
TEST_F(ViewDraw, WithoutTheLevelStoreEverySpriteIsMissing)
{
    addAnim("lamp", "lamp", 0, 40, 30);
    log::Capture capture;
    (void)draw({0.0f, 0.0f});
    EXPECT_TRUE(drawStatus.ok());
    EXPECT_EQ(capture.text(), "warning: sprite lamp.spr: NotFound\n");
}

struct HintCase {
    const char* label;
    float heroDistance;
    // Runs after the area and hero are set up, so it can alter the area or the test's world and
    // state just before the draw.
    std::function<void(ViewDraw&, Object& area)> change;
    bool shown;
};

TEST_F(ViewDraw, AHintArrowShowsOnlyWhileAPartyMemberIsNearItsArea)
{
    const HintCase cases[] = {
        {"249 px away", 249.0f, {}, true},
        {"251 px away", 251.0f, {}, false},
        {"250 px away", 250.0f, {}, false},
        {"hidden by the area", 100.0f,
         [](ViewDraw& t, Object& area) { t.put(area, "hint_hidden", Value::ofInt(1), TypeKind::Int); }, false},
        {"hint_hidden other than 1", 100.0f,
         [](ViewDraw& t, Object& area) { t.put(area, "hint_hidden", Value::ofInt(2), TypeKind::Int); }, true},
        {"a disabled area", 100.0f, [](ViewDraw&, Object& area) { area.enabled = 0; }, false},
        {"a deleted area", 100.0f, [](ViewDraw&, Object& area) { area.host->deleted = 1; }, false},
        {"an unknown polygon name", 100.0f,
         [](ViewDraw& t, Object& area) { t.put(area, "areaname", t.objects.text("nowhere"), TypeKind::String); },
         false},
        {"in a battle", 100.0f, [](ViewDraw& t, Object&) { t.world.battle.active = 1; }, false},
        {"in a cutscene", 100.0f, [](ViewDraw& t, Object&) { t.world.play.screen.cutscene = 1; }, false},
        {"in a panorama", 100.0f, [](ViewDraw& t, Object&) { t.world.play.screen.panorama = 1; }, false},
        {"while a scriptlet runs", 100.0f, [](ViewDraw& t, Object&) { t.world.play.scriptlet.active = 1; }, false},
        {"while the view is paused", 100.0f, [](ViewDraw& t, Object&) { t.state.viewPaused = 1; }, false},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one world, so each begins by undoing what an earlier one may have
        // switched on.
        world.geometry.areas.clear();
        world.battle.active = 0;
        world.play.screen = {};
        world.play.scriptlet.active = 0;
        state.viewPaused = 0;
        // Objects of earlier cases stay in the runtime and are only marked deleted. Otherwise a
        // hero left close to the area would make the arrow show in the cases that expect none.
        for (Object* object : world.runtime.objects) object->host->deleted = 1;
        // The area ends at 601, yet its centre counts as 550 and not 550.5. With the half kept,
        // the hero at 800 would be 249.5 away and the case at 250 would show the arrow. The limit
        // itself is outside: 249 shows, 250 does not.
        Object* area = addArea("Well", "well", 500.0f, 500.0f, 700.0f, 601.0f);
        addHero("hero", 600.0f, 550.0f + c.heroDistance);
        if (c.change) c.change(*this, *area);
        Result<platform::PixelRead> read = draw({400.0f, 400.0f});
        ASSERT_TRUE(drawStatus.ok());
        ASSERT_TRUE(read.ok());
        // The centre (600, 550) less the scroll is (200, 150). The frame is black there, so any
        // blue comes from the arrow.
        EXPECT_EQ(pixelAt(*read, 200, 150)[2] != 0, c.shown);
        // The pulse is back to white once the arrows are drawn.
        ASSERT_TRUE(state.view.hintArrow.texture.has_value());
        EXPECT_EQ(state.view.hintArrow.texture->colourMod(), (platform::FColour{1.0f, 1.0f, 1.0f, 1.0f}));
    }
}

TEST_F(ViewDraw, TheHintArrowIsPlacedAndSizedByItsPulse)
{
    addArea("well", "well", 500.0f, 500.0f, 700.0f, 600.0f);
    addHero("hero", 600.0f, 550.0f);
    state.clock.frameTime = 0;  // a = 0.75: a side of 26, colours at 140/255
    Result<platform::PixelRead> read = draw({500.0f, 500.0f});
    ASSERT_TRUE(read.ok());
    // Centre (600, 550) - 13 - scroll: the square from (87, 37) to (112, 62).
    const uint8_t blue = static_cast<uint8_t>(std::lround(200.0 * 140.0 / 255.0));
    // Tests two opposite corners of the 26-pixel square and the pixels just past them, so a shift
    // or a wrong size by one pixel fails.
    for (const auto& [x, y, inside] : {std::tuple{87, 37, true}, {112, 62, true}, {86, 37, false}, {87, 36, false},
                                       {113, 62, false}, {112, 63, false}}) {
        const std::array<uint8_t, 3> pixel = pixelAt(*read, x, y);
        EXPECT_NEAR(pixel[2], inside ? blue : 0, 1) << x << "," << y;
        EXPECT_EQ(pixel[0], 0) << x << "," << y;
    }
}

// The pulse follows a = 0.75 + 0.25 * sin(4t) with t in seconds. A larger arrow is also a dimmer
// one: a = 0.5 gives 17 pixels at 204/255, a = 1 gives 34 at 76/255.
TEST(HintPulse, FollowsTheClock)
{
    const struct {
        uint64_t clockMs;
        int32_t size;
        float modulation;
    } cases[] = {
        {0, 26, 140.0f / 255.0f},
        // sin(4 × 0.3927) = 1: a = 1
        {393, 34, 76.0f / 255.0f},
        // sin(4 × 1.1781) = -1: a = 0.5
        {1178, 17, 204.0f / 255.0f},
    };
    for (const auto& c : cases) {
        const view::HintPulse pulse = view::hintPulse(c.clockMs);
        EXPECT_EQ(pulse.size, c.size) << c.clockMs;
        EXPECT_NEAR(pulse.modulation, c.modulation, 1.0f / 255.0f) << c.clockMs;
    }
}

TEST(ActionList, TheRowUnderThePointer)
{
    level::ActionList list;
    list.items = {"Open", "Search", "Leave"};
    list.x = 100.0f;
    list.y = 200.0f;
    // Rows start 8 right of the list's x and are 70 wide and 14 high, with the first edge included
    // and the last excluded. So x 108 hits and 178 misses, y 214 is already row 1, and three rows
    // end at 242. Any miss gives -1.
    const struct {
        platform::FPoint pointer;
        int32_t row;
    } cases[] = {
        {{108.0f, 200.0f}, 0},  {{177.9f, 213.9f}, 0}, {{108.0f, 214.0f}, 1}, {{150.0f, 241.9f}, 2},
        {{107.9f, 205.0f}, -1}, {{178.0f, 205.0f}, -1}, {{150.0f, 199.9f}, -1}, {{150.0f, 242.0f}, -1},
    };
    for (const auto& c : cases) {
        // The same point through a scroll.
        EXPECT_EQ(view::actionRowAt(list, {0.0f, 0.0f}, c.pointer), c.row) << c.pointer.x << "," << c.pointer.y;
        // The pointer is a frame position and the list a level position. Taking the scroll off the
        // pointer here must give the same row, since the function adds it back.
        EXPECT_EQ(view::actionRowAt(list, {50.0f, 60.0f}, {c.pointer.x - 50.0f, c.pointer.y - 60.0f}), c.row);
    }
}

TEST_F(ViewDraw, TheActionListFillsItsRowsAndMarksTheOneUnderThePointer)
{
    state.view.actionList = {{"Open", "Search"}, 100.0f, 200.0f, 1};
    // The pointer (60, 115) plus the scroll is level point (110, 215). That is 15 below the list's
    // top and so in the second row, which begins at 14.
    Result<platform::PixelRead> read = draw({50.0f, 100.0f}, {60.0f, 115.0f});
    ASSERT_TRUE(drawStatus.ok());
    ASSERT_TRUE(read.ok());
    // Rows at frame (58, 100) and (58, 114), 70 × 14; the pointer is over the second.
    const auto over = [](uint8_t colour, uint8_t alpha) { return static_cast<int>(colour * alpha / 255.0 + 0.5); };
    EXPECT_NEAR(pixelAt(*read, 58, 100)[0], over(20, 220), 1);
    EXPECT_NEAR(pixelAt(*read, 127, 113)[1], over(18, 220), 1);
    EXPECT_NEAR(pixelAt(*read, 58, 114)[0], over(90, 230), 1);
    EXPECT_NEAR(pixelAt(*read, 127, 127)[1], over(70, 230), 1);
    // One pixel past the right end of a row, and next one below the last row: the list fills
    // nothing beyond its rows.
    EXPECT_EQ(pixelAt(*read, 128, 114), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(pixelAt(*read, 58, 128), (std::array<uint8_t, 3>{0, 0, 0}));
    // Some text pixel of each row in the text colour.
    for (const int top : {100, 114}) {
        // Looks for a single pixel in the exact text colour, so the check does not depend on the
        // shapes of the letters.
        bool text = false;
        for (int y = top + 3; y < top + 11; ++y)
            for (int x = 62; x < 120; ++x) text = text || pixelAt(*read, x, y) == std::array<uint8_t, 3>{255, 220, 150};
        EXPECT_TRUE(text) << top;
    }
}

TEST_F(ViewDraw, TheWalkMapPictureCoversEightPixelsACell)
{
    world.geometry.walk = WalkMap{std::vector<WalkCell>(6), 3, 2};
    // The two maps differ in size so that the drawn extent tells which one was used.
    world.geometry.walk2 = WalkMap{std::vector<WalkCell>(20), 5, 4};
    const uint8_t white[4] = {255, 255, 255, 255};
    Result<platform::Texture> picture = platform::Texture::fromRgba(renderer(), 1, 1, white);
    ASSERT_TRUE(picture.ok());
    Result<platform::Texture> other = platform::Texture::fromRgba(renderer(), 1, 1, white);
    ASSERT_TRUE(other.ok());
    // Only entries 0 and 2 are filled. Choice n uses entry n - 1, so choice 2 has no texture and
    // draws nothing, just like 0 and 5.
    state.view.walkMapTextures[0] = std::move(picture).value();
    state.view.walkMapTextures[2] = std::move(other).value();
    const struct {
        uint8_t choice;
        int width;  // 0: nothing drawn
        int height;
    } cases[] = {{0, 0, 0}, {1, 24, 16}, {2, 0, 0}, {3, 40, 32}, {5, 0, 0}};
    // The one-pixel texture is stretched to 8 pixels a cell: 3 by 2 cells give 24 by 16 and 5 by 4
    // give 40 by 32. The negative scroll moves the picture's corner to (10, 20), which leaves room
    // to check around it.
    for (const auto& c : cases) {
        state.view.walkMapPicture = c.choice;
        Result<platform::PixelRead> read = draw({-10.0f, -20.0f});
        ASSERT_TRUE(drawStatus.ok());
        ASSERT_TRUE(read.ok());
        const bool drawn = c.width > 0;
        EXPECT_EQ(pixelAt(*read, 10, 20)[0], drawn ? 255 : 0) << int(c.choice);
        if (!drawn) continue;
        EXPECT_EQ(pixelAt(*read, 10 + c.width - 1, 20 + c.height - 1)[0], 255) << int(c.choice);
        EXPECT_EQ(pixelAt(*read, 10 + c.width, 20)[0], 0) << int(c.choice);
        EXPECT_EQ(pixelAt(*read, 10, 20 + c.height)[0], 0) << int(c.choice);
    }
}

TEST_F(ViewDraw, PathsAndAreasAreOutlinedWhenSwitchedOn)
{
    world.geometry.paths.push_back(LevelPath{"road", {{100, 100, 0, 0}, {200, 100, 0, 0}}, {}});
    addArea("yard", "yard", 300.0f, 300.0f, 400.0f, 350.0f);
    // The value 2 sits between off and on to show that only exactly 1 switches the outlines on.
    for (const uint8_t switchByte : {uint8_t{0}, uint8_t{2}, uint8_t{1}}) {
        state.view.showPathsAndAreas = switchByte;
        Result<platform::PixelRead> read = draw({50.0f, 50.0f});
        ASSERT_TRUE(drawStatus.ok());
        ASSERT_TRUE(read.ok());
        const bool on = switchByte == 1;
        const std::array<uint8_t, 3> none{0, 0, 0};
        const std::array<uint8_t, 3> path{80, 220, 255};
        const std::array<uint8_t, 3> area{255, 200, 40};
        // With the scroll taken off, the path runs along y 50 from x 50 to 150. The area spans
        // (250, 250) to (350, 300), so the next checks hit its top side, its left side and its
        // empty middle.
        EXPECT_EQ(pixelAt(*read, 100, 50), on ? path : none);
        EXPECT_EQ(pixelAt(*read, 300, 250), on ? area : none);
        EXPECT_EQ(pixelAt(*read, 250, 275), on ? area : none);
        EXPECT_EQ(pixelAt(*read, 300, 275), none);
    }
}

// The seams above the view, recording the order of their calls.
class RecordingSeams final : public level::LayerPass, public level::ViewEffects {
public:
    std::vector<std::string> calls;
    // What render() returns. The call is recorded first, so a failing layer pass still appears in
    // the list.
    Error layerError = Error::None;
    // When false, the view is expected not to ask for combat texts at all.
    bool fonts = true;
    size_t scratchBytes = 0;  // taken from the view's scratch memory by every layer pass

    Status createTextures(level::PlayState&, uint32_t, uint32_t, uint32_t) override { return success(); }
    Status render(level::PlayState& state, platform::Renderer&, platform::FPoint) override
    {
        calls.push_back("layer");
        // The memory is not given back here; the view has to reclaim it between frames.
        if (scratchBytes) (void)state.scratch.allocate(scratchBytes);
        return layerError;
    }
    Status drawEffects(level::PlayState&, platform::Renderer&, platform::FPoint) override
    {
        calls.push_back("effects");
        return success();
    }
    bool hasTextFonts() const override { return fonts; }
    Status drawCombatTexts(level::PlayState&, platform::Renderer&, platform::FPoint) override
    {
        calls.push_back("texts");
        return success();
    }
};

TEST_F(ViewDraw, TheLayersEffectsAndTextsFollowInTurnAndAFailureEndsTheFrame)
{
    RecordingSeams seams;
    state.layerPass = &seams;
    state.effects = &seams;
    // A layer error must come back unchanged in drawStatus and stop the effects and texts. Missing
    // fonts are no error: they only leave out the last step.
    const struct {
        Error layerError;
        bool fonts;
        std::vector<std::string> calls;
    } cases[] = {
        {Error::None, true, {"layer", "effects", "texts"}},
        {Error::None, false, {"layer", "effects"}},
        {Error::Sdl, true, {"layer"}},
        {Error::OutOfMemory, true, {"layer"}},
    };
    for (const auto& c : cases) {
        seams.calls.clear();
        seams.layerError = c.layerError;
        seams.fonts = c.fonts;
        (void)draw({0.0f, 0.0f});
        EXPECT_EQ(drawStatus.error(), c.layerError);
        EXPECT_EQ(seams.calls, c.calls);
    }
}

TEST_F(ViewDraw, TheScratchMemoryStaysFlatOverAThousandFramesWithTheClockStill)
{
    fixtures::CountingResource counting;
    // The default resource is swapped only while the play state is built, so its scratch memory
    // draws on the counter. It is restored at once to keep other allocations out of the count. The
    // counter is declared before the state and so outlives it.
    std::pmr::memory_resource* const previous = std::pmr::set_default_resource(&counting);
    auto still = std::make_unique<level::PlayState>();
    std::pmr::set_default_resource(previous);
    still->world = &world;
    still->reuseFrames = 1;
    still->clock.frameTime = 1000;
    still->clock.lastTick = 1000;
    RecordingSeams seams;
    // Without reuse, 40 KiB a frame would add up to about 39 MiB over the run.
    seams.scratchBytes = 40 * 1024;
    still->layerPass = &seams;
    size_t peakAfterTwo = 0;
    for (int frameNumber = 1; frameNumber <= 1000; ++frameNumber) {
        // Calls drawLevel directly because the fixture's draw() would use its own state and not
        // the counted one.
        ASSERT_TRUE(view::drawLevel(*still, renderer(), {0.0f, 0.0f}, {0.0f, 0.0f}).ok());
        // The first frames may still grow the memory. From here on, the peak must not rise.
        if (frameNumber == 2) peakAfterTwo = counting.peak;
    }
    // Shows that the counter is in use at all; otherwise two peaks of zero would pass the next
    // check.
    EXPECT_GT(peakAfterTwo, 0u);
    EXPECT_EQ(counting.peak, peakAfterTwo);
    // Less than two frames' worth may still be held at the end.
    EXPECT_LT(counting.outstanding, 2 * seams.scratchBytes);
}

// A texture of another renderer cannot be drawn: the frame ends with Sdl,
// SDL's text is logged, and the arrow's pulse colour is taken off again.
TEST_F(ViewDraw, AFailedDrawIsLoggedAndEndsTheFrameWithTheArrowWhiteAgain)
{
    Result<platform::Window> window = platform::Window::create({"other renderer", 64, 64, false, false, true});
    ASSERT_TRUE(window.ok());
    Result<platform::Renderer> other = platform::Renderer::create(*window);
    ASSERT_TRUE(other.ok());
    const uint8_t white[4] = {255, 255, 255, 255};
    Result<platform::Texture> foreign = platform::Texture::fromRgba(*other, 1, 1, white);
    ASSERT_TRUE(foreign.ok());
    // Puts the foreign texture where the view keeps its arrow, so the failure comes at the draw of
    // the arrow and not earlier.
    state.view.hintArrow = {std::move(foreign).value(), 1};
    addArea("well", "well", 500.0f, 500.0f, 700.0f, 600.0f);
    addHero("hero", 600.0f, 550.0f);
    RecordingSeams seams;
    state.effects = &seams;
    {
        log::Capture capture;
        (void)draw({400.0f, 400.0f});
        EXPECT_EQ(drawStatus.error(), Error::Sdl);
        ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
        EXPECT_EQ(capture.lines()[0].rfind("error: SDL: ", 0), 0u) << capture.text();
    }
    EXPECT_EQ(state.view.hintArrow.texture->colourMod(), (platform::FColour{1.0f, 1.0f, 1.0f, 1.0f}));
    // The steps after the arrows were not reached; the effects before them were.
    EXPECT_EQ(seams.calls, std::vector<std::string>{"effects"});
    // state outlives this test's locals, so the foreign texture is destroyed here, while the
    // renderer that made it still exists.
    state.view.hintArrow.texture.reset();
}

} // namespace
} // namespace qm
