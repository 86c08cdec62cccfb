// Texture fonts: glyphs from the base metrics and a language variant, each
// pass with its glyph page loaded as a linear texture; and single textures
// loaded by name.
#include "loaders/textures/texture_font.h"
#include "loaders/textures/textures_load.h"

#include "fixtures/font_writer.h"
#include "fixtures/sample_archives.h"
#include "fixtures/tex3df_writer.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/store_folder.h"
#include "renderer_fixture.h"

namespace qm {
namespace {

// Extends the sample archive with a language variant that has just the glyph 'b' and a page of its
// own, and with a page called "lonely" that has no metrics file. The tests load fonts from it as a
// base name plus a variant name.
class TextureFontLoad : public testing::RendererTest {
protected:
    void SetUp() override
    {
        testing::RendererTest::SetUp();
        std::vector<fixtures::ArchiveFile> files = fixtures::sampleArchives().at("common/other.dat");
        // The numbers after 'b' are its place and size on the variant's page; x 1 and width 10 are
        // checked again below.
        files.push_back({"3d_menu_3_de.fnt", fixtures::metricsFile4096({{'b', {1, 2, 10, 12}}})});
        // At 32 pixels this page is narrower than the base page of 256, so the width alone tells
        // which one was loaded.
        files.push_back({"gfx_3d\\textures\\3d_menu_3_de.3df", fixtures::tex3dfSample("i8", 32)});
        files.push_back({"gfx_3d\\textures\\lonely.3df", fixtures::tex3dfSample("i8", 8)});
        folder.archive("dat/common/other.dat", files);
        store.addMount(Mount::archives(folder.dir("dat")));
    }

    testing::StoreFolder folder;
    AssetStore store{systemIo()};
};

TEST_F(TextureFontLoad, WithoutVariantBothPagesAreTheBasePage)
{
    // The same name for base and variant means that no variant exists; both passes then use the
    // same files.
    const TextureFont font = fonts::loadTextureFont(renderer(), store, "3d_menu", "3d_menu");
    ASSERT_NE(font.page(0), nullptr);
    // Compares pointers: the page must be shared, not loaded a second time.
    EXPECT_EQ(font.page(1), font.page(0));
    EXPECT_EQ(font.page(0)->width(), 256);
    EXPECT_EQ(font.page(0)->scaleMode(), platform::ScaleMode::Linear);
    // The sizes the sample menu font's own metrics give.
    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    std::vector<uint8_t> menuMetrics;
    for (const fixtures::ArchiveFile& file : archives.at("common/other.dat"))
        if (file.name == "3d_menu.fnt") menuMetrics = file.bytes;
    // The metrics are parsed here apart from the font loader, so the expected numbers follow the
    // sample file and are not fixed in the test.
    const Result<GlyphMetrics> metrics = fonts::parseMetrics(menuMetrics);
    ASSERT_TRUE(metrics.ok());
    ASSERT_TRUE((*metrics)['a'].present && (*metrics)['w'].present);
    // A character absent from the metrics is needed to check below that the layout leaves it
    // absent too.
    ASSERT_FALSE((*metrics)[0x01].present);
    const TextureFontGlyph& a = font.layout.glyphs['a'];
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.page, 1);  // the second pass over the same metrics replaces the first
    EXPECT_EQ(a.x, static_cast<float>((*metrics)['a'].x));
    EXPECT_EQ(a.y, static_cast<float>((*metrics)['a'].y));
    EXPECT_EQ(a.width, static_cast<float>((*metrics)['a'].width));
    EXPECT_EQ(a.height, static_cast<float>((*metrics)['a'].height));
    EXPECT_GT(a.width, 0.0f);
    EXPECT_FALSE(font.layout.glyphs[0x01].present);
    // A blank advances by half the width of 'w' less 6, so a 'w' 20 wide would give 4.
    EXPECT_EQ(font.layout.blankAdvance, static_cast<float>((*metrics)['w'].width) * 0.5f - 6);
}

TEST_F(TextureFontLoad, VariantGlyphsComeFromItsOwnPage)
{
    const TextureFont font = fonts::loadTextureFont(renderer(), store, "3d_menu", "3d_menu_3_de");
    ASSERT_NE(font.page(0), nullptr);
    ASSERT_NE(font.page(1), nullptr);
    EXPECT_NE(font.page(1), font.page(0));
    EXPECT_EQ(font.page(1)->width(), 32);
    // The variant has no 'a', so the glyph of the first pass stays and still points to the base
    // page; 'b' was set by the second pass and points to page 1.
    EXPECT_EQ(font.layout.glyphs['a'].page, 0);
    const TextureFontGlyph& b = font.layout.glyphs['b'];
    EXPECT_EQ(b.page, 1);
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_EQ(b.width, 10.0f);
}

TEST_F(TextureFontLoad, MissingFilesLeaveTheirPassUnset)
{
    const TextureFont missingVariant = fonts::loadTextureFont(renderer(), store, "3d_menu", "3d_menu_4_fr");
    EXPECT_NE(missingVariant.page(0), nullptr);
    // A variant that is named but missing leaves page 1 null; the base page does not step in as it
    // does when both names are equal.
    EXPECT_EQ(missingVariant.page(1), nullptr);
    EXPECT_EQ(missingVariant.layout.glyphs['a'].page, 0);

    // A page without metrics is not loaded.
    const TextureFont lonely = fonts::loadTextureFont(renderer(), store, "lonely", "lonely");
    EXPECT_EQ(lonely.page(0), nullptr);
    EXPECT_EQ(lonely.page(1), nullptr);
    // Without metrics there is no 'w' to measure, and the advance stays at 14.
    EXPECT_EQ(lonely.layout.blankAdvance, 14.0f);
}

TEST_F(TextureFontLoad, SingleTexturesByName)
{
    // Single textures are named with their extension, unlike the font names above.
    const auto texture = textures::load(renderer(), store, "knight.3df");
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->width(), 64);
    EXPECT_EQ(texture->scaleMode(), platform::ScaleMode::Linear);
    EXPECT_EQ(texture->blendMode(), platform::BlendMode::Blend);
    EXPECT_FALSE(textures::load(renderer(), store, "missing.3df").has_value());
    // "textures/" and 88 bytes pass the 96-byte path buffer.
    EXPECT_FALSE(textures::load(renderer(), store, std::string(84, 'k') + ".3df").has_value());
}

} // namespace
} // namespace qm
