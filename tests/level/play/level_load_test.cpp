// Loading a level's play state from its archives: what a whole load makes,
// and that every failing step leaves no texture, open file or voice behind.
#include "level/level_rig.h"

#include "level/play/level_load.h"
#include "level/play/play_state.h"
#include "loaders/levels/walk_map.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace qm {
namespace {

using testing::LevelRig;

using LevelLoad = LevelRig;

std::array<uint8_t, 4> pixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y)
{
    const size_t at = (size_t{y} * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

void tooWideForATexture(WalkMap& walk)
{
    walk.width = 1u << 20;
    walk.height = 1;
    walk.cells.resize(walk.width);
}

TEST_F(LevelLoad, MakesTheBackgroundOverlaysAndMusic)
{
    storeLevelMusic();
    auto loaded = level::loadContents(sources(), world);
    ASSERT_TRUE(loaded.ok()) << errorName(loaded.error());
    level::PlayState& state = **loaded;
    ASSERT_EQ(state.background.frameCount(), 1u);
    EXPECT_EQ(state.background.sizes[0], (TextureSize{fixtures::kSceneWidth, fixtures::kSceneHeight}));
    EXPECT_TRUE(state.background.keepPixels);
    EXPECT_EQ(state.world, &world);
    ASSERT_NE(state.store, nullptr);
    EXPECT_TRUE(state.store->exists("levels/L01/sprites/torch.spr"));
    // Without a model cache no layer is made.
    EXPECT_EQ(layerPass.calls, 0);
    EXPECT_EQ(state.layer, nullptr);
    EXPECT_EQ(state.layerPass, nullptr);

    ASSERT_TRUE(state.audio.has_value());
    EXPECT_EQ(audio.played, std::vector<std::string>{"L01"});
    EXPECT_EQ(state.audio->currentMusic, "L01");
    EXPECT_TRUE(state.audio->musicVoice.has_value());
    EXPECT_EQ(state.audio->musicVoice, audio.voices.at(0));

    // Cells (1, 1), (2, 1) and (3, 1) hold the flags 6, 1 and 0.
    const std::array<uint8_t, 4> expected[] = {{255, 60, 220, 200}, {40, 255, 80, 70}, {0, 0, 0, 0}};
    for (auto* overlay : {&state.walkOverlay, &state.walk2Overlay}) {
        ASSERT_TRUE(overlay->has_value());
        EXPECT_EQ((*overlay)->width(), static_cast<int>(fixtures::kSceneWalkColumns));
        EXPECT_EQ((*overlay)->blendMode(), platform::BlendMode::Blend);
        const std::vector<uint8_t> pixels = testing::readBack(renderer(), **overlay);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(pixelAt(pixels, fixtures::kSceneWalkColumns, 1 + i, 1), expected[i]) << "cell " << 1 + i;
    }
}

TEST(LevelOverlay, ColoursEachCellByItsFlags)
{
    struct Case {
        uint8_t flags;
        std::array<uint8_t, 4> colour;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},          {1, {40, 255, 80, 70}},    {2, {255, 60, 220, 200}},
        {3, {255, 60, 220, 200}},   {4, {255, 60, 220, 200}},  {6, {255, 60, 220, 200}},
        {8, {0, 0, 0, 0}},          {9, {40, 255, 80, 70}},    {0xF0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WalkMap walk;
        walk.width = 1;
        walk.height = 1;
        walk.cells = {WalkCell{0, c.flags}};
        auto picture = level::walkOverlayPicture(walk);
        ASSERT_TRUE(picture.ok());
        const std::vector<uint8_t> pixels = testing::pixelsOf(*picture);
        EXPECT_EQ(pixelAt(pixels, 1, 0, 0), c.colour) << int(c.flags);
    }
}

TEST_F(LevelLoad, AFailingStepReturnsItsErrorAndLeavesNothing)
{
    struct Case {
        const char* what;
        std::function<void(LevelLoad&)> arrange;
        Error error;
        bool withModels = false;
    };
    const std::string longName(250, 'a');  // one safe segment that overflows the path
    const Case cases[] = {
        {"background record", [](LevelLoad& t) { t.provider->failure = Error::BadSyntax; }, Error::BadSyntax},
        {"no sprite archive", [](LevelLoad& t) { t.world.levelName = "L02"; }, Error::FileNotFound},
        {"level name too long", [&](LevelLoad& t) { t.world.levelName = longName; }, Error::NoSpaceLeft},
        {"picture missing", [](LevelLoad& t) { t.provider->picture = "levels/L01/background.jpg"; }, Error::NotFound},
        {"picture kind", [](LevelLoad& t) { t.provider->picture = "levels/L01/background.png"; },
         Error::UnsupportedResource},
        {"layer textures", [](LevelLoad& t) { t.layerPass.failure = Error::Sdl; }, Error::Sdl, true},
        {"memory runs out", [](LevelLoad& t) { t.layerPass.outOfMemory = true; }, Error::OutOfMemory, true},
        // After the layer and the music: both must go again.
        {"first walk overlay", [](LevelLoad& t) { tooWideForATexture(*t.world.geometry.walk); }, Error::Sdl, true},
        {"second walk overlay", [](LevelLoad& t) { tooWideForATexture(*t.world.geometry.walk2); }, Error::Sdl, true},
    };
    storeLevelMusic();
    const size_t texturesBefore = renderer().liveTextures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLevel();
        layerPass.failure = Error::None;
        layerPass.outOfMemory = false;
        c.arrange(*this);
        auto loaded = level::loadContents(sources(true, c.withModels), world);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), c.error) << errorName(loaded.error());
        EXPECT_EQ(renderer().liveTextures(), texturesBefore);
        EXPECT_EQ(io.openFiles, 0);
        EXPECT_TRUE(audio.voices.empty());
    }
}

TEST_F(LevelLoad, NoSpriteArchiveFailsBeforeAnyTextureOrPicture)
{
    world.levelName = "L02";
    const size_t texturesBefore = renderer().liveTextures();
    auto loaded = level::loadContents(sources(), world);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), Error::FileNotFound);
    EXPECT_EQ(renderer().liveTextures(), texturesBefore);
    EXPECT_TRUE(audio.asked.empty());
    for (const std::string& path : io.opened) EXPECT_EQ(path.find("L01"), std::string::npos) << path;
}

TEST_F(LevelLoad, WithoutTheLevelsMusicFileTheWorldsBattleMusicPlays)
{
    world.battleMusic = "battle3";
    audio.loadable = {"battle3"};
    auto loaded = level::loadContents(sources(), world);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(audio.asked, std::vector<std::string>{"L01.mp3"});
    EXPECT_EQ(audio.played, std::vector<std::string>{"battle3"});
    EXPECT_TRUE((*loaded)->audio->enemyVariantAllowed);
}

TEST_F(LevelLoad, AMusicFailureOnlyWarnsOnce)
{
    storeLevelMusic();
    audio.playError = Error::OutOfMemory;
    std::vector<std::string> lines;
    {
        log::Capture capture;
        auto loaded = level::loadContents(sources(), world);
        ASSERT_TRUE(loaded.ok());
        EXPECT_FALSE((*loaded)->audio->musicVoice.has_value());
        lines = capture.lines();
    }
    EXPECT_EQ(lines, std::vector<std::string>{"warning: music: OutOfMemory"});
}

TEST_F(LevelLoad, FreeingAPlayStateMadeWithoutAModelCacheFreesWhatWasMade)
{
    storeLevelMusic();
    const size_t texturesBefore = renderer().liveTextures();
    auto loaded = level::loadContents(sources(true, false), world);
    ASSERT_TRUE(loaded.ok());
    level::PlayState& state = **loaded;
    EXPECT_EQ(state.layer, nullptr);
    EXPECT_GT(renderer().liveTextures(), texturesBefore);
    EXPECT_GT(io.openFiles, 0);
    state.deinit();
    EXPECT_EQ(renderer().liveTextures(), texturesBefore);
    EXPECT_EQ(io.openFiles, 0);
    EXPECT_TRUE(audio.voices.empty());
    EXPECT_EQ(state.background.frameCount(), 0u);
    EXPECT_EQ(state.store, nullptr);
    // A second end, as the destructor runs it, finds nothing left to free.
    state.deinit();
    loaded->reset();
    EXPECT_EQ(renderer().liveTextures(), texturesBefore);
}

TEST_F(LevelLoad, WithAModelCacheTheLayerIsMadeAtTheViewSize)
{
    auto loaded = level::loadContents(sources(false, true), world);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(layerPass.calls, 1);
    EXPECT_EQ((*loaded)->layerPass, &layerPass);
    EXPECT_NE((*loaded)->layer, nullptr);
    EXPECT_EQ((*loaded)->layerScale, 1u);
    EXPECT_EQ((*loaded)->layerWidth, 640u);
    EXPECT_EQ((*loaded)->layerHeight, 480u);
    EXPECT_FALSE((*loaded)->audio.has_value());
}

} // namespace
} // namespace qm
