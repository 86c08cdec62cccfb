// The line walk and number fields that every level text file goes through.
#include "loaders/texts/level_files_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

using levelText::LineReader;

// Copies each line into its own string and stops at the first empty optional. An empty line is
// still a value, so it doesn't end the loop.
std::vector<std::string> allLines(std::string_view text)
{
    LineReader reader(text);
    std::vector<std::string> lines;
    while (const auto line = reader.next()) lines.emplace_back(*line);
    return lines;
}

TEST(LevelText, LinesAreTrimmedAndAFinalLineFeedGivesAnEmptyLine)
{
    EXPECT_EQ(allLines(" a \t\r\n\tb\n"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(allLines(""), (std::vector<std::string>{""}));
    EXPECT_EQ(allLines("x"), (std::vector<std::string>{"x"}));

    // Splits into five lines: two empty ones, "key" and two more empty ones.
    LineReader reader("\n \r\nkey\n\n");
    EXPECT_EQ(reader.peekNonEmpty(), "key");
    // Peeking looked past two empty lines to find "key", yet none of them counts as taken.
    EXPECT_EQ(reader.linesTaken(), 0u);
    EXPECT_EQ(reader.nextNonEmpty(), "key");
    // The two skipped empty lines count along with "key", which keeps the count usable as a line
    // number.
    EXPECT_EQ(reader.linesTaken(), 3u);
    // The search for another filled line uses up the two empty ones at the end, so next() below
    // has nothing left either.
    EXPECT_EQ(reader.nextNonEmpty(), std::nullopt);
    EXPECT_EQ(reader.next(), std::nullopt);
}

TEST(LevelText, DecimalFloats)
{
    // Values too large for a float become infinity and those too small become zero, both as valid
    // results. The words "inf" and "nan" are refused all the same, so infinity can only come from
    // digits.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"0", 0.0f},          {"12", 12.0f},        {"+1.5", 1.5f},        {"-3.25", -3.25f},   {".5", 0.5f},
        {"5.", 5.0f},         {"1e2", 100.0f},      {"1E-2", 0.01f},       {"-2.5e+1", -25.0f}, {"1e39", inf},
        {"-1e39", -inf},      {"1e-50", 0.0f},      {"0.0000001e-40", 0.0f},
        {"", std::nullopt},   {"+", std::nullopt},  {".", std::nullopt},   {"e5", std::nullopt},
        {"1e", std::nullopt}, {"1e+", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1_0", std::nullopt},
        {"1,5", std::nullopt}, {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<float> got = levelText::parseDecimalFloat(c.text);
        // Must hold before the values are compared, since c.value is dereferenced whenever a
        // number was parsed.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            // An exact comparison is intended: "1E-2" has to round to the same float as the
            // literal 0.01f.
            EXPECT_EQ(*got, *c.value) << c.text;
        }
    }
}

TEST(LevelText, UnsignedFields)
{
    // The range ends at 4294967295, and one more gives no value instead of wrapping to 0. "-0"
    // passes because its value is 0, while "-1" has no unsigned value.
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0u},           {"+7", 7u},           {"1_000", 1000u},          {"-0", 0u},
        {"4294967295", 4294967295u},               {"4294967296", std::nullopt}, {"-1", std::nullopt},
        {"", std::nullopt},  {"1.0", std::nullopt}, {"x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(levelText::parseDecimalUint(c.text), c.value) << c.text;
}

TEST(LevelText, ExpectedKeysMatchByteForByteAtTheLineStart)
{
    // Empty lines before the key are skipped, but the first filled line must begin with the key in
    // the same case. Blanks are allowed after the '=' and not before it, and anything left after
    // the number is an error.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"\n\nwidth= 12 \n", true},
        {"width=12", true},
        {"Width=12", false},
        {"width =12", false},
        {" x width=12", false},
        {"width=12x", false},
        {"width=", false},
        {"", false},
    };
    for (const auto& c : cases) {
        LineReader reader(c.text);
        const Result<uint32_t> value = levelText::expectUint(reader, "width=");
        EXPECT_EQ(value.ok(), c.ok) << c.text;
        if (value) {
            EXPECT_EQ(*value, 12u);
        } else {
            EXPECT_EQ(value.error(), Error::BadSyntax);
        }
    }
    // The tab after '=' is skipped before the number is read. The next call then meets "rest",
    // which isn't the expected key, and fails.
    LineReader reader("xSize=\t-0.5\nrest");
    EXPECT_EQ(*levelText::expectFloat(reader, "xSize="), -0.5f);
    EXPECT_EQ(levelText::expectFloat(reader, "xSize=").error(), Error::BadSyntax);
}

TEST(LevelText, VectorsNeedExactlyTheirFieldCount)
{
    // The separators form a set of single characters, and a run of them counts as one break, so
    // ",,1,,2,3," has three fields. With "," alone, "1 2 3" is a single field and fails.
    const struct {
        const char* text;
        const char* separators;
        bool ok;
    } cases[] = {
        {"1,2,3", ",", true},       {",,1,,2,3,", ",", true},  {" 1 ,\t2 , 3 ", ",", true}, {"1 2,3", " ,", true},
        {"1 2 3", ",", false},      {"1,2", ",", false},       {"1,2,3,4", ",", false},     {"1,x,3", ",", false},
        {"", ",", false},
    };
    for (const auto& c : cases) {
        const Result<levelText::Vec3> vector = levelText::parseVec3(c.text, c.separators);
        EXPECT_EQ(vector.ok(), c.ok) << c.text;
        if (vector) {
            EXPECT_EQ(*vector, (levelText::Vec3{1, 2, 3})) << c.text;
        } else {
            EXPECT_EQ(vector.error(), Error::BadSyntax);
        }
    }
    // Both "x " and "d," are runs of two separators, and the closing 'y' adds no fifth field.
    EXPECT_EQ(*levelText::parseVec4("1s2x 3d,4y", " ,sxdy"), (levelText::Vec4{1, 2, 3, 4}));
    EXPECT_EQ(levelText::parseVec4("1,2,3", ",").error(), Error::BadSyntax);
}

TEST(LevelText, NextLineStartsWithLooksWithoutMoving)
{
    LineReader reader("\n  controlPoint: 1,2\nnext");
    EXPECT_TRUE(levelText::nextLineStartsWith(reader, "controlPoint:"));
    // "next" stands on a later line; only the nearest filled line is compared.
    EXPECT_FALSE(levelText::nextLineStartsWith(reader, "next"));
    EXPECT_EQ(reader.nextNonEmpty(), "controlPoint: 1,2");
    EXPECT_TRUE(levelText::nextLineStartsWith(reader, "next"));
    reader.nextNonEmpty();
    // An empty prefix would match whatever line is there, so a false result shows that the end of
    // the text is never a match.
    EXPECT_FALSE(levelText::nextLineStartsWith(reader, ""));
}

} // namespace
} // namespace qm
