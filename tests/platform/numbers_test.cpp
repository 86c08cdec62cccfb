/*
 * Runs the number parsers over tables of texts with the value or error expected for each. Integers
 * are checked at the limits of their width, floats for the spellings they accept. Both keep apart
 * text that is no number and, for integers, numbers that do not fit. A table row's value counts
 * only when the row expects success.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

struct UnsignedCase {
    const char* text;
    unsigned bits;
    Error error;
    uint64_t value;
};

TEST(Numbers, UnsignedTable)
{
    // Underscores may stand between digits, even doubled, but not first, last or right after a
    // sign. A minus sign is accepted only for zero; "-1" is an overflow and not a bad character.
    // "-5x" is an overflow too, so the digit is judged before the faulty letter is reached. With 2
    // bits the largest value is 3.
    const UnsignedCase cases[] = {
        {"0", 32, Error::None, 0},
        {"1000", 32, Error::None, 1000},
        {"1_000", 32, Error::None, 1000},
        {"1__0", 32, Error::None, 10},
        {"+7", 32, Error::None, 7},
        {"-0", 32, Error::None, 0},
        {"-0_0", 32, Error::None, 0},
        {"-1", 32, Error::Overflow, 0},
        {"-5x", 32, Error::Overflow, 0},
        {"4294967295", 32, Error::None, 4294967295u},
        {"4294967296", 32, Error::Overflow, 0},
        {"18446744073709551615", 64, Error::None, UINT64_MAX},
        {"18446744073709551616", 64, Error::Overflow, 0},
        {"3", 2, Error::None, 3},
        {"4", 2, Error::Overflow, 0},
        {"", 32, Error::InvalidCharacter, 0},
        {"+", 32, Error::InvalidCharacter, 0},
        {"-", 32, Error::InvalidCharacter, 0},
        {"_1", 32, Error::InvalidCharacter, 0},
        {"1_", 32, Error::InvalidCharacter, 0},
        {"+_1", 32, Error::InvalidCharacter, 0},
        {"1 ", 32, Error::InvalidCharacter, 0},
        {"0x10", 32, Error::InvalidCharacter, 0},
        {"12a", 32, Error::InvalidCharacter, 0},
    };
    for (const UnsignedCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = numbers::parseUnsignedBits(c.text, c.bits);
        if (c.error == Error::None) {
            ASSERT_TRUE(r.ok()) << errorName(r.error());
            EXPECT_EQ(*r, c.value);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(Numbers, SignedTable)
{
    struct Case {
        const char* text;
        Error error;
        int64_t value;
    };
    // The lower limit is one further from zero than the upper, so "-2147483648" must parse
    // although 2147483648 overflows. A parser that built the positive number first and then
    // negated it would fail here.
    const Case cases[] = {
        {"-2147483648", Error::None, INT32_MIN},
        {"2147483647", Error::None, INT32_MAX},
        {"2147483648", Error::Overflow, 0},
        {"-2147483649", Error::Overflow, 0},
        {"-800", Error::None, -800},
        {"+1_280", Error::None, 1280},
        {"--1", Error::InvalidCharacter, 0},
        {"", Error::InvalidCharacter, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = numbers::parseSigned<int32_t>(c.text);
        if (c.error == Error::None) {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(*r, c.value);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(Numbers, FloatTable)
{
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // Hexadecimal needs no exponent; where there is one, it is a power of two, so "0x1.8p1" is 1.5
    // × 2 = 3. An underscore needs a digit on both sides, which rules out "1._5" and "-0x_1". A
    // value too large becomes infinity and is not an error, unlike with the integers.
    const Case cases[] = {
        {"1", true, 1.0f},
        {"-2.5", true, -2.5f},
        {"+0.25", true, 0.25f},
        {"1_000.5", true, 1000.5f},
        {"1e3", true, 1000.0f},
        {"1.5E-1", true, 0.15f},
        {".5", true, 0.5f},
        {"5.", true, 5.0f},
        {"0x10", true, 16.0f},
        {"0x1.8p1", true, 3.0f},
        {"-0x_1", false, 0},
        {"1_", false, 0},
        {"_1", false, 0},
        {"1._5", false, 0},
        {"1e", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1,5", false, 0},
        {"abc", false, 0},
        {"1e999", true, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = numbers::parseFloat(c.text);
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok) EXPECT_FLOAT_EQ(*r, c.value);
        else EXPECT_EQ(r.error(), Error::InvalidCharacter);
    }
    EXPECT_TRUE(std::isinf(*numbers::parseFloat("-inf")));
    // Compared with zero because isinf accepts either sign; this shows that the minus was kept.
    EXPECT_LT(*numbers::parseFloat("-INF"), 0.0f);
    // NaN equals nothing, itself included, so it cannot go in the table above.
    EXPECT_TRUE(std::isnan(*numbers::parseFloat("nan")));
    EXPECT_TRUE(std::isinf(*numbers::parseFloat("Infinity")));
}

} // namespace
} // namespace qm
