// Bitmap fonts come out of the classic archives with their edition's language
// variant merged over them; the interface fonts are read once per run.
#include "loaders/textures/font_files.h"

#include "fixtures/font_writer.h"
#include "fixtures/sample_archives.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Returns the bytes of one sample entry as the expected value for a test. The archives are built
// once and kept in a static, so the reference stays valid after the call. An unknown name records
// a failure and gives an empty vector instead of stopping the test.
const std::vector<uint8_t>& sampleEntry(std::string_view name)
{
    static const fixtures::SampleArchives archives = fixtures::sampleArchives();
    for (const fixtures::ArchiveFile& file : archives.at("common/other.dat"))
        if (file.name == name) return file.bytes;
    static const std::vector<uint8_t> none;
    ADD_FAILURE() << name;
    return none;
}

// Gives each test a store whose only mount is a folder with the sample archive; the archive is
// written before the folder is mounted.
class FontFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.archive("dat/common/other.dat", fixtures::sampleArchives().at("common/other.dat"));
        store.addMount(Mount::archives(folder.dir("dat")));
    }

    testing::StoreFolder folder;
    AssetStore store{systemIo()};
};

TEST_F(FontFiles, BaseFileWhenTheLanguageHasNoVariant)
{
    // None of these languages has a variant of this font in the samples, so the base file must
    // come back byte for byte, without a merge.
    for (const uint32_t language : {0u, 1u, 3u, 10u}) {
        SCOPED_TRACE(language);
        const auto bytes = fonts::loadFnt(store, "03_small", language);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, sampleEntry("03_small_1.fnt"));
    }
}

TEST_F(FontFiles, VariantGlyphsReplaceTheBaseOnesInTheBaseBackground)
{
    const auto bytes = fonts::loadFnt(store, "03_small", 2);
    ASSERT_TRUE(bytes.has_value());
    const auto merged = BitmapFont::parse(*bytes);
    const auto base = BitmapFont::parse(sampleEntry("03_small_1.fnt"));
    const auto variant = BitmapFont::parse(sampleEntry("03_small_2_pl.fnt"));
    ASSERT_TRUE(merged.ok() && base.ok() && variant.ok());
    EXPECT_EQ(merged->backgroundValue, 0);
    // The variant has no "0": the base's stays.
    const auto pixels = [](const BitmapGlyph& glyph) {
        return std::vector<uint8_t>(glyph.pixels.begin(), glyph.pixels.end());
    };
    EXPECT_EQ(pixels(merged->glyphs['0']), pixels(base->glyphs['0']));
    std::vector<uint8_t> expected = pixels(variant->glyphs['A']);
    // The variant's glyph is expected with 0 and 255 exchanged and other values kept, so 255, 0,
    // 128 becomes 0, 255, 128. That fits it to the merged font's background of 0.
    for (uint8_t& value : expected) value = value == 255 ? 0 : value == 0 ? 255 : value;
    EXPECT_EQ(pixels(merged->glyphs['A']), expected);
}

TEST_F(FontFiles, MissingOrBrokenFiles)
{
    EXPECT_FALSE(fonts::loadFnt(store, "99_none", 2).has_value());
    // A name of 260 characters ends like a missing file: no value.
    EXPECT_FALSE(fonts::loadFnt(store, std::string(260, 'f'), 0).has_value());
    // A metrics file is no bitmap font: read, but not loaded as a font.
    EXPECT_FALSE(fonts::loadFont(store, "3d_menu", 0).has_value());
    const auto font = fonts::loadFont(store, "04_system", 0);
    ASSERT_TRUE(font.has_value());
    EXPECT_TRUE(font->font.glyphs['A'].present);
}

TEST_F(FontFiles, InterfaceFontsFromTheArchives)
{
    // Empty names select the default fonts. Even with language 2 the system font must equal its
    // base file.
    const fonts::UiFonts fonts = fonts::readUiFonts(systemIo(), folder.dir("dat"), {}, 2);
    ASSERT_TRUE(fonts.small.has_value());
    ASSERT_TRUE(fonts.system.has_value());
    EXPECT_FALSE(fonts.small->font.glyphs['0'].pixels.empty());
    EXPECT_EQ(fonts.system->bytes, sampleEntry("04_system_1.fnt"));

    // The two fonts load independently: the missing second name leaves the first one loaded.
    const fonts::UiFonts renamed = fonts::readUiFonts(systemIo(), folder.dir("dat"), {"02_dialog", "99_none"}, 0);
    EXPECT_TRUE(renamed.small.has_value());
    EXPECT_FALSE(renamed.system.has_value());

    testing::StoreFolder empty;
    empty.folder("dat");
    const fonts::UiFonts none = fonts::readUiFonts(systemIo(), empty.dir("dat"), {}, 0);
    EXPECT_FALSE(none.small.has_value());
    EXPECT_FALSE(none.system.has_value());
}

TEST_F(FontFiles, InterfaceFontsAreReadOncePerRun)
{
    // The first loadUi call in the process decides the result for the whole run, so an earlier
    // call with another folder would change what this test sees.
    const fonts::UiFonts& first = fonts::loadUi(systemIo(), folder.dir("dat"), {}, 0);
    ASSERT_TRUE(first.small.has_value());
    testing::StoreFolder empty;
    empty.folder("dat");
    const fonts::UiFonts& second = fonts::loadUi(systemIo(), empty.dir("dat"), {}, 0);
    // The second folder holds no fonts; only the kept object from the first call can have this
    // address and still contain the small font.
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.small.has_value());
}

} // namespace
} // namespace qm
