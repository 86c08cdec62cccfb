/*
 * Checks the built-in debug font and the rule that picks a glyph for a character. The first test
 * looks at the compiled-in font itself; the second parses small sample fonts and varies them, so
 * that each step of the fallback can be seen alone. A character without a glyph falls back to the
 * question mark, and to nothing if that is absent too.
 */
#include "platform/sdl/debug_font.h"

#include "fixtures/psf_writer.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

TEST(DebugFont, TheCompiledInFontIsEightByEightWithPrintableAscii)
{
    const Result<PsfFont>& font = debugFont();
    ASSERT_TRUE(font.ok()) << errorName(font.error());
    EXPECT_EQ(font->width, 8u);
    EXPECT_EQ(font->height, 8u);
    for (char32_t c = U' '; c <= U'~'; ++c) EXPECT_TRUE(font->glyphFor(c)) << char(c);
}

TEST(DebugFont, CharactersWithoutAGlyphOfTheirOwnShowTheQuestionMark)
{
    const auto font = parsePsf(fixtures::psf1File(fixtures::samplePsfSpec()));
    ASSERT_TRUE(font.ok());
    const struct {
        char32_t codePoint;
        uint32_t glyph;
    } cases[] = {
        {U'H', 1},
        {U'\u0124', 1},
        {U'\u00E9', 3},
        {U'?', 2},
        {U'A', 2},         // not in the font
        {U'\U0001F600', 2}, // not in the font
        {U'\t', 2},        // a control character, even where a font has a glyph for it
        {U'\u0085', 2},
    };
    for (const auto& c : cases) EXPECT_EQ(debugGlyphFor(*font, c.codePoint), c.glyph) << uint32_t(c.codePoint);

    // Without a character table the code point itself is the glyph index, so U+00E9 gives 0xE9.
    // The tab is still replaced by the question mark, although index 9 could be looked up.
    fixtures::PsfSpec noTable = fixtures::samplePsfSpec();
    noTable.hasTable = false;
    const auto byIndex = parsePsf(fixtures::psf1File(noTable));
    ASSERT_TRUE(byIndex.ok());
    EXPECT_EQ(debugGlyphFor(*byIndex, U'\t'), uint32_t{'?'});
    EXPECT_EQ(debugGlyphFor(*byIndex, U'\u00E9'), uint32_t{0xE9});

    // Takes the question mark out of the sample font, so the fallback has nothing to land on and
    // the result is empty. Characters with their own glyph are unaffected.
    fixtures::PsfSpec noQuestionMark = fixtures::samplePsfSpec();
    noQuestionMark.characters.erase(2);
    const auto without = parsePsf(fixtures::psf1File(noQuestionMark));
    ASSERT_TRUE(without.ok());
    EXPECT_EQ(debugGlyphFor(*without, U'A'), std::nullopt);
    EXPECT_EQ(debugGlyphFor(*without, U'H'), uint32_t{1});
}

} // namespace
} // namespace qm::platform
