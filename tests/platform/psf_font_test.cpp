/*
 * Checks the parser for PSF console fonts in both versions of the format. The fixtures turn a
 * PsfSpec into a well-formed file, and the tests vary either the spec before writing or single
 * bytes afterwards, then hand the result to parsePsf. Fonts that parse are asked for the glyph of
 * a character and for the ink at a position, while damaged files must give a particular error.
 */
#include "platform/psf_font.h"

#include "fixtures/psf_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace qm {
namespace {

using fixtures::PsfSpec;
using fixtures::psf1File;
using fixtures::psf2File;
using fixtures::samplePsfSpec;

using Bytes = std::vector<uint8_t>;

void putU32(Bytes& bytes, size_t at, uint32_t value)
{
    // Overwrites four existing bytes in the machine's own byte order and does not grow the vector,
    // so at + 4 must not pass its end.
    std::memcpy(bytes.data() + at, &value, 4);
}

PsfSpec withoutTable()
{
    PsfSpec spec = samplePsfSpec();
    // Without a table a character's code is its glyph number, which the mapping cases below rely
    // on.
    spec.hasTable = false;
    return spec;
}

struct MappingCase {
    const char* name;
    std::function<Bytes()> file;
    uint32_t glyphCount;
    // An empty optional means that the font must have no glyph for the character.
    std::vector<std::pair<char32_t, std::optional<uint32_t>>> glyphs;
};

TEST(PsfFont, CharactersFindTheirGlyphs)
{
    // H and U+0124 share glyph 1, so several characters may lead to one picture.
    const std::vector<std::pair<char32_t, std::optional<uint32_t>>> fromTable = {
        {U'H', 1}, {U'\u0124', 1}, {U'?', 2}, {U'\u00E9', 3},
        // Glyph 4 lists only a sequence: no single character shows it.
        {U'e', std::nullopt}, {U'\u0301', std::nullopt}, {U'A', std::nullopt}, {U'\u0001', std::nullopt},
    };
    // Without a table the glyph count is the limit: of 256 glyphs 255 is the last that is found
    // and 256 gives none, while 512 glyphs move that border to 511.
    const MappingCase cases[] = {
        {"psf1 with table", [] { return psf1File(samplePsfSpec()); }, 256, fromTable},
        {"psf2 with table", [] { return psf2File(samplePsfSpec()); }, 256, fromTable},
        {"psf1 without table", [] { return psf1File(withoutTable()); }, 256,
         {{U'H', uint32_t{'H'}}, {0, 0}, {255, 255}, {256, std::nullopt}, {U'\u0124', std::nullopt}}},
        {"psf1 with 512 glyphs",
         [] {
             PsfSpec spec = withoutTable();
             spec.glyphCount = 512;
             return psf1File(spec);
         },
         512, {{300, 300}, {511, 511}, {512, std::nullopt}}},
        {"psf2 without table", [] { return psf2File(withoutTable()); }, 256,
         {{U'?', uint32_t{'?'}}, {256, std::nullopt}}},
        {"a character listed twice keeps its first glyph",
         [] {
             PsfSpec spec = samplePsfSpec();
             // Both characters already belong to earlier glyphs, é to 3 and H to 1, and those must
             // win over glyph 9.
             spec.characters[9] = {U'\u00E9', U'H'};
             return psf1File(spec);
         },
         256, {{U'H', 1}, {U'\u00E9', 3}}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = parsePsf(c.file());
        ASSERT_TRUE(font.ok()) << errorName(font.error());
        EXPECT_EQ(font->glyphCount, c.glyphCount);
        EXPECT_EQ(font->width, 8u);
        EXPECT_EQ(font->height, 8u);
        for (const auto& [codePoint, glyph] : c.glyphs)
            EXPECT_EQ(font->glyphFor(codePoint), glyph) << "U+" << std::hex << uint32_t(codePoint);
    }
}

TEST(PsfFont, GlyphBitmapsReadLeftToRightFromTheHighBit)
{
    // Both formats carry the same glyphs here, so one set of expectations serves them.
    for (const Bytes& file : {psf1File(samplePsfSpec()), psf2File(samplePsfSpec())}) {
        const auto font = parsePsf(file);
        ASSERT_TRUE(font.ok());
        // Glyph 1 is an H: columns 0 and 6, the bar on row 3, a blank last row.
        for (uint32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(font->ink(1, x, 0), x == 0 || x == 6) << x;
            EXPECT_EQ(font->ink(1, x, 3), x < 7) << x;
            EXPECT_FALSE(font->ink(1, x, 7)) << x;
        }
        EXPECT_FALSE(font->ink(0, 0, 0));
        // One step past the width, the height and the last glyph each read as blank, so a caller
        // may ask without checking the range first.
        EXPECT_FALSE(font->ink(1, 8, 0));
        EXPECT_FALSE(font->ink(1, 0, 8));
        EXPECT_FALSE(font->ink(256, 0, 0));
    }
}

TEST(PsfFont, WideGlyphsSpanSeveralBytesARow)
{
    PsfSpec spec = withoutTable();
    spec.width = 12;
    spec.height = 3;
    spec.glyphCount = 2;
    // Twelve columns round up to two bytes a row. In row 0, 0x80 is column 0 and 0x10 in the
    // second byte is column 8 + 3 = 11. Row 1 is blank, and row 2 fills columns 0 to 11.
    spec.bitmaps = {{1, {0x80, 0x10, 0x00, 0x00, 0xFF, 0xF0}}};
    const auto font = parsePsf(psf2File(spec));
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(font->bytesPerRow, 2u);
    EXPECT_TRUE(font->ink(1, 0, 0));
    EXPECT_TRUE(font->ink(1, 11, 0));
    EXPECT_FALSE(font->ink(1, 10, 0));
    EXPECT_FALSE(font->ink(1, 5, 1));
    EXPECT_TRUE(font->ink(1, 11, 2));
    // Column 12 still lies inside the row's second byte but past the glyph's width.
    EXPECT_FALSE(font->ink(1, 12, 2));
}

struct BadCase {
    const char* name;
    // Builds the damaged file when its case runs.
    std::function<Bytes()> file;
    Error error;
};

TEST(PsfFont, DamagedFilesAreRefused)
{
    // The cases patch fields by offset. In PSF1 byte 2 is the mode and byte 3 the glyph height. In
    // PSF2 the 32-bit fields are version at 4, header size at 8, flags at 12, glyph count at 16,
    // bytes per glyph at 20, height at 24 and width at 28. Two bytes that begin the PSF2 magic
    // count as cut short, not as a wrong magic.
    const BadCase cases[] = {
        {"empty", [] { return Bytes{}; }, Error::Truncated},
        {"half a magic", [] { return Bytes{0x72, 0xB5}; }, Error::Truncated},
        {"bad magic",
         [] {
             Bytes file = psf1File(samplePsfSpec());
             file[1] = 0x05;
             return file;
         },
         Error::BadMagic},
        {"psf1 header cut", [] { return Bytes{0x36, 0x04, 0x00}; }, Error::Truncated},
        {"psf1 unknown mode bit",
         [] {
             Bytes file = psf1File(withoutTable());
             file[2] = 0x08;
             return file;
         },
         Error::BadHeader},
        {"psf1 glyphs of no rows",
         [] {
             Bytes file = psf1File(withoutTable());
             file[3] = 0;
             return file;
         },
         Error::BadHeader},
        {"psf1 glyphs cut",
         [] {
             Bytes file = psf1File(withoutTable());
             file.pop_back();
             return file;
         },
         Error::Truncated},
        {"psf1 claims a table it lacks",
         [] {
             Bytes file = psf1File(withoutTable());
             // Sets the table bit although the file ends with the last glyph.
             file[2] = 0x02;
             return file;
         },
         Error::Truncated},
        {"psf1 table without its last end",
         [] {
             Bytes file = psf1File(samplePsfSpec());
             // PSF1 ends each table entry with a 16-bit mark, so two bytes go here; in PSF2 the
             // mark is a single byte.
             file.resize(file.size() - 2);
             return file;
         },
         Error::Truncated},
        {"psf2 header cut",
         [] {
             Bytes file = psf2File(withoutTable());
             // One byte less than the 32 of the full header.
             file.resize(31);
             return file;
         },
         Error::Truncated},
        {"psf2 unknown version",
         [] {
             Bytes file = psf2File(withoutTable());
             putU32(file, 4, 1);
             return file;
         },
         Error::BadHeader},
        {"psf2 header size below the header",
         [] {
             Bytes file = psf2File(withoutTable());
             // The file does have 16 bytes, but a header that short would not cover its own
             // fields.
             putU32(file, 8, 16);
             return file;
         },
         Error::BadHeader},
        {"psf2 header size past the end",
         [] {
             Bytes file = psf2File(withoutTable());
             putU32(file, 8, static_cast<uint32_t>(file.size() + 1));
             return file;
         },
         Error::Truncated},
        {"psf2 glyph size not its rows",
         [] {
             Bytes file = psf2File(withoutTable());
             // A glyph of 8 × 8 takes 8 bytes, so 9 contradicts the width and height.
             putU32(file, 20, 9);
             return file;
         },
         Error::BadHeader},
        {"psf2 no glyphs",
         [] {
             Bytes file = psf2File(withoutTable());
             putU32(file, 16, 0);
             return file;
         },
         Error::BadHeader},
        {"psf2 zero width",
         [] {
             Bytes file = psf2File(withoutTable());
             putU32(file, 28, 0);
             // A width of zero means zero bytes a glyph. Making this field agree leaves the width
             // itself as the thing to refuse, not a mismatch between the two.
             putU32(file, 20, 0);
             return file;
         },
         Error::BadHeader},
        {"psf2 glyph count past the end",
         [] {
             Bytes file = psf2File(withoutTable());
             // At 8 bytes a glyph this claims over 34 billion bytes, which must be found missing
             // from the file.
             putU32(file, 16, 0xFFFFFFFF);
             return file;
         },
         Error::Truncated},
        {"psf2 glyph size overflows",
         [] {
             Bytes file = psf2File(withoutTable());
             // 0x80000000 rows of 2 bytes make 2^32, which wraps to 0 in 32 bits and would then
             // match the glyph size of 0 set below. A product in wider arithmetic tells the two
             // apart.
             putU32(file, 24, 0x80000000);
             putU32(file, 28, 16);
             putU32(file, 20, 0);
             return file;
         },
         Error::BadHeader},
        {"psf2 claims a table it lacks",
         [] {
             Bytes file = psf2File(withoutTable());
             putU32(file, 12, 1);
             return file;
         },
         Error::Truncated},
        {"psf2 table without its last end",
         [] {
             Bytes file = psf2File(samplePsfSpec());
             file.pop_back();
             return file;
         },
         Error::Truncated},
        {"psf2 table not utf-8",
         [] {
             PsfSpec spec = samplePsfSpec();
             spec.characters[3] = {0xD800}; // written as a surrogate's three bytes
             // UTF-8 does not allow surrogates, so the table is long enough but its content is
             // bad.
             return psf2File(spec);
         },
         Error::BadData},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = parsePsf(c.file());
        ASSERT_FALSE(font.ok());
        // Comparing the names makes a failure print readable errors.
        EXPECT_EQ(errorName(font.error()), errorName(c.error));
    }
}

} // namespace
} // namespace qm
