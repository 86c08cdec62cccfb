/*
 * Checks glyph metrics from the two file layouts, the placing of glyphs on texture pages and the
 * building of font names. The file's size alone selects the layout. A texture font is laid out in
 * steps: the base metrics as page 0, the variant as page 1 over them, then a finishing step that
 * sets the blank advance. Names that would be too long, or have no language, give no value.
 */
#include "loaders/graphics/font_metrics.h"
#include "loaders/graphics/font_names.h"

#include "fixtures/font_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FontMetrics, SmallLayoutGivesRectanglesWithTheirWidthAsAdvance)
{
    // The numbers are x, y, width and height. 'b' has a width of 0, so it counts as absent and its
    // position is dropped.
    auto metrics = fonts::parseMetrics(fixtures::metricsFile4096({{'a', {10, 20, 8, 12}}, {'b', {1, 1, 0, 5}}}));
    ASSERT_TRUE(metrics.ok());
    const GlyphMetric& a = (*metrics)['a'];
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 8);
    EXPECT_EQ(a.height, 12);
    EXPECT_EQ(a.advance, 8);
    EXPECT_EQ(a.extra, 0);
    const GlyphMetric& b = (*metrics)['b'];
    EXPECT_FALSE(b.present);
    EXPECT_EQ(b.x, 0);  // absent glyphs are all zero
}

TEST(FontMetrics, LargeLayoutHasInclusiveBoundsAndAdvanceDecidesPresence)
{
    // The numbers are left, top, right, bottom, advance and extra. Both edges belong to the glyph,
    // so the width is 10 - 3 + 1 = 8 and the height 20 - 4 + 1 = 17.
    auto metrics = fonts::parseMetrics(
        fixtures::metricsFile6144({{'a', {3, 4, 10, 20, 9, 2}}, {'b', {0, 0, 10, 10, 0, 0}}}));
    ASSERT_TRUE(metrics.ok());
    const GlyphMetric& a = (*metrics)['a'];
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.y, 4);
    EXPECT_EQ(a.width, 8);
    EXPECT_EQ(a.height, 17);
    EXPECT_EQ(a.advance, 9);
    EXPECT_EQ(a.extra, 2);
    EXPECT_FALSE((*metrics)['b'].present);  // advance 0: absent even with a rectangle
}

TEST(FontMetrics, AnyOtherSizeIsBadMagic)
{
    // The sizes lie one byte to either side of the two valid ones, plus an empty file.
    for (const size_t size : {0, 4095, 4097, 6143, 6145})
        EXPECT_EQ(fonts::parseMetrics(std::vector<uint8_t>(size, 1)).error(), Error::BadMagic) << size;
}

TEST(TextureFontLayout, VariantPassReplacesGlyphsAndWSetsTheBlankAdvance)
{
    auto base = fonts::parseMetrics(fixtures::metricsFile4096({{'a', {0, 0, 10, 10}}, {'w', {5, 5, 20, 10}}}));
    auto variant = fonts::parseMetrics(fixtures::metricsFile4096({{'a', {50, 60, 12, 14}}}));
    ASSERT_TRUE(base.ok() && variant.ok());
    TextureFontLayout layout;
    fonts::placeGlyphs(layout, *base, 0);
    fonts::placeGlyphs(layout, *variant, 1);
    // Finishing comes after both passes, once the final 'w' is known. Here the variant has none,
    // so the base's stays on page 0 and sets the advance.
    fonts::finishLayout(layout);
    EXPECT_EQ(layout.glyphs['a'].page, 1);
    EXPECT_EQ(layout.glyphs['a'].x, 50.0f);
    EXPECT_EQ(layout.glyphs['w'].page, 0);
    EXPECT_EQ(layout.blankAdvance, 4.0f);  // 20 × 0.5 − 6
    EXPECT_FALSE(layout.glyphs['b'].present);
}

TEST(TextureFontLayout, WithoutWTheBlankAdvanceStays14)
{
    auto metrics = fonts::parseMetrics(fixtures::metricsFile4096({{'a', {0, 0, 10, 10}}}));
    ASSERT_TRUE(metrics.ok());
    TextureFontLayout layout;
    fonts::placeGlyphs(layout, *metrics, 0);
    fonts::finishLayout(layout);
    EXPECT_EQ(layout.blankAdvance, 14.0f);
}

TEST(FontNames, PathsAndLanguageVariants)
{
    EXPECT_EQ(fonts::glyphPath("03_small"), "fonts/03_small_1.fnt");
    EXPECT_EQ(fonts::variantPath("3d_menu"), "fonts/3d_menu.fnt");
    EXPECT_EQ(fonts::baseName("02_hp"), "02_hp_1");
    EXPECT_EQ(fonts::languageName("n", 2), "n_2_pl");
    EXPECT_EQ(fonts::languageName("n", 9), "n_9_hu");
    EXPECT_EQ(fonts::languageName("n", 5), "n_5_cz");
    // Only 2 to 9 can name a language; the values next to that range and the largest one give
    // none.
    for (const uint32_t index : {0u, 1u, 10u, 0xFFFFFFFFu}) EXPECT_FALSE(fonts::languageName("n", index)) << index;
}

TEST(FontNames, NamesThatDoNotFitAreNone)
{
    // The "_1" is counted too: 46 letters make 48 characters and fit, 47 make 49 and do not.
    EXPECT_TRUE(fonts::baseName(std::string(46, 'a')));
    EXPECT_FALSE(fonts::baseName(std::string(47, 'a')));
    EXPECT_TRUE(fonts::languageName(std::string(59, 'a'), 3));  // 59 + "_3_de" = 64
    EXPECT_FALSE(fonts::languageName(std::string(60, 'a'), 3));
    EXPECT_FALSE(fonts::glyphPath(std::string(245, 'a')));
    // The second argument is the longest path allowed: "fonts/abc.fnt" has 13 characters, so 12
    // refuses it and 13 takes it.
    EXPECT_FALSE(fonts::variantPath("abc", 12));
    EXPECT_TRUE(fonts::variantPath("abc", 13));
}

TEST(FontNames, ClassicInterfaceFonts)
{
    const fonts::UiFontNames names;
    EXPECT_EQ(names.small, "03_small");
    EXPECT_EQ(names.system, "04_system");
}

} // namespace
} // namespace qm
