// A small level for the level view's drawing tests: a World with a patterned
// 1,280 × 960 background, the level's own store holding its sprite files, a
// hint arrow served by a stand-in texture loader, and a 640 × 480 frame to
// draw into and read back.
#pragma once

#include "core/objects/host.h"
#include "core/camera/projection.h"
#include "core/world_harness.h"
#include "fixtures/sprite_writer.h"
#include "level/play/play_state.h"
#include "level/textures/texture_cache.h"
#include "level/view/view_draw.h"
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

inline constexpr uint32_t kSceneWidth = 1280;
inline constexpr uint32_t kSceneHeight = 960;
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

// The background's colour at a level picture point.
inline std::array<uint8_t, 3> backgroundAt(uint32_t x, uint32_t y)
{
    return {static_cast<uint8_t>(x & 255u), static_cast<uint8_t>(y & 255u),
            static_cast<uint8_t>((x / 256u) * 40u + (y / 256u) * 8u)};
}

// The hint arrow the stand-in loader gives: a square of one colour.
inline constexpr std::array<uint8_t, 4> kArrowColour{0, 0, 200, 255};

// The stand-in texture loader: the hint arrow "strzalki.3df" only, a 32 × 32
// square of kArrowColour.
inline std::optional<RgbaImage> hintArrowPicture(void*, std::string_view path)
{
    if (path != "textures/strzalki.3df") return std::nullopt;
    Result<RgbaImage> image = RgbaImage::blank(32, 32);
    if (!image) return std::nullopt;
    std::span<uint8_t> bytes = image->bytes();
    for (size_t i = 0; i < bytes.size(); i += 4) std::copy(kArrowColour.begin(), kArrowColour.end(), &bytes[i]);
    return std::move(image).value();
}

// A sprite file of frames of one RGB565 colour each, all `width` × `height`.
inline std::string spriteBytes(uint16_t width, uint16_t height, std::initializer_list<uint16_t> colours)
{
    std::vector<fixtures::SpriteFrameBytes> frames;
    for (const uint16_t colour : colours) {
        const std::vector<uint16_t> words(static_cast<size_t>(width) * height, colour);
        frames.push_back({width, height, true, fixtures::rawFrameData(0, words)});
    }
    const std::vector<uint8_t> bytes = fixtures::spriteFile(frames);
    return {bytes.begin(), bytes.end()};
}

// The level's objects the view draws, made in a World: anims with a sprite,
// areas with their polygon, and party heroes.
class SceneObjects {
public:
    explicit SceneObjects(WorldHarness& harness) : harness_(harness), world_(harness.world)
    {
        animClass_ = harness.makeClass("Lamp", {{"sprite", TypeKind::String},
                                                {"frame", TypeKind::Int},
                                                {"pos_x", TypeKind::Int},
                                                {"pos_y", TypeKind::Int}});
        areaClass_ = harness.makeClass("Spot", {{"areaname", TypeKind::String}, {"hint_hidden", TypeKind::Int}});
        heroClass_ = harness.makeClass("Hero", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
    }

    Object* addAnim(std::string_view name, std::string_view sprite, int32_t frameNumber, int32_t x, int32_t y,
                    const std::function<void(ClassRecord&)>& fill = {})
    {
        Object* object = harness_.make(name, HostKind::Anim, animClass_, [&](ClassRecord& record) {
            record.drawn = 1;
            if (fill) fill(record);
        });
        put(*object, "sprite", text(sprite), TypeKind::String);
        put(*object, "frame", Value::ofInt(frameNumber), TypeKind::Int);
        put(*object, "pos_x", Value::ofInt(x), TypeKind::Int);
        put(*object, "pos_y", Value::ofInt(y), TypeKind::Int);
        return object;
    }

    // The area object of a polygon of the level.
    Object* addAreaObject(std::string_view areaName)
    {
        Object* object = harness_.make(std::string("area ") + std::string(areaName), HostKind::Area, areaClass_);
        put(*object, "areaname", text(areaName), TypeKind::String);
        put(*object, "hint_hidden", Value::ofInt(0), TypeKind::Int);
        return object;
    }

    // A named area polygon (an axis-aligned box) and its area object.
    Object* addArea(std::string_view areaName, std::string_view polygonName, float left, float top, float right,
                    float bottom)
    {
        LevelArea area;
        area.name = std::string(polygonName);
        area.points = {{left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}, {left, bottom, 0.0f}};
        area.controlPoint = {left, top};
        world_.geometry.areas.push_back(std::move(area));
        return addAreaObject(areaName);
    }

    // A hero of the party standing on the floor under the picture point.
    Object* addHero(std::string_view name, float pictureX, float pictureY)
    {
        Object* hero = harness_.make(name, HostKind::Actor, heroClass_, [](ClassRecord& record) {
            record.heroFlags = 1;
        });
        hero->host->actor.placed = 1;
        moveHero(*hero, pictureX, pictureY);
        return hero;
    }

    void moveHero(Object& hero, float pictureX, float pictureY)
    {
        const WorldPoint at = projection::unproject(world_.camera, pictureX, pictureY, 0.0f);
        put(hero, "x", Value::ofFloat(at.x), TypeKind::Float);
        put(hero, "y", Value::ofFloat(at.y), TypeKind::Float);
        put(hero, "z", Value::ofFloat(0.0f), TypeKind::Float);
    }

    void put(Object& object, std::string_view name, Value value, TypeKind kind)
    {
        Result<VarSlot*> slot = object.putVar(world_.runtime.worldArena(), name, VarSlot{value, kind});
        ASSERT_TRUE(slot.ok());
        **slot = VarSlot{value, kind};
    }

    // A string value whose text lives as long as these objects.
    Value text(std::string_view value)
    {
        texts_.emplace_back(value);
        return Value::ofString(texts_.back());
    }

private:
    WorldHarness& harness_;
    World& world_;
    Class* animClass_ = nullptr;
    Class* areaClass_ = nullptr;
    Class* heroClass_ = nullptr;
    std::deque<std::string> texts_;
};

// A 640 × 480 frame to draw the level into and read back.
class ViewFrame {
public:
    explicit ViewFrame(platform::Renderer& renderer) : renderer_(renderer)
    {
        Result<platform::Texture> made = platform::Texture::create(
            renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Target, kFrameWidth, kFrameHeight);
        EXPECT_TRUE(made.ok());
        if (made) target_ = std::move(made).value();
    }

    // Draws the level over black and reads the frame back.
    Result<platform::PixelRead> draw(level::PlayState& state, platform::FPoint scroll,
                                     platform::FPoint pointer = {-1000.0f, -1000.0f})
    {
        if (!target_) return Error::Sdl;
        EXPECT_TRUE(renderer_.setTarget(&*target_).ok());
        EXPECT_TRUE(renderer_.setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer_.clear().ok());
        status = view::drawLevel(state, renderer_, scroll, pointer);
        Result<platform::PixelRead> read = renderer_.readPixels();
        EXPECT_TRUE(renderer_.setTarget(nullptr).ok());
        return read;
    }

    Status status;  // of the last drawing

private:
    platform::Renderer& renderer_;
    std::optional<platform::Texture> target_;
};

class ViewScene : public RendererTest {
public:
    WorldHarness harness;
    World& world = harness.world;
    SceneObjects objects{harness};
    StoreFolder folder;
    TextureCache arrows{TextureAssetSource{nullptr, nullptr, &hintArrowPicture}};
    level::PlayState state;
    std::optional<ViewFrame> frame;

    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        world.levelName = "L01";
        state.world = &world;
        state.renderer = &renderer();
        state.textureCache = &arrows;
        frame.emplace(renderer());
    }

    // The level's store over the files written so far (and later) under the folder.
    void mountStore()
    {
        state.store = std::make_unique<AssetStore>(systemIo());
        state.store->addMount(Mount::directory({.dir = folder.dir("")}));
    }

    void writeSprite(const std::string& name, const std::string& bytes)
    {
        folder.text("levels/L01/sprites/" + name + ".spr", bytes);
    }

    void addBackground()
    {
        Result<RgbaImage> image = RgbaImage::blank(kSceneWidth, kSceneHeight);
        ASSERT_TRUE(image.ok());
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
        return objects.addAnim(name, sprite, frameNumber, x, y, fill);
    }
    Object* addArea(std::string_view areaName, std::string_view polygonName, float left, float top, float right,
                    float bottom)
    {
        return objects.addArea(areaName, polygonName, left, top, right, bottom);
    }
    Object* addHero(std::string_view name, float pictureX, float pictureY)
    {
        return objects.addHero(name, pictureX, pictureY);
    }
    void put(Object& object, std::string_view name, Value value, TypeKind kind)
    {
        objects.put(object, name, value, kind);
    }

    Result<platform::PixelRead> draw(platform::FPoint scroll, platform::FPoint pointer = {-1000.0f, -1000.0f})
    {
        Result<platform::PixelRead> read = frame->draw(state, scroll, pointer);
        drawStatus = frame->status;
        return read;
    }

    Status drawStatus;
};

// The frame's pixel (x, y) as R, G, B.
inline std::array<uint8_t, 3> pixelAt(const platform::PixelRead& read, int x, int y)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(read.width) + static_cast<size_t>(x)) * 4;
    return {read.rgba[at], read.rgba[at + 1], read.rgba[at + 2]};
}

} // namespace qm::testing
