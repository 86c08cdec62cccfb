// The texture source finds 3df textures inside the classic archives: the
// largest level by engine path, the mip chain by name; every failure is none.
#include "loaders/textures/texture_source.h"

#include "fixtures/tex3df_writer.h"
#include "loaders/store_folder.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The texel count is passed apart from the header's level range, so a caller can make a file that
// ends in the middle of its mip chain.
std::vector<uint8_t> argb1555Chain(uint32_t lodSmallest, uint32_t lodLargest, uint32_t aspectX, uint32_t aspectY,
                                   size_t texels)
{
    std::vector<uint16_t> words(texels);
    // The top bit keeps each texel opaque and the lower 15 bits hold its index, so a decoded
    // colour tells which texel was read. Indexes stay unique up to 32767, well above the 10927
    // used here.
    for (size_t k = 0; k < texels; ++k) words[k] = static_cast<uint16_t>(0x8000 | k);
    return fixtures::tex3dfFile(fixtures::tex3dfHead("argb1555", lodSmallest, lodLargest, aspectX, aspectY), {},
                                fixtures::bigEndianWords(words));
}

class TextureSourceLookup : public ::testing::Test {
protected:
    // The archive must be written before the context is opened, because opening fails when
    // other.dat is absent.
    void SetUp() override
    {
        // 256×32 down to 1×1: 8192 + 2048 + 512 + 128 + 32 + 8 + 4 + 2 + 1 texels.
        std::vector<fixtures::ArchiveFile> files = {
            {"gfx_3d\\textures\\banner.3df", argb1555Chain(1, 256, 8, 1, 10927)},
            // Room for the 8×8 and 4×4 levels and half of the 2×2.
            {"gfx_3d\\textures\\cut.3df", argb1555Chain(1, 8, 1, 1, 64 + 16 + 2)},
            {"gfx_3d\\textures\\broken.3df", {'3', 'd', 'f', '\n', 'x', '\n'}},
            {"gfx_3d\\textures\\wall.3df", fixtures::tex3dfSample("rgb565", 16)},
        };
        folder.archive("dat/common/other.dat", files);
        auto context = ModelSourceContext::open(systemIo(), folder.dir("dat"));
        ASSERT_TRUE(context.ok()) << errorName(context.error());
        context_ = std::move(context).value();
    }

    // Declared before context_ so that it is destroyed after it: the context goes away while its
    // folder still exists.
    testing::StoreFolder folder;
    std::unique_ptr<ModelSourceContext> context_;
};

// Reduces a chain to its width and height pairs, in order, so that a whole chain compares in one
// expectation.
std::vector<std::pair<uint32_t, uint32_t>> sizesOf(const std::vector<RgbaImage>& levels)
{
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (const RgbaImage& level : levels) sizes.emplace_back(level.width, level.height);
    return sizes;
}

TEST_F(TextureSourceLookup, MipChainByNameLargestFirst)
{
    const auto levels = TextureSource::loadMips(*context_, "banner.3df");
    ASSERT_TRUE(levels.has_value());
    // Each side halves until it reaches 1 and then stays there, so after 8×1 only the width
    // shrinks. The last texel has index 10926, or 0x2AAE, and is stored as 0xAAAE. Its five-bit
    // channels are 10, 21 and 14, which widen by repeating their top bits to 0x52, 0xAD and 0x73.
    EXPECT_EQ(sizesOf(*levels), (std::vector<std::pair<uint32_t, uint32_t>>{
                                    {256, 32}, {128, 16}, {64, 8}, {32, 4}, {16, 2}, {8, 1}, {4, 1}, {2, 1}, {1, 1}}));
    // The 1×1 level is the file's last texel.
    EXPECT_EQ(testing::pixelsOf(levels->back()), (std::vector<uint8_t>{0x52, 0xAD, 0x73, 255}));
}

TEST_F(TextureSourceLookup, ChainCutShortKeepsTheLevelsThatFit)
{
    // The file has 82 texels. The first two levels use 64 + 16 = 80, and the 2 left over cannot
    // fill the four of the 2×2 level, so that level is dropped without failing the load.
    const auto levels = TextureSource::loadMips(*context_, "cut.3df");
    ASSERT_TRUE(levels.has_value());
    EXPECT_EQ(sizesOf(*levels), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 8}, {4, 4}}));
}

TEST_F(TextureSourceLookup, LargestLevelByEnginePath)
{
    // The path has forward slashes and no gfx_3d prefix, while the archive entry has backslashes
    // and the prefix; the lookup must bridge both.
    const auto image = TextureSource::load(*context_, "textures/banner.3df");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 256u);
    EXPECT_EQ(image->height, 32u);
    // Texel 0 is stored as 0x8000, only the alpha bit, which decodes to opaque black.
    EXPECT_EQ((std::vector<uint8_t>(image->bytes().begin(), image->bytes().begin() + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST_F(TextureSourceLookup, EveryFailureAnswersNone)
{
    EXPECT_FALSE(TextureSource::loadMips(*context_, "missing.3df").has_value());
    EXPECT_FALSE(TextureSource::loadMips(*context_, "broken.3df").has_value());
    // An overlong name gets the same answer as a missing one.
    EXPECT_FALSE(TextureSource::loadMips(*context_, std::string(250, 'a')).has_value());
    EXPECT_FALSE(TextureSource::load(*context_, "textures/missing.3df").has_value());
    EXPECT_FALSE(TextureSource::load(*context_, "textures/broken.3df").has_value());
}

TEST_F(TextureSourceLookup, AssetSourceRecordCallsTheSource)
{
    // The record pairs plain functions with the context they need, so each call hands
    // source.context back as its first argument.
    const TextureAssetSource source = makeTextureAssetSource(*context_);
    const auto levels = source.loadMips(source.context, "wall.3df");
    ASSERT_TRUE(levels.has_value());
    // A 16×16 texture halves through 8, 4 and 2 down to 1, which makes five levels.
    EXPECT_EQ(levels->size(), 5u);
    const auto image = source.load(source.context, "textures/wall.3df");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(testing::pixelsOf(*image), testing::pixelsOf(levels->front()));
}

TEST(ModelSourceContextOpen, FolderWithoutOtherDatHasNoSources)
{
    // The dat/common folder exists but holds no archive, so the failure comes from the absent
    // other.dat and not from a bad path.
    testing::StoreFolder folder;
    folder.folder("dat/common");
    const auto context = ModelSourceContext::open(systemIo(), folder.dir("dat"));
    ASSERT_FALSE(context.ok());
}

} // namespace
} // namespace qm
