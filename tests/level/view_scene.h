// A small level for the level view's drawing tests: a World with a patterned
// 1,280 × 960 background, the level's own store holding its sprite files, a
// hint arrow served by a stand-in texture loader, and a 640 × 480 frame to
// draw into and read back.
#pragma once

#include "core/host.h"
#include "core/projection.h"
#include "core/world_harness.h"
#include "fixtures/sprite_writer.h"
#include "level/play_state.h"
#include "level/texture_cache.h"
#include "level/view_draw.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"
#include "platform/sdl/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qm::testing {

// The picture is twice the frame each way, so a scroll of up to 640 across and 480 down still
// fills the whole frame.
inline constexpr uint32_t kSceneWidth = 1280;
inline constexpr uint32_t kSceneHeight = 960;
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

// The background's colour at a level picture point.
inline std::array<uint8_t, 3> backgroundAt(uint32_t x, uint32_t y)
{
    // Red and green repeat every 256 pixels, and blue tells the repeats apart: (300, 520) gives
    // 44, 8 and 1 × 40 + 2 × 8 = 56. The row part reaches at most 3 × 8 = 24, below the column
    // step of 40, so no two points share a colour. The largest blue is 184, so the cast loses
    // nothing.
    return {static_cast<uint8_t>(x & 255u), static_cast<uint8_t>(y & 255u),
            static_cast<uint8_t>((x / 256u) * 40u + (y / 256u) * 8u)};
}

// The hint arrow the stand-in loader gives: a square of one colour.
inline constexpr std::array<uint8_t, 4> kArrowColour{0, 0, 200, 255};

// A sprite file of frames of one RGB565 colour each, all `width` × `height`.
inline std::string spriteBytes(uint16_t width, uint16_t height, std::initializer_list<uint16_t> colours)
{
    std::vector<fixtures::SpriteFrameBytes> frames;
    for (const uint16_t colour : colours) {
        // The cast comes before the multiplication because two uint16_t values would be multiplied
        // as int, which large sizes can overflow.
        const std::vector<uint16_t> words(static_cast<size_t>(width) * height, colour);
        frames.push_back({width, height, true, fixtures::rawFrameData(0, words)});
    }
    const std::vector<uint8_t> bytes = fixtures::spriteFile(frames);
    // Copying by range keeps zero bytes, where building from a C string would stop at the first
    // one.
    return {bytes.begin(), bytes.end()};
}

// SetUp ties the world, renderer and arrow cache into one PlayState. A test then adds what it
// needs, with writeSprite and mountStore for sprite files, addBackground for the picture and the
// add methods for objects, and calls draw last. The background and the store are not set up by
// default.
class ViewScene : public RendererTest {
public:
    WorldHarness harness;
    World& world = harness.world;
    StoreFolder folder;
    TextureCache arrows{TextureAssetSource{nullptr, nullptr, &ViewScene::loadArrow}};
    level::PlayState state;
    std::optional<platform::Texture> frame;
    Class* animClass = nullptr;
    Class* areaClass = nullptr;
    Class* heroClass = nullptr;

    void SetUp() override
    {
        RendererTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the check stops
        // this one from using a renderer that was not made.
        if (HasFatalFailure()) return;
        // The same level name is written into the path in writeSprite; change both together or the
        // sprites are not found.
        world.levelName = "L01";
        state.world = &world;
        state.renderer = &renderer();
        state.textureCache = &arrows;
        animClass = harness.makeClass("Lamp", {{"sprite", TypeKind::String},
                                               {"frame", TypeKind::Int},
                                               {"pos_x", TypeKind::Int},
                                               {"pos_y", TypeKind::Int}});
        areaClass = harness.makeClass("Spot", {{"areaname", TypeKind::String}, {"hint_hidden", TypeKind::Int}});
        heroClass = harness.makeClass("Hero", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
        // Target access lets draw render into the texture. It is held in an optional because it
        // needs the renderer, which is ready only after the base SetUp.
        Result<platform::Texture> target = platform::Texture::create(
            renderer(), platform::TextureFormat::Rgba, platform::TextureAccess::Target, kFrameWidth, kFrameHeight);
        ASSERT_TRUE(target.ok());
        frame = std::move(target).value();
    }

    // The level's store over the files written so far (and later) under the folder.
    void mountStore()
    {
        // A second call replaces the store, and with it whatever the old one held. The mount is
        // the folder's root, so asset paths begin at "levels/".
        state.store = std::make_unique<AssetStore>(systemIo());
        state.store->addMount(Mount::directory({.dir = folder.dir("")}));
    }

    void writeSprite(const std::string& name, const std::string& bytes)
    {
        // The name is given without folder or extension: "lamp" becomes
        // levels/L01/sprites/lamp.spr.
        folder.text("levels/L01/sprites/" + name + ".spr", bytes);
    }

    void addBackground()
    {
        Result<RgbaImage> image = RgbaImage::blank(kSceneWidth, kSceneHeight);
        ASSERT_TRUE(image.ok());
        // One pointer walks the whole image, 4 bytes a pixel, and is not reset at a row's start,
        // so the rows must follow each other without padding.
        uint8_t* pixel = image->bytes().data();
        for (uint32_t y = 0; y < kSceneHeight; ++y)
            for (uint32_t x = 0; x < kSceneWidth; ++x, pixel += 4) {
                const std::array<uint8_t, 3> colour = backgroundAt(x, y);
                pixel[0] = colour[0];
                pixel[1] = colour[1];
                pixel[2] = colour[2];
                pixel[3] = 255;
            }
        ASSERT_TRUE(state.background.addImage(renderer(), *image).ok());
    }

    Object* addAnim(std::string_view name, std::string_view sprite, int32_t frameNumber, int32_t x, int32_t y,
                    const std::function<void(ClassRecord&)>& fill = {})
    {
        // The drawn flag is set before the caller's fill runs, so a test can clear it again or
        // change other parts of the record.
        Object* object = harness.make(name, HostKind::Anim, animClass, [&](ClassRecord& record) {
            record.drawn = 1;
            if (fill) fill(record);
        });
        // The sprite name is copied into names_ first and the value is made from that copy, so the
        // caller's string may be a temporary.
        names_.emplace_back(sprite);
        put(*object, "sprite", Value::ofString(names_.back()), TypeKind::String);
        put(*object, "frame", Value::ofInt(frameNumber), TypeKind::Int);
        put(*object, "pos_x", Value::ofInt(x), TypeKind::Int);
        put(*object, "pos_y", Value::ofInt(y), TypeKind::Int);
        return object;
    }

    // A named area polygon (an axis-aligned box) and its area object.
    Object* addArea(std::string_view areaName, std::string_view polygonName, float left, float top, float right,
                    float bottom)
    {
        // The polygon goes into the world's geometry under polygonName, while the object's
        // variable holds areaName. The two are separate arguments, so a test can make them match
        // or differ. The corners run round the box from the left top, and the control point is
        // that same corner.
        LevelArea area;
        area.name = std::string(polygonName);
        area.points = {{left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}, {left, bottom, 0.0f}};
        area.controlPoint = {left, top};
        world.geometry.areas.push_back(std::move(area));
        Object* object = harness.make(std::string("area ") + std::string(areaName), HostKind::Area, areaClass);
        names_.emplace_back(areaName);
        put(*object, "areaname", Value::ofString(names_.back()), TypeKind::String);
        put(*object, "hint_hidden", Value::ofInt(0), TypeKind::Int);
        return object;
    }

    // A hero of the party standing on the floor under the picture point.
    Object* addHero(std::string_view name, float pictureX, float pictureY)
    {
        Object* hero = harness.make(name, HostKind::Actor, heroClass, [](ClassRecord& record) {
            record.heroFlags = 1;
        });
        // The hero's variables hold world coordinates, so the picture point is taken back through
        // the camera at height 0. The camera must be in place before this call; moving it later
        // moves the hero in the picture.
        const WorldPoint at = projection::unproject(world.camera, pictureX, pictureY, 0.0f);
        put(*hero, "x", Value::ofFloat(at.x), TypeKind::Float);
        put(*hero, "y", Value::ofFloat(at.y), TypeKind::Float);
        put(*hero, "z", Value::ofFloat(0.0f), TypeKind::Float);
        return hero;
    }

    void put(Object& object, std::string_view name, Value value, TypeKind kind)
    {
        // The slot is assigned once more after putVar returns, so it ends with this value and kind
        // whether it was new or already there. A failed assertion leaves just this function, and
        // the test goes on.
        Result<VarSlot*> slot = object.putVar(world.runtime.worldArena(), name, VarSlot{value, kind});
        ASSERT_TRUE(slot.ok());
        **slot = VarSlot{value, kind};
    }

    // Draws the level over black into the frame and reads it back.
    Result<platform::PixelRead> draw(platform::FPoint scroll, platform::FPoint pointer = {-1000.0f, -1000.0f})
    {
        // The order matters: the frame becomes the target, is cleared to black, drawn into and
        // read back, and only then is the target released, since the read takes the current
        // target's pixels. The default pointer lies far outside the frame, so it rests on nothing
        // visible.
        EXPECT_TRUE(renderer().setTarget(&*frame).ok());
        EXPECT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        // The drawing status is kept apart from the returned pixels, so a test can check a failed
        // draw and still look at the frame.
        drawStatus = view::drawLevel(state, renderer(), scroll, pointer);
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return read;
    }

    Status drawStatus;

private:
    // It is static because the texture source takes a plain function pointer; the context argument
    // is not used. One path is answered, and another path gives no image.
    static std::optional<RgbaImage> loadArrow(void*, std::string_view path)
    {
        if (path != "textures/strzalki.3df") return std::nullopt;
        Result<RgbaImage> image = RgbaImage::blank(32, 32);
        if (!image) return std::nullopt;
        std::span<uint8_t> bytes = image->bytes();
        // The colour is copied over each 4-byte pixel, so the step must match the colour's length:
        // 32 × 32 × 4 bytes make 1,024 copies.
        for (size_t i = 0; i < bytes.size(); i += 4) std::copy(kArrowColour.begin(), kArrowColour.end(), &bytes[i]);
        return std::move(image).value();
    }

    // A deque leaves its strings where they are when more are added at the end, so whatever refers
    // to an earlier name stays valid while the scene lives. A vector could move them.
    std::deque<std::string> names_;
};

// The frame's pixel (x, y) as R, G, B.
inline std::array<uint8_t, 3> pixelAt(const platform::PixelRead& read, int x, int y)
{
    // Rows follow each other with 4 bytes a pixel: in a frame 640 wide, (2, 1) starts at byte (640
    // + 2) × 4 = 2,568. The point must lie inside the frame, as there is no range check.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(read.width) + static_cast<size_t>(x)) * 4;
    return {read.rgba[at], read.rgba[at + 1], read.rgba[at + 2]};
}

} // namespace qm::testing
