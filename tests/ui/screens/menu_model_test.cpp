// The main menu's model: its materials' file names and textures, the frame
// its animation shows, and the squares of the sample's model drawn where
// their materials have textures, the first eight only.
#include "ui/screens/menu_model.h"

#include "fixtures/counting_resource.h"
#include "fixtures/figure_model.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"
#include "ui/assets/interface_assets.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qm::ui {
namespace {

// Goes from the names to the pixels of the menu's model. The first tests call the pure helpers for
// file names, texture choice, animation frame and scale. The drawing tests then pack one-colour
// textures into an archive, decode and prepare a model of squares, load its materials and draw it,
// after which each square's centre shows whether its material had a texture. A counting memory
// resource behind the scratch arena shows when drawing allocates and lets one allocation fail.
TEST(MenuModel, MaterialFileNames)
{
    // The name starts after the last slash or backslash, and a drive letter with its colon goes
    // too. "1:" stays because a digit is no drive letter. A name may come out empty or as "..",
    // which is left for the loading to refuse.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"stone.3df", "stone.3df"},
        {"C:\\art\\menu\\stone.3df", "stone.3df"},
        {"art/menu/stone.3df", "stone.3df"},
        {"art\\menu/stone.3df", "stone.3df"},
        {"C:stone.3df", "stone.3df"},
        {"d:/stone.3df", "stone.3df"},
        {"art/", ""},
        {"..\\..", ".."},
        {"1:stone.3df", "1:stone.3df"},
        {"", ""},
    };
    for (const auto& [path, file] : cases) EXPECT_EQ(materialFileName(path), file) << path;
}

TEST(MenuModel, AMaterialWithoutATextureTakesTheModels)
{
    Model model;
    model.textureName = "whole.3df";
    // The first part keeps an empty texture name and so falls back to the model's.
    model.parts.resize(2);
    model.parts[1].textureName = "own.3df";
    EXPECT_EQ(materialTexturePath(model, model.parts[0]), "whole.3df");
    EXPECT_EQ(materialTexturePath(model, model.parts[1]), "own.3df");
}

TEST(MenuModel, AnimationFrameAndScale)
{
    Model model;
    // The numbers after the empty braces are the first and last frame. "back" runs from 7 down to
    // 3, and one animation has an empty name that can be asked for.
    model.animations = {{"idle", {}, 0, 9, 0}, {"Menu", {}, 10, 19, 0}, {"", {}, 4, 5, 0}, {"back", {}, 7, 3, 0}};
    struct Case {
        std::string_view animation;
        uint64_t elapsedMs;
        uint32_t frame;
    };
    // 100 ms are 3 frames at 30 a second, so 10 + 3 = 13. 1000 ms are 30 frames, three full rounds
    // of the ten from 10 to 19, so 10 again. An unknown name gives frame 0, and upper or lower
    // case does not matter.
    const Case cases[] = {
        {"menu", 0, 10},   {"MENU", 100, 13}, {"menu", 1000, 10}, // 30 frames a second, round the range
        {"", 34, 5},       {"none", 5000, 0}, {"back", 5000, 7},  // reversed: its first frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuAnimationFrame(model, c.animation, c.elapsedMs), c.frame) << c.animation << " " << c.elapsedMs;

    CachedModel cached;
    // A model's own size of 10 becomes 14, a factor of 1.4; zero and negative sizes share one
    // fallback.
    for (const auto& [own, scale] : {std::pair{10.0f, 14.0f}, {0.0f, 32.2f}, {-2.0f, 32.2f}}) {
        // The model keeps this float as its raw bits in an integer, so it is stored by bit pattern
        // and not converted.
        cached.model.value = std::bit_cast<uint32_t>(own);
        EXPECT_FLOAT_EQ(menuModelScale(cached), scale) << own;
    }
}

class MenuModelDraw : public qm::testing::RendererTest {
protected:
    // The sample's squares with these texture paths, over textures of these files.
    void load(std::span<const std::string> paths, std::span<const std::pair<std::string, uint16_t>> files)
    {
        std::vector<fixtures::ArchiveFile> entries;
        for (const auto& [file, colour] : files)
            entries.push_back({"gfx_3d\\textures\\" + file, fixtures::oneColourTexture(colour)});
        // The archive has to be on disk before the store opens it.
        folder_.archive("dat/common/other.dat", entries);
        constexpr std::string_view archives[] = {"common/other.dat"};
        ASSERT_TRUE(openArchives(store_, folder_.dir("dat"), archives).ok());
        const fixtures::ModelFiles files3d = fixtures::menuModel(paths);
        Result<Model> decoded = model::decode(files3d.mesh, files3d.animations, files3d.boneFrames);
        ASSERT_TRUE(decoded.ok()) << errorName(decoded.error());
        Result<CachedModel> prepared = modelCache::prepare(std::move(decoded).value());
        ASSERT_TRUE(prepared.ok());
        model_ = std::move(prepared).value();
        // Runs last, as it looks up the prepared model's material names in the opened store. Names
        // it can't load leave their slot empty.
        loadMenuMaterials(renderer(), store_, model_.model, textures_);
    }

    // Draws the model over black and reads the frame back.
    std::vector<uint8_t> draw(effects::ScratchArena& scratch)
    {
        EXPECT_TRUE(renderer().setTarget(&*target_).ok());
        EXPECT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        EXPECT_TRUE(drawMenuModel(renderer(), model_, textures_, platform::BlendMode::None, 0, scratch).ok());
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return read.ok() ? read->rgba : std::vector<uint8_t>{};
    }

    // The colour at square k's centre.
    static std::array<uint8_t, 3> square(const std::vector<uint8_t>& rgba, uint32_t k)
    {
        // Squares stand 30.8 apart, three to a row. Square 4 is in column 1 of row 1, so its
        // centre is (520.2, 300.2), cut to pixel (520, 300).
        const auto x = static_cast<size_t>(489.4f + 30.8f * static_cast<float>(k % 3));
        const auto y = static_cast<size_t>(269.4f + 30.8f * static_cast<float>(k / 3));
        const size_t at = (y * 640 + x) * 4;
        if (at + 2 >= rgba.size()) return {};
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    // The target needs the renderer, so the base fixture is set up first.
    void SetUp() override
    {
        qm::testing::RendererTest::SetUp();
        Result<platform::Texture> target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                     platform::TextureAccess::Target, 640, 480);
        ASSERT_TRUE(target.ok());
        target_ = std::move(target).value();
    }

    qm::testing::StoreFolder folder_;
    AssetStore store_{systemIo()};
    CachedModel model_;
    MenuMaterialTextures textures_;
    std::optional<platform::Texture> target_;
};

// Nine materials: names reduced to their files load, refused and missing
// ones leave their squares undrawn, and the ninth is never drawn.
TEST_F(MenuModelDraw, TexturedMaterialsOfTheFirstEightAreDrawn)
{
    const std::vector<std::string> paths = {"C:\\art\\red.3df", "art/green.3df", "C:blue.3df",
                                            "..",               "gfx\\.",        "missing.3df",
                                            "art/red.3df",      "C:\\green.3df", "art/blue.3df"};
    const std::vector<std::pair<std::string, uint16_t>> files = {
        {"red.3df", 0xF800}, {"green.3df", 0x07E0}, {"blue.3df", 0x001F}};
    // A failed ASSERT inside load returns from load only; this wrapper ends the test as well,
    // before it works on a half-loaded model.
    ASSERT_NO_FATAL_FAILURE(load(paths, files));
    // "..", "gfx\\." and the file that is in no archive stay without a texture. The last two of
    // the eight load again from files already used, under other paths.
    const std::array<bool, 8> loaded{true, true, true, false, false, false, true, true};
    for (size_t k = 0; k < loaded.size(); ++k) EXPECT_EQ(textures_[k].has_value(), loaded[k]) << k;

    fixtures::CountingResource heap;
    effects::ScratchArena scratch(heap, 256);
    const std::vector<uint8_t> frame = draw(scratch);
    using Rgb = std::array<uint8_t, 3>;
    // The ninth material names an existing blue texture, yet its square stays black because only
    // eight are drawn.
    const std::array<Rgb, 9> expected{Rgb{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0},
                                      {0, 0, 0},      {255, 0, 0}, {0, 255, 0}, {0, 0, 0}};
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(square(frame, k), expected[k]) << k;

    // Drawn again, the scratch memory the first frame kept is enough.
    const size_t allocations = heap.allocations;
    // Without an allocation in the first frame, the equal count after the second would prove
    // nothing.
    EXPECT_GT(allocations, 0u);
    EXPECT_EQ(draw(scratch), frame);
    EXPECT_EQ(heap.allocations, allocations);
}

// Scratch memory refused part way ends the step with OutOfMemory, and what
// was handed out is free again for the next frame.
TEST_F(MenuModelDraw, RefusedScratchMemoryEndsTheStep)
{
    const std::vector<std::string> paths = {"red.3df", "red.3df"};
    const std::vector<std::pair<std::string, uint16_t>> files = {{"red.3df", 0xF800}};
    ASSERT_NO_FATAL_FAILURE(load(paths, files));
    fixtures::CountingResource heap;
    // The first allocation succeeds and the second is refused, so the step fails with some scratch
    // memory already handed out.
    heap.failAt = 2;
    effects::ScratchArena scratch(heap, 256);
    EXPECT_EQ(drawMenuModel(renderer(), model_, textures_, platform::BlendMode::None, 0, scratch).error(),
              Error::OutOfMemory);
    // Zero refuses nothing. The same arena is used again, which shows that the failed step left it
    // usable.
    heap.failAt = 0;
    EXPECT_TRUE(drawMenuModel(renderer(), model_, textures_, platform::BlendMode::None, 0, scratch).ok());
}

// A model whose materials all lack textures draws nothing and builds nothing.
TEST_F(MenuModelDraw, NoTexturesNoDrawing)
{
    // Both reduce to plain file names, and the archive holds no files, so neither finds a texture.
    const std::vector<std::string> paths = {"/abs.3df", "../up.3df"};
    ASSERT_NO_FATAL_FAILURE(load(paths, {}));
    fixtures::CountingResource heap;
    effects::ScratchArena scratch(heap, 256);
    const std::vector<uint8_t> frame = draw(scratch);
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(square(frame, k), (std::array<uint8_t, 3>{0, 0, 0})) << k;
    // The scratch arena is not touched at all when there is nothing to draw.
    EXPECT_EQ(heap.allocations, 0u);
}

} // namespace
} // namespace qm::ui
